#pragma once

#include <QListWidget>

#include <functional>

namespace vz {

// The frames dialog's list (`Frames`): the frame files of one folder (see
// FramesEnumFolder) as 130 x 130 thumbnails over a checkerboard, so that white and
// transparent parts both show, with the file name below and a detailed hint (type,
// size in pixels, file size, date). Several files can be selected. Thumbnails are
// made on worker threads, so a folder of many frames opens at once; a frame that
// cannot be read keeps an empty thumbnail and says why in its hint.
class TFramesList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kThumbnailSize = 130;

    explicit TFramesList(QWidget* parent = nullptr);

    // Lists the folder's frame files.
    void SetFolder(const QString& folder);
    const QString& Folder() const { return folder_; }
    // Reads the folder again; the current file stays current when it is still there.
    void Refresh();

    QStringList Paths() const;
    QStringList SelectedPaths() const;
    // The current file when it is selected; empty otherwise.
    QString SelectedPath() const;
    // Makes the listed file current and selects it alone; false when it is not listed.
    bool Select(const QString& path);
    // True while thumbnails are still being made.
    bool ThumbnailsPending() const { return pending_ > 0; }

    // Asks (Ask) and moves the selected files to the trash, then reads the folder
    // again; files that could not be moved are told (Tell) with the reason.
    void TrashSelected();
    std::function<bool(const QString& question)> Ask;
    std::function<void(const QString& message)> Tell;

signals:
    // The thumbnail of a listed file has arrived.
    void thumbnailReady(const QString& path);

private:
    void RequestThumbnail(QListWidgetItem* item);
    QListWidgetItem* ItemOf(const QString& path) const;

    QString folder_;
    int generation_ = 0; // the listing a thumbnail job was asked for
    int pending_ = 0;
};

} // namespace vz
