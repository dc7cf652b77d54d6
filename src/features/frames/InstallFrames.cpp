/*
 * Connects the Picture Frame menu action to the frames dialog and carries its result back into the
 * document. ShowFrames runs the dialog on the stack with a copy of the document's bitmap and hands
 * the framed picture to AcceptImage only when OK was pressed. The action's handler stops the
 * slideshow and ends the edit state before opening the dialog. Any std::exception is shown through
 * the main window.
 */
#include "features/frames/InstallFrames.h"

#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/frames/FramesDialog.h"

#include <QAction>
#include <QApplication>

#include <exception>

namespace vz {

bool ShowFrames(TDocument& document, const QString& framesFolder, QWidget* parent) {
    TFramesDialog frames(framesFolder, parent);
    frames.SetPicture(document.Bitmap);
    // Cancel or closing the window leaves the document untouched.
    if (frames.exec() != QDialog::Accepted) return false;
    document.AcceptImage(frames.Picture());
    return true;
}

void InstallFrames(TMainWindow& window, TDocument& document) {
    QAction* item = window.Item(TMenuCommand::PictureFrame);
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &window, [&window, &document] {
        window.StopSlideshow();
        window.EndEditState();
        try {
            // Making the folder object restores a frames folder the user removed.
            const TAppFolders folders(WithTrailingSlash(QApplication::applicationDirPath()));
            // The view is rendered again only after an accepted change.
            if (ShowFrames(document, folders.FramesFolder(), &window))
                window.ViewerFrame().Render();
        } catch (const std::exception& error) {
            window.ShowError(QString::fromStdString(error.what()));
        }
    });
}

} // namespace vz
