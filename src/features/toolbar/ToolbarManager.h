#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QWidget;

namespace vz {

class TBitmapButton;
class TToolbarButtonSet;

// A toolbar button that is not where a layout or a move names it. The message reads
// Button "<name>" not exists.
class EToolbarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An ordered list of toolbar buttons sharing a parent control, a visibility and a
// horizontal layout. It references its buttons and never deletes them. Buttons are
// known by name, compared without regard to letter case; a button moves to another
// list by selecting it here and transferring the selection.
//
// A list without a parent control keeps its buttons out of every window, hidden
// (a widget without a parent would be a window of its own).
class TToolbarManager {
public:
    explicit TToolbarManager(QWidget* parentControl = nullptr);

    bool IsEmpty() const { return buttons_.isEmpty(); }
    int Count() const { return int(buttons_.size()); }
    TBitmapButton* Items(int index) const { return buttons_.at(index); }
    // The names of the buttons in list order.
    QStringList Names() const;

    // The position of the named button, -1 when it is not listed.
    int IndexOf(const QString& name) const;
    // As IndexOf, but a missing name raises EToolbarError.
    int IndexOfExisting(const QString& name) const;

    // Appends the button and gives it the list's parent and visibility; returns its
    // position.
    int AddButton(TBitmapButton* button);
    // AddButton for every button of the form, in its component order.
    void AddFormButtons(const TToolbarButtonSet& form);
    // Takes the named button out and inserts it at `newIndex` of the shortened list:
    // moved rightwards it ends after the button that was at newIndex, leftwards
    // before it. An unknown name raises EToolbarError; newIndex is held to the list.
    void MoveTo(const QString& name, int newIndex);
    // Chooses the named button (which must be listed) for TransferSelected.
    void Select(const QString& name);
    const QString& SelectedName() const { return selectedName_; }
    // Moves the selected button to the end of `target`, which gives it its parent and
    // visibility; the selection is then cleared.
    void TransferSelected(TToolbarManager& target);
    // Sets the left edges: position i at OriginX + i * Spacing. Tops are kept.
    void Arrange();
    // Empties the list; the buttons stay where they are.
    void Clear();

    int OriginX() const { return originX_; }
    void SetOriginX(int x) { originX_ = x; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing) { spacing_ = spacing; }
    QWidget* ParentControl() const { return parentControl_; }
    void SetParentControl(QWidget* control);
    bool ButtonsVisible() const { return buttonsVisible_; }
    void SetButtonsVisible(bool visible);

private:
    void Place(TBitmapButton* button) const;

    QList<TBitmapButton*> buttons_;
    QString selectedName_;
    int originX_ = 0;
    int spacing_ = 48;
    QWidget* parentControl_;
    bool buttonsVisible_ = true;
};

} // namespace vz
