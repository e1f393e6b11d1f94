#include "platform/widgets/report_list.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

namespace qm {

ReportList::ReportList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current && !settingByProgram_)
            Q_EMIT rowChosen(indexOfTopLevelItem(current));
    });
    // Left clicks only, pressed and released on the same row.
    connect(this, &QTreeWidget::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowActivated(index.row()); });
}

void ReportList::setColumns(const QList<QPair<QString, int>> &columns)
{
    ProgramChange change(this);
    clear();
    setColumnCount(int(columns.size()));
    QStringList captions;
    for (const auto &column : columns)
        captions << column.first;
    setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].second);
}

int ReportList::addRow(const QStringList &cells)
{
    ProgramChange change(this);
    addTopLevelItem(new QTreeWidgetItem(cells));
    return topLevelItemCount() - 1;
}

void ReportList::removeAllRows()
{
    ProgramChange change(this);
    clear();
}

int ReportList::rowCount() const
{
    return topLevelItemCount();
}

QString ReportList::cellText(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

int ReportList::selectedRow() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void ReportList::selectRow(int row)
{
    ProgramChange change(this);
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item);
    scrollToItem(item);
}

void ReportList::focusInEvent(QFocusEvent *event)
{
    // The view makes the first row current when it gets the focus; that is
    // no choice of the user's.
    ProgramChange change(this);
    QTreeWidget::focusInEvent(event);
}

void ReportList::keyPressEvent(QKeyEvent *event)
{
    // Only a list whose rows have an action takes these keys from its window.
    const int key = event->key();
    const bool acts = isSignalConnected(QMetaMethod::fromSignal(&ReportList::rowActivated));
    if (acts && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentItem()) {
        event->accept();
        Q_EMIT rowActivated(indexOfTopLevelItem(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ReportList::mousePressEvent(QMouseEvent *event)
{
    // A click on the row that is already current changes nothing in the view,
    // yet the user has chosen it again.
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem *clicked = itemAt(event->position().toPoint());
    if (clicked && clicked == before && event->button() == Qt::LeftButton)
        Q_EMIT rowChosen(indexOfTopLevelItem(clicked));
}

}  // namespace qm
