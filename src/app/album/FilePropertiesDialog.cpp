/*
 * Builds a read-only properties window for one file from QFileInfo. Each AddRow appends a label
 * and a selectable value to form_, in a fixed order, and Value finds a row again by its label
 * text. The Dimensions row is added only for a valid, non-empty size.
 */
#include "app/album/FilePropertiesDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace vz {

namespace {

QString TimeText(const QDateTime& t) {
    // An invalid time, such as a birth time the file system does not record, shows as "-".
    return t.isValid() ? QLocale().toString(t, QLocale::LongFormat) : QStringLiteral("-");
}

// "rw-r--r--" and the owner and group.
QString PermissionText(const QFileInfo& info) {
    const QFile::Permissions p = info.permissions();
    // Listed in the order that ls uses: owner, group and other, each with read, write and execute.
    // Permissions 0644 give "rw-r--r--".
    const std::pair<QFile::Permission, char> bits[] = {
        {QFile::ReadOwner, 'r'}, {QFile::WriteOwner, 'w'}, {QFile::ExeOwner, 'x'},
        {QFile::ReadGroup, 'r'}, {QFile::WriteGroup, 'w'}, {QFile::ExeGroup, 'x'},
        {QFile::ReadOther, 'r'}, {QFile::WriteOther, 'w'}, {QFile::ExeOther, 'x'}};
    QString text;
    for (const auto& [flag, letter] : bits)
        text += QLatin1Char(p.testFlag(flag) ? letter : '-');
    return QStringLiteral("%1 (%2, %3)").arg(text, info.owner(), info.group());
}

} // namespace

TFilePropertiesDialog::TFilePropertiesDialog(const QString& path, const QString& typeName,
                                             QSize dimensions, QWidget* parent)
    : QDialog(parent) {
    const QFileInfo info(path);
    setWindowTitle(info.fileName() + QStringLiteral(" Properties"));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    AddRow(QStringLiteral("Name:"), info.fileName());
    AddRow(QStringLiteral("Folder:"), info.absolutePath());
    AddRow(QStringLiteral("Type:"), typeName);
    // The locale's short size comes first, then the exact byte count with the locale's digit
    // grouping.
    AddRow(QStringLiteral("Size:"),
           QStringLiteral("%1 (%2 bytes)")
               .arg(QLocale().formattedDataSize(info.size()), QLocale().toString(info.size())));
    // A default QSize is invalid, as the folder tree passes, and a zero side is empty, so neither
    // adds the row.
    if (dimensions.isValid() && !dimensions.isEmpty())
        AddRow(QStringLiteral("Dimensions:"),
               QStringLiteral("%1 x %2").arg(dimensions.width()).arg(dimensions.height()));
    AddRow(QStringLiteral("Created:"), TimeText(info.birthTime()));
    AddRow(QStringLiteral("Modified:"), TimeText(info.lastModified()));
    AddRow(QStringLiteral("Accessed:"), TimeText(info.lastRead()));
    AddRow(QStringLiteral("Permissions:"), PermissionText(info));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Only the OK button exists, and accepting closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TFilePropertiesDialog::AddRow(const QString& label, const QString& value) {
    auto* text = new QLabel(value, this);
    // The value can be selected and copied with the mouse but not edited.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form_->addRow(label, text);
}

QString TFilePropertiesDialog::Value(const QString& label) const {
    for (int row = 0; row < form_->rowCount(); ++row) {
        // Rows whose label or field is not a QLabel are skipped; the first row with a matching
        // label wins.
        const auto* name =
            qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget());
        const auto* value =
            qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::FieldRole)->widget());
        if (name && value && name->text() == label) return value->text();
    }
    return {};
}

} // namespace vz
