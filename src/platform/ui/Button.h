// Tessaly worker client — the button: per-state titles, title colours, images and background images,
// edge insets, a selected state; clicked() is the phone's touch-up-inside. As on the phone, the image
// sits left of the title, both centred together, and an untouched title colour is white.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>

#include "platform/foundation/Geometry.h"

namespace plat {

class Button : public QAbstractButton {
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

    explicit Button(QWidget* parent = nullptr);
    Button(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title, State state = Normal);
    QString title(State state = Normal) const; // falls back to the normal title
    QString currentTitle() const;

    void setTitleColor(const QColor& color, State state = Normal);
    QColor titleColor(State state = Normal) const;
    QColor currentTitleColor() const;

    void setImage(const QPixmap& image, State state = Normal);
    QPixmap image(State state = Normal) const;
    QPixmap currentImage() const;

    void setBackgroundImage(const QPixmap& image, State state = Normal);
    QPixmap backgroundImage(State state = Normal) const;

    void setTitleFont(const QFont& font);
    QFont titleFont() const { return titleFont_; }

    void setTitleEdgeInsets(const EdgeInsets& insets);
    void setImageEdgeInsets(const EdgeInsets& insets);
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    EdgeInsets contentEdgeInsets() const { return contentInsets_; }

    // Horizontal placement of image+title inside the button (Qt::AlignHCenter by default).
    void setContentHorizontalAlignment(Qt::Alignment alignment);

    // The phone's selected state (independent of checkable).
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Pressed, as the phone's highlighted state.
    bool isHighlighted() const { return isDown(); }
    State currentState() const;

    // Plain look: background colour (per state, falling back to the normal one), border, corner radius.
    void setBackgroundColor(const QColor& color, State state = Normal);
    QColor backgroundColor(State state = Normal) const;
    void setBorder(double width, const QColor& color);
    void setCornerRadius(double radius);

    // Where the title and the image are drawn now (for tests and layout checks).
    QRect titleRect() const;
    QRect imageRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent(QRect* titleRect, QRect* imageRect) const;
    QHash<int, QString> titles_;
    QHash<int, QColor> titleColors_;
    QHash<int, QPixmap> images_;
    QHash<int, QPixmap> backgrounds_;
    QFont titleFont_;
    EdgeInsets titleInsets_, imageInsets_, contentInsets_;
    Qt::Alignment hAlign_ = Qt::AlignHCenter;
    QHash<int, QColor> backgroundColors_;
    QColor borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    bool selected_ = false;
};

} // namespace plat
