// Tessaly worker client — the base screen: back button, custom bar buttons, null-safe texts and the
// no-data view.
#include "app/SuperViewController.h"

#include <QFontMetrics>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/Images.h"

namespace {
constexpr int kInitialButtonWidth = 60;
constexpr int kButtonHeight = 45;
constexpr int kUntitledWidth = 50;
constexpr int kTitlePadding = 20;
constexpr double kTitleFontSize = 15;
// These are x offsets within the custom-view slot: the left button starts at -15 and the right one
// at 15.
constexpr int kLeftX = -15;
constexpr int kRightX = 15;
constexpr double kEdgeSpace = -10;
constexpr int kNoDataSideMargin = 15;
constexpr double kNoDataFontSize = 14;
const QColor kLightGrey = QColor::fromRgbF(0.667f, 0.667f, 0.667f);
} // namespace

SuperViewController::SuperViewController(QObject* parent) : plat::ViewController(parent) {}

// Only a pushed screen, one with two or more screens in its stack, gets the "ret" back button; the
// root screen gets none.
void SuperViewController::viewDidLoad() {
    plat::NavigationController* nav = navigationController();
    if (nav && nav->viewControllers().size() >= 2) {
        const QPixmap ret = plat::imageNamed("ret");
        CustLeftBarButtonItemNormalImage(ret, ret, QString());
    }
}

plat::Button* SuperViewController::makeBarButton(const QPixmap& normalImage, const QString& title,
                                                 bool left) {
    auto* button = new plat::Button;
    button->setObjectName(left ? "leftBarButton" : "rightBarButton");
    button->setGeometry(0, 0, kInitialButtonWidth, kButtonHeight);
    if (!normalImage.isNull())
        button->setImage(normalImage);
    // The width is 50 without a title. With a title it is the title's advance in the regular
    // 15-point system font plus 20, so a title 40 wide gives 60.
    int width = kUntitledWidth;
    if (!title.isEmpty()) {
        width = QFontMetrics(plat::systemFont(kTitleFontSize)).horizontalAdvance(title) + kTitlePadding;
        button->setTitle(title);
        button->setTitleColor(Qt::red);
        button->setTitleFont(plat::boldSystemFont(kTitleFontSize));
    }
    button->setGeometry(left ? kLeftX : kRightX, 0, width, kButtonHeight);
    // A narrow image sits towards the leading side.
    const int imageWidth = normalImage.isNull() ? 0 : normalImage.deviceIndependentSize().toSize().width();
    if (!normalImage.isNull() && imageWidth < width)
        button->setImageEdgeInsets({0, 0, 0, (width - imageWidth) / 2.0});
    return button;
}

plat::Button* SuperViewController::CustLeftBarButtonItemNormalImage(const QPixmap& normalImage,
                                                                    const QPixmap&, const QString& title) {
    plat::Button* button = makeBarButton(normalImage, title, true);
    button->setBackgroundImage(plat::imageNamed("btn_background"), plat::Button::Highlighted);
    connect(button, &plat::Button::clicked, this, [this] { backAction(); });
    auto* item = plat::BarButtonItem::withCustomView(button);
    // Below system major version 7 the button is placed alone; from 7 on, a -10 fixed space is
    // placed before it.
    if (plat::Device::systemMajorVersion() < 7)
        navigationItem()->setLeftBarButtonItems({item});
    else
        navigationItem()->setLeftBarButtonItems({plat::BarButtonItem::fixedSpace(kEdgeSpace), item});
    return button;
}

plat::Button* SuperViewController::CustRightBarButtonItemNormalImage(const QPixmap& normalImage,
                                                                     const QPixmap& highlightedImage,
                                                                     const QString& title) {
    plat::Button* button = makeBarButton(normalImage, title, false);
    // The "取消" text replaces the title only in the Selected state, and only for a button that has
    // a title.
    if (!title.isEmpty())
        button->setTitle(QStringLiteral("取消"), plat::Button::Selected);
    if (!highlightedImage.isNull())
        button->setImage(highlightedImage, plat::Button::Highlighted);
    // Captures the button so that rightAction receives it as its sender.
    connect(button, &plat::Button::clicked, this, [this, button] { rightAction(button); });
    auto* item = plat::BarButtonItem::withCustomView(button);
    if (plat::Device::systemMajorVersion() < 7)
        navigationItem()->setRightBarButtonItems({item});
    else
        navigationItem()->setRightBarButtonItems({plat::BarButtonItem::fixedSpace(kEdgeSpace), item});
    return button;
}

QString SuperViewController::getNotNullString(const QVariant& value) {
    // Invalid or null variants give the empty text, and so does the string "<null>".
    if (!value.isValid() || value.isNull())
        return QString("");
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return text == QStringLiteral("<null>") ? QString("") : text;
    }
    // Numeric types go through toString, so 42 gives "42" and 3.5 gives "3.5".
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Bool:
        // A bool gives "1" or "0" rather than "true" or "false".
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Any other type gives its text when it converts to QString, and the empty text otherwise.
        return value.canConvert<QString>() ? value.toString() : QString("");
    }
}

void SuperViewController::showNoDataView(double navigationHeight) {
    QWidget* root = view();
    // A screen has at most one no-data view. While one is present, later calls add nothing and
    // their navigationHeight is ignored.
    if (plat::viewWithTag(root, kNoDataViewTag))
        return;
    auto* holder = new QWidget(root);
    holder->setObjectName("noDataView");
    plat::setTag(holder, kNoDataViewTag);
    // The view sits 15 points in from each side over the root's full height. It is sized only here
    // and does not follow later resizes of the root.
    holder->setGeometry(kNoDataSideMargin, 0, root->width() - 2 * kNoDataSideMargin, root->height());
    auto* button = new plat::Button(holder);
    button->setObjectName("noDataButton");
    button->setGeometry(0, 0, holder->width(), holder->height());
    button->setTitle(QStringLiteral("没有数据，点击重新加载"));
    button->setTitleEdgeInsets({-navigationHeight, 0, 0, 0});
    button->setTitleFont(plat::systemFont(kNoDataFontSize));
    button->setTitleColor(kLightGrey);
    // A tap reaches noDataAction with the button as its sender; subclasses override it to reload.
    connect(button, &plat::Button::clicked, this, [this, button] { noDataAction(button); });
    holder->show();
    // Raised so that it lies above the table or any other children already present.
    holder->raise();
}

void SuperViewController::hideNoDataView() {
    QWidget* root = viewIfLoaded();
    // The root itself is never removed, even if it carries the tag.
    if (QWidget* holder = plat::viewWithTag(root, kNoDataViewTag); holder && holder != root) {
        // It may be its own button's tap that asks; delete it once that tap is over.
        holder->hide();
        // Unparenting at once means an immediate showNoDataView finds no tagged view and can build
        // a new one before the deferred delete runs.
        holder->setParent(nullptr);
        holder->deleteLater();
    }
}

void SuperViewController::backAction() {
    if (plat::NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// These are empty defaults for subclasses to override.
void SuperViewController::rightAction(QObject*) {}

void SuperViewController::noDataAction(QObject*) {}

int SuperViewController::heightBelowNavigationBar() {
    // For example, a 667-high screen with a 20-point status bar gives 647 less the bar height.
    return plat::Application::screenSize().height() - plat::Application::statusBarHeight() -
           plat::NavigationBar::kBarHeight;
}
