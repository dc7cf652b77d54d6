#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace vz {

class TBitmapButton;
class TToolbarImageList;

// The toolbar buttons of one form (the main window or the manage dialog): one
// button per row of the button table, in that order (their component order), each
// with its name, hint, pictures and the given list. They are made on `designParent`
// side by side from `designLeft`, as a form lays them out.
//
// The buttons live in the widget tree of whatever parent they are given and go with
// it; a button left without a parent is deleted with the set.
class TToolbarButtonSet {
public:
    TToolbarButtonSet(const TToolbarImageList* images, QWidget* designParent, int designLeft);
    ~TToolbarButtonSet();
    TToolbarButtonSet(const TToolbarButtonSet&) = delete;
    TToolbarButtonSet& operator=(const TToolbarButtonSet&) = delete;

    // The buttons in component order.
    QList<TBitmapButton*> Buttons() const;
    // The button of that name (letter case ignored), or null.
    TBitmapButton* Button(const QString& name) const;

private:
    QList<QPointer<TBitmapButton>> buttons_;
};

} // namespace vz
