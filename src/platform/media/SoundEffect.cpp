// Tessaly worker client — short sounds by name.
#include "platform/media/SoundEffect.h"

#include "platform/media/MediaPlugins.h"

namespace plat {
namespace {

std::unique_ptr<SoundEffect>& player() {
    static std::unique_ptr<SoundEffect> p;
    return p;
}

QStringList& playedNames() {
    static QStringList names;
    return names;
}

} // namespace

void SoundEffect::playSound(const QString& name, const QString& type) {
    playedNames().append(name);
    // Made on first use: starts that never scan do not load the audio stack.
    if (!player()) {
        // Without the media plugin the scan stays silent.
        player() = createMedia<SoundEffect>();
        if (!player())
            player() = std::make_unique<SilentSoundEffect>();
    }
    player()->play(name, type);
}

void SoundEffect::setPlayer(std::unique_ptr<SoundEffect> p) {
    player() = std::move(p);
}

const QStringList& SoundEffect::played() {
    return playedNames();
}

void SoundEffect::clearPlayed() {
    playedNames().clear();
}

} // namespace plat
