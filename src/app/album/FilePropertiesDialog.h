#pragma once

#include <QDialog>
#include <QSize>

class QFormLayout;

namespace vz {

// The properties window of a file: name, folder, type, size, picture dimensions
// (when known), times and permissions. Read-only; "OK" closes it.
class TFilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TFilePropertiesDialog(const QString& path, const QString& typeName, QSize dimensions,
                          QWidget* parent = nullptr);

    // The value shown for a label ("Size:"), empty when there is no such row.
    QString Value(const QString& label) const;

private:
    void AddRow(const QString& label, const QString& value);

    QFormLayout* form_;
};

} // namespace vz
