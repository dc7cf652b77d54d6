/*
 * Keeps an ordered list of toolbar buttons it does not own. Place gives a button the list's parent
 * and visibility, and runs whenever a button joins or either setting changes. Names are compared
 * lower-cased. IndexOfExisting throws EToolbarError, so MoveTo, Select and TransferSelected fail
 * on an unknown name before changing anything.
 */
#include "features/toolbar/ToolbarManager.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ToolbarButtonSet.h"

#include <algorithm>

namespace vz {

TToolbarManager::TToolbarManager(QWidget* parentControl) : parentControl_(parentControl) {}

QStringList TToolbarManager::Names() const {
    QStringList names;
    for (const TBitmapButton* button : buttons_)
        names.append(button->objectName());
    return names;
}

int TToolbarManager::IndexOf(const QString& name) const {
    const QString wanted = name.toLower();
    for (int i = 0; i < Count(); ++i)
        if (buttons_.at(i)->objectName().toLower() == wanted) return i;
    return -1;
}

int TToolbarManager::IndexOfExisting(const QString& name) const {
    const int index = IndexOf(name);
    if (index < 0)
        throw EToolbarError(QStringLiteral("Button \"%1\" not exists").arg(name).toStdString());
    return index;
}

void TToolbarManager::Place(TBitmapButton* button) const {
    if (button->parentWidget() != parentControl_) button->setParent(parentControl_);
    // setParent hides a widget, so visibility must be set again afterwards. With no parent control
    // the button stays hidden whatever buttonsVisible_ says.
    button->setVisible(buttonsVisible_ && parentControl_);
}

int TToolbarManager::AddButton(TBitmapButton* button) {
    buttons_.append(button);
    Place(button);
    return Count() - 1;
}

void TToolbarManager::AddFormButtons(const TToolbarButtonSet& form) {
    for (TBitmapButton* button : form.Buttons())
        AddButton(button);
}

void TToolbarManager::MoveTo(const QString& name, int newIndex) {
    const int from = IndexOfExisting(name);
    TBitmapButton* button = buttons_.takeAt(from);
    // After takeAt the list is one shorter, and clamping to Count allows appending. With A B C D,
    // moving A to 2 gives B C A D.
    buttons_.insert(std::clamp(newIndex, 0, Count()), button);
}

void TToolbarManager::Select(const QString& name) {
    IndexOfExisting(name);
    selectedName_ = name;
}

void TToolbarManager::TransferSelected(TToolbarManager& target) {
    // An empty or no longer listed selection throws here, before either list changes.
    TBitmapButton* button = buttons_.takeAt(IndexOfExisting(selectedName_));
    target.AddButton(button);
    selectedName_.clear();
}

void TToolbarManager::Arrange() {
    for (int i = 0; i < Count(); ++i) {
        TBitmapButton* button = buttons_.at(i);
        // With origin 0 and spacing 48, positions 0, 1 and 2 get left edges 0, 48 and 96.
        button->move(originX_ + i * spacing_, button->y());
    }
}

void TToolbarManager::Clear() {
    // Only references are dropped: the buttons keep their parent, position and visibility.
    buttons_.clear();
    selectedName_.clear();
}

void TToolbarManager::SetParentControl(QWidget* control) {
    parentControl_ = control;
    for (TBitmapButton* button : buttons_)
        Place(button);
}

void TToolbarManager::SetButtonsVisible(bool visible) {
    buttonsVisible_ = visible;
    for (TBitmapButton* button : buttons_)
        Place(button);
}

} // namespace vz
