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
    TImageInfoDialog dialog(&window);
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

void InstallImageInfo(TMainWindow& window, TDocument& document) {
    QAction* item = window.Item(TMenuCommand::ImageInfo);
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, &document] { ShowImageInfo(window, document); });
}

} // namespace vz
