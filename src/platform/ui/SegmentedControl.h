// Tessaly worker client — a segmented control: a row of titled segments, one selected.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace plat {

class Button;

// A tap on another segment selects it and emits valueChanged (setting the index in code emits nothing).
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(buttons_.size()); }
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    QString titleForSegment(int index) const;
    void setTintColor(const QColor& color);
    // The segment's button (taps go to it), or null.
    Button* segmentButton(int index) const { return buttons_.value(index); }

Q_SIGNALS:
    void valueChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    QList<Button*> buttons_;
    int selected_ = 0;
    QColor tint_ = QColor(0, 122, 255);
};

} // namespace plat
