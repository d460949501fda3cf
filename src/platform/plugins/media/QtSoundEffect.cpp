// Tessaly worker client — sounds through Qt Multimedia's QSoundEffect.
#include "QtSoundEffect.h"

#include "platform/foundation/PluginFactories.h"

#include <QAudioDevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

// Logs to the tessaly.platform.sound category.
Q_LOGGING_CATEGORY(lcSound, "tessaly.platform.sound")

namespace plat {

QtSoundEffect::QtSoundEffect() = default;

QtSoundEffect::~QtSoundEffect() {
    // Each cached effect was created without a parent, so this object deletes it.
    qDeleteAll(effects_);
}

void QtSoundEffect::play(const QString& name, const QString& type) {
    // Checked on every play. Without an output, nothing is loaded or cached.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        qCDebug(lcSound) << "no audio output for" << name;
        return;
    }
    // For example, name "click" and type "wav" give the key "click.wav", loaded from
    // qrc:/sounds/click.wav.
    const QString key = name + '.' + type;
    QSoundEffect* effect = effects_.value(key);
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl(QStringLiteral("qrc:/sounds/") + key));
        effects_.insert(key, effect);
    }
    // A cached effect is reused from the second play of the same key on.
    effect->play();
}

TESSALY_PLUGIN_FACTORY(SoundEffect, QtSoundEffect)

} // namespace plat
