// Tessaly worker client — what a screen that shows a web page does around the page's loads.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace plat {
class ViewController;
class WebView;
} // namespace plat

// Follows the loads of a screen's web view (the first one and those the page starts itself) and hands
// them to the screen only while the screen is on show, so that its loading indicator and its failure text
// never stand over another screen:
//  - a load that starts, or is running when the screen comes into sight, calls `started` (the indicator
//    goes up); its end calls `finished`, its failure (the engine's, or the web view's time limit) `failed`,
//    once;
//  - when the screen goes out of sight (left, covered by another screen, another tab chosen) a running load
//    is stopped, silently, and `finished` takes the indicator down. A screen left for good is done with
//    it; one that comes back into sight loads the page again.
class WebPageWatch : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> started;
        std::function<void()> finished;
        std::function<void()> failed;
    };
    // Lives as long as `web` (its child).
    WebPageWatch(plat::ViewController* screen, plat::WebView* web, Handlers handlers);

    // The screen calls these from its viewWillAppear and viewWillDisappear.
    void screenWillAppear();
    void screenWillDisappear();
    // Stops a running load for good (the screen closes): silently, the indicator down; nothing follows.
    void close();

private:
    bool onShow() const;
    QPointer<plat::ViewController> screen_;
    QPointer<plat::WebView> web_;
    Handlers handlers_;
    bool indicatorUp_ = false; // `started` called for the running load, `finished` not yet
    bool cutShort_ = false;    // a load stopped when the screen went out of sight
    bool closed_ = false;
};
