#pragma once

#include "features/toolbar/ToolButtons.h"
#include "features/toolbar/ToolbarButtonSet.h"
#include "features/toolbar/ToolbarImageList.h"
#include "platform/KeyStore.h"

#include <QDialog>

#include <memory>

class QFrame;
class QPushButton;

namespace vz {

class TBitmapButton;

// The Manage Toolbar dialog: the stored layout on two strips, `Source` (buttons not
// on the toolbar) and `Dest` (the toolbar), whose buttons the user drags between and
// within the strips. A button dropped on the empty part of the other strip goes to
// its end; dropped on a button of the other strip it lands just before that button;
// dropped on a button of its own strip it takes that button's place (after it when
// dragged rightwards, before it when leftwards). Pointing at a button names its hint
// in the caption. "Default" shows the default layout; OK stores the layout shown and
// closes; Cancel closes and stores nothing.
class TManageToolbarDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog shows its buttons with its own copy of `images`. A stored layout
    // that cannot be loaded raises its EToolbarError here.
    TManageToolbarDialog(const TToolbarImageList& images, TKeyStore store = TKeyStore(),
                         QWidget* parent = nullptr);
    ~TManageToolbarDialog() override;

    TToolbarImageList ImageList;
    QFrame* Source = nullptr;
    QFrame* Dest = nullptr;
    QPushButton* Default = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

    TToolButtons& Buttons() const { return *buttons_; }
    TBitmapButton* Button(const QString& name) const { return form_->Button(name); }

    void DefaultClick();
    void OKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void SourceDragDrop(QWidget* source);
    void DestDragDrop(QWidget* source);
    void ButtonDragDrop(TBitmapButton* sender, QWidget* source);
    void ButtonDragOver(TBitmapButton* sender, QWidget* source, bool& accept);
    void ButtonMouseEnter(TBitmapButton* sender);
    // The strip's list: Available for Source, Current for Dest, else none.
    TToolbarManager* ManagerOf(QWidget* strip) const;

    TKeyStore store_;
    std::unique_ptr<TToolbarButtonSet> form_;
    std::unique_ptr<TToolButtons> buttons_;
};

} // namespace vz
