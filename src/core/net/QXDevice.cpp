// Tessaly worker client — device facts: the device type the server is told and the build version.
#include "core/net/QXDevice.h"

#include "platform/ui/Application.h"

#ifndef TESSALY_VERSION
#define TESSALY_VERSION "0"
#endif

QXDevice& QXDevice::shareDevice() {
    static QXDevice* device = [] {
        auto* d = new QXDevice;
        setDevice(*d);
        return d;
    }();
    return *device;
}

void QXDevice::setDevice(QXDevice& device) {
    device.setDeviceType(plat::Device::model().toLower() == "iphone" ? "0" : "1");
    device.setAppVersion(QStringLiteral(TESSALY_VERSION));
}
