#pragma once

#include "features/lists/ListEditor.h"

class QFrame;

namespace vz {

// "Select": assembles the ordered list of images for a batch conversion. It starts
// with the given paths (title = path), keeps the list's order, lets the user add,
// remove, retitle (also to an empty title), move entries up and down, clear, and
// import or export ".ilst" files. The caller reads List() when the dialog is accepted.
class TImageListDialog : public TListEditor {
    Q_OBJECT
public:
    explicit TImageListDialog(const QStringList& paths, QWidget* parent = nullptr);

    QToolButton* MoveUpButton() const { return moveUpButton_; }
    QToolButton* MoveDownButton() const { return moveDownButton_; }

private:
    QFrame* BuildInfoPanel();
    // Moves the selected entry (the first when none is selected) one line up or down.
    void Move(bool up);

    QToolButton* moveUpButton_ = nullptr;
    QToolButton* moveDownButton_ = nullptr;
};

// The paths the dialog starts with: the album's selection when it holds two or more
// files (in the album's order), otherwise the current file alone (none when empty).
QStringList InitialImageList(const QStringList& albumSelection, const QString& currentFile);

// Shows TImageListDialog on `paths`, its add button starting in `initialFolder`. Confirmed,
// `result` receives the dialog's list and the answer is true; cancelled, `result` is
// cleared and the answer is false.
bool SelectImages(const QStringList& paths, TListFile& result, QWidget* parent = nullptr,
                  const QString& initialFolder = QString());

} // namespace vz
