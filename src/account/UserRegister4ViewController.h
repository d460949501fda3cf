// Tessaly worker client — the service skill and area: the registration's last step, the completion of an
// account that lacks them, and their later change.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/ServiceRecords.h"
#include "platform/ui/Button.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

// One skill (row of section 0, its number the skill value "0".."4") and one area (province, city, county
// picked level by level in section 1). Nothing is preselected. Save sends:
//   kRegistration  "login/registerWorker", then "注册成功。" and back to the login screen;
//   kCompletion    "login/completeWorker", the current worker takes the new skill and area;
//   kChange        "login/completeWorker", the current worker takes them and the screen closes.
// After a completion or change that moves the worker to another city, "kNotifyCityDidChange" is posted.
class UserRegister4ViewController : public SuperViewController,
                                    public plat::TableViewDataSource,
                                    public plat::TableViewDelegate {
    Q_OBJECT
public:
    enum SkillUsed { kRegistration = 0, kCompletion = 1, kChange = 2 };

    explicit UserRegister4ViewController(QObject* parent = nullptr);
    ~UserRegister4ViewController() override;

    // Presents a new registration step (use 0) as the root of a new navigation controller over `presenter`.
    static UserRegister4ViewController* showRegisterView(plat::ViewController* presenter);

    void setSkillUsed(qint64 skillUsed) { skillUsed_ = skillUsed; }
    qint64 skillUsed() const { return skillUsed_; }

    plat::TableView* layoutTableView();
    plat::Button* saveBtn() const { return saveBtn_; }
    const QList<int>& serviceArray() const { return serviceArray_; }
    const std::optional<Places>& provincePlace() const { return provincePlace_; }
    const std::optional<Places>& cityPlace() const { return cityPlace_; }
    const std::optional<Places>& districtPlace() const { return districtPlace_; }

    // A skill's button.
    void selectAction(int row);
    // The save button.
    void registerAction();
    void userRegister();
    void userIdentify();

    int numberOfSectionsInTableView(plat::TableView* tableView) override;
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView* tableView, int section) override;
    qreal heightForFooterInSection(plat::TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(plat::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void chooseSkill(int row);
    void pickArea(int row);
    void handleRegister(const std::optional<QJsonObject>& answer);
    void handleIdentify(const std::optional<QJsonObject>& answer, int skill, const Places& province,
                        const Places& city, const Places& county);
    QVariantMap areaParams() const;

    qint64 skillUsed_ = kRegistration;
    QList<QStringList> dataArray_;
    QStringList headArray_;
    QList<int> serviceArray_;
    std::optional<Places> provincePlace_, cityPlace_, districtPlace_;
    QPointer<plat::TableView> layoutTableView_;
    QPointer<plat::Button> saveBtn_;
    bool saving_ = false; // the save runs: the button is not taken again
};
