/*
 * Connects the program's save and conversion dialogs to the main window. The save options dialog,
 * bound to the window as its parent, becomes the default for TImages and is also set on the
 * document's existing Images object. The Batch Convert menu item is then enabled to run
 * BatchConvert, which gathers a file list and passes it to ConvertFiles.
 */
#include "imaging/files/ui/SaveDialogsInstall.h"

#include "app/AlbumList.h"
#include "app/AlbumPage.h"
#include "app/Main.h"
#include "app/UMainClass.h"
#include "imaging/files/Images.h"
#include "imaging/files/ui/UConvertTo.h"
#include "imaging/files/ui/USave.h"
#include "tools/favorites/USelect.h"

#include <QAction>

#include <QFileInfo>
#include <QPointer>

namespace vz {

void InstallSaveDialogs(TZavo& window, TMainClass& document) {
    // A guarded pointer: once the window is destroyed, data() yields null, so the dialog opens
    // without a parent instead of on a dead widget.
    QPointer<QWidget> parent(&window);
    TSaveOptionsDialog dialog = [parent](const std::string& fileName, int writeKind,
                                         const TPicture& picture) {
        ShowSaveOptionsDialog(fileName, writeKind, picture, parent.data());
    };
    TImages::SetDefaultSaveOptionsDialog(dialog);
    // The document's registry object was made before the dialog existed.
    document.Images->SaveOptionsDialog = dialog;
    InstallBatchConvert(window, document);
}

void InstallBatchConvert(TZavo& window, TMainClass& document) {
    QAction* item = window.MenuItem(QStringLiteral("Batch Convert"));
    if (!item) return;
    item->setEnabled(true);
    // The window is the connection's context, so the connection ends with it; document is captured
    // by reference and must outlive the window.
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, &document] { BatchConvert(window, document); });
}

bool BatchConvert(TZavo& window, TMainClass& document) {
    QStringList selection;
    if (window.AlbumPage && window.AlbumPage->Album)
        selection = window.AlbumPage->Album->SelectedPaths();
    const QStringList initial = InitialImageList(selection, document.FileName);
    const QString folder =
        document.FileName.isEmpty() ? QString() : QFileInfo(document.FileName).absolutePath();
    TDictionary files;
    if (!SelectImages(initial, files, &window, folder)) return false;
    return ConvertFiles(document, files, &window);
}

bool ConvertFiles(TMainClass& document, const TDictionary& files, QWidget* parent) {
    if (files.Count() == 0 || !document.Settings) return false;
    const QString folder = document.FileName.isEmpty()
                               ? QString()
                               : QFileInfo(document.FileName).absolutePath() + QLatin1Char('/');
    TConvertForm form(*document.Settings, folder, parent);
    form.SetFiles(files);
    return form.exec() == QDialog::Accepted;
}

} // namespace vz
