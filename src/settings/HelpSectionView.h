// Tessaly worker client — the header of a help group: its name and the open/closed sign; a tap opens or
// closes the group.
#pragma once

#include <QWidget>
#include <functional>

namespace plat {
class ImageView;
class Label;
} // namespace plat

class HelpSectionView : public QWidget {
    Q_OBJECT
public:
    explicit HelpSectionView(QWidget* parent = nullptr);

    // Stores the flag and shows "binfo_bg_shang" when open, "binfo_bg_xia" when closed.
    void setShow(bool show);
    bool show() const { return show_; }
    QString signImageName() const;

    plat::Label* label() const { return label_; }
    plat::ImageView* imgView() const { return imgView_; }
    void setTapAction(std::function<void(HelpSectionView*)> action) { tapAction_ = std::move(action); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    plat::Label* label_ = nullptr;
    plat::ImageView* imgView_ = nullptr;
    bool show_ = false;
    QPoint pressAt_;
    std::function<void(HelpSectionView*)> tapAction_;
};
