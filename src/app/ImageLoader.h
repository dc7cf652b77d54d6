#pragma once

#include "app/UMainClass.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <memory>

namespace vz {

// Decodes picture files off the user-interface thread (TMainClass::DecodeFile) and
// hands each result to Loaded on the thread that owns the loader. Only the latest
// Load counts: a Load made while a decode runs replaces the waiting one, and the
// result of a superseded request is dropped. One decode runs at a time.
//
// Preload decodes a file in advance while nothing else is wanted; the result is kept
// (one file at most) when its pixels fit PreloadBudget() bytes, and a later Load of
// that file is answered from it unless the file changed on disk meanwhile.
class TImageLoader : public QObject {
    Q_OBJECT
public:
    using TResult = std::shared_ptr<TDecodedFile>;

    explicit TImageLoader(QObject* parent = nullptr);
    // Waits for a decode still running.
    ~TImageLoader() override;

    void Load(const QString& fileName);
    void Preload(const QString& fileName);
    // Forgets the waiting Load (a running decode finishes unseen) and the kept file.
    void Cancel();
    // A Load is waiting for its result.
    bool Busy() const { return !wanted_.isEmpty(); }

    qint64 PreloadBudget() const { return preloadBudget_; }
    void SetPreloadBudget(qint64 bytes) { preloadBudget_ = bytes; }
    // Memory a decoded file holds.
    static qint64 DecodedBytes(const TDecodedFile& decoded);

signals:
    void Loaded(vz::TImageLoader::TResult decoded);

private:
    struct TStamp {
        qint64 Size = -1;
        QDateTime Modified;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& fileName);

    void Start(const QString& fileName, bool preload);
    void Finished();
    void StartNext();
    bool TakeKept(const QString& fileName);

    QThreadPool pool_;
    QFutureWatcher<TResult> watcher_;
    QString running_;
    bool runningPreload_ = false;
    TStamp runningStamp_;
    QString wanted_;
    QString preloadWanted_;
    QString keptName_;
    TStamp keptStamp_;
    TResult kept_;
    qint64 preloadBudget_ = 128ll << 20;
};

} // namespace vz
