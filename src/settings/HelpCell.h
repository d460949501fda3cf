// Tessaly worker client — one question of the help page and its answer.
#pragma once

#include "platform/widgets/TableViewCell.h"

namespace plat {
class Label;
}

class HelpCell : public plat::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kAnswerFontSize = 15;
    static constexpr double kSideMargins = 20;

    explicit HelpCell(QWidget* parent = nullptr);

    // The row height of an answer on a screen `screenWidth` wide: its wrapped text height (at least 18)
    // plus 33 points for the question line and the gaps.
    static qreal heightForAnswer(const QString& answer, double screenWidth);

    plat::Label* label1() const { return label1_; }
    plat::Label* label2() const { return label2_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* label1_ = nullptr;
    plat::Label* label2_ = nullptr;
};
