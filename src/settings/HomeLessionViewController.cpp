// Tessaly worker client — "帮助": the service's questions and answers, grouped by type.
#include "settings/HomeLessionViewController.h"

#include "core/net/QXNetAPIClient.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "settings/HelpCell.h"
#include "settings/HelpSectionView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

// Used only for a debug count of the groups after each answer taken.
Q_LOGGING_CATEGORY(lcHelp, "tessaly.settings.help")

namespace {
// Cells are registered under this identifier in configView and dequeued with it in
// cellForRowAtIndexPath, so both must use the same one.
const QString kCellIdentifier = QStringLiteral("HelpCell");
// A group that comes without a name still shows its questions.
const QString kUnnamedGroup = QStringLiteral("其他");
} // namespace

HomeLessionViewController::HomeLessionViewController(QObject* parent) : SuperViewController(parent) {}

HomeLessionViewController::~HomeLessionViewController() {
    // If the table is already gone, the QPointer holds null and the delete does nothing.
    delete helpTableView_.data();
}

void HomeLessionViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    // All three lists are emptied before the first request, so the table has no sections until an
    // answer comes.
    showStatus_.clear();
    helpList_.clear();
    helpDetail_.clear();
    configView();
    requestData();
}

void HomeLessionViewController::configView() {
    setTitle(QStringLiteral("帮助"));
    helpTableView_ = new plat::TableView(view());
    helpTableView_->setObjectName(QStringLiteral("helpTableView"));
    helpTableView_->setGeometry(view()->rect());
    helpTableView_->setDataSource(this);
    helpTableView_->setDelegate(this);
    helpTableView_->setTableFooterView(new QWidget);
    helpTableView_->setSeparatorColor(plat::rgba(0.94, 0.94, 0.94));
    helpTableView_->registerClass<HelpCell>(kCellIdentifier);
    helpTableView_->show();
}

void HomeLessionViewController::viewDidLayoutSubviews() {
    if (helpTableView_)
        helpTableView_->setGeometry(view()->rect());
}

void HomeLessionViewController::requestData() {
    // Each request takes a new serial. An answer whose serial is no longer the latest, such as the
    // first of two quick retries, is dropped, so only the newest request fills the table.
    const quint64 serial = ++requestSerial_;
    QPointer<HomeLessionViewController> self(this);
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        QStringLiteral("center/getHelp"), {}, QXNetAPIClient::Get,
        [self, serial](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (!self || serial != self->requestSerial_)
                return;
            // A network error or an answer that is not a JSON object counts as failed; takeAnswer
            // adds the readability check on top.
            self->takeAnswer(answer, error.has_value() || !answer.isObject());
        });
}

void HomeLessionViewController::noDataAction(QObject*) {
    // Retry from the no-data view: it is hidden and the request sent again, and a failed answer
    // shows it again.
    hideNoDataView();
    requestData();
}

// Whether the groups' names and questions can be read: values of other kinds would show blank rows.
bool HomeLessionViewController::readable(const QJsonValue& answer) {
    // A missing or non-array DATA gives an empty loop and counts as readable. A string, number,
    // bool or null name passes, and only an array or object name fails. QUESTIONS is checked only
    // when it is a list; any other kind passes here and later gives a group with no questions.
    for (const QJsonValue& groupValue : answer.toObject().value(QStringLiteral("DATA")).toArray()) {
        const QJsonObject group = groupValue.toObject();
        const QJsonValue name = group.value(QStringLiteral("TYPE_NAME"));
        if (name.isArray() || name.isObject())
            return false;
        const QJsonValue questions = group.value(QStringLiteral("QUESTIONS"));
        if (questions.isArray() && !Help::listFromJsonChecked(questions))
            return false;
    }
    return true;
}

void HomeLessionViewController::takeAnswer(const QJsonValue& answer, bool failed) {
    // The lists are cleared in both cases, so a failed retry does not leave the earlier groups on
    // screen.
    failed = failed || !readable(answer);
    helpList_.clear();
    helpDetail_.clear();
    showStatus_.clear();
    if (failed) {
        showToast(QStringLiteral("获取失败"));
        // The table is reloaded before the no-data view shows, so it is empty behind that view.
        helpTableView_->reloadData();
        // The no-data view's button asks again.
        showNoDataView(0);
        return;
    }
    hideNoDataView();
    for (const QJsonValue& groupValue : answer.toObject().value(QStringLiteral("DATA")).toArray()) {
        // A group that is not an object passes readable but is skipped here.
        if (!groupValue.isObject())
            continue;
        const QJsonObject group = groupValue.toObject();
        QString name = group.value(QStringLiteral("TYPE_NAME")).toString();
        // A blank or whitespace-only name, or a non-string one that toString turns empty, becomes
        // kUnnamedGroup.
        if (name.trimmed().isEmpty())
            name = kUnnamedGroup;
        // A "QUESTIONS" that is no list gives a group without questions.
        QList<Help> questions = Help::listFromJson(group.value(QStringLiteral("QUESTIONS")).toArray());
        for (Help& h : questions)
            h.typeName = name;
        // helpList_, helpDetail_ and showStatus_ grow together, so index i in each belongs to
        // section i, and every section starts closed.
        Help entry;
        entry.typeName = name;
        helpList_ << entry;
        helpDetail_ << questions;
        showStatus_ << false;
    }
    qCDebug(lcHelp) << helpList_.size() << "help groups";
    helpTableView_->reloadData();
}

QList<Help> HomeLessionViewController::questions(int section) const {
    // Returns a copy that is empty for an out-of-range section, so callers check its size before
    // indexing.
    return section >= 0 && section < helpDetail_.size() ? helpDetail_.at(section) : QList<Help>();
}

bool HomeLessionViewController::isOpen(int section) const {
    return section >= 0 && section < showStatus_.size() && showStatus_.at(section);
}

void HomeLessionViewController::toggleSection(int section) {
    if (section < 0 || section >= showStatus_.size())
        return;
    // One section flips and the whole table reloads, which rebuilds the headers, so the sign
    // follows the new state.
    showStatus_[section] = !showStatus_.at(section);
    helpTableView_->reloadData();
}

int HomeLessionViewController::numberOfSectionsInTableView(plat::TableView*) {
    return int(helpList_.size());
}

int HomeLessionViewController::numberOfRowsInSection(plat::TableView*, int section) {
    // A closed section reports no rows, which is how closing hides its questions; an open section
    // with 3 questions reports 3.
    return isOpen(section) ? int(questions(section).size()) : 0;
}

plat::TableViewCell* HomeLessionViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                      const plat::IndexPath& indexPath) {
    auto* cell = tableView->dequeueReusableCell<HelpCell>(kCellIdentifier);
    if (!cell)
        cell = new HelpCell;
    const QList<Help> list = questions(indexPath.section);
    // A row outside the section's questions keeps whatever text the reused cell already had.
    if (indexPath.row >= 0 && indexPath.row < list.size()) {
        cell->label1()->setText(list.at(indexPath.row).question);
        cell->label2()->setText(list.at(indexPath.row).answer);
    }
    return cell;
}

qreal HomeLessionViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    const QList<Help> list = questions(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= list.size())
        return 0;
    // The height is taken from the screen's width, the width heightForAnswer subtracts its margins
    // from.
    return HelpCell::heightForAnswer(list.at(indexPath.row).answer, plat::Application::screenSize().width());
}

qreal HomeLessionViewController::heightForHeaderInSection(plat::TableView*, int) {
    return kHeaderHeight;
}

qreal HomeLessionViewController::heightForFooterInSection(plat::TableView*, int) {
    return kFooterHeight;
}

QWidget* HomeLessionViewController::viewForHeaderInSection(plat::TableView*, int section) {
    // A new header is made on each call from the section's current name and open state; value()
    // gives an empty name for an out-of-range section.
    auto* header = new HelpSectionView;
    header->label()->setText(helpList_.value(section).typeName);
    header->setShow(isOpen(section));
    header->setProperty("section", section);
    QPointer<HomeLessionViewController> self(this);
    // The reload replaces the header itself, so it runs after the tap is over.
    header->setTapAction([self, section](HelpSectionView*) {
        // The 0 ms timer runs the toggle from the event loop, and the check inside drops it if the
        // controller has gone by then.
        QTimer::singleShot(0, self, [self, section] {
            if (self)
                self->toggleSection(section);
        });
    });
    return header;
}
