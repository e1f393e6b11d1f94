#include "support/controls.h"

#include "platform/widgets/report_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace qm::test {

void chooseListItem(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index < 0)
        qFatal("no item %s", qPrintable(text));
    box->showPopup();
    QAbstractItemView *view = box->view();
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    // Near the left end: an item wider than the list has its centre outside.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(8, view->visualRect(item).center().y()));
}

void clickRow(ReportList *list, int row)
{
    const QRect area = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, area.center());
}

}  // namespace qm::test
