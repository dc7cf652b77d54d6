/*
 * Wires the save options dialog into the program and turns on the Batch Convert menu command.
 * InstallSaveDialogs builds one prompt that opens ShowSaveOptionsDialog over the main window,
 * hands that same prompt to TFormatDispatcher as its default and to the document's image registry,
 * and then installs the menu command. The command runs BatchConvert, which seeds a list from the
 * album selection and the current file, lets the user edit it in the image list dialog, and passes
 * the result to ConvertFiles for the batch dialog.
 */
#include "features/save/InstallSaveDialogs.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumPage.h"
#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/lists/ImageListDialog.h"
#include "features/save/BatchConvertDialog.h"
#include "features/save/SaveOptionsDialog.h"
#include "imaging/files/FormatDispatcher.h"

#include <QAction>

#include <QFileInfo>
#include <QPointer>

namespace vz {

void InstallSaveDialogs(TMainWindow& window, TDocument& document) {
    // A QPointer becomes null once the window is destroyed, so a prompt run after that passes a
    // null parent rather than a dangling one.
    QPointer<QWidget> parent(&window);
    TSaveOptionsPrompt dialog = [parent](const std::string& fileName, TWriteKind writeKind,
                                         const TPicture& picture, const TOptionWriter& write) {
        return ShowSaveOptionsDialog(fileName, writeKind, picture, parent.data(), write);
    };
    TFormatDispatcher::SetDefaultSaveOptionsDialog(dialog);
    // The document's registry object was made before the dialog existed.
    document.Images->SaveOptionsDialog = dialog;
    InstallBatchConvert(window, document);
}

void InstallBatchConvert(TMainWindow& window, TDocument& document) {
    QAction* item = window.Item(TMenuCommand::BatchConvert);
    item->setEnabled(true);
    // The window is the context object, so the connection ends with the window; the lambda holds
    // the window and the document by reference, so the document has to stay alive while the menu
    // item can fire.
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, &document] { BatchConvert(window, document); });
}

bool BatchConvert(TMainWindow& window, TDocument& document) {
    const QStringList selection = window.AlbumPage().Album->SelectedPaths();
    const QStringList initial = InitialImageList(selection, document.FileName);
    const QString folder =
        document.FileName.isEmpty() ? QString() : QFileInfo(document.FileName).absolutePath();
    TListFile files;
    if (!SelectImages(initial, files, &window, folder)) return false;
    return ConvertFiles(document, files, &window);
}

bool ConvertFiles(TDocument& document, const TListFile& files, QWidget* parent) {
    // An empty list or a document without settings returns false before any dialog is built.
    if (files.Count() == 0 || !document.Settings) return false;
    const QString folder = document.FileName.isEmpty()
                               ? QString()
                               : QFileInfo(document.FileName).absolutePath() + QLatin1Char('/');
    TBatchConvertDialog form(*document.Settings, folder, parent);
    form.SetFiles(files);
    return form.exec() == QDialog::Accepted;
}

} // namespace vz
