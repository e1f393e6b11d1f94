/*
 * Exercises GridDataSource and qm::Grid through Qt Test. The data tests cover cell storage that
 * grows as cells are written, clearing, column removal, grid-file loading, and providers backed by
 * record databases. The widget tests grab the grid into images and count pixels. The helpers build
 * PNG bytes, write files, count dark or pure-red pixels in a rectangle, and map a 1-based cell to
 * its rectangle in a grab from the source's sizes and the grid's scale. All files go into one
 * temporary directory shared by every test. The record file there is created once and then reused.
 */
#include "platform/record_database.h"
#include "platform/record_file.h"
#include "platform/widgets/grid.h"
#include "support/fake_services.h"
#include "support/scratch_program.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using qm::GridDataSource;

namespace {

// Encodes a solid red image of the given size as PNG bytes. Tests compare a stored picture against
// a fresh call with the same size.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only if the file opens and every byte is written, so a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pixels of an image that are clearly darker than the background.
int inkIn(const QImage &image, QRect rect)
{
    // Clipping keeps pixel() inside the image when a cell rectangle reaches past the grab, for
    // instance a row below the visible area.
    rect = rect.intersected(image.rect());
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return ink;
}

// Where a cell of the source shows in a grab of grid (the cell's own
// rectangle, not its merge's).
QRect shownCell(const qm::Grid &grid, const GridDataSource &source, int row, int column)
{
    // The scale is a percentage: 150 gives a factor of 1.5.
    const qreal factor = grid.scale() / 100.0;
    qreal left = 0;
    qreal top = 0;
    // Rows and columns are 1-based, so a cell's offset is the sum of the sizes before it. For
    // example, column 3 after widths 90 and 150 starts at 240 units, which is 360 pixels at scale
    // 150.
    for (int c = 1; c < column; ++c)
        left += source.columnWidth(c);
    for (int r = 1; r < row; ++r)
        top += source.rowHeight(r);
    const QRectF rect(left * factor, top * factor, source.columnWidth(column) * factor, source.rowHeight(row) * factor);
    // Shrinking 2 pixels on each side keeps grid lines and borders out of the counted area. The
    // translation moves viewport coordinates into the coordinates of the whole widget's grab.
    return rect.toRect().adjusted(2, 2, -2, -2).translated(grid.viewport()->pos());
}

// Counts only pixels that are exactly pure red, the fill of pngBytes. There is no clipping, so the
// caller's rectangle must lie inside the image.
int redIn(const QImage &image, const QRect &rect)
{
    int red = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    }
    return red;
}

// Counts the pages a grid prints.
class PageCountingPrinter : public QPrinter {
public:
    // Writes to a PDF file, so printing needs no printer device.
    explicit PageCountingPrinter(const QString &pdfPath)
    {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(pdfPath);
    }
    // The first page exists without any newPage call, which is why pages starts at 1; each later
    // page adds one.
    bool newPage() override
    {
        ++pages;
        return QPrinter::newPage();
    }
    int pages = 1;
};

// Sample grid content with a %1 placeholder that sampleFile replaces with base64 PNG bytes. Column
// key "0", key "x" and the cell at row 0 all fall outside the 1-based grid; loadsAGridFile checks
// that column 1 still has the default width of 90. The bold, outlined style and the merge cover
// row 1, columns 1 to 3.
const char *sampleGridFile = R"({
  "format": "quillmere-grid", "version": 1,
  "font": {"size": 11},
  "rows": 6, "columns": 3,
  "defaultColumnWidth": 90, "defaultRowHeight": 22,
  "columnWidths": {"2": 150, "0": 99, "x": 5},
  "rowHeights": {"1": 40},
  "styles": [{"from": [1, 1], "to": [1, 3], "bold": true, "align": "center", "borders": "outline"}],
  "merges": [{"from": [1, 1], "to": [1, 3]}],
  "cells": [{"at": [1, 1], "text": "标题"}, {"at": [2, 1], "text": "姓名"}, {"at": [0, 1], "text": "bad"},
            {"at": [3, 3], "picture": "%1"}]
})";

}  // namespace

// Qt Test runs each private slot below as one test, and each _data slot feeds rows to the slot of
// the same name. All files land in dir_, a temporary directory that lives as long as the test
// object.
class GridTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Rewrites sample.grd on every call, so each test loads the same content whatever an earlier
    // test did. The write result is not checked here; a failed write shows up as a failed
    // loadGridFile.
    QString sampleFile()
    {
        const QString path = dir_.filePath(QStringLiteral("sample.grd"));
        writeFile(path, QByteArray(sampleGridFile).replace("%1", pngBytes(4, 4).toBase64()));
        return path;
    }

    // A record file of every field type with two records; returns its path.
    QString sampleRecordFile(const QString &password)
    {
        // The returned path has no extension; callers append ".edb" to name the file on disk.
        const QString path = dir_.filePath(QStringLiteral("people"));
        const QList<qm::FieldSpec> fields = {{QStringLiteral("姓名"), qm::FieldType::Text},
                                             {QStringLiteral("邮编"), qm::FieldType::Number},
                                             {QStringLiteral("次数"), qm::FieldType::Integer},
                                             {QStringLiteral("性别"), qm::FieldType::Logical},
                                             {QStringLiteral("时间"), qm::FieldType::DateTime},
                                             {QStringLiteral("像片"), qm::FieldType::Bytes}};
        // Creates the file only if it does not exist yet. Later calls reuse the first file and its
        // password, even if they pass a different password.
        if (!QFile::exists(path + QStringLiteral(".edb"))) {
            qm::RecordDatabase database;
            // An empty path signals failure; callers check for it.
            if (!qm::RecordDatabase::create(path, password, fields) || !database.open(path, password))
                return {};
            database.makeCurrent(path);
            // Values follow the field order: text, number, integer, logical, date-time, bytes. The
            // second record has a null date-time and bytes that are not an image.
            database.addRecord({QStringLiteral("张三"), 100080.0, 7, true,
                                QDateTime(QDate(2024, 3, 5), QTime(8, 30)), pngBytes(8, 8)});
            database.addRecord({QStringLiteral("李四"), 12.5, -3, false, QDateTime(), QByteArray("abc")});
        }
        return path;
    }

private Q_SLOTS:
    // Stops the run early if the temporary directory could not be created, since every file test
    // depends on it.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Writing outside the current size grows it to the largest row and column written. Here (3,4)
    // and (2,6) give 3 rows and 6 columns. Reads past the end return an empty string, and each
    // accepted write emits changed once.
    void cellsGrowAsWritten()
    {
        GridDataSource source;
        QSignalSpy changes(&source, &GridDataSource::changed);
        QCOMPARE(source.rowCount(), 0);
        source.setCellText(3, 4, QStringLiteral("收入"));
        source.setCellPicture(2, 6, pngBytes(2, 2));
        QCOMPARE(source.rowCount(), 3);
        QCOMPARE(source.columnCount(), 6);
        QCOMPARE(source.cellText(3, 4), QStringLiteral("收入"));
        QCOMPARE(source.cellText(1, 1), QString());
        QCOMPARE(source.cellPicture(2, 6), pngBytes(2, 2));
        QCOMPARE(source.cellText(99, 99), QString());
        QCOMPARE(changes.count(), 2);

        // Row 0 and column -1 are outside the 1-based grid: these writes change nothing and emit
        // no signal.
        source.setCellText(0, 1, QStringLiteral("x"));
        source.setCellText(1, -1, QStringLiteral("x"));
        QCOMPARE(source.rowCount(), 3);
        QCOMPARE(changes.count(), 2);
    }

    void clearBlockEmptiesOnlyTheBlock()
    {
        GridDataSource source;
        for (int row = 1; row <= 6; ++row) {
            for (int column = 1; column <= 5; ++column)
                source.setCellText(row, column, QStringLiteral("%1,%2").arg(row).arg(column));
        }
        // The arguments are top row, left column, bottom row, right column. Rows 2–3 by columns
        // 2–4 are cleared, while (2,1) and (3,5) just outside the block survive.
        source.clearBlock(2, 2, 3, 4);
        QCOMPARE(source.cellText(2, 1), QStringLiteral("2,1"));
        QCOMPARE(source.cellText(2, 2), QString());
        QCOMPARE(source.cellText(3, 4), QString());
        QCOMPARE(source.cellText(3, 5), QStringLiteral("3,5"));
        QCOMPARE(source.rowCount(), 6);

        // Clearing every row below the headings, further than the grid reaches.
        source.clearBlock(2, 1, 201, 5);
        // Once every row below 1 is empty, the row count shrinks to 1; clearing past the last row
        // is accepted.
        QCOMPARE(source.rowCount(), 1);
        QCOMPARE(source.cellText(1, 5), QStringLiteral("1,5"));
        // Clearing the last text in column 5 shrinks the column count to 4, since trailing empty
        // columns no longer count.
        source.clearBlock(1, 5, 1, 5);
        QCOMPARE(source.columnCount(), 4);
    }

    void removeColumnShiftsCellsAndWidths()
    {
        GridDataSource source;
        QVERIFY(source.loadGridFile(sampleFile()));
        source.setCellText(2, 3, QStringLiteral("三"));
        // Removing column 1 shifts (2,3) to (2,2) and moves column 2's width of 150 to column 1,
        // leaving 2 of the 3 columns.
        source.removeColumn(1);
        QCOMPARE(source.cellText(2, 2), QStringLiteral("三"));
        QCOMPARE(source.columnWidth(1), 150);
        QCOMPARE(source.columnCount(), 2);
    }

    void resetAndProviders()
    {
        GridDataSource source;
        QVERIFY(source.loadGridFile(sampleFile()));
        // Switching to a generic provider renames the source but keeps the loaded cells.
        source.useGenericProvider(QStringLiteral("通用提供者3"));
        QCOMPARE(source.providerName(), QStringLiteral("通用提供者3"));
        QCOMPARE(source.cellText(2, 1), QStringLiteral("姓名"));

        // reset clears cells and counts, returns every size to the default (so column 2 loses its
        // 150), and clears the provider name.
        source.reset();
        QCOMPARE(source.rowCount(), 0);
        QCOMPARE(source.columnCount(), 0);
        QCOMPARE(source.cellText(2, 1), QString());
        QCOMPARE(source.columnWidth(2), source.columnWidth(1));
        QCOMPARE(source.providerName(), QString());
    }

    void loadsAGridFile()
    {
        GridDataSource source;
        source.setCellText(9, 9, QStringLiteral("旧"));
        // A successful load replaces earlier contents entirely, so the cell written at (9,9) is
        // gone. The row and column counts come from the file's "rows" and "columns".
        QVERIFY(source.loadGridFile(sampleFile()));
        QCOMPARE(source.rowCount(), 6);
        QCOMPARE(source.columnCount(), 3);
        QCOMPARE(source.cellText(9, 9), QString());
        QCOMPARE(source.cellText(1, 1), QStringLiteral("标题"));
        QCOMPARE(source.cellText(2, 1), QStringLiteral("姓名"));
        QCOMPARE(source.cellPicture(3, 3), pngBytes(4, 4));
        QCOMPARE(source.columnWidth(1), 90);
        QCOMPARE(source.columnWidth(2), 150);
        QCOMPARE(source.rowHeight(1), 40);
        QCOMPARE(source.rowHeight(2), 22);
    }

    void refusesWhatIsNoGridFile_data()
    {
        // The rows are an absent file, bytes that are not JSON, JSON without the format marker,
        // and a version higher than 1.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not json") << QByteArray("姓名,电话\n");
        QTest::newRow("other json") << QByteArray(R"({"rows": 3})");
        QTest::newRow("later version") << QByteArray(R"({"format": "quillmere-grid", "version": 2})");
    }
    void refusesWhatIsNoGridFile()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(QStringLiteral("bad.grd"));
        // Removes the file left by the previous row, so the "missing" case really finds nothing.
        QFile::remove(path);
        if (!bytes.isEmpty())
            QVERIFY(writeFile(path, bytes));
        GridDataSource source;
        source.setCellText(1, 1, QStringLiteral("留"));
        // A refused load leaves the earlier contents untouched.
        QVERIFY(!source.loadGridFile(path));
        QCOMPARE(source.cellText(1, 1), QStringLiteral("留"));
    }

    void databaseProviderShowsRecords()
    {
        const QString path = sampleRecordFile(QStringLiteral("pw"));
        QVERIFY(!path.isEmpty());
        GridDataSource source;
        // The provider takes the file name with ".edb" and reports that name back as providerName.
        QVERIFY(source.useDatabaseProvider(path + QStringLiteral(".edb"), QStringLiteral("pw")));
        QCOMPARE(source.providerName(), path + QStringLiteral(".edb"));
        // Row 1 holds the field names and each record takes one row after it, so 2 records make 3
        // rows.
        QCOMPARE(source.rowCount(), 3);
        QCOMPARE(source.columnCount(), 6);
        const QStringList heading = {QStringLiteral("姓名"), QStringLiteral("邮编"), QStringLiteral("次数"),
                                     QStringLiteral("性别"), QStringLiteral("时间"), QStringLiteral("像片")};
        for (int column = 1; column <= 6; ++column)
            QCOMPARE(source.cellText(1, column), heading[column - 1]);
        // Values are shown as text: 100080.0 as "100080", logical values as 真 or 假, and the
        // date-time in long form. An image in a bytes field shows as a picture with empty text, a
        // null date-time shows empty, and non-image bytes show their size, "3 字节".
        const QStringList first = {QStringLiteral("张三"), QStringLiteral("100080"), QStringLiteral("7"),
                                   QStringLiteral("真"), QStringLiteral("2024年3月5日 08:30"), QString()};
        const QStringList second = {QStringLiteral("李四"), QStringLiteral("12.5"), QStringLiteral("-3"),
                                    QStringLiteral("假"), QString(), QStringLiteral("3 字节")};
        for (int column = 1; column <= 6; ++column) {
            QCOMPARE(source.cellText(2, column), first[column - 1]);
            QCOMPARE(source.cellText(3, column), second[column - 1]);
        }
        QCOMPARE(source.cellPicture(2, 6), pngBytes(8, 8));
        QVERIFY(source.cellPicture(3, 6).isEmpty());

        // Columns come out of the data source only.
        source.removeColumn(2);
        // Removing a column changes only the grid's view: the database still has all 6 fields.
        QCOMPARE(source.cellText(1, 2), QStringLiteral("次数"));
        qm::RecordDatabase database;
        QVERIFY(database.open(path, QStringLiteral("pw")));
        database.makeCurrent(path);
        QCOMPARE(database.fields().size(), 6);
    }

    void databaseProviderShowsLargeTextsWhole()
    {
        const QString path = dir_.filePath(QStringLiteral("large"));
        QString large;
        // Each phrase adds 18 UTF-8 bytes (6 characters of 3 bytes), so the loop stops at 228
        // phrases, or 4104 bytes. That is the first length over 4096, which is large enough to be
        // stored as a large value.
        while (large.toUtf8().size() <= 4096)
            large += QStringLiteral("很长的备注，");
        {
            // The inner scope closes this handle before the provider opens the same file.
            qm::RecordDatabase database;
            QVERIFY(qm::RecordDatabase::create(path, QString(), {{QStringLiteral("备注"), qm::FieldType::Text}}));
            QVERIFY(database.open(path, QString()));
            database.makeCurrent(path);
            QVERIFY(database.addRecord({large}));
            QVERIFY(database.isLargeValue(1));
        }
        GridDataSource source;
        QVERIFY(source.useDatabaseProvider(path + QStringLiteral(".edb"), QString()));
        QCOMPARE(source.cellText(2, 1), large);
    }

    void databaseProviderShowsChangesMadeThroughAnotherHandle()
    {
        const QString sample = sampleRecordFile(QStringLiteral("pw"));
        const QString path = dir_.filePath(QStringLiteral("changed"));
        // Works on a copy, so the edits below do not change people.edb, which other tests reuse.
        QVERIFY(QFile::copy(sample + QStringLiteral(".edb"), path + QStringLiteral(".edb")));
        GridDataSource source;
        QVERIFY(source.useDatabaseProvider(path + QStringLiteral(".edb"), QStringLiteral("pw")));
        QCOMPARE(source.cellText(2, 1), QStringLiteral("张三"));

        QString large;
        // Growing the text past kLargeValueBytes sends the edited value into large-value storage.
        while (large.toUtf8().size() <= qm::RecordFile::kLargeValueBytes)
            large += QStringLiteral("改过的姓名");
        // A second, independent handle edits record 1 and appends a record.
        qm::RecordDatabase other;
        QVERIFY(other.open(path, QStringLiteral("pw")));
        other.makeCurrent(path);
        other.goTo(1);
        other.setField(1, large);
        QVERIFY(other.addRecord({QStringLiteral("王五")}));

        // The source shows the other handle's changes without being reloaded. The new record sets
        // only its name, and its integer column shows "0".
        QCOMPARE(source.rowCount(), 4);
        QCOMPARE(source.cellText(2, 1), large);
        QCOMPARE(source.cellText(4, 1), QStringLiteral("王五"));
        QCOMPARE(source.cellText(4, 3), QStringLiteral("0"));
    }

    void databaseProviderFailsEmpty_data()
    {
        QTest::addColumn<QString>("diskName");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("people.edb") << QStringLiteral("nope");
        QTest::newRow("missing file") << QStringLiteral("nobody.edb") << QStringLiteral("pw");
    }
    void databaseProviderFailsEmpty()
    {
        QFETCH(QString, diskName);
        QFETCH(QString, password);
        // Makes sure people.edb exists, so the wrong-password row fails on the password and not on
        // a missing file.
        QVERIFY(!sampleRecordFile(QStringLiteral("pw")).isEmpty());
        GridDataSource source;
        source.setCellText(1, 1, QStringLiteral("旧"));
        // Unlike a refused grid file, a failed database open leaves the source empty and drops the
        // cell written before.
        QVERIFY(!source.useDatabaseProvider(dir_.filePath(diskName), password));
        QCOMPARE(source.rowCount(), 0);
    }

    void paintsTextAtEveryScale_data()
    {
        QTest::addColumn<int>("scale");
        for (int scale : {80, 100, 150})
            QTest::newRow(qPrintable(QString::number(scale))) << scale;
    }
    void paintsTextAtEveryScale()
    {
        QFETCH(int, scale);
        GridDataSource source;
        qm::Grid grid;
        grid.resize(400, 300);
        // Cells are written after the source is attached, so the grabs also check that the grid
        // follows later changes.
        grid.setDataSource(&source);
        grid.setScale(scale);
        QCOMPARE(grid.scale(), scale);
        source.setCellText(2, 2, QStringLiteral("收支流水"));
        // A text in row 40 makes the content taller than the 300-pixel widget, so the grid must
        // scroll.
        source.setCellText(40, 3, QStringLiteral("末行"));

        const qreal factor = scale / 100.0;
        // The cell rectangle is computed after setScale, so it follows the scaled layout.
        const QRect cell = shownCell(grid, source, 2, 2);
        const QImage withText = grid.grab().toImage();
        QVERIFY(inkIn(withText, cell) > 10);

        source.setCellText(2, 2, QString());
        // Clearing the text must leave no ink at all. The scroll range is then the content height
        // minus the viewport height, never below 0. Content height is 40 rows of rowHeight(1)
        // scaled and rounded up, plus 2: for example, rows of 24 units at scale 150 give 1440 + 2
        // = 1442 pixels.
        QCOMPARE(inkIn(grid.grab().toImage(), cell), 0);

        // Taller at a larger scale: scrolling reaches the last row.
        QCOMPARE(grid.verticalScrollBar()->maximum(),
                 std::max(0, int(std::ceil(40 * source.rowHeight(1) * factor)) + 2 - grid.viewport()->height()));
    }

    void scrolledToTheEndShowsTheLastRow()
    {
        GridDataSource source;
        // Row 1 of the sample is 40 units against 22 for the other rows, so an end position
        // computed from uniform heights would fall short.
        QVERIFY(source.loadGridFile(sampleFile()));  // row 1 is taller than the rest
        for (int row = 2; row <= 10000; ++row)
            source.setCellText(row, 1, QStringLiteral("第%1行").arg(row));
        qm::Grid grid;
        grid.resize(300, 200);
        grid.setDataSource(&source);
        // Scrolls to the very end before grabbing.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        const QImage image = grid.grab().toImage();
        const QRect viewport = grid.viewport()->geometry();
        // The last row must end 2 pixels above the viewport's bottom edge.
        const int lastRowTop = viewport.bottom() - 2 - source.rowHeight(10000);
        // Insets of 4 pixels keep the row's borders out of the ink count.
        QVERIFY(inkIn(image, QRect(viewport.left() + 4, lastRowTop + 4, 60, source.rowHeight(10000) - 8)) > 10);
    }

    void colorSettingIsBlueGreenRed()
    {
        GridDataSource source;
        QVERIFY(source.loadGridFile(sampleFile()));
        qm::Grid grid;
        grid.resize(400, 300);
        grid.setDataSource(&source);
        // The value is read in blue-green-red order, so 0xFF0000 should draw blue lines, not red.
        grid.setColorSetting(0xFF0000);
        QCOMPARE(grid.colorSetting(), 0xFF0000u);
        // The outline of row 1 runs along the top edge of the grid.
        const QImage image = grid.grab().toImage();
        // Samples the top edge of the viewport 100 pixels in, inside row 1's outlined merge.
        const QColor line = image.pixelColor(grid.viewport()->x() + 100, grid.viewport()->y());
        QVERIFY2(line.blue() > 200 && line.red() < 80, qPrintable(line.name()));
    }

    void cardTemplateShowsEveryValueCell()
    {
        // ScratchProgram provides the data files loaded below, and the test stops if it is not
        // valid.
        qm::test::ScratchProgram program;
        QVERIFY(program.isValid());
        GridDataSource source;
        QVERIFY(source.loadGridFile(program.dataPath(QStringLiteral("jbqk1.grd"))));
        qm::Grid grid;
        grid.resize(700, 600);
        grid.setDataSource(&source);
        // These are the cells a card template leaves for values. Each must be empty on load, then
        // gain more than 10 ink pixels once filled.
        const QList<QPair<int, int>> valueCells = {{2, 2}, {2, 4}, {3, 4}, {5, 2}, {4, 2},
                                                   {7, 2}, {3, 2}, {8, 2}, {6, 2}, {10, 1}};
        for (const auto &[row, column] : valueCells)
            QVERIFY2(source.cellText(row, column).isEmpty(), qPrintable(source.cellText(row, column)));
        const QImage blank = grid.grab().toImage();

        for (const auto &[row, column] : valueCells)
            source.setCellText(row, column, QStringLiteral("测试"));
        source.setCellPicture(2, 6, pngBytes(30, 40));
        const QImage filled = grid.grab().toImage();
        for (const auto &[row, column] : valueCells) {
            const QRect cell = shownCell(grid, source, row, column);
            QVERIFY2(inkIn(filled, cell) > inkIn(blank, cell) + 10, qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
        // The photo cell reaches down several rows, room for a portrait.
        const QRect photo = shownCell(grid, source, 2, 6).united(shownCell(grid, source, 6, 6));
        // The picture at (2,6) must cover over a third of column 6 from row 2 to row 6, so it is
        // drawn across more than its own cell.
        QVERIFY(redIn(filled, photo) > photo.width() * photo.height() / 3);
    }

    void journalLayoutShowsWholeTexts_data()
    {
        QTest::addColumn<int>("scale");
        for (int scale : {80, 95, 120, 150})
            QTest::newRow(qPrintable(QString::number(scale))) << scale;
    }
    void journalLayoutShowsWholeTexts()
    {
        QFETCH(int, scale);
        qm::test::ScratchProgram program;
        QVERIFY(program.isValid());
        const QString shipped = program.dataPath(QStringLiteral("ysz.grd"));
        GridDataSource source;
        QVERIFY(source.loadGridFile(shipped));
        // Checks the shipped layout loaded as expected before it is used as the base of the
        // reference.
        QCOMPARE(source.columnCount(), 5);
        QCOMPARE(source.cellText(1, 5), QStringLiteral("本月余额"));

        // The same layout with very wide columns shows every text whole.
        QFile file(shipped);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Copies the shipped layout and replaces only columnWidths, giving each of the 5 columns
        // 400 units.
        QJsonObject wideLayout = QJsonDocument::fromJson(file.readAll()).object();
        QJsonObject widths;
        for (const char *column : {"1", "2", "3", "4", "5"})
            widths.insert(QLatin1String(column), 400);
        wideLayout.insert(QStringLiteral("columnWidths"), widths);
        const QString widePath = dir_.filePath(QStringLiteral("wide.grd"));
        QVERIFY(writeFile(widePath, QJsonDocument(wideLayout).toJson()));
        GridDataSource wide;
        QVERIFY(wide.loadGridFile(widePath));

        const QStringList booking = {QStringLiteral("2024年12月31日"), QStringLiteral("超市购物：蔬菜、水果"),
                                     QStringLiteral("-123456.78"), QStringLiteral("99999.99"),
                                     QStringLiteral("-123456.78元 ")};
        for (int column = 1; column <= 5; ++column) {
            source.setCellText(2, column, booking[column - 1]);
            wide.setCellText(2, column, booking[column - 1]);
        }
        qm::Grid shown;
        qm::Grid reference;
        shown.resize(1000, 200);
        // The reference is 3200 pixels wide, which holds 5 × 400 units even at scale 150 (3000
        // pixels), so no text is cut off there.
        reference.resize(3200, 200);
        shown.setScale(scale);
        reference.setScale(scale);
        shown.setDataSource(&source);
        reference.setDataSource(&wide);
        // At fractional scales anti-aliasing varies with the text's position.
        const QImage shownImage = shown.grab().toImage();
        const QImage referenceImage = reference.grab().toImage();
        for (int column = 1; column <= 5; ++column) {
            const int expected = inkIn(referenceImage, shownCell(reference, wide, 2, column));
            const int actual = inkIn(shownImage, shownCell(shown, source, 2, column));
            // Each column's ink must be within 1/12 of the reference's. The reference must have
            // more than 10 ink pixels, so empty text cannot pass.
            QVERIFY2(expected > 10 && std::abs(actual - expected) <= expected / 12,
                     qPrintable(QStringLiteral("column %1: %2 of %3").arg(column).arg(actual).arg(expected)));
        }
    }

    void printsEveryRowOnPages()
    {
        GridDataSource source;
        // 300 rows with only column 1 filled, far more than one printed page holds.
        for (int row = 1; row <= 300; ++row)
            source.setCellText(row, 1, QString::number(row));
        qm::Grid grid;
        grid.setDataSource(&source);
        PageCountingPrinter printer(dir_.filePath(QStringLiteral("rows.pdf")));
        // paintPages calls newPage once per page after the first, which the printer counts.
        grid.paintPages(&printer);
        // 300 rows of 24 units make 7200 units; an A4 page holds well under 1200.
        QVERIFY2(printer.pages >= 7 && printer.pages <= 12, qPrintable(QString::number(printer.pages)));
        // A PDF larger than 1000 bytes shows that pages were actually written.
        QVERIFY(QFileInfo(dir_.filePath(QStringLiteral("rows.pdf"))).size() > 1000);
    }

    void previewGoesThroughTheService()
    {
        GridDataSource source;
        qm::Grid grid;
        grid.setDataSource(&source);
        qm::test::RecordingPreview preview;
        preview.pdfPath = dir_.filePath(QStringLiteral("empty.pdf"));
        // printPreview passes the title to the preview service. The service records it and the PDF
        // must exist afterwards, even for an empty source.
        grid.printPreview(preview, QStringLiteral("收支流水帐"));
        QCOMPARE(preview.titles, QStringList{QStringLiteral("收支流水帐")});
        QVERIFY(QFile::exists(preview.pdfPath));
    }
};

// QTEST_MAIN creates the application object that widgets need, then runs every test slot.
QTEST_MAIN(GridTest)
#include "grid_test.moc"
