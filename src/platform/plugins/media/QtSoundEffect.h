// Tessaly worker client — sounds through Qt Multimedia's QSoundEffect (in the media plugin).
#pragma once

#include "platform/media/SoundEffect.h"

#include <QHash>

class QSoundEffect;

namespace plat {

// One QSoundEffect per sound, loaded at its first play and kept. Without an audio output it plays nothing.
class QtSoundEffect : public SoundEffect {
public:
    QtSoundEffect();
    ~QtSoundEffect() override;
    void play(const QString& name, const QString& type) override;

private:
    QHash<QString, QSoundEffect*> effects_;
};

} // namespace plat
