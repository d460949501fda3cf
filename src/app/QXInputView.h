// Tessaly worker client — the numeric input popup: rows with a caption, a placeholder and a unit, and a
// confirm button that checks the values.
#pragma once

#include "platform/widgets/TableView.h"

#include <QStringList>
#include <QWidget>
#include <functional>

namespace plat {
class Button;
}
class InputWithUnitCell;

// Loaded by name ("QXInputView") through QXHelper::getCustomerView and shown on plat::PopupPresenter; it
// stays on screen until its caller hides it (usually from the block).
class QXInputView : public QWidget, public plat::TableViewDataSource, public plat::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kButtonAreaHeight = 60;
    // The largest value a row takes.
    static constexpr double kMaxValue = 99.99;

    explicit QXInputView(QWidget* parent = nullptr);

    void setUnit(const QString& unit) { unit_ = unit; }
    // The captions; their number is the number of rows. Also sizes the popup.
    void setNames(const QStringList& names);
    // Row placeholders; a row's placeholder is also the refusal shown when that row is left empty.
    void setPlacHolders(const QStringList& placHolders);
    // The initial values; the first call also starts the edited values from them.
    void setValues(const QStringList& values);
    // Told the edited values, one per row, when a confirm passes the checks.
    void setBlock(std::function<void(const QStringList&)> block) { block_ = std::move(block); }

    const QStringList& names() const { return names_; }
    const QStringList& inputValues() const { return inputValues_; }
    plat::TableView* tbView() const { return tbView_; }
    plat::Button* sureButton() const { return sureButton_; }

    // Each row in order: an empty row that has a placeholder shows the placeholder as a toast; a value
    // that is not a plain decimal number, or is above 99.99, shows "请检查输入(0~99.99)". False on the
    // first refusal. An empty row without a placeholder counts as 0.
    bool checkInput() const;
    // The confirm button: the block hears the values when the checks pass.
    void sureAction();

    // Whether `text` is a plain non-negative decimal number ("12", "1.5", ".5", "3.").
    static bool isDecimalNumber(const QString& text);

    int numberOfRowsInSection(plat::TableView*, int) override { return int(names_.size()); }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override { return kRowHeight; }
    qreal heightForHeaderInSection(plat::TableView*, int) override { return 0; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void textChanged(InputWithUnitCell* cell, const QString& text);

    QStringList names_;
    QStringList values_;
    QStringList inputValues_;
    QStringList placHolders_;
    QString unit_;
    bool valuesSeeded_ = false;
    std::function<void(const QStringList&)> block_;
    plat::TableView* tbView_ = nullptr;
    plat::Button* sureButton_ = nullptr;
};
