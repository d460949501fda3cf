// Tessaly worker client — page control: a row of dots with the current page marked.
#pragma once

#include <QColor>
#include <QWidget>

namespace plat {

// Dots centred in the control, one per page. A click on the right half moves one page on, on the left
// half one page back, and emits currentPageChanged (as a phone's page control does).
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    void setNumberOfPages(int pages);
    int numberOfPages() const { return pages_; }
    // Clamped to the pages there are; emits nothing (only clicks do).
    void setCurrentPage(int page);
    int currentPage() const { return current_; }
    void setPageIndicatorTintColor(const QColor& color);
    void setCurrentPageIndicatorTintColor(const QColor& color);
    void setHidesForSinglePage(bool hides);

    QSize sizeHint() const override;

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateVisibility();

    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    QColor tint_ = QColor(255, 255, 255, 128);
    QColor currentTint_ = Qt::white;
};

} // namespace plat
