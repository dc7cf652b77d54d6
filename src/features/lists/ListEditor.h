#pragma once

#include "base/ListFile.h"
#include "imaging/files/FormatDispatcher.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QPushButton;
class QToolButton;
class QBoxLayout;

namespace vz {

class TPreviewImage;
class TStripedListBox;

// What sets the two list dialogs apart.
struct TListEditorKind {
    QString Caption;          // the window caption, also the start of the preview caption
    QString AddHint;          // hint of the add button
    QString ListFilter;       // import and export: "Favorites (*.fav)"
    QString DefaultSuffix;    // import and export: "fav"
    bool Sorted = false;      // lines sorted without regard to letter case, else list order
    bool EmptyTitles = false; // renaming to an empty title is allowed
};

// A dialog editing a list of images kept as a TListFile (key = title, value = full
// path): a striped list box of the titles, a preview of the chosen entry, and buttons
// to add files, remove, retitle, clear, import and export the list (list files).
// The list box always shows the dictionary's keys, so the two never disagree.
// Nothing outside the dialog changes except files the user exports; the caller reads
// List() after the dialog was confirmed.
class TListEditor : public QDialog {
    Q_OBJECT
public:
    // The message for a picked entry whose file is missing.
    static QString NotExistMessage(const QString& path);
    static QString UnsupportedMessage() { return QStringLiteral("Not supported exstension!"); }

    const TListFile& List() const { return list_; }

    // The open dialog of the add button: its filter (by default the album's "All
    // Files" entry) and its starting folder.
    void SetOpenFilter(const QString& filter) { openFilter_ = filter; }
    void SetInitialFolder(const QString& folder) { initialFolder_ = folder; }

    // The selected line's title; empty when no line is selected.
    QString SelectedTitle() const;

    // The controls, for driving the dialog unattended.
    TStripedListBox* ListBox() const { return listBox_; }
    TPreviewImage* Preview() const { return preview_; }
    QToolButton* AddButton() const { return addButton_; }
    QToolButton* RemoveButton() const { return removeButton_; }
    QPushButton* RenameButton() const { return renameButton_; }
    QPushButton* ClearButton() const { return clearButton_; }
    QPushButton* ImportButton() const { return importButton_; }
    QPushButton* ExportButton() const { return exportButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    // Previews the selected entry, or tells why it cannot.
    void SelectFile();

protected:
    TListEditor(const TListEditorKind& kind, QWidget* parent);

    // Builds the controls; `above` goes above the list and the preview. Extra item
    // buttons go into ItemBar(). OK runs accept().
    void BuildForm(QWidget* above = nullptr);
    QBoxLayout* ItemBar() const { return itemBar_; }

    // Puts the entries into the list box and selects the first line.
    void Start(const TListFile& list);
    // Refills the list box from the dictionary and selects the line with `title`
    // (the first such line; none when empty or absent).
    void RefillList(const std::optional<QString>& title = std::nullopt);
    TListFile& Dictionary() { return list_; }

    // Shows a message to the user (modal, like every message of the program).
    void Tell(const QString& message);

private:
    void AddFiles();
    void RemoveSelected();
    void RenameSelected();
    void ClearList();
    void ImportList();
    void ExportList();
    QStringList PickImages();
    QString PickListFile(bool forSaving);
    std::optional<QString> AskTitle(const QString& title);

    TListEditorKind kind_;
    TListFile list_;
    TFormatDispatcher images_;
    QString openFilter_;
    QString initialFolder_;

    TStripedListBox* listBox_ = nullptr;
    TPreviewImage* preview_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    QPushButton* renameButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QBoxLayout* itemBar_ = nullptr;
};

// The album's "All Files" entry as a file-dialog filter: "All Files (*.jpg *.png ...)".
QString AlbumOpenFilter();

} // namespace vz
