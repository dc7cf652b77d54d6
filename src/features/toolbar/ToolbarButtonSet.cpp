/*
 * Builds the toolbar buttons of one form from the button table: each row becomes a TBitmapButton
 * on the design parent with the table's name and hint, the shared image list and three picture
 * indexes. The set keeps guarded pointers, so a button its parent has already destroyed reads as
 * null and is skipped by the destructor and both lookups. Only buttons that end up without a
 * parent are deleted with the set.
 */
#include "features/toolbar/ToolbarButtonSet.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ToolbarButtonTable.h"

namespace vz {

TToolbarButtonSet::TToolbarButtonSet(const TToolbarImageList* images, QWidget* designParent,
                                     int designLeft) {
    for (int k = 0; k < kToolbarButtonCount; ++k) {
        auto* button = new TBitmapButton(designParent);
        button->setObjectName(QString::fromLatin1(kToolbarButtons[k].Name));
        button->SetHint(QString::fromLatin1(kToolbarButtons[k].Hint));
        button->SetShowHint(true);
        button->SetImages(images);
        // Button k takes three consecutive pictures, in the strip order pressed, hovered, normal;
        // for k = 2 these are 6, 7 and 8.
        button->SetImageIndexDown(3 * k);
        button->SetImageIndexEnter(3 * k + 1);
        button->SetImageIndexUp(3 * k + 2);
        // Buttons touch edge to edge: with designLeft 10, button 3 starts at 10 + 3 * 48 = 154.
        button->setGeometry(designLeft + k * kToolbarButtonWidth, 0, kToolbarButtonWidth,
                            kToolbarButtonHeight);
        button->setCursor(Qt::PointingHandCursor);
        buttons_.append(button);
    }
}

TToolbarButtonSet::~TToolbarButtonSet() {
    // A button still inside a widget tree is left to that tree to delete.
    for (const QPointer<TBitmapButton>& button : buttons_)
        if (button && !button->parent()) delete button.data();
}

QList<TBitmapButton*> TToolbarButtonSet::Buttons() const {
    QList<TBitmapButton*> list;
    for (const QPointer<TBitmapButton>& button : buttons_)
        if (button) list.append(button.data());
    return list;
}

TBitmapButton* TToolbarButtonSet::Button(const QString& name) const {
    for (const QPointer<TBitmapButton>& button : buttons_)
        if (button && button->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return button.data();
    return nullptr;
}

} // namespace vz
