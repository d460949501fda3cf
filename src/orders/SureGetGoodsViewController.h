// Tessaly worker client — "确认收货": the goods of the order named by a pick-up QR code and the worker's
// confirmation of their pick-up.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"

#include <QJsonObject>

namespace plat {
class Button;
class ImageView;
class Label;
} // namespace plat

// Pushed by the scan screen with the order's id. A confirmed pick-up opens the order detail, now awaiting
// completion; the back button of this screen (and of that detail) returns to the first screen of the tab.
class SureGetGoodsViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit SureGetGoodsViewController(QObject* parent = nullptr);
    ~SureGetGoodsViewController() override;

    void setOrderId(qint64 orderId) { orderId_ = orderId; }
    qint64 orderId() const { return orderId_; }
    const getRaisaGoodsModel& nowModel() const { return nowModel_; }

    // "flag" of a pick-up code or of the pick-up's answer read as an integer: absent or null counts as 0,
    // a whole number as it is, a text by its leading integer, true/false as 1/0. Nullopt when it cannot be
    // read: a fraction, a number beyond the 64-bit range, a text without digits, a list or an object.
    static std::optional<qint64> flagOf(const QJsonObject& object);

    // Loads the goods ("center/getRaiseGoodsInfoByOrderId").
    void getDataSource();
    // Shows nowModel() in the outlets.
    void addDate();
    // Reports the pick-up ("center/raiseGoodsDone"); does nothing while an earlier report runs.
    void getGoodsFinishActionClick();
    bool isFinishing() const { return finishing_; }
    void backAction() override;

    plat::ImageView* headImageView() const { return headImageView_; }
    QList<plat::Label*> captionLabels() const { return captions_; } // beside the values below, in order
    plat::Label* orderNumberLabel() const { return orderNumberLabel_; }
    plat::Label* goodsNameLabel() const { return goodsNameLabel_; }
    plat::Label* goodsCountLabel() const { return goodsCountLabel_; }
    plat::Label* goodsSizeLabel() const { return goodsSizeLabel_; }
    plat::Label* getGoodsAddressLabel() const { return getGoodsAddressLabel_; }
    plat::Button* getGoodsFinishBtn() const { return getGoodsFinishBtn_; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void finished(const QJsonValue& answer, bool failed);
    bool isOnStack() const;

    qint64 orderId_ = 0;
    getRaisaGoodsModel nowModel_;
    bool finishing_ = false;
    QList<plat::Label*> captions_;
    plat::ImageView* headImageView_ = nullptr;
    plat::Label* orderNumberLabel_ = nullptr;
    plat::Label* goodsNameLabel_ = nullptr;
    plat::Label* goodsCountLabel_ = nullptr;
    plat::Label* goodsSizeLabel_ = nullptr;
    plat::Label* getGoodsAddressLabel_ = nullptr;
    plat::Button* getGoodsFinishBtn_ = nullptr;
};
