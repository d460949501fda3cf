// Tessaly worker client — the multi-photo picker: several photos of the photo library chosen at once.
#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace plat {

class ImagePicker;

// Told once per picker, from the event loop: either the chosen photos or a cancel.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    // The selected asset addresses in selection order (preselected ones first, as they were given).
    virtual void imagePickerDidFinishPicking(ImagePicker* picker, const QList<QUrl>& assetURLs) = 0;
    virtual void imagePickerDidCancel(ImagePicker* picker) = 0;
};

// On a desktop the library is PhotoLibrary's folder. The picker lies over the whole window as a layer
// (a grid of thumbnails, "取消" and the done button with the count); it does not close itself: the
// presenter calls dismiss() from the delegate callbacks, as a phone picker expects.
//
// Tests may answer pickers without showing them (setResponderForTesting), or drive the grid: the
// thumbnails are the items of the QListWidget "photoGrid", the buttons "cancelButton" and "doneButton".
class ImagePicker : public QWidget {
    Q_OBJECT
public:
    explicit ImagePicker(QWidget* parent = nullptr);
    ~ImagePicker() override;

    // Set-up, before present().
    QList<QUrl> selectedAssetURLs; // preselected photos; after a choice, the chosen ones
    bool photosOnly = true;        // the library holds photos only; kept for the caller's intent
    bool allowsMultipleSelection = true;
    int minimumNumberOfSelection = 1;
    int maximumNumberOfSelection = 9;
    bool showsNumberOfSelectedAssets = true;
    ImagePickerDelegate* delegate = nullptr;

    // Shows the picker over `window`'s top-level widget. The delegate hears the outcome later.
    void present(QWidget* window);
    // Hides and deletes the picker.
    void dismiss();

    // Tests: when set, present() shows nothing and the responder's answer is delivered from the event
    // loop: a list of addresses (the choice) or nullopt (a cancel). An empty function restores the UI.
    using Responder = std::function<std::optional<QList<QUrl>>(const ImagePicker& picker)>;
    static void setResponderForTesting(Responder responder);
    // Every picker presented so far, as it was set up when presented (selection, limits).
    struct Presentation {
        QList<QUrl> preselected;
        int minimum = 0;
        int maximum = 0;
    };
    static const QList<Presentation>& presentations();
    static void clearPresentations();

    // Tries to select (or deselect) one asset, as a tap on its tile does; false when the maximum is
    // reached (the picker then says so) or the address is not in the grid.
    bool toggleAsset(const QUrl& assetURL);
    int selectedCount() const { return int(selectedAssetURLs.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildGrid();
    // Four tiles a line across the whole width, as the phone's picker shows them.
    void fitGrid();
    void refreshCount();
    void finish();
    void cancel();
    void itemClicked(QListWidgetItem* item);

    QListWidget* grid_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    bool answered_ = false;
};

} // namespace plat
