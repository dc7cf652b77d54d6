#pragma once

#include "settings/Settings.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace vz {

// The pages of the Options dialog, in the order of its page list.
enum TOptionsPage : int {
    opAlbum = 0,
    opFileTypes = 1,
    opMouse = 2,
    opSlideshow = 3,
    opViewer = 4
};

// The Options dialog: the thumbnail size and cache, the file types opened with the
// program, the mouse buttons and wheel, the slideshow interval and the view's
// background, on five pages chosen from the list on the left.
//
// It works on the user's key store alone (the document releases its settings object
// while it is open). Creating it reads the settings; OK writes the associations of
// the checked extensions (key store and desktop), clears the thumbnail cache when
// asked to or when the thumbnail height changed, and writes the settings; "Default"
// deletes the whole settings key and the cache files at once and shows the defaults.
// A failing write is shown in a message box and keeps the dialog open.
class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `programFolder` (with a trailing "/") holds "Extensions.inf" and the program
    // file the associations name; `dataFolder` the thumbnail cache files.
    TOptionsDialog(const QString& programFolder, const QString& dataFolder,
                   QWidget* parent = nullptr);
    ~TOptionsDialog() override;

    // --- the form's controls ---
    QLabel* InfoLabel = nullptr;
    QListWidget* ListBox = nullptr;
    QStackedWidget* Pages = nullptr;
    QPushButton* Default = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QColorDialog* ColorDialog = nullptr;
    // Album
    QCheckBox* CacheBox = nullptr;
    QSlider* HorizontalBar = nullptr;
    QSpinBox* HorizontalSpin = nullptr;
    QSlider* VerticalBar = nullptr;
    QSpinBox* VerticalSpin = nullptr;
    QCheckBox* SymmetricBox = nullptr;
    // File Types
    QListWidget* Extensions = nullptr;
    QPushButton* All = nullptr;
    QPushButton* None = nullptr;
    // Mouse
    QCheckBox* FlipBox = nullptr;
    QComboBox* BoxUp = nullptr;
    QComboBox* BoxDown = nullptr;
    QComboBox* BoxClick = nullptr;
    // Slideshow
    QSlider* TimeBar = nullptr;
    QSpinBox* TimeSpin = nullptr;
    // Viewer
    QRadioButton* SolidBox = nullptr;
    QRadioButton* GirdBox = nullptr;
    QFrame* ColorShape = nullptr;
    QComboBox* GirdSize = nullptr;

    // Shows page `index` of the page list (as a click on its item does).
    void SelectPage(int index);
    // The thumbnail size or the cache choice changed since the dialog was created.
    bool Changed() const { return changed_; }
    QColor SwatchColor() const { return swatch_; }
    // The extensions whose check mark is set.
    QStringList CheckedExtensions() const;

    // --- handlers ---
    void ListBoxClick();
    void HorizontalBarChange();
    void VerticalBarChange();
    void HorizontalSpinChange();
    void VerticalSpinChange();
    void TimeBarChange();
    void TimeSpinChange();
    void CacheBoxClick();
    void ColorShapeMouseUp();
    void AllClick();
    void NoneClick();
    void DefaultClick();
    void OKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QWidget* BuildHeader();
    QWidget* BuildAlbumPage();
    QWidget* BuildFileTypesPage();
    QWidget* BuildMousePage();
    QWidget* BuildSlideshowPage();
    QWidget* BuildViewerPage();
    void ReadSettings();
    void LoadExtensions();
    void MarkAssociations();
    void WriteAssociations();
    void DeleteCacheFiles() const;
    void WriteSettings();
    void SetSwatchColor(const QColor& color);
    void ShowError(const QString& message);

    TSettings settings_;
    QString programFolder_;
    QString dataFolder_;
    QColor swatch_;
    bool changed_ = false;
};

// The names of the action codes 0..19 in code order, as the mouse lists show them.
QStringList ActionNames();

} // namespace vz
