// Tessaly worker client — the first-launch guide or splash, then the tab bar presented over it.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/ScrollView.h"

#include <QPointer>
#include <functional>

// The user default that records that the guide (or a splash) has been left.
inline constexpr const char* kFirstUseDefaultsKey = "kFirstUse";

class FirstLaunchViewController : public plat::ViewController, public plat::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kScrollViewTag = 200;
    static constexpr int kPageControlTag = 201;
    static constexpr int kGuidePages = 4;

    // Makes the tab bar that the guide hands over to; the frame, which assembles the tabs, provides it.
    using TabBarFactory = std::function<plat::TabBarController*(QObject* parent)>;

    explicit FirstLaunchViewController(TabBarFactory makeTabBar, QObject* parent = nullptr);
    ~FirstLaunchViewController() override;

    // The tab bar, created when the view loads and presented once.
    plat::TabBarController* tabbarVc() const { return tabbarVc_; }
    bool didPresent() const { return didPresent_; }

    // Builds the guide pages or the splash.
    void creatScrollview();
    // Ends the guide or the splash: stores "kFirstUse" and presents the tab bar, the first time only.
    // Called by the end button, the splash's tap and timer, and push handling.
    void scrollViewDisapper();

    void scrollViewDidEndDecelerating(plat::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;

private:
    TabBarFactory makeTabBar_;
    QPointer<plat::TabBarController> tabbarVc_;
    QPointer<plat::Timer> timer_;
    QPointer<plat::ScrollView> scrollView_;
    QPointer<plat::PageControl> pageControl_;
    bool didPresent_ = false;
};
