#include "features/desktop/InstallDesktopUtilities.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumPage.h"
#include "app/album/FilePropertiesDialog.h"
#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/desktop/DesktopOperations.h"
#include "features/desktop/Wallpaper.h"
#include "imaging/effects/Orientation.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/MetadataOrientation.h"
#include "platform/shell/MimeApplications.h"
#include "platform/shell/OpenWithDialog.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace vz {

namespace {

// Time for the window system to redraw the screen under a closed menu.
constexpr int kMenuRedrawMs = 150;

} // namespace

TDesktopUtilities::TDesktopUtilities(TMainWindow& window, TDocument& document)
    : QObject(&window), window_(window), document_(document), wallpaperFile_(WallpaperFilePath()) {
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &window_);
        return dialog.exec() == QDialog::Accepted;
    };
    Launch = DetachedLauncher();
    RunCommand = WaitingRunner();

    window.SetActionHandler(acPrintImage, [this](int) { return PrintClick(); });
    window.SetActionHandler(acSendMail, [this](int) { return SendMailClick(); });
    Connect(TMenuCommand::WallpaperCentred, [this] { WallpaperClick(false, false); });
    Connect(TMenuCommand::WallpaperTiled, [this] { WallpaperClick(true, false); });
    Connect(TMenuCommand::WallpaperStretched, [this] { WallpaperClick(false, true); });
    Connect(TMenuCommand::Capture, [this] { CaptureAfterMenusClick(); });
    Connect(TMenuCommand::HideAndCapture, [this] { HideAndCaptureClick(); });
    Connect(TMenuCommand::OpenWith, [this] { OpenWithClick(); });
    Connect(TMenuCommand::Properties, [this] { PropertiesClick(); });
}

void TDesktopUtilities::Connect(TMenuCommand command, std::function<void()> operation) {
    QAction* action = window_.Item(command);
    action->setEnabled(true);
    // The items outside RunAction show their errors the way RunAction does.
    connect(action, &QAction::triggered, this, [this, operation = std::move(operation)] {
        try {
            operation();
        } catch (const std::exception& e) {
            window_.ShowError(QString::fromStdString(e.what()));
        }
    });
}

bool TDesktopUtilities::PrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(document_.FileName).fileName());
    if (AskPrinter(printer)) PrintImage(document_.Bitmap, printer);
    return false;
}

void TDesktopUtilities::WallpaperClick(bool tile, bool stretch) {
    TWallpaper wallpaper{TSystemSettings(), RunCommand};
    SetWallpaper(document_, wallpaper, wallpaperFile_, tile, stretch);
}

void TDesktopUtilities::CaptureClick() {
    window_.EndEditState();
    CaptureScreen(document_);
    window_.ViewerFrame().Render();
    window_.UpdateStatus();
}

void TDesktopUtilities::CaptureAfterMenusClick() {
    // The menu that ran the item may still be on the screen: the grab waits until
    // every menu has closed and the window system has redrawn what they covered.
    QEventLoop closing;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &closing, [&closing] {
        if (!QApplication::activePopupWidget()) closing.quit();
    });
    poll.start(10);
    if (QApplication::activePopupWidget()) closing.exec();
    poll.stop();
    QEventLoop redraw;
    QTimer::singleShot(kMenuRedrawMs, &redraw, &QEventLoop::quit);
    redraw.exec();
    CaptureClick();
}

void TDesktopUtilities::HideAndCaptureClick() {
    const int delay = std::max(0, document_.Settings->Read(kAppCaptureDelay));
    window_.hide();
    const auto showAgain = qScopeGuard([this] { window_.show(); });
    // The window system gets the time to take the window off the screen; timers and
    // input go on meanwhile.
    QEventLoop wait;
    QTimer::singleShot(delay, &wait, &QEventLoop::quit);
    wait.exec();
    CaptureClick();
}

bool TDesktopUtilities::SendMailClick() {
    // The mail command hands over to the desktop's mail program and says nothing
    // when there is none; once started, failures of the mail program are its own to
    // report.
    const bool mailProgram = !ApplicationsForTypes({QStringLiteral("x-scheme-handler/mailto")},
                                                   TApplicationPlaces::FromEnvironment())
                                  .isEmpty();
    if (!mailProgram ||
        !SendMail(MailAttachments(document_.FileName, window_.AlbumPage().Album->SelectedPaths()),
                  Launch))
        window_.ShowMessage(kNoMailProgram);
    return false;
}

void TDesktopUtilities::OpenWithClick() {
    // A document that never had a file (nothing loaded yet) has nothing to open.
    if (document_.FileName.isEmpty()) return;
    ShowOpenWith(document_.FileName, Launch, &window_);
}

void TDesktopUtilities::PropertiesClick() {
    const QString& file = document_.FileName;
    if (!QFileInfo(file).isFile()) {
        window_.ShowError(QStringLiteral("The file \"%1\" does not exist.").arg(file));
        return;
    }
    const QString type =
        QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment();
    // The size the file's header gives; else the picture's as loaded, unless the file
    // could not be read.
    const QFileInfo info(file);
    QImageReader header(file, info.suffix().toLower().toLatin1());
    header.setDecideFormatFromContent(false);
    QSize dimensions = header.size();
    // The header gives the stored size; the program shows pictures upright.
    if (dimensions.isValid() && TFormatDispatcher::DefaultApplyOrientation() &&
        OrientationSwapsSides(ReadOrientation(file.toStdString())))
        dimensions.transpose();
    if (!dimensions.isValid() && !document_.LoadFailed())
        dimensions = QSize(document_.Bitmap.Width(), document_.Bitmap.Height());
    TFilePropertiesDialog dialog(file, type, dimensions, &window_);
    dialog.exec();
}

void InstallDesktopUtilities(TMainWindow& window, TDocument& document) {
    new TDesktopUtilities(window, document);
}

} // namespace vz
