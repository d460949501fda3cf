// Tessaly worker client — device facts: the device type the server is told and the build version.
#pragma once

#include <QString>

class QXDevice {
public:
    // The process-wide record, filled by setDevice on the first call.
    static QXDevice& shareDevice();
    // Writes the facts: deviceType "0" when the model name ("device/model" setting), lower-cased, is exactly
    // "iphone", else "1"; appVersion the build's version.
    static void setDevice(QXDevice& device);

    QString deviceType() const { return deviceType_; }
    void setDeviceType(const QString& type) { deviceType_ = type; }
    QString appVersion() const { return appVersion_; }
    void setAppVersion(const QString& version) { appVersion_ = version; }

private:
    QString deviceType_;
    QString appVersion_;
};
