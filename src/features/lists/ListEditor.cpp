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

TListEditor::TListEditor(const TListEditorKind& kind, QWidget* parent)
    : QDialog(parent), kind_(kind), openFilter_(AlbumOpenFilter()) {
    setWindowTitle(kind_.Caption);
    setModal(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);
}

void TListEditor::BuildForm(QWidget* above) {
    ListBox = new TStripedListBox(this);
    QFont listFont(QStringLiteral("Verdana"));
    listFont.setPixelSize(12);
    ListBox->setFont(listFont);
    connect(ListBox, &TStripedListBox::LineClicked, this, &TListEditor::SelectFile);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] { RenameClick(); });

    Image = new TPreviewImage(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(kPreviewWidth, kPreviewHeight);
    Image->setCursor(Qt::ArrowCursor);
    Image->SetBackground(palette().color(QPalette::Dark));
    Image->SetFit(true);

    UltraPanel1 = CaptionBar(QStringLiteral("Preview"), QStringLiteral("UltraPanel1"), this);
    UltraPanel2 = CaptionBar(QStringLiteral("Item"), QStringLiteral("UltraPanel2"), this);

    AddItem = new QToolButton(this);
    AddItem->setObjectName(QStringLiteral("AddItem"));
    AddItem->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    AddItem->setToolTip(kind_.AddHint);
    connect(AddItem, &QToolButton::clicked, this, &TListEditor::AddClick);
    RemoveItem = new QToolButton(this);
    RemoveItem->setObjectName(QStringLiteral("RemoveItem"));
    RemoveItem->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    RemoveItem->setToolTip(QStringLiteral("Remove item"));
    connect(RemoveItem, &QToolButton::clicked, this, &TListEditor::RemoveClick);

    Rename = Button(QStringLiteral("Rename"), QStringLiteral("Rename item"), this);
    connect(Rename, &QPushButton::clicked, this, &TListEditor::RenameClick);
    Clear = Button(QStringLiteral("Clear"), QStringLiteral("Clear list"), this);
    connect(Clear, &QPushButton::clicked, this, &TListEditor::ClearClick);
    Import = Button(QStringLiteral("Import"), QStringLiteral("Import list"), this);
    connect(Import, &QPushButton::clicked, this, &TListEditor::ImportClick);
    Export = Button(QStringLiteral("Export"), QStringLiteral("Export list"), this);
    connect(Export, &QPushButton::clicked, this, &TListEditor::ExportClick);
    OkButton = Button(QStringLiteral("OK"), QString(), this);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    CancelButton = Button(QStringLiteral("Cancel"), QString(), this);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    itemBar_ = new QHBoxLayout;
    itemBar_->addWidget(AddItem);
    itemBar_->addWidget(RemoveItem);
    auto* itemButtons = new QVBoxLayout;
    itemButtons->addLayout(itemBar_);
    itemBar_->addStretch(1);
    for (QPushButton* button : {Rename, Clear, Import, Export})
        itemButtons->addWidget(button);

    auto* left = new QVBoxLayout;
    left->addWidget(UltraPanel1);
    left->addWidget(Image);
    left->addWidget(UltraPanel2);
    left->addLayout(itemButtons);
    left->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(ListBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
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

void TListEditor::Start(const TListFile& list) {
    list_.Assign(list);
    RefillList();
    ListBox->SelectLine(0);
    SelectFile();
}

void TListEditor::RefillList(const std::optional<QString>& title) {
    const QStringList lines = kind_.Sorted ? SortedTitles(list_) : ListTitles(list_);
    ListBox->SetLines(lines);
    ListBox->SelectLine(title ? int(lines.indexOf(*title)) : -1);
}

QString TListEditor::SelectedTitle() const {
    const int line = ListBox->SelectedLine();
    return line < 0 ? QString() : ListBox->item(line)->text();
}

void TListEditor::Tell(const QString& message) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProductTitle), message,
                    QMessageBox::Ok, this);
    box.exec();
}

void TListEditor::SelectFile() {
    if (ListBox->SelectedLine() < 0) return;
    const QString path = FromListText(list_.Get(ToListText(SelectedTitle())));
    if (!QFileInfo::exists(path)) {
        Tell(NotExistMessage(path));
        return;
    }
    // A file the reader refuses leaves the previous preview, like an unknown extension.
    QString failure;
    try {
        TBitmap32 picture;
        if (LoadBitmap32(images_, ToListText(path), picture)) {
            Image->Show(picture, true);
            setWindowTitle(kind_.Caption + QStringLiteral(" - [") + path + QLatin1Char(']'));
            return;
        }
        failure = UnsupportedMessage();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    Tell(failure);
}

void TListEditor::AddClick() {
    const QStringList files = PickImages();
    if (files.isEmpty() || !QFileInfo::exists(files.front())) return;
    for (const QString& file : files)
        list_.Add(ToListText(file), ToListText(file));
    RefillList();
    ListBox->SelectLine(ListBox->count() - 1);
    SelectFile();
}

void TListEditor::RemoveClick() {
    if (ListBox->SelectedLine() < 0) return;
    list_.Delete(ToListText(SelectedTitle()));
    RefillList();
}

void TListEditor::RenameClick() {
    if (ListBox->SelectedLine() < 0) return;
    const QString title = SelectedTitle();
    // Cancelling answers the old title, which renames the entry to itself.
    const QString answer = AskTitle(title).value_or(title);
    if (answer.isEmpty() && !kind_.EmptyTitles) return;
    if (!list_.Rename(ToListText(title), ToListText(answer))) return;
    RefillList(answer);
}

void TListEditor::ClearClick() {
    list_.Clear();
    RefillList();
}

void TListEditor::ImportClick() {
    const QString file = PickListFile(false);
    if (file.isEmpty()) return;
    try {
        list_.LoadFromFile(ToListText(file));
    } catch (const std::exception& e) {
        Tell(QString::fromLocal8Bit(e.what()));
    }
    RefillList();
}

void TListEditor::ExportClick() {
    const QString file = PickListFile(true);
    if (file.isEmpty()) return;
    try {
        list_.SaveToFile(ToListText(file));
    } catch (const std::exception& e) {
        Tell(QString::fromLocal8Bit(e.what()));
    }
}

void TListEditor::OkClick() {
    accept();
}

QStringList TListEditor::PickImages() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(openFilter_);
    if (!initialFolder_.isEmpty()) dialog.setDirectory(initialFolder_);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString TListEditor::PickListFile(bool forSaving) {
    QFileDialog dialog(this);
    dialog.setObjectName(forSaving ? QStringLiteral("ExportDialog")
                                   : QStringLiteral("ImportDialog"));
    dialog.setNameFilter(kind_.ListFilter);
    dialog.setDefaultSuffix(kind_.DefaultSuffix);
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

std::optional<QString> TListEditor::AskTitle(const QString& title) {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(QStringLiteral("Title:"));
    dialog.setLabelText(QStringLiteral("New item name"));
    dialog.setTextValue(title);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

} // namespace vz
