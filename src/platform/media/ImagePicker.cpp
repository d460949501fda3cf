// Tessaly worker client — the multi-photo picker: several photos of the photo library chosen at once.
#include "platform/media/ImagePicker.h"

#include "platform/media/PhotoLibrary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

Q_LOGGING_CATEGORY(lcImagePicker, "tessaly.platform.imagepicker")

namespace plat {
namespace {

constexpr int kTile = 100; // the tiles' pictures; shown at the grid's cell size
constexpr int kColumns = 4;
// The thumbnail for each tile is kept under the role one above this, so that refreshCount() can
// redraw tiles without another lookup.
constexpr int kUrlRole = Qt::UserRole + 1;

// All pickers share a single responder, so a test's answer applies to every picker until it is
// cleared.
ImagePicker::Responder& responder() {
    static ImagePicker::Responder r;
    return r;
}

QList<ImagePicker::Presentation>& presented() {
    static QList<ImagePicker::Presentation> list;
    return list;
}

// A tile's picture with the selection mark (its position in the selection) drawn in the corner.
QIcon tileIcon(const QImage& thumbnail, int selectionNumber) {
    QPixmap pixmap(kTile, kTile);
    pixmap.fill(QColor(235, 235, 235));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!thumbnail.isNull())
        painter.drawImage(QRect(0, 0, kTile, kTile), thumbnail);
    // With kTile at 100 the mark is a 24-pixel circle at x 72, y 4, in the top-right corner.
    const QRect mark(kTile - 28, 4, 24, 24);
    if (selectionNumber > 0) {
        painter.setBrush(QColor(209, 38, 38));
        painter.setPen(Qt::white);
        painter.drawEllipse(mark);
        painter.drawText(mark, Qt::AlignCenter, QString::number(selectionNumber));
    } else {
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(mark);
    }
    return QIcon(pixmap);
}

} // namespace

ImagePicker::ImagePicker(QWidget* parent) : QWidget(parent) {
    setObjectName("imagePicker");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#imagePicker { background: white; }");
}

ImagePicker::~ImagePicker() = default;

void ImagePicker::setResponderForTesting(Responder r) {
    responder() = std::move(r);
}
const QList<ImagePicker::Presentation>& ImagePicker::presentations() {
    return presented();
}
void ImagePicker::clearPresentations() {
    presented().clear();
}

void ImagePicker::present(QWidget* window) {
    // The set-up is recorded on both paths, so tests see each picker's limits and preselection as
    // they were at presentation.
    presented().append({selectedAssetURLs, minimumNumberOfSelection, maximumNumberOfSelection});
    if (responder()) {
        // Answered from the event loop, never inside present(), as a real picker would.
        QTimer::singleShot(0, this, [this] {
            // The guard lets a picker answer only once.
            if (answered_)
                return;
            std::optional<QList<QUrl>> answer = responder()(*this);
            // The picker counts as answered even when there is no delegate to tell.
            answered_ = true;
            if (!delegate)
                return;
            if (answer) {
                // The responder's list replaces the selection as it stands; it is not checked
                // against the limits.
                selectedAssetURLs = *answer;
                delegate->imagePickerDidFinishPicking(this, selectedAssetURLs);
            } else {
                delegate->imagePickerDidCancel(this);
            }
        });
        return;
    }
    // A null window leaves the picker without a parent, which makes it a top-level widget; no
    // geometry is set for it then.
    QWidget* top = window ? window->window() : nullptr;
    setParent(top);
    if (top)
        setGeometry(top->rect());
    // The grid is built from the set-up fields at this point, so changing them afterwards does not
    // rebuild the grid.
    buildGrid();
    show();
    raise();
}

void ImagePicker::dismiss() {
    hide();
    // The deletion is deferred to the event loop, so a delegate can call dismiss() from within the
    // callback that finish() or cancel() is running.
    deleteLater();
}

void ImagePicker::buildGrid() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(44);
    auto* barLayout = new QHBoxLayout(bar);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), bar);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setFlat(true);
    auto* title = new QLabel(QStringLiteral("相机胶卷"), bar);
    title->setAlignment(Qt::AlignCenter);
    doneButton_ = new QPushButton(bar);
    doneButton_->setObjectName("doneButton");
    doneButton_->setFlat(true);
    barLayout->addWidget(cancelButton);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(doneButton_);
    layout->addWidget(bar);

    grid_ = new QListWidget(this);
    grid_->setObjectName("photoGrid");
    grid_->setViewMode(QListView::IconMode);
    grid_->setIconSize(QSize(kTile, kTile));
    grid_->setResizeMode(QListView::Adjust);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setMovement(QListView::Static);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(grid_, 1);

    hintLabel_ = new QLabel(this);
    hintLabel_->setObjectName("hintLabel");
    hintLabel_->setAlignment(Qt::AlignCenter);
    hintLabel_->setFixedHeight(30);
    layout->addWidget(hintLabel_);

    connect(cancelButton, &QPushButton::clicked, this, &ImagePicker::cancel);
    connect(doneButton_, &QPushButton::clicked, this, &ImagePicker::finish);
    connect(grid_, &QListWidget::itemClicked, this, &ImagePicker::itemClicked);

    // Preselected photos lead the grid even when they are no longer in the library's folder listing.
    QList<QUrl> urls = selectedAssetURLs;
    // Preselected addresses come first in their given order, followed by the library's
    // newest-first addresses with duplicates skipped.
    for (const QUrl& url : PhotoLibrary::shared().assetURLs())
        if (!urls.contains(url))
            urls.append(url);
    for (const QUrl& url : urls) {
        // Each tile shows a blank, unmarked picture until its asset's lookup answers.
        auto* item = new QListWidgetItem(tileIcon({}, 0), QString(), grid_);
        item->setData(kUrlRole, url);
        // The lookups answer later, so a picker deleted in the meantime must not be touched.
        QPointer<ImagePicker> self(this);
        PhotoLibrary::shared().assetForURL(url, [self, url](std::optional<PhotoAsset> asset) {
            if (!self || !asset)
                return;
            for (int i = 0; i < self->grid_->count(); ++i) {
                QListWidgetItem* it = self->grid_->item(i);
                if (it->data(kUrlRole).toUrl() != url)
                    continue;
                it->setData(Qt::UserRole + 2, asset->thumbnail);
                // indexOf gives -1 for an unselected photo, and adding 1 turns that into 0 for the
                // plain ring; the first selected photo gets 1.
                it->setIcon(tileIcon(asset->thumbnail, int(self->selectedAssetURLs.indexOf(url)) + 1));
            }
        });
    }
    fitGrid();
    refreshCount();
}

void ImagePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitGrid();
}

void ImagePicker::fitGrid() {
    if (!grid_)
        return;
    const int width = this->width(); // the grid spans the picker
    // On a picker 375 pixels wide, each cell is 93 pixels and each icon 89; the minimum of 1 keeps
    // the sizes valid at zero width.
    const int cell = std::max(1, width / kColumns);
    grid_->setGridSize(QSize(cell, cell));
    grid_->setIconSize(QSize(std::max(1, cell - 4), std::max(1, cell - 4)));
    for (int i = 0; i < grid_->count(); ++i)
        grid_->item(i)->setSizeHint(QSize(cell, cell));
}

void ImagePicker::refreshCount() {
    if (!doneButton_)
        return;
    const int n = selectedCount();
    // With three selected the button reads 完成(3); with none, or with the count turned off, it
    // shows just the word.
    doneButton_->setText(showsNumberOfSelectedAssets && n > 0 ? QStringLiteral("完成(%1)").arg(n)
                                                              : QStringLiteral("完成"));
    // The button is enabled only while the count lies within the limits; under the defaults of 1
    // to 9 it starts disabled when nothing is preselected.
    doneButton_->setEnabled(n >= minimumNumberOfSelection && n <= maximumNumberOfSelection);
    // Every tile is redrawn because removing one photo renumbers all the photos selected after it.
    for (int i = 0; grid_ && i < grid_->count(); ++i) {
        QListWidgetItem* it = grid_->item(i);
        const QUrl url = it->data(kUrlRole).toUrl();
        it->setIcon(
            tileIcon(it->data(Qt::UserRole + 2).value<QImage>(), int(selectedAssetURLs.indexOf(url)) + 1));
    }
}

bool ImagePicker::toggleAsset(const QUrl& assetURL) {
    // Deselecting always succeeds, even for an address that is not in the grid, and it clears any
    // earlier limit message.
    if (selectedAssetURLs.contains(assetURL)) {
        selectedAssetURLs.removeAll(assetURL);
        if (hintLabel_)
            hintLabel_->clear();
        refreshCount();
        return true;
    }
    bool inGrid = false;
    // Before the grid exists (the responder path, or before present()), any address can be
    // selected.
    for (int i = 0; grid_ && i < grid_->count(); ++i)
        inGrid = inGrid || grid_->item(i)->data(kUrlRole).toUrl() == assetURL;
    if (grid_ && !inGrid)
        return false;
    // When multiple selection is off the limit is 1, so a second selection is refused and the hint
    // reads 最多只能选择1张照片.
    const int limit = allowsMultipleSelection ? maximumNumberOfSelection : 1;
    if (selectedCount() >= limit) {
        if (hintLabel_)
            hintLabel_->setText(QStringLiteral("最多只能选择%1张照片").arg(limit));
        qCDebug(lcImagePicker) << "selection refused at" << limit;
        return false;
    }
    selectedAssetURLs.append(assetURL);
    refreshCount();
    return true;
}

void ImagePicker::itemClicked(QListWidgetItem* item) {
    toggleAsset(item->data(kUrlRole).toUrl());
}

void ImagePicker::finish() {
    // Only the minimum is checked here; the maximum is kept by toggleAsset().
    if (answered_ || selectedCount() < minimumNumberOfSelection)
        return;
    answered_ = true;
    if (delegate)
        delegate->imagePickerDidFinishPicking(this, selectedAssetURLs);
}

void ImagePicker::cancel() {
    // As with finish(), the guard sends the delegate at most one answer per picker.
    if (answered_)
        return;
    answered_ = true;
    if (delegate)
        delegate->imagePickerDidCancel(this);
}

} // namespace plat
