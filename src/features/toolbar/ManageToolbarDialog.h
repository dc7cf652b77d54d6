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

// The Manage Toolbar dialog: the stored layout on two strips, the available strip
// (buttons not on the toolbar) and the current strip (the toolbar), whose buttons the
// user drags between and within the strips. A button dropped on the empty part of the
// other strip goes to its end; dropped on a button of the other strip it lands just
// before that button; dropped on a button of its own strip it takes that button's place
// (after it when dragged rightwards, before it when leftwards). Pointing at a button
// names its hint in the caption. "Default" shows the default layout; OK stores the
// layout shown and closes; Cancel closes and stores nothing.
class TManageToolbarDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog shows its buttons with its own copy of `images`. A stored layout
    // that cannot be loaded raises its EToolbarError here.
    TManageToolbarDialog(const TToolbarImageList& images, TKeyStore store = TKeyStore(),
                         QWidget* parent = nullptr);
    ~TManageToolbarDialog() override;

    const TToolbarImageList& ImageList() const { return images_; }
    TToolButtons& Buttons() const { return *toolButtons_; }
    TBitmapButton* Button(const QString& name) const { return buttonSet_->Button(name); }

    QFrame* AvailableStrip() const { return availableStrip_; }
    QFrame* CurrentStrip() const { return currentStrip_; }
    QPushButton* DefaultButton() const { return defaultButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

public slots:
    // Stores the layout shown and closes; when it cannot be stored the error is shown
    // and the dialog stays open.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void LoadButtons();
    void ShowDefaults();
    void DropOnStrip(QWidget* strip, QWidget* source);
    void DropOnButton(TBitmapButton* target, QWidget* source);
    void ShowHint(TBitmapButton* button);
    // The strip's list: Available for the available strip, Current for the current
    // one, else none.
    TToolbarManager* ManagerOf(QWidget* strip) const;

    TToolbarImageList images_;
    TKeyStore store_;
    std::unique_ptr<TToolbarButtonSet> buttonSet_;
    std::unique_ptr<TToolButtons> toolButtons_;

    QFrame* availableStrip_ = nullptr;
    QFrame* currentStrip_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace vz
