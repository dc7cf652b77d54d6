#pragma once

#include "settings/Settings.h"
#include "widgets/ClampingSpinBox.h"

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
// program, the mouse buttons and wheel, the slideshow interval, the view's
// background and whether animations play, on five pages chosen from the list on the left.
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

    // Shows page `index` of the page list (as a click on its item does).
    void SelectPage(int index);
    // The thumbnail size or the cache choice changed since the dialog was created.
    bool Changed() const { return changed_; }
    QColor SwatchColor() const { return swatch_; }
    // The extensions whose check mark is set.
    QStringList CheckedExtensions() const;

    // The controls, for driving the dialog unattended.
    QLabel* HeaderLabel() const { return headerLabel_; }
    QStackedWidget* Pages() const { return pages_; }
    QPushButton* DefaultButton() const { return defaultButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QSlider* HorizontalBar() const { return horizontalBar_; }
    QSpinBox* HorizontalSpin() const { return horizontalSpin_; }
    QSlider* VerticalBar() const { return verticalBar_; }
    QSpinBox* VerticalSpin() const { return verticalSpin_; }
    QCheckBox* SymmetricBox() const { return symmetricBox_; }
    QListWidget* ExtensionList() const { return extensionList_; }
    QPushButton* NoneButton() const { return noneButton_; }
    QCheckBox* FlipBox() const { return flipBox_; }
    QComboBox* WheelUpBox() const { return wheelUpBox_; }
    QComboBox* WheelDownBox() const { return wheelDownBox_; }
    QComboBox* WheelClickBox() const { return wheelClickBox_; }
    QSlider* TimeBar() const { return timeBar_; }
    QSpinBox* TimeSpin() const { return timeSpin_; }
    QFrame* ColorSwatch() const { return colorSwatch_; }
    QComboBox* GridSizeBox() const { return gridSizeBox_; }
    QCheckBox* AnimationBox() const { return animationBox_; }
    QCheckBox* OrientationBox() const { return orientationBox_; }
    QCheckBox* AskDiscardBox() const { return askDiscardBox_; }

public slots:
    // Writes the associations, clears the thumbnail cache when needed and writes the
    // settings, then closes; a failing write is shown and keeps the dialog open.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildHeader();
    QWidget* BuildAlbumPage();
    QWidget* BuildFileTypesPage();
    QWidget* BuildMousePage();
    QWidget* BuildSlideshowPage();
    QWidget* BuildViewerPage();
    void ConnectControls();
    void ReadSettings();
    void LoadExtensions();
    void MarkAssociations();
    void WriteAssociations();
    void DeleteCacheFiles() const;
    void WriteSettings();
    void SetSwatchColor(const QColor& color);
    void ShowError(const QString& message);

    // --- handlers ---
    void ShowSelectedPage();
    void HorizontalBarChange();
    void VerticalBarChange();
    void HorizontalSpinChange();
    void VerticalSpinChange();
    void TimeBarChange();
    void TimeSpinChange();
    void ChooseSwatchColor();
    void CheckAllExtensions(bool checked);
    void RestoreDefaults();

    TSettings settings_;
    QString programFolder_;
    QString dataFolder_;
    QColor swatch_;
    bool changed_ = false;

    QLabel* headerLabel_ = nullptr;
    QListWidget* pageList_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QColorDialog* colorDialog_ = nullptr;
    // Album
    QCheckBox* clearCacheBox_ = nullptr;
    QSlider* horizontalBar_ = nullptr;
    TClampingSpinBox* horizontalSpin_ = nullptr;
    QSlider* verticalBar_ = nullptr;
    TClampingSpinBox* verticalSpin_ = nullptr;
    QCheckBox* symmetricBox_ = nullptr;
    // File Types
    QListWidget* extensionList_ = nullptr;
    QPushButton* allButton_ = nullptr;
    QPushButton* noneButton_ = nullptr;
    // Mouse
    QCheckBox* flipBox_ = nullptr;
    QComboBox* wheelUpBox_ = nullptr;
    QComboBox* wheelDownBox_ = nullptr;
    QComboBox* wheelClickBox_ = nullptr;
    // Slideshow
    QSlider* timeBar_ = nullptr;
    TClampingSpinBox* timeSpin_ = nullptr;
    // Viewer
    QRadioButton* solidButton_ = nullptr;
    QRadioButton* gridButton_ = nullptr;
    QFrame* colorSwatch_ = nullptr;
    QComboBox* gridSizeBox_ = nullptr;
    QCheckBox* animationBox_ = nullptr;
    QCheckBox* orientationBox_ = nullptr;
    QCheckBox* askDiscardBox_ = nullptr;
};

// The names of the action codes 0..19 in code order, as the mouse lists show them.
QStringList ActionNames();

} // namespace vz
