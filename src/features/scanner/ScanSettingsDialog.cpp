/*
 * Builds a form with one control per scanner option and reads the choices back as name and text
 * pairs. MakeControl picks each control from the option: a numeric range becomes a spin box, and a
 * numeric list or a word list becomes a drop-down. Anything else becomes a line edit. controls_
 * maps option names to these controls so Values and Control can find them. Labels come from a
 * fixed table for a few option names, else from the option's title.
 */
#include "features/scanner/ScanSettingsDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sane/sane.h>

#include <algorithm>
#include <cmath>

namespace vz {

namespace {

QString Label(const TScanOption& option) {
    static const std::map<std::string, QString> labels = {
        {"mode", QStringLiteral("Mode:")},  {"resolution", QStringLiteral("Resolution:")},
        {"tl-x", QStringLiteral("Left:")},  {"tl-y", QStringLiteral("Top:")},
        {"br-x", QStringLiteral("Right:")}, {"br-y", QStringLiteral("Bottom:")}};
    // Example: "tl-x" shows as "Left:", while any other option shows its title plus a colon.
    const auto found = labels.find(option.Name);
    return found != labels.end() ? found->second : QString::fromStdString(option.Title) + ':';
}

// Maps SANE unit constants to spin-box suffixes; other units get no suffix.
QString UnitSuffix(int unit) {
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return QStringLiteral(" pixels");
    case SANE_UNIT_BIT:
        return QStringLiteral(" bits");
    case SANE_UNIT_MM:
        return QStringLiteral(" mm");
    case SANE_UNIT_DPI:
        return QStringLiteral(" dpi");
    case SANE_UNIT_PERCENT:
        return QStringLiteral(" %");
    case SANE_UNIT_MICROSECOND:
        return QStringLiteral(" \u00b5s");
    default:
        return {};
    }
}

// Decimals enough to show the option's steps (whole numbers none, at most four).
int Decimals(const TScanOption& option) {
    if (option.Kind == TScanOption::TKind::Whole) return 0;
    // A number option with no step falls back to two decimals.
    if (option.Step <= 0) return 2;
    // Counts how often the step must be multiplied by ten to become whole. Step 0.25 becomes 2.5,
    // then 25, giving 2. Step 0.1 gives 1. A step that never becomes whole stops at 4.
    int decimals = 0;
    for (double step = option.Step; decimals < 4 && std::fabs(step - std::round(step)) > 1e-6;
         step *= 10)
        ++decimals;
    return decimals;
}

QComboBox* ListBox(const QStringList& items, const QString& value) {
    auto* box = new QComboBox;
    box->addItems(items);
    // A value not in the list makes indexOf return -1, which selects the first item instead.
    box->setCurrentIndex(std::max(0, int(items.indexOf(value))));
    return box;
}

} // namespace

TScanSettingsDialog::TScanSettingsDialog(const std::vector<TScanOption>& options,
                                         const TScanSettings& values, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(QStringLiteral("ScanSettings"));
    setWindowTitle(QStringLiteral("Scanner Settings"));
    auto* form = new QFormLayout;
    for (const TScanOption& option : options_) {
        // An option with no entry in values starts on the scanner's current value.
        const auto value = std::find_if(values.begin(), values.end(), [&option](const auto& v) {
            return v.first == option.Name;
        });
        QWidget* control =
            MakeControl(option, value != values.end() ? value->second : option.Value);
        control->setObjectName(QString::fromStdString(option.Name));
        controls_[option.Name] = control;
        form->addRow(Label(option), control);
    }
    scanButton_ = new QPushButton(QStringLiteral("Scan"), this);
    scanButton_->setObjectName(QStringLiteral("ScanBtn"));
    scanButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(scanButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(scanButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TScanSettingsDialog::MakeControl(const TScanOption& option, const std::string& value) {
    const QString text = QString::fromStdString(value);
    // A range is checked before a number list, so an option with both gets a spin box.
    if (option.IsNumber() && option.HasRange) {
        auto* spin = new QDoubleSpinBox(this);
        spin->setDecimals(Decimals(option));
        spin->setRange(option.Minimum, option.Maximum);
        // A zero or negative step means none, so the arrows move by one.
        spin->setSingleStep(option.Step > 0 ? option.Step : 1.0);
        spin->setSuffix(UnitSuffix(option.Unit));
        // setValue comes after setRange, so the value is clamped to the scanner's limits. Text
        // that is not a number reads as 0 and is clamped too.
        spin->setValue(text.toDouble());
        return spin;
    }
    if (option.IsNumber() && !option.Numbers.empty()) {
        QStringList items;
        for (double number : option.Numbers)
            items << QString::fromStdString(ScanNumberText(option, number));
        return ListBox(items, text);
    }
    if (!option.Words.empty()) {
        QStringList items;
        for (const std::string& word : option.Words)
            items << QString::fromStdString(word);
        return ListBox(items, text);
    }
    return new QLineEdit(text, this);
}

TScanSettings TScanSettingsDialog::Values() const {
    TScanSettings values;
    for (const TScanOption& option : options_) {
        const QWidget* control = controls_.at(option.Name);
        QString text;
        // The control's type decides how its text is read: a spin value goes back through
        // ScanNumberText, a list or edit gives its text as shown.
        if (auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
            text = QString::fromStdString(ScanNumberText(option, spin->value()));
        else if (auto* box = qobject_cast<const QComboBox*>(control))
            text = box->currentText();
        else if (auto* edit = qobject_cast<const QLineEdit*>(control))
            text = edit->text();
        // Each value, line-edit text included, passes through FitScanOption, and the pairs keep
        // the order of options_.
        values.emplace_back(option.Name, FitScanOption(option, text.toStdString()));
    }
    return values;
}

QWidget* TScanSettingsDialog::Control(const std::string& option) const {
    const auto found = controls_.find(option);
    return found != controls_.end() ? found->second : nullptr;
}

} // namespace vz
