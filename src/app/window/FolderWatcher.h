#pragma once

#include <QFileSystemWatcher>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>

namespace vz {

// Keeps the listing of one folder (TFolderNavigator::ListFolder with its masks) up
// to date without holding up the interface: Watch lists it on a worker and lists it
// again there whenever the folder changes on disk; each listing arrives through
// Listed on the owner's thread. Listings of a folder no longer watched are dropped.
class TFolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit TFolderWatcher(QObject* parent = nullptr);
    // Waits for a listing still running.
    ~TFolderWatcher() override;

    // `folder` with its trailing "/" (empty: the working folder).
    void Watch(const QString& folder, const QString& masks);
    void Stop();
    bool Watching(const QString& folder, const QString& masks) const;
    // A listing runs or waits for the folder to settle.
    bool Listing() const;
    // The owner changed the folder itself (and updated its copy of the listing): a
    // listing under way may have missed the change, so its result is dropped and the
    // folder listed again.
    void Outdate();
    // Blocks until a running listing has arrived (Listed is emitted before it
    // returns); a change waiting to settle is listed at once.
    void Finish();

signals:
    void Listed(const QString& folder, const QString& masks, const QStringList& files);

private:
    void StartListing();
    void Arrived(std::uint64_t serial, const QStringList& files);

    QThreadPool pool_;
    QFileSystemWatcher watcher_;
    // Changes come in bursts (a copy of many files): one listing after they settle.
    QTimer settle_;
    QFuture<void> future_;
    QString folder_;
    QString masks_;
    bool watching_ = false;
    bool running_ = false;
    bool again_ = false;
    std::uint64_t serial_ = 0;
};

} // namespace vz
