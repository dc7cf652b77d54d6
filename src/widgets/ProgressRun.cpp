/*
 * Runs work on a QtConcurrent thread while a local event loop keeps the interface responsive. The
 * loop quits when the future finishes or when the progress box is cancelled. The watcher's
 * finished state then decides between success and cancel. A failure inside the work comes back as
 * an exception_ptr and is rethrown on the calling thread.
 */
#include "widgets/ProgressRun.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

namespace vz {

namespace {

// Quick work finishes before the box would only flash up.
constexpr int kShowAfterMs = 300;

} // namespace

bool RunWithProgress(QWidget* parent, const QString& label, std::function<void()> work) {
    // Shared with the worker, which may outlive this call after a cancel.
    auto error = std::make_shared<std::exception_ptr>();
    // A range of 0 to 0 turns the box into a busy indicator with no percentage.
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(kShowAfterMs);
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QTimer::singleShot(kShowAfterMs, &progress, [&progress] { progress.show(); });
    watcher.setFuture(QtConcurrent::run([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    }));
    loop.exec();
    // Not finished means the loop ended through cancel; the worker keeps running, and its error,
    // if any, is dropped.
    if (!watcher.isFinished()) return false;
    if (*error) std::rethrow_exception(*error);
    return true;
}

} // namespace vz
