// Tessaly worker client — the sample of the photo holding the identity card.
#pragma once

#include "app/SuperViewController.h"

namespace plat {
class ImageView;
}

class UserRealNameModelViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserRealNameModelViewController(QObject* parent = nullptr);

    // The sample picture's height: 150 points at a 320-point-wide screen, scaled to the real width.
    int picHeight() const { return picHeight_; }

protected:
    void viewDidLoad() override;

private:
    int picHeight_ = 0;
};
