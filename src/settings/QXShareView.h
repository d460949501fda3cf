// Tessaly worker client — the "分享到" panel over the whole window: WeChat contact, WeChat moments, QQ
// and the microblog service; a tap anywhere but on a button closes it.
#pragma once

#include <QVariantMap>
#include <QWidget>
#include <optional>

namespace plat {
class Button;
class Label;
} // namespace plat

class QXShareView : public QWidget {
    Q_OBJECT
public:
    // The share buttons' tags, in grid order (left to right, top to bottom).
    static constexpr int kWeChatSessionTag = 70000;
    static constexpr int kWeChatTimelineTag = 70001;
    static constexpr int kQQTag = 70002;
    static constexpr int kWeiboTag = 70003;
    static constexpr int kTitleHeight = 30;

    // Built for the main screen's size; nothing owns it until showInWindow().
    explicit QXShareView(QWidget* parent = nullptr);

    // Lays the panel over everything on the key window.
    void showInWindow();
    // Takes the panel off the window; it deletes itself (a new one is built for every opening).
    void iHiddenShareView();
    // The share buttons' action: hands the link to the tapped button's service, or says that its app is
    // missing, then closes the panel.
    void iShareToAction(plat::Button* button);

    // The link shared; filled with defaultShareContent() on the first share when nothing set it.
    QVariantMap shareContent() const { return shareContent_.value_or(QVariantMap()); }
    void setShareContent(const QVariantMap& content) { shareContent_ = content; }
    // "url" (the maker's page, setting "share/page_url"), "img" "Icon", "title" "Tessaly上线啦",
    // "description" empty.
    static QVariantMap defaultShareContent();

    QWidget* backgroundView() const { return background_; }
    QWidget* panelView() const { return panel_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Button* closeButton() const { return closeButton_; }
    plat::Button* shareButton(int tag) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addShareButton(int index, const QString& imageName, const QString& caption);

    std::optional<QVariantMap> shareContent_;
    QWidget* background_ = nullptr;
    QWidget* panel_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Button* closeButton_ = nullptr;
    QList<plat::Button*> shareButtons_;
    float panelWidth_ = 0;
    float panelHeight_ = 0;
    bool pressed_ = false;
    bool removed_ = false;
};
