// Tessaly worker client — the waiting page after a real-name submission ("等待审核").
#pragma once

#include "app/SuperViewController.h"

namespace plat {
class Button;
}

class UserRealNameSuccessViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserRealNameSuccessViewController(QObject* parent = nullptr);

    plat::Button* okButton() const { return okButton_; }
    // Ends the whole verification flow.
    void okAction();
    // The bar's back button does the same: the pages below (the form, a paid deposit) are done with.
    void backAction() override;

protected:
    void viewDidLoad() override;

private:
    plat::Button* okButton_ = nullptr;
};
