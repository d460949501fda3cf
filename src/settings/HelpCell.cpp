// Tessaly worker client — one question of the help page and its answer.
#include "settings/HelpCell.h"

#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {
// The question line keeps this fixed height in both heightForAnswer and resizeEvent, so a row's
// height and its labels' layout agree.
constexpr double kQuestionLineHeight = 18;
constexpr double kMinAnswerHeight = 18;
constexpr double kGaps = 15;
constexpr int kTop = 6;
} // namespace

HelpCell::HelpCell(QWidget* parent) : plat::TableViewCell(QStringLiteral("HelpCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    label1_ = new plat::Label(contentView());
    label1_->setObjectName(QStringLiteral("label1"));
    label1_->setFont(plat::systemFont(15));
    label1_->setTextColor(QColor(51, 51, 51));
    label2_ = new plat::Label(contentView());
    label2_->setObjectName(QStringLiteral("label2"));
    label2_->setFont(plat::systemFont(kAnswerFontSize));
    label2_->setTextColor(QColor(120, 120, 120));
    label2_->setNumberOfLines(0);
}

qreal HelpCell::heightForAnswer(const QString& answer, double screenWidth) {
    // An empty answer skips measuring and takes the 18-point floor. Otherwise the text is measured
    // wrapped at the screen width less both margins, with a 1e6 height so the measurement is not
    // cut off. Example: an answer 40 high gives 40 + 15 + 18 = 73.
    const double h = answer.isEmpty()
                         ? 0
                         : StringCategory::getHeightWithFont(answer, plat::systemFont(kAnswerFontSize),
                                                             QSizeF(screenWidth - kSideMargins, 1e6));
    return std::max(h, kMinAnswerHeight) + kGaps + kQuestionLineHeight;
}

void HelpCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    // Both labels sit kSideMargins / 2 = 10 in from the left and are the content width less 20
    // wide, clamped at 0. The answer gets the height left below the question line and a 4-point
    // gap, also clamped at 0.
    const int w = std::max(0, contentView()->width() - int(kSideMargins));
    label1_->setGeometry(int(kSideMargins / 2), kTop, w, int(kQuestionLineHeight));
    const int answerTop = kTop + int(kQuestionLineHeight) + 4;
    label2_->setGeometry(int(kSideMargins / 2), answerTop, w,
                         std::max(0, contentView()->height() - answerTop - 4));
}
