/*
 * Lists the found scanners as rows of a flat tree widget, in the order of sources, and maps the
 * current row back to a scanner name. Chosen relies on each row index matching an index in
 * sources_. The Select button follows whether a row is current, and a double click accepts like
 * Select.
 */
#include "features/scanner/SourceSelectDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vz {

namespace {
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

TSourceSelectDialog::TSourceSelectDialog(const std::vector<TScanSource>& sources, QWidget* parent)
    : QDialog(parent), sources_(sources) {
    setObjectName(QStringLiteral("SourceSelect"));
    setWindowTitle(QStringLiteral("Select Source"));
    auto* label = new QLabel(sources.empty() ? QStringLiteral("No scanner was found.")
                                             : QStringLiteral("Sources:"),
                             this);
    sourceList_ = new QTreeWidget(this);
    sourceList_->setObjectName(QStringLiteral("SourceList"));
    // Rows have no children, so no root decoration is drawn.
    sourceList_->setRootIsDecorated(false);
    sourceList_->setHeaderLabels(
        {QStringLiteral("Vendor"), QStringLiteral("Model"), QStringLiteral("Name")});
    for (const TScanSource& source : sources)
        new QTreeWidgetItem(sourceList_,
                            {Text(source.Vendor), Text(source.Model), Text(source.Name)});
    sourceList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    selectButton_ = new QPushButton(QStringLiteral("Select"), this);
    selectButton_->setObjectName(QStringLiteral("SelectBtn"));
    selectButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(selectButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(sourceList_);
    layout->addLayout(buttons);
    resize(480, 260);

    connect(selectButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(sourceList_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // Select is enabled only while some row is current.
    connect(sourceList_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { selectButton_->setEnabled(current != nullptr); });
    // The first row is preselected; with no rows the current item stays null, and Select starts
    // disabled.
    if (sourceList_->topLevelItemCount() > 0)
        sourceList_->setCurrentItem(sourceList_->topLevelItem(0));
    selectButton_->setEnabled(sourceList_->currentItem() != nullptr);
}

std::string TSourceSelectDialog::Chosen() const {
    const QTreeWidgetItem* current = sourceList_->currentItem();
    if (!current) return {};
    // indexOfTopLevelItem takes a non-const pointer; the item itself is not changed.
    const int row = sourceList_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(current));
    // Example: with three sources, row 2 gives the third name; a row outside sources_ gives "".
    return row >= 0 && std::size_t(row) < sources_.size() ? sources_[std::size_t(row)].Name
                                                          : std::string();
}

} // namespace vz
