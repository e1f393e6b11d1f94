/*
 * Checks that ReportList works as a flat, single-selection report table. The fill helper sets
 * three sized columns, adds numbered rows and shows the widget, so row rectangles and clicks are
 * real. The tests then read columns and cells back. They check that selection made by code never
 * emits rowChosen, while each mouse click or arrow key on a row emits it once with that row's
 * index.
 */
#include "platform/widgets/report_list.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using qm::ReportList;

class ReportListTest : public QObject {
    Q_OBJECT

private:
    // A shown list of three columns and rows "a0".."aN".
    static void fill(ReportList &list, int rows)
    {
        // setColumns takes pairs of header text and pixel width; columnsRowsAndCells reads the
        // first width back through columnWidth.
        list.setColumns({{QStringLiteral("标题"), 120}, {QStringLiteral("时间"), 90}, {QStringLiteral("序号"), 50}});
        for (int i = 0; i < rows; ++i)
            list.addRow({QStringLiteral("a%1").arg(i), QStringLiteral("t%1").arg(i), QString::number(i + 1)});
        // The list must be shown and exposed before visualItemRect returns real geometry and
        // before clicks land on rows. A failing QVERIFY here returns only from fill, not from the
        // calling test.
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }

    static QPoint rowCentre(ReportList &list, int row)
    {
        // The rectangle is in viewport coordinates, which is what mouseClick on list.viewport()
        // expects.
        return list.visualItemRect(list.topLevelItem(row)).center();
    }

private Q_SLOTS:
    void columnsRowsAndCells()
    {
        ReportList list;
        fill(list, 3);
        QCOMPARE(list.columnCount(), 3);
        QCOMPARE(list.headerItem()->text(1), QStringLiteral("时间"));
        QCOMPARE(list.columnWidth(0), 120);
        QCOMPARE(list.rowCount(), 3);
        // addRow returns the index of the new row, here 3 after three rows; a row may give fewer
        // cells than there are columns.
        QCOMPARE(list.addRow({QStringLiteral("末")}), 3);
        QCOMPARE(list.cellText(1, 2), QStringLiteral("2"));
        QCOMPARE(list.cellText(3, 0), QStringLiteral("末"));
        // A cell the row never got, and a row past the end, both read as an empty QString.
        QCOMPARE(list.cellText(3, 2), QString());
        QCOMPARE(list.cellText(9, 0), QString());
        QVERIFY(!list.rootIsDecorated());
        QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);

        // Setting columns again replaces them and drops every row.
        list.setColumns({{QStringLiteral("一"), 40}});
        QCOMPARE(list.columnCount(), 1);
        QCOMPARE(list.rowCount(), 0);
    }

    void programSelectionChoosesNothing()
    {
        ReportList list;
        // The spy is made before fill, so an emission during setup would also be counted.
        QSignalSpy chosen(&list, &ReportList::rowChosen);
        fill(list, 3);
        QCOMPARE(list.selectedRow(), -1);
        list.selectRow(2);
        QCOMPARE(list.selectedRow(), 2);
        list.selectRow(-1);
        QCOMPARE(list.selectedRow(), -1);
        list.selectRow(1);
        // Clearing the rows also clears the selection, still without emitting rowChosen.
        list.removeAllRows();
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.selectedRow(), -1);
        QCOMPARE(chosen.count(), 0);
    }

    void clickAndKeyboardChooseRows()
    {
        ReportList list;
        QSignalSpy chosen(&list, &ReportList::rowChosen);
        fill(list, 5);

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toInt(), 1);
        QCOMPARE(list.selectedRow(), 1);

        // Choosing the same row again is a choice too, reported once.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
        // takeFirst removed the first entry, so a count of 1 means exactly one new emission for
        // the repeated click.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toInt(), 1);

        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toInt(), 2);
        QCOMPARE(list.selectedRow(), 2);

        // A click below the last row chooses nothing.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
        QCOMPARE(chosen.count(), 0);
    }
};

QTEST_MAIN(ReportListTest)
#include "report_list_test.moc"
