// Tessaly worker client — toasts, the progress overlay and the network watch, callable from anywhere.
#pragma once

#include <QString>

namespace plat {
class ProgressOverlay;
}

// The tag every progress overlay of showHUD carries; hiddenHUD removes them all at once.
inline constexpr int kHUDTag = 1000;

// A text-only overlay on the key window for one second; taps go through it. Empty text shows nothing.
void showToast(const QString& text);

// A progress overlay with a spinner on the key window, tagged kHUDTag; it takes every tap until
// removed. Empty text shows "正在获取数据...".
plat::ProgressOverlay* showHUD(const QString& text = {});

// Removes, at once, every progress overlay tagged kHUDTag on the key window (toasts stay).
void hiddenHUD();

// Starts the network watch (once, at launch): a loss of the network shows "网络无法连接".
void startMonitorNet();

// Whether a fixed public host is reachable now, by the reachability monitor's current verdict.
bool isNetworkEnabled();
