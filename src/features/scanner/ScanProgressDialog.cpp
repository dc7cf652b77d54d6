/*
 * Builds the modal progress window and runs one piece of work on a std::thread while a local event
 * loop keeps the interface responsive. The work watches the cancel flag that reject sets, and it
 * can queue functions to this object's thread through post. ShowLines is meant to be called from
 * such functions. Run resets the flag and waits for the worker to end. It then rethrows an error
 * from a posted function before an error from the work.
 */
#include "features/scanner/ScanProgressDialog.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <thread>

namespace vz {

TScanProgressDialog::TScanProgressDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ScanProgress"));
    setWindowTitle(QStringLiteral("Scanner"));
    setWindowModality(Qt::ApplicationModal);
    message_ = new QLabel(text, this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    lines_ = new QLabel(this);
    lines_->setObjectName(QStringLiteral("Lines"));
    linesBar_ = new QProgressBar(this);
    linesBar_->setObjectName(QStringLiteral("LinesBar"));
    linesBar_->setTextVisible(false);
    lines_->hide();
    linesBar_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(linesBar_);
    layout->addWidget(lines_);
    layout->addLayout(buttons);
    connect(cancelButton_, &QPushButton::clicked, this, &TScanProgressDialog::reject);
}

void TScanProgressDialog::ShowLines(int lines, int expected) {
    if (expected > 0) {
        linesBar_->setRange(0, expected);
        linesBar_->setValue(std::min(lines, expected));
        lines_->setText(QStringLiteral("%1 of %2 lines").arg(lines).arg(expected));
    } else {
        // A 0..0 range turns the bar into a busy indicator with no value.
        linesBar_->setRange(0, 0);
        lines_->setText(QStringLiteral("%1 lines").arg(lines));
    }
    linesBar_->show();
    lines_->show();
}

// QDialog::reject is not called, so the window stays open until the work ends; the disabled button
// shows the request was taken.
void TScanProgressDialog::reject() {
    cancel_ = true;
    cancelButton_->setEnabled(false);
}

void TScanProgressDialog::Run(const TWork& work) {
    cancel_ = false;
    cancelButton_->setEnabled(true);
    std::exception_ptr workError, uiError;
    QEventLoop loop;
    const TPost post = [this, &uiError](std::function<void()> onUiThread) {
        QMetaObject::invokeMethod(
            this,
            [this, &uiError, f = std::move(onUiThread)] {
                // Once a posted function has failed, later ones are skipped, so only the first
                // error is kept.
                if (uiError) return;
                try {
                    f();
                } catch (...) {
                    uiError = std::current_exception();
                    cancel_ = true;
                }
            },
            Qt::QueuedConnection);
    };
    std::thread worker([&] {
        try {
            work(cancel_, post);
        } catch (...) {
            workError = std::current_exception();
        }
        // Queued behind every posted function, so those have run when the loop ends.
        QMetaObject::invokeMethod(
            this, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    show();
    loop.exec();
    // The join comes after the loop: the quit was queued as the worker's last step, so the thread
    // is done or about to return.
    worker.join();
    hide();
    // A posted function's error wins because it also raised cancel_, which may be what made the
    // work fail.
    if (uiError) std::rethrow_exception(uiError);
    if (workError) std::rethrow_exception(workError);
}

} // namespace vz
