// Tessaly worker client — the numeric input popup: rows with a caption, a placeholder and a unit, and a
// confirm button that checks the values.
#include "app/QXInputView.h"

#include "app/InputWithUnitCell.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace {
// Used both as the width inset and as the margin that caps the table's height against the
// screen's.
constexpr int kScreenInset = 20;
constexpr int kButtonMargin = 15;
constexpr int kButtonHeight = 40;
// The toast for a value that is not a plain decimal number or is above kMaxValue.
const char* const kOutOfRange = "请检查输入(0~99.99)";
const char* const kSureTitle = "确定";

// Runs during static initialisation, so "QXInputView" is registered with QXHelper before any
// lookup by name. The factory ignores its argument.
const bool kRegistered = [] {
    QXHelper::registerView(QStringLiteral("QXInputView"), [](QObject*) { return new QXInputView; });
    return true;
}();

// Exactly `count` entries: missing ones empty, extra ones dropped.
QStringList sized(QStringList list, int count) {
    // For example, sized({"1"}, 3) gives {"1", "", ""} and sized({"1", "2", "3"}, 2) gives {"1",
    // "2"}.
    while (list.size() < count)
        list.append(QString(""));
    return list.mid(0, count);
}
} // namespace

QXInputView::QXInputView(QWidget* parent) : QWidget(parent) {
    Q_UNUSED(kRegistered);
    setObjectName(QStringLiteral("QXInputView"));
    setAutoFillBackground(true);
    tbView_ = new plat::TableView(this);
    tbView_->setObjectName(QStringLiteral("tbView"));
    tbView_->setDataSource(this);
    tbView_->setDelegate(this);
    tbView_->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    sureButton_ = new plat::Button(QString::fromUtf8(kSureTitle), this);
    sureButton_->setObjectName(QStringLiteral("sureButton"));
    mainbutton::style(sureButton_);
    sureButton_->setCornerRadius(5);
    connect(sureButton_, &plat::Button::clicked, this, &QXInputView::sureAction);
    // The height stays 0 until setNames sizes the popup for its rows.
    resize(plat::Application::screenSize().width() - kScreenInset, 0);
}

void QXInputView::setNames(const QStringList& names) {
    names_ = names;
    // The edited values always have one entry per row.
    inputValues_ = sized(inputValues_, int(names_.size()));
    const int screenHeight = plat::Application::screenSize().height();
    // Rows take 44 px each, capped at the screen height minus 20. For example, 5 rows give 220
    // plus the 60 px button band, 280 in all; 40 rows on an 800 px screen give min(780, 1760) =
    // 780, 840 in all.
    const int rows = std::min(screenHeight - kScreenInset, int(names_.size()) * kRowHeight);
    resize(width(), rows + kButtonAreaHeight);
    tbView_->reloadData();
}

void QXInputView::setPlacHolders(const QStringList& placHolders) {
    placHolders_ = placHolders;
    tbView_->reloadData();
}

void QXInputView::setValues(const QStringList& values) {
    values_ = values;
    // Only the first call seeds the edited values, padded or cut to the current row count. Later
    // calls replace values_ but keep what the user typed.
    if (!valuesSeeded_) {
        valuesSeeded_ = true;
        inputValues_ = sized(values, int(names_.size()));
    }
    tbView_->reloadData();
}

plat::TableViewCell* QXInputView::cellForRowAtIndexPath(plat::TableView* tableView,
                                                        const plat::IndexPath& indexPath) {
    auto* cell = tableView->dequeueReusableCell<InputWithUnitCell>(QStringLiteral("InputWithUnitCell"));
    // The text signal is connected only when a cell is first built, so a reused cell is never
    // connected twice. The row is looked up at edit time because the cell may since show another
    // row.
    if (!cell) {
        cell = new InputWithUnitCell;
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
        cell->userValue()->setTextColor(QColor(0x99, 0x99, 0x99));
        QPointer<InputWithUnitCell> weakCell(cell);
        connect(cell->userValue(), &plat::TextField::textDidChange, this,
                [this, weakCell](const QString& text) {
                    if (weakCell)
                        textChanged(weakCell, text);
                });
    }
    const int row = indexPath.row;
    cell->setIndexPath(indexPath);
    // Reset on every use, since cells are reused across rows.
    cell->setInputValid(true);
    cell->userValue()->setKeyboardType(plat::TextField::DecimalPad);
    cell->userName()->setText(names_.value(row));
    if (row < placHolders_.size())
        cell->userValue()->setPlaceholderText(placHolders_[row]);
    const QString value = inputValues_.value(row);
    // What the field shows must be what the row holds, so the row's value is set before the text.
    cell->userValue()->blockSignals(true);
    cell->userValue()->setText(value);
    cell->userValue()->blockSignals(false);
    // The unit is shown only when the field has text, the same rule textChanged applies on each
    // edit.
    cell->unitLabel()->setText(value.isEmpty() ? QString("") : unit_);
    return cell;
}

void QXInputView::textChanged(InputWithUnitCell* cell, const QString& text) {
    const std::optional<plat::IndexPath> indexPath = tbView_->indexPathForCell(cell);
    // Prefers the row the table reports for the cell now. If the table reports none, it falls back
    // to the index path stored when the cell was configured.
    const int row = indexPath ? indexPath->row : cell->indexPath().row;
    // Rows outside the list are ignored, so edits never grow it past one value per caption.
    if (row >= 0 && row < inputValues_.size())
        inputValues_[row] = text;
    cell->unitLabel()->setText(text.isEmpty() ? QString("") : unit_);
}

bool QXInputView::isDecimalNumber(const QString& text) {
    // Matches digits with an optional dot and fraction, or a dot followed by digits. A sign, an
    // exponent, spaces or an empty string all fail, so "-1" and "1e2" are refused.
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

bool QXInputView::checkInput() const {
    for (int row = 0; row < inputValues_.size(); ++row) {
        // Values are trimmed only for checking, so " 5 " passes. For example, "99.99" passes and
        // "100" fails the kMaxValue test.
        const QString value = inputValues_[row].trimmed();
        const QString placeholder = placHolders_.value(row);
        if (value.isEmpty()) {
            if (!placeholder.isEmpty()) {
                showToast(placeholder);
                return false;
            }
            continue;
        }
        if (!isDecimalNumber(value) || value.toDouble() > kMaxValue) {
            showToast(QString::fromUtf8(kOutOfRange));
            return false;
        }
    }
    return true;
}

void QXInputView::sureAction() {
    // The block receives the untrimmed edited values.
    if (checkInput() && block_)
        block_(inputValues_);
}

void QXInputView::resizeEvent(QResizeEvent*) {
    // The table fills everything above the bottom 60 px, and the button is centred in that band.
    // At height 280 the button sits at y 220 + 10 = 230 with 15 px side margins.
    tbView_->setGeometry(0, 0, width(), std::max(0, height() - kButtonAreaHeight));
    sureButton_->setGeometry(kButtonMargin,
                             height() - kButtonAreaHeight + (kButtonAreaHeight - kButtonHeight) / 2,
                             std::max(0, width() - 2 * kButtonMargin), kButtonHeight);
}
