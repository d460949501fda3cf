// Tessaly worker client — the sample of the photo holding the identity card.
#include "account/UserRealNameModelViewController.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

UserRealNameModelViewController::UserRealNameModelViewController(QObject* parent)
    : SuperViewController(parent) {}

void UserRealNameModelViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("手持身份证照片－示例"));
    const int w = plat::Application::screenSize().width();
    // Scaled from 150 at a 320-wide screen and truncated, e.g. int(375 / 320.0 * 150) =
    // int(175.78) = 175 on a 375-wide screen; the hint below is placed 30 + picHeight_ from the
    // top.
    picHeight_ = int(w / 320.0 * 150);
    auto* picture = new plat::ImageView(plat::imageNamed(QStringLiteral("id_sample")), view());
    picture->setObjectName(QStringLiteral("samplePicture"));
    picture->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    picture->setGeometry(15, 20, w - 30, picHeight_);
    auto* hint =
        new plat::Label(QStringLiteral("请本人手持身份证正面拍摄，确保面部和证件信息清晰可见"), view());
    hint->setFont(plat::systemFont(14));
    hint->setTextColor(QColor(0x66, 0x66, 0x66));
    hint->setNumberOfLines(0);
    hint->setGeometry(15, 30 + picHeight_, w - 30, 50);
}
