/*
 * Builds and runs the open-with chooser. ShowOpenWith looks up the applications for the file's
 * MIME types in the environment's XDG folders and passes them to TOpenWith, which lists them in
 * the order given, each with its theme icon. Row i of the list is applications_[i], so Command
 * expands that entry's Exec line for the file with ExpandExec. OpenSelected hands the program and
 * its arguments to the launcher and accepts the dialog only when the launch succeeded. Both the
 * Open button and activating an item go through OpenSelected.
 */
#include "platform/shell/OpenWithDialog.h"

#include "platform/shell/MimeApplications.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

TOpenWith::TOpenWith(const QString& file, QList<TApplicationEntry> applications, TLauncher launch,
                     QWidget* parent)
    : QDialog(parent), file_(file), applications_(std::move(applications)),
      launch_(std::move(launch)) {
    setWindowTitle(QStringLiteral("Open With"));
    auto* layout = new QVBoxLayout(this);
    Prompt = new QLabel(this);
    Prompt->setWordWrap(true);
    layout->addWidget(Prompt);
    Programs = new QListWidget(this);
    Programs->setIconSize(QSize(24, 24));
    layout->addWidget(Programs);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);

    const QString name = QFileInfo(file_).fileName();
    // Items are added in the order of applications_, one per entry, and nothing reorders them;
    // Command depends on the row number being the index into applications_.
    for (const TApplicationEntry& application : applications_) {
        auto* item = new QListWidgetItem(QIcon::fromTheme(application.Icon), application.Name);
        // The desktop file ID in the tooltip tells apart two entries that share a Name.
        item->setToolTip(application.Id);
        Programs->addItem(item);
    }
    // With no applications the list stays empty, no row is current and Open is disabled. The
    // prompt then names the type's description, found by extension only, which is also how
    // MimeTypesOfFile tells files apart.
    if (applications_.isEmpty()) {
        const QString type =
            QMimeDatabase().mimeTypeForFile(file_, QMimeDatabase::MatchExtension).comment();
        Prompt->setText(QStringLiteral("No program is registered for files of type %1.").arg(type));
    } else {
        Prompt->setText(QStringLiteral("Choose the program to open \"%1\" with:").arg(name));
        // Selecting the first row lets Open work at once, without the user clicking an item.
        Programs->setCurrentRow(0);
    }
    QPushButton* open = Buttons->button(QDialogButtonBox::Open);
    open->setEnabled(!applications_.isEmpty());
    // The box's accepted signal is not connected, so pressing Open does not close the dialog by
    // itself; only accept() in OpenSelected, after a successful launch, does.
    connect(open, &QPushButton::clicked, this, &TOpenWith::OpenSelected);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Programs, &QListWidget::itemActivated, this, &TOpenWith::OpenSelected);
    resize(420, 360);
}

// currentRow() is -1 when no item is current, and the bounds check turns that, or any stale row,
// into an empty command.
QStringList TOpenWith::Command() const {
    const int row = Programs->currentRow();
    if (row < 0 || row >= applications_.size()) return {};
    return ExpandExec(applications_[row], file_);
}

bool TOpenWith::OpenSelected() {
    const QStringList command = Command();
    if (command.isEmpty()) return false;
    // The first element is the program and the rest are its arguments. On failure the warning
    // names that program and the dialog stays open, so another application can be tried.
    if (!launch_(command.first(), command.mid(1))) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Cannot start %1.").arg(command.first()));
        return false;
    }
    accept();
    return true;
}

// The lookup is done again on every call. The modal exec() blocks until the dialog is accepted or
// cancelled, and its result is ignored.
void ShowOpenWith(const QString& file, const TLauncher& launch, QWidget* parent) {
    TOpenWith dialog(
        file, ApplicationsForTypes(MimeTypesOfFile(file), TApplicationPlaces::FromEnvironment()),
        launch, parent);
    dialog.exec();
}

} // namespace vz
