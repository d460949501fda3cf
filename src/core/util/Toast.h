// Tessaly worker client — toasts, the progress overlay and the network watch, callable from anywhere.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/ui/ProgressOverlay.h"

// The tag every progress overlay of showHUD carries; hiddenHUD removes them all at once.
inline constexpr int kHUDTag = 1000;

// A text-only overlay on the key window for one second; taps go through it. Empty text shows nothing.
void showToast(const QString& text);

// One showing of showHUD's overlay. The overlay is reused request after request, so what a request
// takes away when its answer arrives is its own showing, never the one a later request put up.
struct HUDShowing {
    QPointer<plat::ProgressOverlay> overlay;
    quint64 serial = 0;
    operator plat::ProgressOverlay*() const { return overlay; }
};

// A progress overlay with a spinner on the key window, tagged kHUDTag; it takes every tap until
// removed. Empty text shows "正在获取数据...". Shown during a screen's load (inside a
// plat::ViewController::LoadScope), the screen's way back still takes taps, and leaving the screen takes
// the overlay away.
HUDShowing showHUD(const QString& text = {});

// While one lives, showHUD shows nothing (an empty showing): what is started inside is sent for its own
// sake and nobody waits for its outcome, so nothing of it may hold the window (the login-state report at
// logout, after which the login screen must take input at once).
class UnattendedScope {
public:
    UnattendedScope();
    ~UnattendedScope();
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;
};

// Takes away `showing` if its overlay still shows it (nothing when it was hidden or shown again since).
void hiddenHUD(const HUDShowing& showing);

// Removes, at once, every progress overlay tagged kHUDTag on the key window (toasts stay).
void hiddenHUD();

// Starts the network watch (once, at launch): a loss of the network shows "网络无法连接".
void startMonitorNet();

// Whether a fixed public host is reachable now, by the reachability monitor's current verdict.
bool isNetworkEnabled();
