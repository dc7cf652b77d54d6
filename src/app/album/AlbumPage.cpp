/*
 * Builds the Album page: a horizontal splitter whose left pane stacks a title, the folder tree on
 * a gradient, a preview and a filter combo box, and whose right pane holds the file list. The
 * constructor links the tree's folder selection to the list's BrowseTo, forwards the preview's
 * double click, and re-reads the list with the chosen filter entry's masks. Activate switches on
 * the tree and the list; ShowCurrentFile and BrowseFolder steer both from outside.
 */
#include "app/album/AlbumPage.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumPreview.h"
#include "app/album/FolderTree.h"
#include "app/album/GradientPanel.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ThumbnailFrame.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

namespace vz {

namespace {

// Sizes in pixels: the initial width of the left pane and the fixed heights of the preview, filter
// and title rows.
constexpr int kDirBoxWidth = 230;
constexpr int kSightHeight = 190;
constexpr int kFilterHeight = 24;
constexpr int kSplitterWidth = 5;
constexpr int kTitleHeight = 22;

// Margins are equal on all sides and spacing is zero; a margin of 1 gives the tree its one-pixel
// frame of gradient.
QVBoxLayout* Column(QWidget* w, int margin) {
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

} // namespace

TAlbumPage::TAlbumPage(QWidget* parent, int thumbnailWorkers) : QWidget(parent) {
    setObjectName(QStringLiteral("AlbumPage"));
    auto* layout = Column(this, 0);
    RbSplitter = new QSplitter(Qt::Horizontal, this);
    RbSplitter->setObjectName(QStringLiteral("RbSplitter"));
    RbSplitter->setHandleWidth(kSplitterWidth);
    RbSplitter->setChildrenCollapsible(false);
    layout->addWidget(RbSplitter);

    // BuildDirBox creates Folders, Preview and ImageFileFilter, so it must run before the connects
    // below use them.
    RbSplitter->addWidget(BuildDirBox());
    AlbumPanel = new QWidget(RbSplitter);
    AlbumPanel->setObjectName(QStringLiteral("AlbumPanel"));
    Album = new TAlbumList(AlbumPanel, thumbnailWorkers);
    Column(AlbumPanel, 0)->addWidget(Album);
    RbSplitter->addWidget(AlbumPanel);
    // Only the list pane stretches, so resizing the window widens the list; the starting sizes of
    // 230 and 800 are scaled by the splitter to the width it actually has.
    RbSplitter->setStretchFactor(1, 1);
    RbSplitter->setSizes({kDirBoxWidth, 800});

    connect(Folders, &TFolderTree::folderSelected, Album, &TAlbumList::BrowseTo);
    connect(Preview, &TAlbumPreview::doubleClicked, this, &TAlbumPage::sightImageDoubleClicked);
    // The combo box is filled before this connect, so adding the entries does not trigger a
    // re-read.
    connect(ImageFileFilter, &QComboBox::currentIndexChanged, this,
            &TAlbumPage::ImageFileFilterChange);
}

QWidget* TAlbumPage::BuildDirBox() {
    DirBox = new QWidget(this);
    DirBox->setObjectName(QStringLiteral("DirBox"));
    DirBox->setMinimumWidth(120);
    auto* column = Column(DirBox, 0);

    Title =
        new TGradientPanel(Qt::white, QColor::fromRgb(kAlbumBackground), Qt::Horizontal, DirBox);
    Title->setObjectName(QStringLiteral("Title"));
    Title->SetCaption(QStringLiteral("Select Folder"));
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Title->setFixedHeight(kTitleHeight);
    column->addWidget(Title);

    // The tree sits at (1, 1) on its gradient and is kept 2 pixels smaller.
    ShellGradient = new TGradientPanel(QColor(0xE0, 0xE0, 0xE0), QColor(0x90, 0x90, 0x90),
                                       Qt::Vertical, DirBox);
    ShellGradient->setObjectName(QStringLiteral("ShellGradient"));
    Folders = new TFolderTree(ShellGradient);
    Column(ShellGradient, 1)->addWidget(Folders);
    column->addWidget(ShellGradient, 1);

    Sight = new QWidget(DirBox);
    Sight->setObjectName(QStringLiteral("Sight"));
    Sight->setFixedHeight(kSightHeight);
    Preview = new TAlbumPreview(Sight);
    Column(Sight, 0)->addWidget(Preview);
    column->addWidget(Sight);

    FilterPanel = new QWidget(DirBox);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    FilterPanel->setFixedHeight(kFilterHeight);
    ImageFileFilter = new QComboBox(FilterPanel);
    ImageFileFilter->setObjectName(QStringLiteral("ImageFileFilter"));
    ImageFileFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ImageFileFilter->setMinimumContentsLength(10);
    // Each entry shows its label and stores its mask pattern as item data, which FilterMask reads
    // back.
    for (const TFilterEntry& entry : AlbumFilters())
        ImageFileFilter->addItem(QString::fromStdString(entry.Label),
                                 QString::fromStdString(entry.Pattern));
    Column(FilterPanel, 0)->addWidget(ImageFileFilter);
    column->addWidget(FilterPanel);
    return DirBox;
}

void TAlbumPage::Activate() {
    Folders->SetActive(true);
    Album->SetActive(true);
}

// An empty name is ignored; the list gets the file itself so it can select it, the tree gets its
// folder.
void TAlbumPage::ShowCurrentFile(const QString& fileName) {
    if (fileName.isEmpty()) return;
    Album->BrowseTo(fileName);
    Folders->BrowseTo(QFileInfo(fileName).absolutePath());
}

// Both are told directly, so the list shows the folder even if the tree does not emit
// folderSelected.
void TAlbumPage::BrowseFolder(const QString& folder) {
    Folders->BrowseTo(folder);
    Album->BrowseTo(folder);
}

QString TAlbumPage::FilterMask() const {
    // The stored mask of the current entry; with no entry selected this is an empty string.
    return ImageFileFilter->currentData().toString();
}

void TAlbumPage::ImageFileFilterChange() {
    Album->SetMasks(FilterMask());
}

} // namespace vz
