// Tessaly worker client — the bubble the map shows above a selected pin, with the pin's title.
#pragma once

#include <QString>
#include <QWidget>

namespace plat {

// A rounded box with a pointer at the bottom centre; a tap on it emits tapped().
class BubbleView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPointerHeight = 8;

    explicit BubbleView(QWidget* parent = nullptr);

    QString title() const { return title_; }
    // Sets the text and resizes to fit it.
    void setTitle(const QString& title);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    bool pressed_ = false;
};

} // namespace plat
