/*
 * Wires the picture-frame dialog into the main window's menu. Triggering it stops the slideshow
 * and editing, then runs the dialog on the document's bitmap. The main frame is redrawn only when
 * the document took the framed picture. Any std::exception thrown meanwhile is shown in an error
 * box instead of leaving the slot.
 */
#include "tools/frames/FramesTool.h"

#include "app/Main.h"
#include "app/UFolders.h"
#include "app/UMainClass.h"
#include "tools/frames/UFrames.h"

#include <QAction>
#include <QApplication>

#include <exception>

namespace vz {

bool ShowFrames(TMainClass& document, const QString& framesFolder, QWidget* parent) {
    TFrames frames(framesFolder, parent);
    frames.SetPicture(document.Bitmap);
    // Cancel leaves the document as it was, and false tells the caller to skip the redraw.
    if (frames.exec() != QDialog::Accepted) return false;
    document.AcceptImage(frames.Picture());
    return true;
}

void InstallFrames(TZavo& window, TMainClass& document) {
    QAction* item = window.MenuItem(QStringLiteral("Picture Frame"));
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &window, [&window, &document] {
        window.StopSlideshow();
        window.EndEditState();
        try {
            // Making the folder object restores a frames folder the user removed.
            const TFolders folders(WithTrailingSlash(QApplication::applicationDirPath()));
            if (ShowFrames(document, folders.FramesFolder(), &window)) window.MainFrame->Render();
        } catch (const std::exception& error) {
            window.ShowError(QString::fromStdString(error.what()));
        }
    });
}

} // namespace vz
