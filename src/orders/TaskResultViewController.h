// Tessaly worker client — the grab result page: tells the outcome of a grab and returns on its own.
#pragma once

#include "app/SuperViewController.h"

#include <QPointer>

namespace plat {
class Button;
class ImageView;
class Label;
class Timer;
} // namespace plat

// Pushed by the order detail when a grab comes too late (success false). Returns after the delay, or at
// once on its button: the failure form to the root of the tab, the success form by popping itself.
// Leaving earlier (back button) cancels the return.
class TaskResultViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr double kDefaultReturnDelay = 5.0;

    explicit TaskResultViewController(QObject* parent = nullptr);
    ~TaskResultViewController() override;

    // Chooses the form; call before the page is shown.
    void setSuccess(bool success) { success_ = success; }
    bool success() const { return success_; }

    // The seconds before the automatic return (tests shorten it); applies to pages loaded afterwards.
    static void setReturnDelay(double seconds);
    static double returnDelay();

    // The button's action, also what the timer runs.
    void buttonAction();
    void backAction() override;
    bool isReturnPending() const;

    plat::ImageView* imgView() const { return imgView_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* contentLabel() const { return contentLabel_; }
    plat::Button* button() const { return button_; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void configView();
    void cancelReturn();
    bool isOnStack() const;

    bool success_ = false;
    QPointer<plat::Timer> timer_;
    plat::ImageView* imgView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* contentLabel_ = nullptr;
    plat::Button* button_ = nullptr;
};
