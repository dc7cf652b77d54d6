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
    SourceList = new QTreeWidget(this);
    SourceList->setObjectName(QStringLiteral("SourceList"));
    SourceList->setRootIsDecorated(false);
    SourceList->setHeaderLabels(
        {QStringLiteral("Vendor"), QStringLiteral("Model"), QStringLiteral("Name")});
    for (const TScanSource& source : sources)
        new QTreeWidgetItem(SourceList,
                            {Text(source.Vendor), Text(source.Model), Text(source.Name)});
    SourceList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SelectBtn = new QPushButton(QStringLiteral("Select"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(SourceList);
    layout->addLayout(buttons);
    resize(480, 260);

    connect(SelectBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SourceList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(SourceList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { SelectBtn->setEnabled(current != nullptr); });
    if (SourceList->topLevelItemCount() > 0)
        SourceList->setCurrentItem(SourceList->topLevelItem(0));
    SelectBtn->setEnabled(SourceList->currentItem() != nullptr);
}

std::string TSourceSelectDialog::Chosen() const {
    const QTreeWidgetItem* current = SourceList->currentItem();
    if (!current) return {};
    const int row = SourceList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(current));
    return row >= 0 && std::size_t(row) < sources_.size() ? sources_[std::size_t(row)].Name
                                                          : std::string();
}

} // namespace vz
