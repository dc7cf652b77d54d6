#pragma once

#include "features/toolbar/ToolButtons.h"
#include "features/toolbar/ToolbarButtonSet.h"
#include "features/toolbar/ToolbarImageList.h"
#include "platform/KeyStore.h"

#include <QObject>
#include <QWidget>

namespace vz {

class TBitmapButton;
class TDocument;
class TMainWindow;

// The background of the main window's toolbar: a small bitmap repeated over it, the
// one drawn at twice the resolution on a screen scaled 2x.
class TToolbarBackground : public QWidget {
    Q_OBJECT
public:
    explicit TToolbarBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap tile_;
    QPixmap doubleTile_;
};

// The main window's toolbar: `ToolbarBk` inside the window's toolbar panel carrying
// the buttons of the stored layout (Available buttons sit hidden on the panel). Each
// button runs what its menu item runs and shows faded while that item is disabled.
// "&Manage" and "Manage Toolbar" open the manage dialog; the layout is loaded again
// after its OK and whenever the window has applied the Options dialog. Opening the
// toolbar's popup returns the buttons BModify to BFullScreen to their normal look.
class TMainToolbar : public QObject {
    Q_OBJECT
public:
    // A child of `window`; the layout is not loaded yet.
    TMainToolbar(TMainWindow& window, TKeyStore store);

    TToolbarImageList ImageList;
    TToolbarBackground* ToolbarBk = nullptr;

    TToolButtons& Buttons() { return buttons_; }
    TBitmapButton* Button(const QString& name) const { return form_.Button(name); }

    // Loads the stored layout; an error is shown in the window's message box, and
    // what loaded before it stays on the toolbar.
    void LoadLayout();
    void ManageToolbarClick();
    void DefaultPositionPopup();

private:
    void ButtonClick(TBitmapButton* button);
    void MirrorItems();

    TMainWindow& window_;
    TKeyStore store_;
    TToolbarButtonSet form_;
    TToolButtons buttons_;
};

// Opens the manage dialog on the store with a copy of `images`; true when it was
// confirmed (the new layout is then stored). A layout that cannot be loaded raises
// EToolbarError before the dialog opens.
bool ShowManageToolbar(const TToolbarImageList& images, const TKeyStore& store, QWidget* parent);

// Builds the toolbar into the window, on the store of the document's settings,
// loads the layout and enables the two manage items.
void InstallToolbar(TMainWindow& window, TDocument& document);

} // namespace vz
