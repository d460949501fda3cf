// Tessaly worker client — the on/off switch: a rounded track with a sliding knob; a tap turns it and
// emits clicked() (the phone's touch-up-inside) after toggled().
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace plat {

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 51;
    static constexpr int kHeight = 31;

    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Sets the state without emitting clicked().
    void setOn(bool on);
    void setOnTintColor(const QColor& color);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor onTint_ = QColor(0x4c, 0xd9, 0x64);
};

} // namespace plat
