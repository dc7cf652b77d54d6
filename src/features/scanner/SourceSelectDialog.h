#pragma once

#include "platform/scanner/SaneLibrary.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace vz {

// The source selection: every scanner found, with its vendor, model and name; the
// first is preselected. "Select" (or a double click) takes the chosen one, "Cancel"
// none. With no scanner the list is empty and "Select" stays disabled.
class TSourceSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSourceSelectDialog(const std::vector<TScanSource>& sources,
                                 QWidget* parent = nullptr);

    // The name of the scanner chosen; "" when none is.
    std::string Chosen() const;

    QTreeWidget* SourceList() const { return sourceList_; }
    QPushButton* SelectButton() const { return selectButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    QTreeWidget* sourceList_ = nullptr;
    QPushButton* selectButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::vector<TScanSource> sources_;
};

} // namespace vz
