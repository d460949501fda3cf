// Tessaly worker client — the worker's personal information: avatar, nickname and service area, and the
// ways to the real-name verification, the deposit, the driving licence and the vehicles.
#pragma once

#include "app/SelectPlacesViewController.h"
#include "app/SuperViewController.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class UserDetailHeadTableViewCell;
class UserDetailInformationTableViewCell;

// Pushed from the header of the "我的" tab. Every appearance reloads "center/userInfo" and then
// "login/getWorkerAppove" into the current worker.
class UserInformationDetailViewController : public SuperViewController,
                                            public plat::TableViewDataSource,
                                            public plat::TableViewDelegate,
                                            public SelectPlacesDidFinishDelegate {
    Q_OBJECT
public:
    // Posted when a saved service area changed the worker's service city.
    static constexpr const char* kCityDidChange = "kNotifyCityDidChange";

    explicit UserInformationDetailViewController(QObject* parent = nullptr);
    ~UserInformationDetailViewController() override;

    plat::TableView* layoutTableView();
    const QStringList& userNameArray() const { return userNameArray_; }
    bool showMargin() const { return showMargin_; }
    // Shows or hides the "保证金" row (rebuilds the titles and reloads).
    void setShowMargin(bool show);
    // Province, city and county ids of the area picked here (empty until a pick), and their names.
    const QStringList& selectIds() const { return selectIds_; }
    const QString& selectPlaces() const { return selectPlaces_; }

    // The title row of `title` ("昵称", "保证金"...), or -1.
    int rowOf(const QString& title) const { return int(userNameArray_.indexOf(title)); }
    // The text the approval row shows, and whether its arrow shows, for the current worker.
    static QString approvalText();
    static bool approvalArrowShown();

    void getUserMoreInformation();
    void getWorkerApporve();
    // The nested place picker's answer.
    void selectPlacesDidFinish(PlaceData& data) override;
    // "保存".
    void saveAction();
    bool isSaving() const { return saving_; }
    // The nickname typed and not yet saved (nullopt when the row shows the stored one).
    const std::optional<QString>& typedNickname() const { return typedNickname_; }
    // The avatar sheet's choice: 0 "拍照", 1 "从相册选择", anything else nothing.
    void avatarSheetClickedButtonAtIndex(int index);

    int numberOfRowsInSection(plat::TableView*, int) override { return int(userNameArray_.size()); }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView*, int) override { return 0; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void handleUserInfo(const std::optional<QJsonObject>& answer);
    void handleApproval(const std::optional<QJsonObject>& answer);
    void approvalRouting();
    void openPlacePicker();
    void showAvatarSheet();
    void uploadAvatar(const QImage& image);
    void handleAvatar(const std::optional<QJsonObject>& answer);
    void handleSave(const std::optional<QJsonObject>& answer, const QStringList& savedIds,
                    const std::optional<QString>& sentNickname);
    void rebuildTitles();
    UserDetailInformationTableViewCell* rowCell(int row);

    QStringList userNameArray_;
    bool showMargin_ = false;
    QStringList selectIds_;
    QString selectPlaces_;
    QPointer<plat::TableView> layoutTableView_;
    UserDetailHeadTableViewCell* headCell_ = nullptr;
    QList<UserDetailInformationTableViewCell*> rowCells_;
    bool saving_ = false;
    std::optional<QString> typedNickname_; // typed into the nickname row and not yet saved
};
