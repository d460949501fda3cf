// Tessaly worker client — short sounds of the application ("noticeMusic" after a scan), by name.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {

// Plays a sound resource ":/sounds/<name>.<type>". Where the machine has no audio output nothing is heard
// and nothing fails.
class SoundEffect {
public:
    // Qt's sound effect comes from the media plugin under this name (see MediaPlugins.h).
    static constexpr char kFactoryName[] = "sound-effect";

    virtual ~SoundEffect() = default;
    virtual void play(const QString& name, const QString& type) = 0;

    // Plays through the shared player (Qt's sound effect unless a test installed another) and records
    // the name.
    static void playSound(const QString& name, const QString& type = QStringLiteral("wav"));
    // Tests: the player to use (null: back to the real one), and every name played so far.
    static void setPlayer(std::unique_ptr<SoundEffect> player);
    static const QStringList& played();
    static void clearPlayed();
};

// A player that only records (tests, headless runs).
class SilentSoundEffect : public SoundEffect {
public:
    void play(const QString&, const QString&) override {}
};

} // namespace plat
