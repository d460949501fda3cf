// Tessaly worker client — a notice drawn natively: title, time, picture and text
// ("platform/getNoticeDetail").
#pragma once

#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"

#include <optional>

namespace plat {
class ImageView;
class Label;
class ScrollView;
} // namespace plat

// No screen opens it: the notices open their web page instead.
class NoticeDetailViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit NoticeDetailViewController(QObject* parent = nullptr);

    void setNId(const QString& nId) { nId_ = nId; }
    QString nId() const { return nId_; }
    const std::optional<MessageDetail>& mDetail() const { return mDetail_; }

    void requestData();
    void updateViewsFrameAndContent();

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }
    plat::Label* contentLabel() const { return contentLabel_; }

protected:
    void viewDidLoad() override;

private:
    void configView();

    QString nId_;
    std::optional<MessageDetail> mDetail_;
    plat::ScrollView* scrollView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
    QWidget* lineView_ = nullptr;
    plat::ImageView* imageView_ = nullptr;
    plat::Label* contentLabel_ = nullptr;
};
