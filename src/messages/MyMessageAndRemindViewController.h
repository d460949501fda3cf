// Tessaly worker client — the message centre: the worker's messages and reminders, 20 a page, with
// delete and the way into each one.
#pragma once

#include "core/model/ServiceRecords.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

namespace plat {
class ImageView;
class Label;
class SegmentedControl;
class TableView;
} // namespace plat

// Segment 0 lists the messages (entries of "TYPE" 1), segment 1 the reminders (every other type); each
// answer's entries are sorted by their own type, whichever segment asked. Draws its own top area with a
// back area instead of the navigation bar. Each list request carries a number and only the newest answer
// is taken; a page counts once it has arrived, and a reload empties a list only when its page 1 arrives.
class MyMessageAndRemindViewController : public plat::ViewController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit MyMessageAndRemindViewController(QObject* parent = nullptr);
    ~MyMessageAndRemindViewController() override;

    const QList<QXMessage>& messageArray() const { return messageArray_; }
    const QList<QXMessage>& remindArray() const { return remindArray_; }
    int currPage() const { return currPage_; }

    plat::SegmentedControl* MySegment() const { return MySegment_; }
    plat::TableView* MyTableView() const { return MyTableView_; }
    plat::ImageView* noneImage() const { return noneImage_; }
    plat::Label* noneLabel() const { return noneLabel_; }
    QWidget* bottomView() const { return bottomView_; }
    QWidget* backView() const { return backView_; }

    // The segmented control's action: loads the newly selected segment from page 1.
    void segMentDidSelected();
    // Asks "center/userMsgs" for the selected segment and `page`.
    void getMessage(int page);
    // Deletes one message ("center/deleteUserMsg"); the segment is then loaded again from page 1.
    void deleteMessageOrRemind(const QString& messageId);
    void endRefresh();
    void backPopViewClick();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    class Source;
    friend class Source;
    enum class Reload { None, Both, Selected };
    const QList<QXMessage>& selectedList() const;
    void reloadFirstPage(Reload clear);
    void takePage(int page, Reload clear, const std::optional<QJsonObject>& answer);
    void showEmptyState();
    void openEntry(int row);

    QList<QXMessage> messageArray_;
    QList<QXMessage> remindArray_;
    int currPage_ = 1;
    quint64 requestSerial_ = 0;
    int loadingPage_ = 0;

    Source* source_ = nullptr;
    QWidget* topView_ = nullptr;
    QWidget* backView_ = nullptr;
    plat::SegmentedControl* MySegment_ = nullptr;
    plat::TableView* MyTableView_ = nullptr;
    plat::ImageView* noneImage_ = nullptr;
    plat::Label* noneLabel_ = nullptr;
    QWidget* bottomView_ = nullptr;
};
