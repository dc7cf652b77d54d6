#include "app/window/ImageLoader.h"

#include "app/view/BitmapLayer.h"
#include "app/view/ViewGeometry.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/JpegThumbnail.h"
#include "settings/SettingsTable.h"
#include "widgets/DisplayColour.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace vz {

namespace {

// A preview, the shown picture's decode and one read-ahead decode.
constexpr int kWorkers = 3;
// Read-ahead waits while this many decodes run, so that the picture the user waits
// for has the cores.
constexpr int kBusyDecodes = 2;

} // namespace

TImageLoader::TImageLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(kWorkers);
}

TImageLoader::~TImageLoader() {
    for (TJob& job : running_)
        job.Cancelled->store(true);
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

QStringList TImageLoader::Kept() const {
    QStringList names;
    for (const TKept& kept : kept_)
        names << kept.Name;
    return names;
}

qint64 TImageLoader::KeptBytes() const {
    qint64 bytes = 0;
    for (const TKept& kept : kept_)
        bytes += DecodedBytes(*kept.Result);
    return bytes;
}

bool TImageLoader::ReadingAhead(const QString& fileName) const {
    return fileName != wanted_ && Running(fileName, false);
}

const TImageLoader::TJob* TImageLoader::Running(const QString& fileName, bool preview) const {
    for (const TJob& job : running_)
        if (job.Name == fileName && job.Preview == preview && !job.Cancelled->load()) return &job;
    return nullptr;
}

bool TImageLoader::TakeKept(const QString& fileName) {
    const auto found = std::find_if(kept_.begin(), kept_.end(),
                                    [&](const TKept& kept) { return kept.Name == fileName; });
    if (found == kept_.end()) return false;
    TResult result = std::move(found->Result);
    const TStamp stamp = found->Stamp;
    kept_.erase(found);
    if (!(StampOf(fileName) == stamp)) return false;
    wanted_.clear();
    // Answer through the event loop, as a decode would, unless another Load or a
    // Cancel comes first.
    const std::uint64_t request = requests_;
    QMetaObject::invokeMethod(
        this,
        [this, result, request] {
            if (request == requests_) emit Loaded(result);
        },
        Qt::QueuedConnection);
    return true;
}

bool TImageLoader::WantsPreview(const QString& fileName, const TViewHint& hint) const {
    if (!previews_ || hint.Zoom != kAutoZoom || hint.Viewport.isEmpty()) return false;
    const TFormatEntry* format = FindFormat(ExtensionOf(fileName.toStdString()));
    return format && format->ReadKind == TReadKind::Jpeg;
}

void TImageLoader::Load(const QString& fileName, const TViewHint& hint) {
    // The preview of a file no longer wanted is abandoned between its rows, and a
    // decode for neither the new file nor the read-ahead is dropped.
    for (TJob& job : running_)
        if (job.Name != fileName && (job.Preview || !ahead_.contains(job.Name)))
            job.Cancelled->store(true);
    // A read-ahead decode of the file given up a moment ago is still of use.
    for (TJob& job : running_)
        if (!job.Preview && job.Name == fileName) job.Cancelled->store(false);
    ++requests_;
    wanted_ = fileName;
    wantedHint_ = hint;
    if (TakeKept(fileName)) return;
    if (WantsPreview(fileName, hint) && !Running(fileName, true)) Start(fileName, true, hint);
    Pump();
}

void TImageLoader::ReadAhead(const QStringList& files, const TViewHint& hint) {
    ahead_ = files;
    aheadHint_ = hint;
    refused_.clear();
    DropUnlisted();
    Pump();
}

void TImageLoader::Preload(const QString& fileName, const TViewHint& hint) {
    ReadAhead(fileName.isEmpty() ? QStringList() : QStringList{fileName}, hint);
}

void TImageLoader::DropUnlisted() {
    std::erase_if(kept_, [this](const TKept& kept) { return !ahead_.contains(kept.Name); });
    // Nearest first in the new list: the farthest make room first.
    std::stable_sort(kept_.begin(), kept_.end(), [this](const TKept& a, const TKept& b) {
        return ahead_.indexOf(a.Name) < ahead_.indexOf(b.Name);
    });
    // A decode the user has stepped past is of no use any more; one given up by a
    // Load a moment ago may be again (the picture just left, one step behind).
    for (TJob& job : running_) {
        if (job.Preview || job.Name == wanted_) continue;
        job.Cancelled->store(!ahead_.contains(job.Name));
    }
}

void TImageLoader::Cancel() {
    ++requests_;
    wanted_.clear();
    ahead_.clear();
    refused_.clear();
    kept_.clear();
    for (TJob& job : running_)
        job.Cancelled->store(true);
}

void TImageLoader::FinishLoad() {
    while (!wanted_.isEmpty()) {
        const TJob* job = Running(wanted_, false);
        if (!job) {
            // Answered from a kept picture: the answer waits in the event queue.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            if (!wanted_.isEmpty()) Pump();
            if (!Running(wanted_, false)) return;
            continue;
        }
        QFuture<void> future = job->Future;
        future.waitForFinished();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // A kept answer is posted as well.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TImageLoader::Start(const QString& fileName, bool preview, const TViewHint& hint) {
    TJob job;
    job.Id = nextId_++;
    job.Name = fileName;
    job.Stamp = StampOf(fileName);
    job.Preview = preview;
    job.Cancelled = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t id = job.Id;
    const auto cancelled = job.Cancelled;
    job.Future = QtConcurrent::run(&pool_, [this, id, fileName, preview, hint, cancelled] {
        TResult result;
        TPreview shown;
        if (!cancelled->load()) {
            if (preview) {
                try {
                    TScaledJpeg jpeg =
                        DecodeJpegForView(fileName.toStdString(), hint.Viewport.width(),
                                          hint.Viewport.height(), cancelled.get());
                    // A picture no larger than twice the view gains nothing.
                    if (!jpeg.Bitmap.Empty() && jpeg.ScaleDenominator > 1) {
                        auto picture = std::make_shared<TPreviewPicture>();
                        picture->FileName = fileName;
                        picture->Bitmap = std::move(jpeg.Bitmap);
                        picture->Width = jpeg.SourceWidth;
                        picture->Height = jpeg.SourceHeight;
                        picture->IccProfile = std::move(jpeg.IccProfile);
                        picture->Times = ReadFileTimesOf(fileName);
                        shown = std::move(picture);
                    }
                } catch (const std::exception&) {
                    // The full decode reports what is wrong with the file.
                }
            } else {
                result = std::make_shared<TLoadedFile>(LoadFile(fileName, hint));
            }
        }
        QMetaObject::invokeMethod(
            this, [this, id, result, shown] { Finished(id, result, shown); }, Qt::QueuedConnection);
    });
    running_.push_back(std::move(job));
}

void TImageLoader::Finished(std::uint64_t id, const TResult& result, const TPreview& preview) {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [id](const TJob& job) { return job.Id == id; });
    if (found == running_.end()) return;
    const TJob job = std::move(*found);
    running_.erase(found);
    if (job.Preview) {
        // Shown only while its file is still wanted and not decoded in full yet.
        if (preview && !job.Cancelled->load() && job.Name == wanted_) emit PreviewReady(preview);
    } else if (result) {
        FullFinished(job, result);
    }
    Pump();
}

void TImageLoader::FullFinished(const TJob& job, const TResult& result) {
    estimate_ = DecodedBytes(*result);
    emit DecodeFinished(job.Name);
    if (!wanted_.isEmpty() && job.Name == wanted_) {
        if (!(StampOf(job.Name) == job.Stamp)) {
            // The file changed while it was read: read it again.
            Start(job.Name, false, wantedHint_);
            return;
        }
        wanted_.clear();
        for (TJob& other : running_)
            if (other.Preview && other.Name == job.Name) other.Cancelled->store(true);
        emit Loaded(result);
        return;
    }
    if (job.Cancelled->load() || !ahead_.contains(job.Name)) return;
    Keep(job.Name, job.Stamp, result);
}

void TImageLoader::Keep(const QString& fileName, const TStamp& stamp, TResult result) {
    const qint64 bytes = DecodedBytes(*result);
    const qsizetype rank = ahead_.indexOf(fileName);
    // Farther pictures make room for nearer ones.
    qint64 total = KeptBytes();
    while (total + bytes > budget_ && !kept_.empty() && ahead_.indexOf(kept_.back().Name) > rank) {
        total -= DecodedBytes(*kept_.back().Result);
        kept_.pop_back();
    }
    if (total + bytes > budget_ && !kept_.empty()) {
        refused_ << fileName;
        return;
    }
    const auto place = std::find_if(kept_.begin(), kept_.end(), [&](const TKept& kept) {
        return ahead_.indexOf(kept.Name) > rank;
    });
    kept_.insert(place, TKept{fileName, stamp, std::move(result)});
}

void TImageLoader::Pump() {
    if (!wanted_.isEmpty() && !Running(wanted_, false)) {
        if (TakeKept(wanted_)) return;
        Start(wanted_, false, wantedHint_);
    }
    StartNextReadAhead();
}

void TImageLoader::StartNextReadAhead() {
    int busy = 0;
    for (const TJob& job : running_) {
        if (job.Cancelled->load()) continue;
        if (!job.Preview && job.Name != wanted_) return; // one read-ahead at a time
        ++busy;
    }
    if (busy >= kBusyDecodes) return;
    // Kept pictures nearer than the next one to read are what its room depends on.
    qint64 nearer = 0;
    bool anyNearer = false;
    for (const QString& name : ahead_) {
        if (name == wanted_ || refused_.contains(name)) continue;
        const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                       [&](const TKept& entry) { return entry.Name == name; });
        if (kept != kept_.end()) {
            nearer += DecodedBytes(*kept->Result);
            anyNearer = true;
            continue;
        }
        // Nothing more is read when the next picture would not fit anyway.
        if (anyNearer && nearer + estimate_ > budget_) return;
        Start(name, false, aheadHint_);
        return;
    }
}

} // namespace vz
