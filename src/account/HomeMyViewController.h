// Tessaly worker client — the "我的" tab: header, order shortcuts, money summary and rows.
#pragma once

#include "app/SuperViewController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace plat {
class Button;
} // namespace plat

class HomeMyViewController : public SuperViewController,
                             public plat::TableViewDataSource,
                             public plat::TableViewDelegate {
    Q_OBJECT
public:
    // Header tags (the "MyHeadView" layout).
    static constexpr int kUpperAreaTag = 1000;
    static constexpr int kBackgroundTag = 100;
    static constexpr int kAvatarTag = 200;
    static constexpr int kNameBoxTag = 300;
    static constexpr int kNameLabelTag = 10;
    static constexpr int kLowerStripTag = 2000;
    static constexpr int kMessageAreaTag = 100;
    static constexpr int kUnreadLabelTag = 9;
    static constexpr int kLevelAreaTag = 200;
    static constexpr int kLevelLabelTag = 10;

    explicit HomeMyViewController(QObject* parent = nullptr);
    ~HomeMyViewController() override;

    plat::TableView* layoutTableView();
    QWidget* headView() const { return headView_; }
    plat::ImageView* zoomImageView() const { return zoomImageView_; }
    double imageHeight() const { return IMAGEHEIGHT; }
    bool isRefresh() const { return isRefresh_; }
    void setIsRefresh(bool refresh) { isRefresh_ = refresh; }

    // "KUSERINFORMATIONUPDATE" arrived: marks it (the next appearance reloads anyway). When the current
    // worker is no longer the one shown (logged out, another logged in), the screen shows no one at once.
    void checkUserUpdate();
    // The worker whose summary the screen shows (the one whose load succeeded last); empty while it shows
    // no one: no avatar, name, numbers or money.
    QString shownWorker() const { return shownWorker_; }
    // Sends "center/index" for the current worker.
    void getUserInformation();

    // Header and shortcut actions.
    void gotoDetailAction();
    void gotoMessageAction(int areaTag);
    void goTaskAction(plat::Button* button);

    // The order state a shortcut's tag opens: 100 → 0, 200 → 1, 300 → 2, 400 → 4, else -1 (all).
    static int orderStateForShortcutTag(int tag);
    // The service-type value of a skill text: "配送", "安装", "一体", "保养", "维修"; empty otherwise.
    static QString skillText(const QString& uSkill);

    // Memory pressure: the pull-to-refresh goes for good; loading on appearance goes on.
    void didReceiveMemoryWarning();

    // Table data source and delegate.
    int numberOfSectionsInTableView(plat::TableView*) override { return 3; }
    int numberOfRowsInSection(plat::TableView*, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView*, int) override { return 10; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    void scrollViewDidScroll(plat::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void handleUserInformation(const QString& worker, const std::optional<QJsonObject>& answer);
    void fillHeader();
    void showNoWorker();
    // Shows no one when the worker shown is no longer the current worker.
    void dropWorkerWhoLeft();
    void startPullRefresh();
    // Screens that come with later work: the entry is there, the screen is not yet.
    // Pushes a screen of this tab with the bottom bar hidden.
    void pushScreen(plat::ViewController* screen);

    QPointer<plat::TableView> layoutTableView_;
    QPointer<QWidget> headView_;
    QPointer<plat::ImageView> zoomImageView_;
    double IMAGEHEIGHT = 0;
    QStringList serviceNameArray;
    QStringList serviceImgArray;
    bool isRefresh_ = false;
    QString shownWorker_;
};
