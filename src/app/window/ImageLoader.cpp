#include "app/window/ImageLoader.h"

#include "app/view/BitmapLayer.h"
#include "app/view/ViewGeometry.h"
#include "widgets/DisplayColour.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace vz {

TImageLoader::TImageLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    connect(&watcher_, &QFutureWatcher<TResult>::finished, this, &TImageLoader::Finished);
}

TImageLoader::~TImageLoader() {
    watcher_.disconnect(this);
    pool_.waitForDone();
}

qint64 TImageLoader::DecodedBytes(const TLoadedFile& loaded) {
    const TDecodedFile& decoded = loaded.File;
    return qint64(decoded.Picture.Data.size()) +
           qint64(decoded.Bitmap.Width()) * decoded.Bitmap.Height() * 4 + loaded.View.sizeInBytes();
}

TLoadedFile TImageLoader::LoadFile(const QString& fileName, const TViewHint& hint) {
    TLoadedFile loaded{TDocument::DecodeFile(fileName), {}, {}, {}};
    const TBitmap32& bitmap = loaded.File.Bitmap;
    if (!loaded.File.Read || bitmap.Empty() || hint.Viewport.isEmpty()) return loaded;
    // As the view renders a freshly loaded picture: centred at the hinted zoom.
    const TViewSize size = DisplayedSize(bitmap.Width(), bitmap.Height(), hint.Zoom,
                                         hint.Viewport.width(), hint.Viewport.height());
    int x = 0, y = 0;
    CenteredPosition({0, 0, hint.Viewport.width(), hint.Viewport.height()}, size.Width, size.Height,
                     x, y);
    loaded.ViewShown = QRect(x, y, size.Width, size.Height);
    loaded.ViewRegion =
        TBitmapLayer::PreparedRegion(loaded.ViewShown, QRect(QPoint(0, 0), hint.Viewport));
    if (!loaded.ViewRegion.isEmpty())
        loaded.View = TBitmapLayer::ScaledRegion(
            bitmap, loaded.ViewShown.size(), loaded.ViewRegion, TResampler::Lanczos,
            TDrawMode::Blend, DisplayTransformFor(loaded.File.Picture.IccProfile).get());
    return loaded;
}

TImageLoader::TStamp TImageLoader::StampOf(const QString& fileName) {
    QFileInfo info(fileName);
    if (!info.exists()) return {};
    return {info.size(), info.lastModified()};
}

bool TImageLoader::TakeKept(const QString& fileName) {
    if (!kept_ || keptName_ != fileName) return false;
    TResult result = std::move(kept_);
    kept_.reset();
    keptName_.clear();
    if (!(StampOf(fileName) == keptStamp_)) return false;
    wanted_.clear();
    // Answer through the event loop, as a decode would.
    QMetaObject::invokeMethod(
        this, [this, result] { emit Loaded(result); }, Qt::QueuedConnection);
    return true;
}

void TImageLoader::Load(const QString& fileName, const TViewHint& hint) {
    wanted_ = fileName;
    wantedHint_ = hint;
    if (preloadWanted_ == fileName) preloadWanted_.clear();
    if (TakeKept(fileName)) return;
    if (!running_.isEmpty()) {
        if (running_ == fileName) runningPreload_ = false;
        return;
    }
    Start(fileName, false, hint);
}

void TImageLoader::Preload(const QString& fileName, const TViewHint& hint) {
    if (fileName.isEmpty() || fileName == keptName_ || fileName == running_) return;
    preloadWanted_ = fileName;
    preloadHint_ = hint;
    if (running_.isEmpty() && wanted_.isEmpty()) StartNext();
}

void TImageLoader::Cancel() {
    wanted_.clear();
    preloadWanted_.clear();
    kept_.reset();
    keptName_.clear();
}

void TImageLoader::Start(const QString& fileName, bool preload, const TViewHint& hint) {
    running_ = fileName;
    runningPreload_ = preload;
    runningStamp_ = StampOf(fileName);
    watcher_.setFuture(QtConcurrent::run(&pool_, [fileName, hint] {
        return std::make_shared<TLoadedFile>(LoadFile(fileName, hint));
    }));
}

void TImageLoader::Finished() {
    TResult result = watcher_.result();
    const QString name = running_;
    const bool preload = runningPreload_;
    const TStamp stamp = runningStamp_;
    running_.clear();
    if (!wanted_.isEmpty() && name == wanted_) {
        if (!(StampOf(name) == stamp)) {
            // The file changed while it was read: read it again.
            Start(name, false, wantedHint_);
            return;
        }
        wanted_.clear();
        emit Loaded(result);
    } else if (preload && result && DecodedBytes(*result) <= preloadBudget_) {
        kept_ = std::move(result);
        keptName_ = name;
        keptStamp_ = stamp;
    }
    StartNext();
}

void TImageLoader::StartNext() {
    if (!running_.isEmpty()) return;
    if (!wanted_.isEmpty()) {
        if (!TakeKept(wanted_)) Start(wanted_, false, wantedHint_);
        return;
    }
    if (!preloadWanted_.isEmpty()) {
        const QString next = preloadWanted_;
        preloadWanted_.clear();
        if (next != keptName_) Start(next, true, preloadHint_);
    }
}

} // namespace vz
