/*
 * Base dialog for the list editors shared by the favorites and image-list dialogs. A
 * TListEditorKind sets the caption, the add hint, the list-file filter, sorting, and whether empty
 * titles are allowed. Subclasses call BuildForm and then Start with the list to edit; after that,
 * every button works on the private copy list_ and calls RefillList to rebuild the list box from
 * it. Each line shows a title; the value behind the title is a file path, which SelectFile loads
 * into the preview. Errors are shown in a message box and leave the dialog open.
 */
#include "features/lists/ListEditor.h"

#include "app/document/Document.h"
#include "features/lists/FavoritesList.h"
#include "features/lists/StripedListBox.h"
#include "imaging/files/FormatTable.h"
#include "widgets/PreviewImage.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <exception>

namespace vz {

namespace {

// Preview size in pixels; the picture is fit into this box.
constexpr int kPreviewWidth = 198;
constexpr int kPreviewHeight = 143;

QLabel* CaptionBar(const QString& text, const QString& name, QWidget* parent) {
    auto* bar = new QLabel(text, parent);
    bar->setObjectName(name);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f4f8f, stop:1 #a8b8e0);"
        "color: white; font-weight: bold; padding: 2px 4px"));
    return bar;
}

QPushButton* Button(const QString& text, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Uses only the first album filter and turns its ';'-separated patterns into Qt's space-separated
// form. Label "Images" with pattern "*.jpg;*.png", for example, gives "Images (*.jpg *.png)". The
// result is empty when there are no filters.
QString AlbumOpenFilter() {
    const std::vector<TFilterEntry> filters = AlbumFilters();
    if (filters.empty()) return {};
    QString masks = QString::fromStdString(filters.front().Pattern);
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QString::fromStdString(filters.front().Label) + QStringLiteral(" (") + masks +
           QLatin1Char(')');
}

QString TListEditor::NotExistMessage(const QString& path) {
    return QStringLiteral("File \"") + path + QStringLiteral("\" not exist!");
}

// The open filter is computed once here, and every PickImages call reuses it.
TListEditor::TListEditor(const TListEditorKind& kind, QWidget* parent)
    : QDialog(parent), kind_(kind), openFilter_(AlbumOpenFilter()) {
    setWindowTitle(kind_.Caption);
    setModal(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);
}

// `above` may be null. When given, it spans the full width at the top: the form's margins drop to
// zero except at the bottom, and the middle and button rows take 9-pixel side margins instead.
void TListEditor::BuildForm(QWidget* above) {
    listBox_ = new TStripedListBox(this);
    QFont listFont(QStringLiteral("Verdana"));
    listFont.setPixelSize(12);
    listBox_->setFont(listFont);
    // Clicking a line previews its file; double-clicking it renames the entry.
    connect(listBox_, &TStripedListBox::LineClicked, this, &TListEditor::SelectFile);
    connect(listBox_, &QListWidget::itemDoubleClicked, this, [this] { RenameSelected(); });

    preview_ = new TPreviewImage(this);
    preview_->setObjectName(QStringLiteral("Image"));
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview_->setCursor(Qt::ArrowCursor);
    preview_->SetBackground(palette().color(QPalette::Dark));
    preview_->SetFit(true);

    QLabel* previewCaption =
        CaptionBar(QStringLiteral("Preview"), QStringLiteral("UltraPanel1"), this);
    QLabel* itemCaption = CaptionBar(QStringLiteral("Item"), QStringLiteral("UltraPanel2"), this);

    addButton_ = new QToolButton(this);
    addButton_->setObjectName(QStringLiteral("AddItem"));
    addButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    addButton_->setToolTip(kind_.AddHint);
    connect(addButton_, &QToolButton::clicked, this, &TListEditor::AddFiles);
    removeButton_ = new QToolButton(this);
    removeButton_->setObjectName(QStringLiteral("RemoveItem"));
    removeButton_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    removeButton_->setToolTip(QStringLiteral("Remove item"));
    connect(removeButton_, &QToolButton::clicked, this, &TListEditor::RemoveSelected);

    renameButton_ = Button(QStringLiteral("Rename"), QStringLiteral("Rename item"), this);
    connect(renameButton_, &QPushButton::clicked, this, &TListEditor::RenameSelected);
    clearButton_ = Button(QStringLiteral("Clear"), QStringLiteral("Clear list"), this);
    connect(clearButton_, &QPushButton::clicked, this, &TListEditor::ClearList);
    importButton_ = Button(QStringLiteral("Import"), QStringLiteral("Import list"), this);
    connect(importButton_, &QPushButton::clicked, this, &TListEditor::ImportList);
    exportButton_ = Button(QStringLiteral("Export"), QStringLiteral("Export list"), this);
    connect(exportButton_, &QPushButton::clicked, this, &TListEditor::ExportList);
    okButton_ = Button(QStringLiteral("OK"), QString(), this);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    cancelButton_ = Button(QStringLiteral("Cancel"), QString(), this);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    itemBar_ = new QHBoxLayout;
    itemBar_->addWidget(addButton_);
    itemBar_->addWidget(removeButton_);
    auto* itemButtons = new QVBoxLayout;
    itemButtons->addLayout(itemBar_);
    // The stretch is added last, so that subclasses can insert extra buttons ahead of it.
    itemBar_->addStretch(1);
    for (QPushButton* button : {renameButton_, clearButton_, importButton_, exportButton_})
        itemButtons->addWidget(button);

    auto* left = new QVBoxLayout;
    left->addWidget(previewCaption);
    left->addWidget(preview_);
    left->addWidget(itemCaption);
    left->addLayout(itemButtons);
    left->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    // Stretch factor 1 gives all the extra width to the list.
    middle->addWidget(listBox_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* form = new QVBoxLayout(this);
    if (above) {
        form->setContentsMargins(0, 0, 0, form->contentsMargins().bottom());
        form->addWidget(above);
        middle->setContentsMargins(9, 0, 9, 0);
        buttons->setContentsMargins(9, 0, 9, 0);
    }
    form->addLayout(middle, 1);
    form->addLayout(buttons);
}

// Copies the list, so edits touch only list_ until a subclass saves them. The first line is then
// selected and previewed; SelectFile returns without doing anything when no line ends up selected.
void TListEditor::Start(const TListFile& list) {
    list_.Assign(list);
    RefillList();
    listBox_->SelectLine(0);
    SelectFile();
}

// Sorted kinds show titles in case-insensitive order, the others in list order. The given title is
// reselected wherever it now stands; with no title, or one that is not found (indexOf gives -1),
// no line is selected.
void TListEditor::RefillList(const std::optional<QString>& title) {
    const QStringList lines = kind_.Sorted ? SortedTitles(list_) : ListTitles(list_);
    listBox_->SetLines(lines);
    listBox_->SelectLine(title ? int(lines.indexOf(*title)) : -1);
}

// The line's text is the title, which is also the entry's key in list_.
QString TListEditor::SelectedTitle() const {
    const int line = listBox_->SelectedLine();
    return line < 0 ? QString() : listBox_->item(line)->text();
}

void TListEditor::Tell(const QString& message) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProductTitle), message,
                    QMessageBox::Ok, this);
    box.exec();
}

void TListEditor::SelectFile() {
    if (listBox_->SelectedLine() < 0) return;
    // Looks up the title to get the value, which is the file path.
    const QString path = FromListText(list_.Get(ToListText(SelectedTitle())));
    // A missing file is reported, and the earlier preview and window title stay.
    if (!QFileInfo::exists(path)) {
        Tell(NotExistMessage(path));
        return;
    }
    // A file the reader refuses leaves the previous preview, like an unknown extension.
    QString failure;
    try {
        TBitmap32 picture;
        if (LoadBitmap32(images_, ToListText(path), picture)) {
            preview_->Show(picture, true);
            // The caption names the file being previewed, for example "Select - [/pics/a.jpg]".
            setWindowTitle(kind_.Caption + QStringLiteral(" - [") + path + QLatin1Char(']'));
            return;
        }
        failure = UnsupportedMessage();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    Tell(failure);
}

void TListEditor::AddFiles() {
    const QStringList files = PickImages();
    // Only the first picked file is checked for existence; a cancelled dialog gives an empty list
    // and nothing happens.
    if (files.isEmpty() || !QFileInfo::exists(files.front())) return;
    for (const QString& file : files)
        list_.Add(ToListText(file), ToListText(file));
    RefillList();
    // Selects the last line. In an unsorted list that is the last file added; in a sorted list it
    // is whichever title sorts last.
    listBox_->SelectLine(listBox_->count() - 1);
    SelectFile();
}

void TListEditor::RemoveSelected() {
    if (listBox_->SelectedLine() < 0) return;
    list_.Delete(ToListText(SelectedTitle()));
    // No title is passed, so no line is selected after a removal.
    RefillList();
}

void TListEditor::RenameSelected() {
    if (listBox_->SelectedLine() < 0) return;
    const QString title = SelectedTitle();
    // Cancelling answers the old title, which renames the entry to itself.
    const QString answer = AskTitle(title).value_or(title);
    // An empty answer is dropped unless the kind allows empty titles.
    if (answer.isEmpty() && !kind_.EmptyTitles) return;
    // When the list refuses the rename, the list box is left as it is.
    if (!list_.Rename(ToListText(title), ToListText(answer))) return;
    // Reselects the entry under its new title.
    RefillList(answer);
}

void TListEditor::ClearList() {
    list_.Clear();
    RefillList();
    // Nothing is left to preview: the picture and the file in the title go.
    preview_->SetBitmap(TBitmap32());
    setWindowTitle(kind_.Caption);
}

void TListEditor::ImportList() {
    const QString file = PickListFile(false);
    if (file.isEmpty()) return;
    try {
        list_.LoadFromFile(ToListText(file));
    } catch (const std::exception& e) {
        Tell(QString::fromLocal8Bit(e.what()));
    }
    // Refilled whether or not the load succeeded, so the box always shows list_ as it now stands.
    RefillList();
}

void TListEditor::ExportList() {
    const QString file = PickListFile(true);
    if (file.isEmpty()) return;
    try {
        list_.SaveToFile(ToListText(file));
    } catch (const std::exception& e) {
        Tell(QString::fromLocal8Bit(e.what()));
    }
}

QStringList TListEditor::PickImages() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(openFilter_);
    if (!initialFolder_.isEmpty()) dialog.setDirectory(initialFolder_);
    // A cancelled dialog returns an empty list, which AddFiles ignores.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString TListEditor::PickListFile(bool forSaving) {
    QFileDialog dialog(this);
    dialog.setObjectName(forSaving ? QStringLiteral("ExportDialog")
                                   : QStringLiteral("ImportDialog"));
    dialog.setNameFilter(kind_.ListFilter);
    // Qt appends this suffix when a typed name has none; with the favorites kind, for example,
    // "mylist" becomes "mylist.fav".
    dialog.setDefaultSuffix(kind_.DefaultSuffix);
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog, or one with no selection, gives an empty name, which both callers treat
    // as doing nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

std::optional<QString> TListEditor::AskTitle(const QString& title) {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(QStringLiteral("Title:"));
    dialog.setLabelText(QStringLiteral("New item name"));
    dialog.setTextValue(title);
    // Returning nullopt on cancel lets the caller tell a cancel from an empty answer.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

} // namespace vz
