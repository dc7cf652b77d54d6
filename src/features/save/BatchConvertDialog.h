#pragma once

#include "base/ListFile.h"
#include "imaging/files/BatchConverter.h"
#include "imaging/files/SaveOptions.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace vz {

class TSettings;

// Batch conversion of a list of pictures into one folder and one format. The list
// is a TListFile (key = name shown, value = source path, in order); the format
// box holds the save dialog's formats. "Convert" checks the folder, asks once for
// the save options of a format that has them, then converts the files on one
// worker per core away from the user-interface thread while the progress bar and
// the caption follow them in list order; "Cancel" stops after the files being
// written. Files that cannot
// be read or written are skipped and listed at the end. Two entries that would
// write the same target keep apart (" (2)" is added to the later one's name).
// "Finish" stores App\ConvertDir and App\ConvertFilter and closes the form.
class TBatchConvertDialog : public QDialog {
    Q_OBJECT
public:
    // `currentFolder` is shown when no output folder was stored yet.
    TBatchConvertDialog(TSettings& settings, const QString& currentFolder,
                        QWidget* parent = nullptr);
    ~TBatchConvertDialog() override;

    void SetFiles(const TListFile& files);
    const TListFile& Files() const { return files_; }

    bool Converting() const;
    // "source: reason" for each file that was skipped, in list order.
    const QStringList& Failures() const { return failures_; }

    QLineEdit* DirectoryEdit() const { return directoryEdit_; }
    QComboBox* FormatBox() const { return formatBox_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    // "Convert", and "Finish" once the batch has ended.
    QPushButton* ConvertButton() const { return convertButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // The list of skipped files shown when a batch ends with failures; none before.
    QMessageBox* FailureBox() const { return failureBox_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm(const QString& currentFolder);
    QWidget* BuildHeader();
    void BrowseFolder();
    // "Convert" starts the batch; "Finish" stores the settings and closes.
    void ConvertOrFinish();
    bool AskSaveOptions(const std::string& extension, TSaveOptions& options);
    void StartBatch(const std::string& extension, const TSaveOptions& options);
    void NextFile();
    void FileDone();
    void FinishBatch();
    void StoreSettings();

    TSettings& settings_;
    TListFile files_;
    bool firstActivation_ = true;
    bool finished_ = false;
    bool cancelled_ = false;
    std::unique_ptr<TBatchConverter> converter_;
    QFutureWatcher<TConvertOutcome> step_;
    QStringList failures_;

    QLineEdit* directoryEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* convertButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QMessageBox* failureBox_ = nullptr;
};

} // namespace vz
