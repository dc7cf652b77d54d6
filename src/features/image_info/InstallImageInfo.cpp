/*
 * Collects the document's file name, read kind, bitmap size and depth label into a subject, then
 * runs the Image Info dialog on it. Errors from building the dialog or from its comment write are
 * shown through the main window. InstallImageInfo enables the menu action and wires it to
 * ShowImageInfo.
 */
#include "features/image_info/InstallImageInfo.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/image_info/ImageInfoDialog.h"
#include "imaging/files/FormatDispatcher.h"

#include <QAction>
#include <QFile>

namespace vz {

void ShowImageInfo(TMainWindow& window, TDocument& document) {
    window.StopSlideshow();
    TImageInfoSubject subject;
    subject.FileName = document.FileName;
    // The read kind is found from the encoded file name, which is what makes the comment box
    // editable for JPEG files only.
    subject.ReadKind =
        document.Images->ReadKindOf(QFile::encodeName(document.FileName).toStdString());
    subject.ImageWidth = document.Bitmap.Width();
    subject.ImageHeight = document.Bitmap.Height();
    subject.DepthLabel = document.DepthLabel;
    // Construction sits inside the try because it reads the file and may throw, as may exec().
    try {
        TImageInfoDialog dialog(subject, &window);
        dialog.exec();
    } catch (const std::exception& e) {
        // The message is decoded with the local 8-bit encoding.
        window.ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void InstallImageInfo(TMainWindow& window, TDocument& document) {
    QAction* item = window.Item(TMenuCommand::ImageInfo);
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, &document] { ShowImageInfo(window, document); });
}

} // namespace vz
