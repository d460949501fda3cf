// Tessaly worker client — an information row of the order detail: the customer's or the logistics
// details, with names and phone numbers masked while the order is open for grabbing.
#include "orders/TaskDetailCell.h"

#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

namespace {
constexpr double kFontSize = 15;
constexpr double kMinRowHeight = 18;
constexpr int kLeft = 10;
constexpr int kCaptionGap = 2;
constexpr int kTitleTop = 10;
constexpr int kTitleHeight = 20;
constexpr int kFirstRowTop = 36;
constexpr int kRowGap = 4;
// Title area and gaps around the rows (60), and the rows that always take one line (18 each).
constexpr double kFrameHeight = 60;
// Customer rows for name, phone and floor take one line each, and the address and remark are
// measured. Logistics rows for count, volume, contact and contact phone take one line each, and
// only the pick-up address is measured.
constexpr double kCustomerFixedRows = 3 * kMinRowHeight;
constexpr double kLogisticsFixedRows = 4 * kMinRowHeight;

// These captions are shared by cellHeightByOrder() and setCType(), so a row is measured with the
// same caption width it is later laid out with.
const QString kAddressCaption = QStringLiteral("客户地址:");
const QString kRemarkCaption = QStringLiteral("备     注:");
const QString kPickupCaption = QStringLiteral("提货地址:");

// The characters of a text as a reader sees them (grapheme clusters).
QStringList characters(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary ends one character. A boundary at the start of the text would give an empty
    // piece, and next > start skips it. An empty text yields an empty list.
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start)
            out << text.mid(start, next - start);
        start = next;
    }
    return out;
}

double captionWidth(const QString& caption) {
    // The caption is measured on a single line of unlimited width, 18 high, so the whole caption
    // text counts toward its width.
    return StringCategory::getWidthWithFont(caption, plat::systemFont(kFontSize),
                                            QSizeF(std::numeric_limits<float>::max(), kMinRowHeight));
}
} // namespace

TaskDetailCell::TaskDetailCell(QWidget* parent)
    : plat::TableViewCell(CellCategory::cellIdentify<TaskDetailCell>(), parent) {
    setSelectionStyle(SelectionStyle::None);
    titleLabel_ = new plat::Label(contentView());
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(plat::boldSystemFont(16));
    // There are five caption/value pairs. The value labels wrap without a line limit. "label%1%1"
    // fills both markers with one number, so i = 2 gives "label33".
    for (int i = 0; i < 5; ++i) {
        auto* caption = new plat::Label(contentView());
        caption->setObjectName(QStringLiteral("label%1").arg(i + 1));
        caption->setFont(plat::systemFont(kFontSize));
        caption->setTextColor(QColor(120, 120, 120));
        captions_[i] = caption;
        auto* value = new plat::Label(contentView());
        value->setObjectName(QStringLiteral("label%1%1").arg(i + 1));
        value->setFont(plat::systemFont(kFontSize));
        value->setNumberOfLines(0);
        values_[i] = value;
    }
}

void TaskDetailCell::setCType(quint64 type) {
    cType_ = type;
    // typeSet_ is set even for an unknown type, which then returns below and leaves the captions
    // and title as they were.
    typeSet_ = true;
    QStringList captions;
    if (type == Customer) {
        titleLabel_->setText(QStringLiteral("客户信息"));
        captions = {QStringLiteral("客户姓名:"), QStringLiteral("客户电话:"), kAddressCaption,
                    QStringLiteral("楼层信息:"), kRemarkCaption};
    } else if (type == Logistics) {
        titleLabel_->setText(QStringLiteral("物流信息"));
        captions = {QStringLiteral("货物数量:"), QStringLiteral("货物体积:"), kPickupCaption,
                    QStringLiteral("仓库联系人:"), QStringLiteral("仓库联系方式:")};
    } else {
        return;
    }
    for (int i = 0; i < 5; ++i)
        captions_[i]->setText(captions.at(i));
    layoutRows();
}

void TaskDetailCell::setOrder(const Order& order) {
    order_ = order;
    QStringList values;
    if (cType_ == Customer) {
        // The values are listed in the order of the customer captions: name, phone, address,
        // floor, remark.
        values = {order.getContacts, order.getPhone, customerAddress(order), floorText(order.floor),
                  order.content};
        if (hideProcess_) {
            values[0] = maskedName(values[0]);
            values[1] = maskedPhone(values[1]);
            // The street stays hidden until the order is taken.
            values[2] = order.getProvince + order.getCity + order.getCounty + QStringLiteral("******");
        }
    } else if (cType_ == Logistics) {
        // The volume gets "方" appended to it, and the goods count value is written as an empty
        // string.
        values = {QString(""), order.volume + QStringLiteral("方"), warehouseAddress(order),
                  order.setContacts, order.setPhone};
        if (hideProcess_) {
            values[3] = maskedName(values[3]);
            values[4] = maskedPhone(values[4]);
        }
    } else {
        return;
    }
    for (int i = 0; i < 5; ++i)
        values_[i]->setText(values.at(i));
    layoutRows();
}

double TaskDetailCell::getHeightByText(const QString& caption, const QString& content) {
    const double w = captionWidth(caption);
    // Example: with a screen width of 375 and a caption 75 wide, the value may use 375 − 10 − 2 −
    // 75 = 288. The width is clamped to at least 1 before measuring.
    const double available = plat::Application::screenSize().width() - kLeft - kCaptionGap - w;
    const double h = StringCategory::getHeightWithFont(
        content, plat::systemFont(kFontSize),
        QSizeF(std::max(1.0, available), std::numeric_limits<double>::max()));
    // An empty value still takes a full 18-point row.
    return std::max(h, kMinRowHeight);
}

double TaskDetailCell::cellHeightByOrder(const Order& order, quint64 cellType) {
    // Example: an address wrapping to 36, a one-line remark of 18, plus 54 for the fixed rows and
    // 60 for the frame, gives 168.
    if (cellType == Customer)
        return getHeightByText(kAddressCaption, customerAddress(order)) +
               getHeightByText(kRemarkCaption, order.content) + kCustomerFixedRows + kFrameHeight;
    if (cellType == Logistics)
        return getHeightByText(kPickupCaption, warehouseAddress(order)) + kLogisticsFixedRows + kFrameHeight;
    return 0;
}

QString TaskDetailCell::maskedName(const QString& name) {
    const QStringList chars = characters(name);
    // Example: a three-character name keeps its first character and becomes that character
    // followed by "**". An empty or single-character name is returned unchanged.
    if (chars.size() < 2)
        return name;
    return chars.first() + QStringLiteral("**");
}

QString TaskDetailCell::maskedPhone(const QString& phone) {
    const QStringList chars = characters(phone);
    // Example: "12345678901" (11 characters) becomes "123***901". Six characters or fewer come
    // back as given.
    if (chars.size() < 7)
        return phone;
    return chars.mid(0, 3).join(QString()) + QStringLiteral("***") +
           chars.mid(chars.size() - 3).join(QString());
}

QString TaskDetailCell::customerAddress(const Order& order) {
    return order.getProvince + order.getCity + order.getCounty + order.getAddress;
}

QString TaskDetailCell::warehouseAddress(const Order& order) {
    return order.setProvince + order.setCity + order.setCounty + order.setAddress;
}

QString TaskDetailCell::floorText(qint64 floor) {
    // Only 0 reads as having a lift. Any other value, negatives included, shows the floor, e.g. 3
    // gives "无电梯/3层".
    if (floor == 0)
        return QStringLiteral("有电梯");
    return QStringLiteral("无电梯/%1层").arg(floor);
}

void TaskDetailCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRows();
}

void TaskDetailCell::layoutRows() {
    // If the content view is not yet sized, the cell's own width is used instead.
    const int width = contentView()->width() > 0 ? contentView()->width() : this->width();
    titleLabel_->setGeometry(kLeft, kTitleTop, std::max(0, width - 2 * kLeft), kTitleHeight);
    double y = kFirstRowTop;
    for (int i = 0; i < 5; ++i) {
        const QString caption = captions_[i]->text();
        // An empty caption (no type set) gets zero width and a plain 18-point row, with no text
        // measured.
        const double w = caption.isEmpty() ? 0 : captionWidth(caption);
        // The value height comes from getHeightByText(), which measures against the screen width,
        // as cellHeightByOrder() does. Each caption stays one line high, and the next row starts 4
        // below the taller value.
        const double h = caption.isEmpty() ? kMinRowHeight : getHeightByText(caption, values_[i]->text());
        captions_[i]->setGeometry(kLeft, int(y), int(w), int(kMinRowHeight));
        const int valueX = kLeft + int(w) + kCaptionGap;
        values_[i]->setGeometry(valueX, int(y), std::max(0, width - valueX), int(h));
        values_[i]->setAlignment(Qt::AlignLeft);
        y += h + kRowGap;
    }
}
