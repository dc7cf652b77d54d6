#pragma once

#include "platform/scanner/ScanSettings.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QPushButton;

namespace vz {

// "Scanner Settings", shown before a scan: one control per option the scanner offers
// (mode, scan area, resolution), holding only what the scanner takes: a list as a
// drop-down, a number range as a spin box with the scanner's limits, steps and unit.
// It starts on `values` (already fitted to the options); "Scan" takes the choice,
// "Cancel" scans nothing.
class TScanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TScanSettingsDialog(const std::vector<TScanOption>& options, const TScanSettings& values,
                        QWidget* parent = nullptr);

    // The chosen value of every option, in the options' order.
    TScanSettings Values() const;

    // The option's control (a QComboBox, QDoubleSpinBox or QLineEdit); null when the
    // scanner does not offer it.
    QWidget* Control(const std::string& option) const;
    QPushButton* ScanButton() const { return scanButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    QWidget* MakeControl(const TScanOption& option, const std::string& value);

    std::vector<TScanOption> options_;
    std::map<std::string, QWidget*> controls_;
    QPushButton* scanButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace vz
