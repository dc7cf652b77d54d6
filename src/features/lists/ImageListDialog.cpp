/*
 * The "Select" list editor for a batch of images, with helpers that choose its starting paths and
 * run it. Its kind keeps the list unsorted and allows empty titles. It adds a painted header panel
 * above the form and two arrow buttons that move the selected entry within the editor's
 * dictionary. SelectImages copies the confirmed list into the caller's TListFile.
 */
#include "features/lists/ImageListDialog.h"

#include "features/lists/FavoritesList.h"
#include "features/lists/StripedListBox.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace vz {

namespace {

TListEditorKind SelectKind() {
    TListEditorKind kind;
    kind.Caption = QStringLiteral("Select");
    kind.AddHint = QStringLiteral("Add new Item to List");
    kind.ListFilter = QStringLiteral("Image List (*.ilst)");
    kind.DefaultSuffix = QStringLiteral("ilst");
    kind.Sorted = false;
    kind.EmptyTitles = true;
    return kind;
}

// The header's picture: a white panel with a blue band the white title stands on.
class TInfoPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // The band runs left to right, fading into white at the right edge, and stops two pixels above
    // the bottom to leave a white line under it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(0, QColor(47, 79, 143));
        band.setColorAt(0.7, QColor(120, 150, 210));
        band.setColorAt(1, Qt::white);
        painter.fillRect(QRect(0, 0, width(), height() - 2), band);
    }
};

QToolButton* ArrowButton(Qt::ArrowType arrow, const QString& name, const QString& hint,
                         QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(hint);
    return button;
}

} // namespace

TImageListDialog::TImageListDialog(const QStringList& paths, QWidget* parent)
    : TListEditor(SelectKind(), parent) {
    setObjectName(QStringLiteral("SelectForm"));
    BuildForm(BuildInfoPanel());
    ListBox()->setObjectName(QStringLiteral("Images"));
    OkButton()->setObjectName(QStringLiteral("BOK"));
    CancelButton()->setObjectName(QStringLiteral("BCancel"));
    moveUpButton_ =
        ArrowButton(Qt::UpArrow, QStringLiteral("SpeedButton1"), QStringLiteral("Move Up"), this);
    connect(moveUpButton_, &QToolButton::clicked, this, [this] { Move(true); });
    moveDownButton_ = ArrowButton(Qt::DownArrow, QStringLiteral("SpeedButton2"),
                                  QStringLiteral("Move Down"), this);
    connect(moveDownButton_, &QToolButton::clicked, this, [this] { Move(false); });
    // Positions 2 and 3 put the arrows right after the add and remove buttons, ahead of the
    // stretch that BuildForm adds last.
    ItemBar()->insertWidget(2, moveUpButton_);
    ItemBar()->insertWidget(3, moveDownButton_);
    resize(592, 430);

    TListFile list;
    for (const QString& path : paths)
        list.Add(ToListText(path), ToListText(path));
    // Start must follow BuildForm, because it fills the list box that BuildForm creates.
    Start(list);
}

QFrame* TImageListDialog::BuildInfoPanel() {
    auto* panel = new TInfoPanel(this);
    panel->setObjectName(QStringLiteral("InfoPanel"));
    // Fixed height of 75 pixels; the layout has no top or bottom margin, so the title is centred
    // vertically in the band.
    panel->setFixedHeight(75);
    auto* title = new QLabel(QStringLiteral("Select Images..."), panel);
    title->setObjectName(QStringLiteral("InfoLabel"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(15);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(title);
    layout->addStretch(1);
    return panel;
}

void TImageListDialog::Move(bool up) {
    TStripedListBox* lines = ListBox();
    if (lines->count() == 0) return;
    // With nothing selected, the first line is selected so that the move acts on it.
    if (lines->SelectedLine() < 0) lines->SelectLine(0);
    const QString title = SelectedTitle();
    const std::string key = ToListText(title);
    if (up)
        Dictionary().MoveUp(key);
    else
        Dictionary().MoveDown(key);
    // Refilling with the moved title reselects it at its new line; the list is unsorted, so the
    // new order shows.
    RefillList(title);
}

QStringList InitialImageList(const QStringList& albumSelection, const QString& currentFile) {
    // Two or more selected paths give the selection. Fewer than two with current file "a.jpg" give
    // {"a.jpg"}, and an empty current file gives an empty list.
    if (albumSelection.size() >= 2) return albumSelection;
    if (currentFile.isEmpty()) return {};
    return {currentFile};
}

bool SelectImages(const QStringList& paths, TListFile& result, QWidget* parent,
                  const QString& initialFolder) {
    TImageListDialog form(paths, parent);
    form.SetInitialFolder(initialFolder);
    const bool confirmed = form.exec() == QDialog::Accepted;
    // Read here, before the form is destroyed at the end of this function.
    if (confirmed)
        result.Assign(form.List());
    else
        result.Clear();
    return confirmed;
}

} // namespace vz
