/*
 * Adds the image-information dialog to the main window's menu. The action stops the slideshow and
 * fills the dialog from the current document, including the read kind the image registry reports
 * for its file. It then shows the dialog modally, and a std::exception from the dialog is shown as
 * an error instead of leaving the slot.
 */
#include "tools/info/InstallPhotoInfo.h"

#include "app/Main.h"
#include "app/UMainClass.h"
#include "imaging/files/Images.h"
#include "tools/info/UPhotoInfo.h"

#include <QAction>
#include <QFile>

namespace vz {

void ShowImageInfo(TZavo& window, TMainClass& document) {
    window.StopSlideshow();
    TPhotoInfo dialog(&window);
    dialog.FileName = document.FileName;
    dialog.ReadKind =
        document.Images->ReadKindOf(QFile::encodeName(document.FileName).toStdString());
    dialog.ImageWidth = document.Bitmap.Width();
    dialog.ImageHeight = document.Bitmap.Height();
    dialog.DepthLabel = document.DepthLabel;
    try {
        dialog.FormShow();
        dialog.exec();
        dialog.FormDestroy();
    } catch (const std::exception& e) {
        window.ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void InstallPhotoInfo(TZavo& window, TMainClass& document) {
    QAction* item = window.MenuItem(QStringLiteral("Image Info"));
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, &document] { ShowImageInfo(window, document); });
}

} // namespace vz
