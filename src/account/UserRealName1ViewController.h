// Tessaly worker client — real-name verification: legal name, identity-card number and a photo of the
// worker holding the card, submitted for the service's approval.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/UserImage.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

namespace plat {
class Button;
}
class UserRealName1TableViewCell;
class UserRealName2TableViewCell;
class UserRealName4TableViewCell;

// Always shown through showLoginView(), modally in a navigation controller of its own; the deposit,
// waiting and sample pages are pushed on that navigation controller, and "close" or the waiting page's
// button dismisses the whole flow.
class UserRealName1ViewController : public SuperViewController,
                                    public plat::TableViewDataSource,
                                    public plat::TableViewDelegate {
    Q_OBJECT
public:
    explicit UserRealName1ViewController(QObject* parent = nullptr);
    ~UserRealName1ViewController() override;

    // Presents a new verification screen, as the root of a new navigation controller, modally over
    // `presenter`. Returns the presented screen.
    static UserRealName1ViewController* showLoginView(plat::ViewController* presenter);

    // What the form holds.
    const QString& name() const { return name_; }
    const QString& cardNumber() const { return cardNumber_; }
    const UserImage& photo() const { return pic2Array_; }

    plat::TableView* layoutTableView();
    plat::Button* submitButton() const { return submitButton_; }
    UserRealName2TableViewCell* fieldsCell() const { return fieldsCell_; }
    UserRealName4TableViewCell* photoCell() const { return photoCell_; }

    // Loads what the server holds ("login/getWorkerAuth").
    void getWorkerAuth();
    // A field's editing ended: its text goes into the form (the name without blanks).
    void textFieldShouldEndEditing(QObject* field);
    // The photo button: the sheet of "手机相册" and "手机拍照".
    void uploadImageAction();
    // The sheet's choice: 0 the photo library, 1 the camera, anything else nothing.
    void actionSheetClickedButtonAtIndex(int index);
    void showModelAction();
    // "提交".
    void saveAction();
    // "close": ends the whole verification flow.
    void backAction() override;
    // Whether a submission is on its way ("提交" is not taken again meanwhile).
    bool isSubmitting() const { return submitting_; }
    // Whether the stored data is still being loaded.
    bool isLoading() const { return loading_; }

    int numberOfRowsInSection(plat::TableView*, int) override { return 3; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView*, int) override { return 0; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }

protected:
    void viewDidLoad() override;

private:
    void handleWorkerAuth(const std::optional<QJsonObject>& answer);
    void photoPicked(const QImage& image);
    void showPhoto();
    void handleSubmission(const std::optional<QJsonObject>& answer);
    // The fields as they stand on screen go into the form (a tap on "提交" while a field is being edited).
    void commitFields();

    QString name_;
    QString cardNumber_;
    UserImage pic2Array_;
    QPointer<plat::TableView> layoutTableView_;
    QPointer<plat::Button> submitButton_;
    UserRealName1TableViewCell* hintCell_ = nullptr;
    UserRealName2TableViewCell* fieldsCell_ = nullptr;
    UserRealName4TableViewCell* photoCell_ = nullptr;
    bool submitting_ = false;
    bool loading_ = false;
};
