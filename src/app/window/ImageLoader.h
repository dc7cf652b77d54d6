#pragma once

#include "app/document/Document.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QThreadPool>

#include <memory>

namespace vz {

// The view a picture is decoded for: its zoom and the size of the picture control.
struct TViewHint {
    int Zoom = -1;
    QSize Viewport;
};

// A decoded file and, when it was read, the part of it the view shows first, already
// scaled: the picture centred at ViewShown (control pixels), ViewRegion of it (in
// displayed-picture pixels) in View.
struct TLoadedFile {
    TDecodedFile File;
    QRect ViewShown;
    QRect ViewRegion;
    QImage View;
};

// Decodes picture files off the user-interface thread (TDocument::DecodeFile), scales
// what the view will show of them there too, and hands each result to Loaded on the
// thread that owns the loader. Only the latest
// Load counts: a Load made while a decode runs replaces the waiting one, and the
// result of a superseded request is dropped. One decode runs at a time.
//
// Preload decodes a file in advance while nothing else is wanted; the result is kept
// (one file at most) when its pixels fit PreloadBudget() bytes, and a later Load of
// that file is answered from it unless the file changed on disk meanwhile.
class TImageLoader : public QObject {
    Q_OBJECT
public:
    using TResult = std::shared_ptr<TLoadedFile>;

    explicit TImageLoader(QObject* parent = nullptr);
    // Waits for a decode still running.
    ~TImageLoader() override;

    void Load(const QString& fileName, const TViewHint& hint = {});
    void Preload(const QString& fileName, const TViewHint& hint = {});
    // Forgets the waiting Load (a running decode finishes unseen) and the kept file.
    void Cancel();
    // A Load is waiting for its result.
    bool Busy() const { return !wanted_.isEmpty(); }

    qint64 PreloadBudget() const { return preloadBudget_; }
    void SetPreloadBudget(qint64 bytes) { preloadBudget_ = bytes; }
    // Memory a decoded file holds.
    static qint64 DecodedBytes(const TLoadedFile& loaded);
    // Decodes a file and prepares its view; what the worker runs.
    static TLoadedFile LoadFile(const QString& fileName, const TViewHint& hint);

signals:
    void Loaded(vz::TImageLoader::TResult decoded);

private:
    struct TStamp {
        qint64 Size = -1;
        QDateTime Modified;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& fileName);

    void Start(const QString& fileName, bool preload, const TViewHint& hint);
    void Finished();
    void StartNext();
    bool TakeKept(const QString& fileName);

    QThreadPool pool_;
    QFutureWatcher<TResult> watcher_;
    QString running_;
    bool runningPreload_ = false;
    TStamp runningStamp_;
    QString wanted_;
    TViewHint wantedHint_;
    QString preloadWanted_;
    TViewHint preloadHint_;
    QString keptName_;
    TStamp keptStamp_;
    TResult kept_;
    qint64 preloadBudget_ = 128ll << 20;
};

} // namespace vz
