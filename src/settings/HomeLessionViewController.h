// Tessaly worker client — "帮助": the service's questions and answers from "center/getHelp", one closed
// section per group, opened and closed by a tap on its header.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/ServiceRecords.h"
#include "platform/widgets/TableView.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>

class HelpSectionView;

class HomeLessionViewController : public SuperViewController,
                                  public plat::TableViewDataSource,
                                  public plat::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kHeaderHeight = 50;
    static constexpr qreal kFooterHeight = 1;

    explicit HomeLessionViewController(QObject* parent = nullptr);
    ~HomeLessionViewController() override;

    // One entry per section, carrying only the group's `typeName`.
    const QList<Help>& helpList() const { return helpList_; }
    // The questions of section `section`.
    QList<Help> questions(int section) const;
    bool isOpen(int section) const;
    plat::TableView* helpTableView() const { return helpTableView_; }

    void requestData();
    // Opens or closes section `section` (what a tap on its header does).
    void toggleSection(int section);
    void noDataAction(QObject* sender) override;

    int numberOfSectionsInTableView(plat::TableView* tableView) override;
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView* tableView, int section) override;
    qreal heightForFooterInSection(plat::TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(plat::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void configView();
    void takeAnswer(const QJsonValue& answer, bool failed);
    static bool readable(const QJsonValue& answer);

    QPointer<plat::TableView> helpTableView_;
    QList<Help> helpList_;
    // Each section keeps its own questions, so two groups of the same name never share them.
    QList<QList<Help>> helpDetail_;
    QList<bool> showStatus_;
    quint64 requestSerial_ = 0;
};
