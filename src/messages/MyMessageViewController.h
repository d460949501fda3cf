// Tessaly worker client — the single message list with marking and deleting several messages at once.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/ServiceRecords.h"

#include <QList>
#include <QSet>

namespace plat {
class Button;
class TableView;
} // namespace plat

// All of the worker's messages in one list ("center/userMsgs" without "type"), 20 a page. "删除" enters the
// delete mode: rows are marked by taps, "全选" marks all (or none), "删除" deletes the marked ones in one
// request. Only the newest list request's answer is taken; a page counts once it has arrived.
class MyMessageViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kSelectAllTag = 100;
    static constexpr int kDeleteTag = 200;
    static constexpr int kDeleteViewHeight = 50;

    explicit MyMessageViewController(QObject* parent = nullptr);
    ~MyMessageViewController() override;

    const QList<QXMessage>& messageArray() const { return messageArray_; }
    // The marked entries' ids.
    const QSet<QString>& removeArray() const { return removeArray_; }
    bool isInDelete() const { return isInDelete_; }
    int currPage() const { return currPage_; }
    plat::TableView* tableView() const { return tableView_; }
    QWidget* deleteView() const { return deleteView_; }
    plat::Button* deleteButton() const { return deleteButton_; }

    void getMessage(int page);
    void rightAction(QObject* sender) override;
    void noDataAction(QObject* sender) override;
    // The delete view's buttons: select all (tag 100) or delete the marked ones (tag 200).
    void deleteAction(plat::Button* button);
    void refreshCancelButton();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    class Source;
    friend class Source;
    void takePage(int page, const std::optional<QJsonObject>& answer);
    void didSelectRow(int row);
    void layoutTable();

    QList<QXMessage> messageArray_;
    QSet<QString> removeArray_;
    bool isInDelete_ = false;
    int currPage_ = 1;
    quint64 requestSerial_ = 0;
    int loadingPage_ = 0;
    Source* source_ = nullptr;
    plat::TableView* tableView_ = nullptr;
    QWidget* deleteView_ = nullptr;
    plat::Button* deleteButton_ = nullptr;
};
