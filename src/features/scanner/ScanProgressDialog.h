#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vz {

// A small modal window that runs scanner work on a thread of its own, so the program
// stays live while a scanner is slow. "Cancel" (or closing the window) only raises the
// flag the work watches; the window stays until the work has ended. The work may post
// functions that then run on the user-interface thread, in order, while it goes on.
class TScanProgressDialog : public QDialog {
    Q_OBJECT
public:
    using TPost = std::function<void(std::function<void()> onUiThread)>;
    using TWork = std::function<void(const std::atomic<bool>& cancel, const TPost& post)>;

    explicit TScanProgressDialog(const QString& text, QWidget* parent = nullptr);

    QLabel* MessageLabel() const { return message_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // Shown once a scan reports its lines.
    QLabel* LinesLabel() const { return lines_; }
    QProgressBar* LinesBar() const { return linesBar_; }

    // The lines received of the frame being scanned against the lines it will have
    // (`expected` below 1: not known until its end, the bar then only shows activity).
    void ShowLines(int lines, int expected);

    // Runs `work` and returns once it has ended and every posted function has run.
    // An exception of the work, or of a posted function (which also cancels the
    // work), is raised here.
    void Run(const TWork& work);
    bool Cancelled() const { return cancel_.load(); }

public slots:
    void reject() override;

private:
    QLabel* message_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* lines_ = nullptr;
    QProgressBar* linesBar_ = nullptr;
    std::atomic<bool> cancel_{false};
};

} // namespace vz
