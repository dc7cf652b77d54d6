#pragma once

#include <QLineEdit>

#include <functional>

namespace vz {

// The key catcher: an invisible single-line edit that the View page keeps focused,
// so the window's key table works whether or not the menu bar is shown. Every key
// press goes to OnKeyDown; nothing is ever typed into it. Menu shortcuts are never
// held back by it, so while the menu bar is shown they take their keys first.
class TKeyboard : public QLineEdit {
    Q_OBJECT
public:
    explicit TKeyboard(QWidget* parent = nullptr);

    std::function<void(QKeyEvent&)> OnKeyDown;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vz
