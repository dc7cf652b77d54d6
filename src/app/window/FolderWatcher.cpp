/*
 * Lists a folder on one worker thread, again whenever the folder changes. The settle timer merges
 * bursts of changes. running_ and again_ allow only one listing at a time, starting another after
 * it if a change came meanwhile. serial_ marks listings from before a Stop or Outdate, whose
 * results are dropped.
 */
#include "app/window/FolderWatcher.h"

#include "app/document/FolderNavigator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace vz {

namespace {

constexpr int kSettleMs = 250;

} // namespace

TFolderWatcher::TFolderWatcher(QObject* parent) : QObject(parent) {
    // One thread, so two listings never run at once.
    pool_.setMaxThreadCount(1);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &TFolderWatcher::StartListing);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Each change restarts the 250 ms wait, so a burst gives one listing 250 ms after its last
        // change.
        if (watching_) settle_.start();
    });
}

TFolderWatcher::~TFolderWatcher() {
    pool_.waitForDone();
}

void TFolderWatcher::Watch(const QString& folder, const QString& masks) {
    Stop();
    folder_ = folder;
    masks_ = masks;
    watching_ = true;
    // An empty folder is watched as ".", the working folder.
    watcher_.addPath(folder.isEmpty() ? QStringLiteral(".") : folder);
    StartListing();
}

void TFolderWatcher::Stop() {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    settle_.stop();
    watching_ = false;
    again_ = false;
    ++serial_; // a listing under way is dropped
}

bool TFolderWatcher::Watching(const QString& folder, const QString& masks) const {
    return watching_ && folder_ == folder && masks_ == masks;
}

bool TFolderWatcher::Listing() const {
    return watching_ && (running_ || settle_.isActive());
}

void TFolderWatcher::Outdate() {
    // Arrived starts the new listing when the outdated one comes back.
    if (running_) ++serial_;
}

void TFolderWatcher::StartListing() {
    if (!watching_) return;
    // A change arriving during a listing is remembered, and Arrived starts a new listing.
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    const std::uint64_t serial = serial_;
    const QString folder = folder_;
    const QString masks = masks_;
    // Capturing this is safe only because the destructor waits for the pool.
    future_ = QtConcurrent::run(&pool_, [this, serial, folder, masks] {
        const QStringList files = TFolderNavigator::ListFolder(folder, masks);
        // Queued, so Arrived runs on the owner's thread.
        QMetaObject::invokeMethod(
            this, [this, serial, files] { Arrived(serial, files); }, Qt::QueuedConnection);
    });
}

void TFolderWatcher::Arrived(std::uint64_t serial, const QStringList& files) {
    running_ = false;
    const bool current = serial == serial_ && watching_;
    if (current) emit Listed(folder_, masks_, files);
    // An outdated result also starts a fresh listing while watching continues.
    if (again_ || (!current && watching_)) {
        again_ = false;
        StartListing();
    }
}

void TFolderWatcher::Finish() {
    if (settle_.isActive()) {
        settle_.stop();
        StartListing();
    }
    // A loop, because Arrived may start another listing; Finish waits for that one too.
    while (running_) {
        QFuture<void> future = future_;
        future.waitForFinished();
        // Delivers the queued Arrived now, since the event loop is not running here.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

} // namespace vz
