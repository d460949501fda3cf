// Tessaly worker client — what a screen that shows a web page does around the page's loads.
#include "app/WebPageWatch.h"

#include "platform/ui/ViewController.h"
#include "platform/widgets/WebView.h"

WebPageWatch::WebPageWatch(plat::ViewController* screen, plat::WebView* web, Handlers handlers)
    : QObject(web), screen_(screen), web_(web), handlers_(std::move(handlers)) {
    connect(web, &plat::WebView::didStartLoad, this, [this] {
        if (closed_ || !onShow())
            return; // put up when the screen comes into sight
        indicatorUp_ = true;
        if (handlers_.started)
            handlers_.started();
    });
    connect(web, &plat::WebView::didFinishLoad, this, [this] {
        if (closed_)
            return;
        indicatorUp_ = false;
        if (handlers_.finished)
            handlers_.finished();
    });
    connect(web, &plat::WebView::didFailLoad, this, [this](const QString&) {
        if (closed_)
            return;
        indicatorUp_ = false;
        // Out of sight the load was stopped already; a failure that still comes is no one's to see.
        if (!onShow()) {
            if (handlers_.finished)
                handlers_.finished();
            return;
        }
        if (handlers_.failed)
            handlers_.failed();
    });
}

bool WebPageWatch::onShow() const {
    return screen_ && screen_->isAppearing();
}

void WebPageWatch::screenWillAppear() {
    if (closed_ || !web_)
        return;
    if (cutShort_) {
        cutShort_ = false;
        web_->reload();
        return;
    }
    if (web_->isLoading() && !indicatorUp_) {
        indicatorUp_ = true;
        if (handlers_.started)
            handlers_.started();
    }
}

void WebPageWatch::screenWillDisappear() {
    if (closed_ || !web_)
        return;
    if (web_->isLoading()) {
        web_->stop();
        cutShort_ = true;
    }
    if (indicatorUp_) {
        indicatorUp_ = false;
        if (handlers_.finished)
            handlers_.finished();
    }
}

void WebPageWatch::close() {
    if (closed_)
        return;
    screenWillDisappear();
    closed_ = true;
    cutShort_ = false;
}
