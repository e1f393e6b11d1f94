/*
 * Qt Test suite for the printing side of the contact window. It covers filling the list grid from
 * the contact file, previewing it, laying out the contact list on a landscape page, and checking
 * and filling the card template. Each test gets a fresh ContactWindow from init, opened over three
 * contacts, and cleanup destroys it afterwards. Tests drive the window through tab selection, menu
 * items and buttons. They then read back the named grid data sources, the record database, the
 * fixture's recording preview and its message log. The card tests load the template jbqk1.grd from
 * the data path and match its cells against cardFields.
 */
#include "contacts/contact_printing.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/grid_file.h"
#include "platform/widgets/grid_painter.h"
#include "support/contact_window.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>

#include <numeric>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Builds the second stored contact: female, with a QQ number and notes, and with no photo set
// here. The card test uses it to check that the next card clears the picture cell.
Contact womanWithoutPhoto()
{
    Contact contact = contactNamed(QStringLiteral("李四"), QStringLiteral("好友"));
    contact.male = false;
    contact.qq = 10001;
    contact.notes = QStringLiteral("同事");
    return contact;
}

// Reads columns 1 through columnCount inclusive, so the grid source is addressed from 1. A
// 10-column source gives a list of 10 texts.
QStringList rowTexts(const GridDataSource &source, int row)
{
    QStringList texts;
    for (int column = 1; column <= source.columnCount(); ++column)
        texts.append(source.cellText(row, column));
    return texts;
}

}  // namespace

class ContactPrintingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The three contacts become records 1, 2 and 3 in this order. The later checks of grid
        // rows 2 and 3 and of recordNumber depend on that order.
        app = std::make_unique<ContactWindow>(
            QList<Contact>{fullContact(), womanWithoutPhoto(), contactNamed(QStringLiteral("王五"))});
        QVERIFY(app->isOpen());
    }

    // QtTest calls init and cleanup around every test function and every data row, so each one
    // starts with a newly built window.
    void cleanup() { app.reset(); }

    void fillingTheGridKeepsTheContactFile()
    {
        app->selectTab(MainWindow::PrintTab);
        // Menu item (2, 0) fills the grid. Item (2, 1) previews it, as gridPreview uses them.
        app->clickMenuItem(2, 0);

        const GridDataSource *source = app->child<Grid>("表格1")->dataSource();
        QCOMPARE(source, app->child<GridDataSource>("数据源1"));
        QCOMPARE(source->columnCount(), 10);
        // Four rows: one heading row plus one row for each of the three contacts.
        QCOMPARE(source->rowCount(), 4);
        QCOMPARE(rowTexts(*source, 1), (QStringList{"姓名", "网名", "性别", "电话", "工作单位", "QQ号码",
                                                     "出生年月", "电子邮件", "主页", "家庭地址"}));
        const QStringList first = rowTexts(*source, 2);
        // The nickname is compared with its trailing space, so the fill must pass the stored text
        // through unchanged rather than trimming it.
        QCOMPARE(first.mid(0, 3), (QStringList{"张三", "小张 ", "男"}));
        // Row 3 holds the second contact, whose sex was set to female in womanWithoutPhoto.
        QCOMPARE(source->cellText(3, 3), QStringLiteral("女"));
        QCOMPARE(first.mid(3), (QStringList{"010-62345678", "北京大学", "123456789012", "1980年5月",
                                             "zhang@example.cn", "zhang.example.cn", "海淀区 1 号"}));
        QCOMPARE(source->cellText(3, 1), QStringLiteral("李四"));
        // Column 6 is the QQ column, and the number shows as plain decimal text.
        QCOMPARE(source->cellText(3, 6), QStringLiteral("10001"));

        // The contact file keeps its 14 fields and its contacts, and is current
        // at its first record.
        RecordDatabase &database = app->context.database;
        const QString contacts = app->context.dataPath(QStringLiteral("friend"));
        // Comparing QFileInfo objects instead of raw strings lets two spellings of the same file
        // path match.
        QCOMPARE(QFileInfo(database.currentPath()), QFileInfo(contacts));
        QCOMPARE(database.recordNumber(), 1);
        // The file keeps all 14 fields even though the grid shows only 10 columns. Filling the
        // grid must not narrow the stored field list.
        QCOMPARE(database.fields().size(), 14);
        for (int i = 0; i < 14; ++i)
            QCOMPARE(database.fields()[i].name, contactFields()[i].name);
        QCOMPARE(storedContacts(database, contacts),
                 (QList<Contact>{fullContact(), womanWithoutPhoto(), contactNamed(QStringLiteral("王五"))}));

        // A second fill shows the same grid, not fewer columns.
        app->clickMenuItem(2, 0);
        // Filling again over the same source must rebuild the same 10 by 4 grid, not shrink or
        // grow it.
        QCOMPARE(source->columnCount(), 10);
        QCOMPARE(source->rowCount(), 4);
    }

    void gridPreview()
    {
        app->selectTab(MainWindow::PrintTab);
        // The recording preview gains one title per preview call. The checks below count previews
        // through titles.
        RecordingPreview &preview = app->fixture->preview;

        // Before any fill the preview is of an empty grid.
        app->clickMenuItem(2, 1);
        // Previewing before any fill still records a preview, here of a source with zero rows.
        QCOMPARE(preview.titles.size(), 1);
        QCOMPARE(app->child<GridDataSource>("数据源1")->rowCount(), 0);

        app->clickMenuItem(2, 0);
        // Setting pdfPath before the second preview lets the check below confirm that a non-empty
        // PDF was written.
        preview.pdfPath = app->fixture->program.dir() + QStringLiteral("/grid.pdf");
        app->clickMenuItem(2, 1);
        QCOMPARE(preview.titles.size(), 2);
        QVERIFY(QFileInfo(preview.pdfPath).size() > 0);

        // Across both previews only one orientation is recorded, and it is landscape.
        QCOMPARE(preview.orientations, QList<QPageLayout::Orientation>{QPageLayout::Landscape});

        // A tab change empties the grid.
        app->selectTab(MainWindow::FindTab);
        QCOMPARE(app->child<GridDataSource>("数据源1")->rowCount(), 0);
    }

    // Ten columns on a landscape page at 9 pt: narrow columns keep their
    // width, long values wrap within what is left.
    void listLayoutFitsThePageAtAReadableSize()
    {
        QCOMPARE(contactListFont().pointSizeF(), 9.0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        // Building the font against the printer makes the metrics measure in printer device
        // pixels, the same unit as pageWidth.
        const QFontMetricsF metrics(QFont(contactListFont(), &printer), &printer);
        // The printable width at the printer's own resolution is the budget that all column widths
        // must share.
        const qreal pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
        // Eighty repeats of one wide character make an address far wider than any column's share
        // of the page, which forces it to wrap.
        const QString longAddress = QString(80, u'址');
        const QList<QStringList> rows = {
            {"姓名", "性别", "家庭地址", "电子邮件"},
            {"张三", "男", longAddress, QStringLiteral("zhang.san.with.a.long.name@example.cn")},
        };
        const ContactListLayout layout = layOutContactList(rows, metrics, pageWidth);
        const qreal total = std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0.0);
        // Half a pixel of slack absorbs rounding in the summed qreal widths.
        QVERIFY(total <= pageWidth + 0.5);
        QVERIFY(layout.columnWidths[2] < metrics.horizontalAdvance(longAddress));
        // Index 1 is the data row. Once its address wraps, it must be at least two text lines
        // tall.
        QVERIFY(layout.rowHeights[1] >= 2 * metrics.height());  // the address wraps
        // A list that is only a heading row yields exactly one row height, so no empty data row is
        // added.
        QCOMPARE(layOutContactList(QList<QStringList>{QStringList{"姓名", "性别"}}, metrics, pageWidth).rowHeights.size(), 1);

        // What fits keeps its natural width.
        const ContactListLayout narrow = layOutContactList(rows.mid(0, 1), metrics, pageWidth);
        QVERIFY(narrow.columnWidths[1] < narrow.columnWidths[2]);
        QVERIFY(narrow.columnWidths[1] >= metrics.horizontalAdvance(QStringLiteral("性别")));
    }

    void cardTemplateHoldsTheCardCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("labelRow");
        QTest::addColumn<int>("labelColumn");
        QTest::addColumn<QString>("label");  // compared without spaces
        // Each entry gives a card field name, the template cell holding its label, and the label
        // text. The field name and the label need not match, as with the field whose label is the
        // QQ number.
        const QList<std::tuple<const char *, int, int, const char *>> labels = {
            {"姓名", 2, 1, "姓名"},         {"性别", 2, 3, "性别"},       {"网络呼机", 3, 3, "QQ号码"},
            {"工作单位", 5, 1, "工作单位"}, {"电话", 4, 1, "电话"},       {"电子邮件", 7, 1, "电子邮件"},
            {"出生年月", 3, 1, "出生年月"}, {"主页", 8, 1, "主页"},       {"家庭地址", 6, 1, "家庭地址"},
            {"备注", 9, 1, "职业、兴趣与爱好、备注"},
        };
        for (const auto &[field, row, column, label] : labels)
            QTest::newRow(field) << QString::fromUtf8(field) << row << column << QString::fromUtf8(label);
        // The photo row has labelRow 0 and no label, which sends the test into the photo-block
        // branch.
        QTest::newRow("像片") << QStringLiteral("像片") << 0 << 0 << QString();
    }

    void cardTemplateHoldsTheCardCells()
    {
        QFETCH(QString, field);
        QFETCH(int, labelRow);
        QFETCH(int, labelColumn);
        QFETCH(QString, label);
        GridContent card;
        // The template is read from the data path on every data row. A failed read stops that row.
        QVERIFY(readGridFile(app->context.dataPath(QStringLiteral("jbqk1.grd")), card));
        // cardFields maps each field name to its value cell. The next check fails the row if the
        // field is not listed.
        const auto cell = std::find_if(cardFields().begin(), cardFields().end(),
                                       [&](const CardField &card) { return card.fieldName == field; });
        QVERIFY(cell != cardFields().end());
        const int row = cell->cell.row;
        const int column = cell->cell.column;

        // The value cell lies in the laid-out card, is empty, and is not
        // hidden under a merged block anchored elsewhere.
        QVERIFY(row <= card.layout.rows && column <= card.layout.columns);
        // A cell that does not exist counts as empty, just like one whose text is empty.
        QVERIFY(!card.cell(row, column) || card.cell(row, column)->isEmpty());
        // If a merged block covers the value cell, it must be anchored at that cell so the value
        // is drawn in the block's own cell.
        if (const GridMerge *merge = card.mergeAt(row, column)) {
            QCOMPARE(merge->row, row);
            QCOMPARE(merge->column, column);
        }
        if (labelRow > 0) {
            QVERIFY(card.cell(labelRow, labelColumn));
            QCOMPARE(withoutSpaces(card.cell(labelRow, labelColumn)->text), label);
        } else {
            // The photo cell is a block tall enough for a photo.
            const GridMerge *photo = card.mergeAt(row, column);
            QVERIFY(photo);
            int height = 0;
            // lastRow is inclusive, so the loop sums the height of every row the merged photo
            // block spans.
            for (int r = photo->row; r <= photo->lastRow(); ++r)
                height += card.rowHeight(r);
            QVERIFY(height >= 139);
            QVERIFY(card.columnWidth(column) >= 122);
        }
    }

    // Every value at its input limit shows whole in its cell of the card,
    // in Chinese characters, the widest the boxes take.
    void cardCellsHoldValuesAtTheirLimits()
    {
        GridContent card;
        QVERIFY(readGridFile(app->context.dataPath(QStringLiteral("jbqk1.grd")), card));
        // Each field gets its longest allowed value, mostly in a wide CJK character. Fields
        // without an entry here, such as the address and notes, are skipped below.
        const QHash<QString, QString> longest = {
            {contactField::name(), QString(10, u'国')},     {contactField::sex(), QStringLiteral("女")},
            {contactField::qq(), QString(30, u'8')},        {contactField::employer(), QString(60, u'国')},
            {contactField::phone(), QString(50, u'国')},    {contactField::email(), QString(40, u'国')},
            {contactField::born(), QString(30, u'国')},     {contactField::homepage(), QString(40, u'国')},
        };
        for (const CardField &field : cardFields()) {
            if (!longest.contains(field.fieldName))
                continue;
            // Only the in-memory copy of the template is changed; nothing is written back to the
            // file.
            card.cellForWrite(field.cell.row, field.cell.column)->text = longest.value(field.fieldName);
            // Every value is checked against the default QFont. The failure message names the
            // field that overflows.
            QVERIFY2(cellTextFits(card, field.cell.row, field.cell.column, QFont()), qPrintable(field.fieldName));
        }
    }

    void cardShowsTheContactLastDisplayed()
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("全部"));
        app->clickButton("下一位按钮");
        // Stepping next and then back leaves record 1 displayed.
        app->clickButton("上一位按钮");  // 张三 shown
        // Moving the database after the display checks that the card takes the contact last shown,
        // not the current record.
        app->context.database.goTo(3);  // another record current since
        app->fixture->preview.pdfPath = app->fixture->program.dir() + QStringLiteral("/card.pdf");
        app->clickButton("打印记录");

        const GridDataSource *card = app->child<GridDataSource>("数据源2");
        const QList<QPair<QString, QString>> expected = {
            {"姓名", "张三"},           {"性别", "男"},          {"网络呼机", "123456789012"},
            {"工作单位", "北京大学"},   {"电话", "010-62345678"}, {"电子邮件", "zhang@example.cn"},
            {"出生年月", "1980年5月"},  {"主页", "zhang.example.cn"}, {"家庭地址", "海淀区 1 号"},
            {"备注", "爱好：围棋"},
        };
        for (const auto &[field, text] : expected) {
            const auto cell = std::find_if(cardFields().begin(), cardFields().end(),
                                           [&](const CardField &card) { return card.fieldName == field; });
            // Each value must sit in the value cell that cardFields gives for its field.
            QCOMPARE(card->cellText(cell->cell.row, cell->cell.column), text);
        }
        // Cell (2, 6) takes the photo, which must equal the first contact's stored picture.
        QCOMPARE(card->cellPicture(2, 6), fullContact().photo);
        // The template's label at (2, 1) survives the fill. It is compared with spaces removed.
        QCOMPARE(withoutSpaces(card->cellText(2, 1)), QStringLiteral("姓名"));  // the template's label
        QCOMPARE(card->providerName(), QStringLiteral("通用提供者2"));
        QCOMPARE(app->child<Grid>("表格2")->colorSetting(), 0xFF0000u);
        // After printing, the database is back at record 1, the displayed contact, even though
        // goTo(3) had moved it.
        QCOMPARE(app->context.database.recordNumber(), 1);
        QCOMPARE(app->fixture->preview.titles.size(), 1);
        QVERIFY(QFileInfo(app->fixture->preview.pdfPath).size() > 0);

        // The next card, of a contact without photo, replaces every value.
        app->clickButton("下一位按钮");
        app->clickButton("打印记录");
        QCOMPARE(card->cellText(2, 2), QStringLiteral("李四"));
        QCOMPARE(card->cellText(2, 4), QStringLiteral("女"));
        QCOMPARE(card->cellText(3, 4), QStringLiteral("10001"));
        // Cell (5, 2) must come back empty for this contact instead of keeping the previous card's
        // text.
        QCOMPARE(card->cellText(5, 2), QString());
        QVERIFY(card->cellPicture(2, 6).isEmpty());
        QVERIFY(app->fixture->messages.requests.isEmpty());
    }

    void cardWithoutTemplate()
    {
        // With the template removed, the card is still filled with values, but the label cell
        // stays empty and no message is raised.
        QVERIFY(QFile::remove(app->context.dataPath(QStringLiteral("jbqk1.grd"))));
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("全部"));
        app->clickButton("下一位按钮");
        app->clickButton("打印记录");
        const GridDataSource *card = app->child<GridDataSource>("数据源2");
        QCOMPARE(card->cellText(2, 2), QStringLiteral("李四"));
        QCOMPARE(card->cellText(2, 1), QString());
        QCOMPARE(app->fixture->preview.titles.size(), 1);
        QVERIFY(app->fixture->messages.requests.isEmpty());
    }

private:
    std::unique_ptr<ContactWindow> app;
};

QTEST_MAIN(ContactPrintingTest)
#include "contact_printing_test.moc"
