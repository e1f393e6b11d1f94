/*
 * Tests the record editor window against a real database file in a temporary directory. Each test
 * starts from a fresh six-field file holding three records, with the cursor on the second, and an
 * editor built over that database. Tests drive the editor through its named child widgets, the
 * table and the push buttons. They then check the table, and check the file by reading it back
 * through a separate database. File dialogs and message boxes go through the two fakes: tests
 * queue answers before clicking and inspect the recorded requests afterwards.
 */
#include "platform/record_editor.h"

#include "platform/record_database.h"
#include "support/fake_services.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using qm::FieldType;
using qm::RecordDatabase;
using qm::RecordEditor;

class RecordEditorTest : public QObject {
    Q_OBJECT

private:
    // Replaced in init before every test, so each test gets a new directory; the old one, with its
    // file, goes away when the pointer releases it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
    RecordDatabase database_;
    qm::test::RecordingFileDialogs dialogs_;
    qm::test::ScriptedMessages messages_;
    // Held by pointer so that cleanup can destroy the editor before the database closes, and so
    // that a test can build a replacement.
    std::unique_ptr<RecordEditor> editor_;

    // The editor receives these fakes, so no real dialog or message box appears during a test.
    qm::Services services() { return {&messages_, &dialogs_}; }

    // Looked up by object name on every call, so it follows editor_ even after a test replaces the
    // editor.
    QTableWidget *table() const { return editor_->findChild<QTableWidget *>(QStringLiteral("记录表")); }
    void click(const QString &name)
    {
        auto *button = editor_->findChild<QPushButton *>(name);
        // A missing button fails with the button's name as the message.
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // What the file holds, read through a database of its own.
    QList<QVariantList> stored() const
    {
        RecordDatabase reader;
        // Opening with the same key as init; if opening fails, the result is an empty list.
        if (!reader.open(file_, QStringLiteral("钥")))
            return {};
        reader.makeCurrent(file_);
        QList<QVariantList> records;
        for (reader.goFirst(); !reader.afterLast(); reader.skip(1)) {
            QVariantList values;
            // Field positions are one-based, and 1 to 6 cover the six fields created in init.
            for (int position = 1; position <= 6; ++position)
                values << reader.field(position);
            records << values;
        }
        return records;
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        file_ = dir_->path() + QStringLiteral("/records");
        // One field of each type, in the order that becomes table columns 0 to 5.
        QVERIFY(RecordDatabase::create(file_, QStringLiteral("钥"),
                                       {{QStringLiteral("名称"), FieldType::Text},
                                        {QStringLiteral("金额"), FieldType::Number},
                                        {QStringLiteral("个数"), FieldType::Integer},
                                        {QStringLiteral("嵌入式"), FieldType::Logical},
                                        {QStringLiteral("日期"), FieldType::DateTime},
                                        {QStringLiteral("数据"), FieldType::Bytes}}));
        QVERIFY(database_.open(file_, QStringLiteral("钥")));
        database_.makeCurrent(file_);
        for (const char *name : {"甲", "乙", "丙"})
            QVERIFY(database_.addRecord({QString::fromUtf8(name), 1.5, 2, false, QDateTime(), QByteArray("xy")}));
        // Record numbers are one-based, so the editor is expected to open at table row 1.
        database_.goTo(2);
        editor_ = std::make_unique<RecordEditor>(database_, QStringLiteral("通信记录编辑"), services());
        editor_->show();
    }

    void cleanup()
    {
        // The editor goes first so it no longer refers to the database when closeAll runs.
        editor_.reset();
        database_.closeAll();
    }

    void showsEveryRecordAtTheCurrentOne()
    {
        QCOMPARE(editor_->windowTitle(), QStringLiteral("通信记录编辑"));
        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(table()->columnCount(), 6);
        QCOMPARE(table()->horizontalHeaderItem(1)->text(), QStringLiteral("金额"));
        QCOMPARE(table()->item(2, 0)->text(), QStringLiteral("丙"));
        QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("1.5"));
        QCOMPARE(table()->item(0, 5)->text(), QStringLiteral("2 字节"));
        // Record 2 of 3 maps to row 1, and the label shows position over count.
        QCOMPARE(table()->currentRow(), 1);
        QCOMPARE(editor_->findChild<QLabel *>(QStringLiteral("记录位置"))->text(), QStringLiteral("2 / 3"));
    }

    void movesThroughTheRecords()
    {
        click(QStringLiteral("尾记录"));
        QCOMPARE(table()->currentRow(), 2);
        QCOMPARE(database_.recordNumber(), 3);
        // Next at the last record and previous at the first record leave the cursor where it was,
        // at 3 and at 1.
        click(QStringLiteral("下一记录"));
        QCOMPARE(database_.recordNumber(), 3);
        click(QStringLiteral("首记录"));
        QCOMPARE(database_.recordNumber(), 1);
        click(QStringLiteral("上一记录"));
        QCOMPARE(database_.recordNumber(), 1);
        click(QStringLiteral("下一记录"));
        // The table row and the database cursor stay in step both ways: a button moves both.
        QCOMPARE(table()->currentRow(), 1);
        QCOMPARE(database_.field(1).toString(), QStringLiteral("乙"));
    }

    void editsAreWrittenInTheFieldsTypes()
    {
        const QDateTime when(QDate(2026, 3, 5), QTime(8, 30));
        // Only the item text is changed, with no button press, so each cell edit must reach the
        // file by itself.
        table()->item(0, 0)->setText(QStringLiteral("改名"));
        // Text that isn't a number stores 0 in the Number field, and the cell is rewritten to that
        // stored value.
        table()->item(0, 1)->setText(QStringLiteral("不是数字"));
        table()->item(1, 1)->setText(QStringLiteral("-3.25"));
        table()->item(1, 2)->setText(QStringLiteral("42"));
        table()->item(2, 3)->setCheckState(Qt::Checked);
        // The date cell carries a QDateTime in its edit role, not text.
        table()->item(2, 4)->setData(Qt::EditRole, when);
        const QList<QVariantList> records = stored();
        QCOMPARE(records[0][0].toString(), QStringLiteral("改名"));
        QCOMPARE(records[0][1].toDouble(), 0.0);
        QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("0"));  // shows what was stored
        QCOMPARE(records[1][1].toDouble(), -3.25);
        QCOMPARE(records[1][2].toLongLong(), 42);
        QCOMPARE(records[2][3].toBool(), true);
        QCOMPARE(records[2][4].toDateTime(), when);
        // Shown in the program's form, in local time.
        const auto *cells = qobject_cast<QStyledItemDelegate *>(table()->itemDelegate());
        QVERIFY(cells);
        QCOMPARE(cells->displayText(table()->item(2, 4)->data(Qt::DisplayRole), QLocale()),
                 QStringLiteral("2026年3月5日 08:30"));
        QCOMPARE(records[2][0].toString(), QStringLiteral("丙"));
    }

    void addsAndDeletesRecords()
    {
        // The blank record is appended at the end and becomes current; its Number field holds 0.
        click(QStringLiteral("增加空记录"));
        QCOMPARE(table()->rowCount(), 4);
        QCOMPARE(table()->currentRow(), 3);
        QCOMPARE(table()->item(3, 0)->text(), QString());
        QCOMPARE(stored().size(), 4);
        QCOMPARE(stored()[3][1].toDouble(), 0.0);

        click(QStringLiteral("首记录"));
        // With no answer scripted, the question is declined. The single recorded request shows a
        // Yes/No question captioned 询问.
        click(QStringLiteral("删除记录"));  // answered No
        QCOMPARE(stored().size(), 4);
        QCOMPARE(messages_.requests.size(), 1);
        QCOMPARE(messages_.requests[0].caption, QStringLiteral("询问"));
        QCOMPARE(messages_.requests[0].buttons, qm::MessageButtons::YesNo);
        // Only the next question is answered Yes.
        messages_.script(qm::MessageAnswer::Yes);
        click(QStringLiteral("删除记录"));
        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(table()->item(0, 0)->text(), QStringLiteral("乙"));
        // Deleting the first record keeps the current row at 0, which now holds 乙.
        QCOMPARE(table()->currentRow(), 0);
        const QList<QVariantList> records = stored();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0][0].toString(), QStringLiteral("乙"));
        QCOMPARE(records[1][0].toString(), QStringLiteral("丙"));
    }

    void loadsAndSavesByteArrays()
    {
        // A 10-byte pattern with embedded zero bytes, so its length is given explicitly. Repeated
        // 50 times it makes 500 bytes, which the cell shows as "500 字节".
        const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n\0\0", 10).repeated(50);
        const QString source = dir_->path() + QStringLiteral("/photo.png");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture);
        file.close();

        // Loading and saving act on the current cell, here the bytes field of record 3.
        table()->setCurrentCell(2, 5);
        dialogs_.answers.enqueue(source);
        click(QStringLiteral("读入字节集"));
        QCOMPARE(stored()[2][5].toByteArray(), picture);
        QCOMPARE(table()->item(2, 5)->text(), QStringLiteral("500 字节"));

        const QString target = dir_->path() + QStringLiteral("/saved.png");
        dialogs_.answers.enqueue(target);
        click(QStringLiteral("存入文件"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), picture);

        // An empty path stands for a cancelled dialog.
        dialogs_.answers.enqueue(QString());  // cancelled: nothing changes
        click(QStringLiteral("读入字节集"));
        QCOMPARE(stored()[2][5].toByteArray(), picture);
        // Three requests were made: the load, the save and the cancelled load.
        QCOMPARE(dialogs_.requests.size(), 3);
    }

    // A text too large to keep in memory is read whenever its cell shows it:
    // exactly as stored, also after another database changed it, and an
    // edit of it is written like any other.
    void largeTextsShowAndEditWhole()
    {
        QString large;
        // Lines are added until the UTF-8 size exceeds 3 × 1024 = 3072 bytes, so the text is big
        // enough for isLargeValue to hold.
        for (int line = 0; large.toUtf8().size() <= 3 * 1024; ++line)
            large += QStringLiteral("第%1行：很长的正文。\n").arg(line);
        QVERIFY(database_.addRecord({large, 1.0, 1, false, QDateTime(), QByteArray()}));
        // Built after the append so its table has four rows; the assignment destroys the editor
        // made in init.
        editor_ = std::make_unique<RecordEditor>(database_, QStringLiteral("编辑窗口"), services());
        QVERIFY(database_.isLargeValue(1));
        QCOMPARE(table()->item(3, 0)->text(), large);
        QCOMPARE(table()->item(2, 0)->text(), QStringLiteral("丙"));

        {
            // Scoped so this database is destroyed before the table is checked again.
            RecordDatabase other;
            QVERIFY(other.open(file_, QStringLiteral("钥")));
            other.makeCurrent(file_);
            other.goTo(4);
            other.setField(1, large + QStringLiteral("另一个库添的"));
        }
        // Moving the current cell is what makes the table show the other database's text again.
        table()->setCurrentCell(1, 0);
        QCOMPARE(table()->item(3, 0)->text(), large + QStringLiteral("另一个库添的"));
        QCOMPARE(database_.recordNumber(), 2);  // reading a cell leaves the cursor

        table()->item(3, 0)->setText(large + QStringLiteral("改了"));
        QCOMPARE(stored()[3][0].toString(), large + QStringLiteral("改了"));
        QCOMPARE(table()->item(3, 0)->text(), large + QStringLiteral("改了"));
        // Shortening the text round-trips as well, both in the file and in the cell.
        table()->item(3, 0)->setText(QStringLiteral("改短"));
        QCOMPARE(stored()[3][0].toString(), QStringLiteral("改短"));
        QCOMPARE(table()->item(3, 0)->text(), QStringLiteral("改短"));
    }

    // A presentation renames headings and shows a logical field as two texts,
    // taking only those two back.
    void presentationRenamesAndWordsLogicals()
    {
        // The first part maps a field name to a new heading. The second maps a logical field to
        // its texts for true and for false.
        qm::FieldPresentation presentation{{{QStringLiteral("金额"), QStringLiteral("价钱")}},
                                           {{QStringLiteral("嵌入式"), {QStringLiteral("是"), QStringLiteral("否")}}}};
        RecordEditor editor(database_, QStringLiteral("表"), services(), presentation);
        auto *grid = editor.findChild<QTableWidget *>(QStringLiteral("记录表"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("价钱"));
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("名称"));
        // The false value shows as the second text, 否.
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("否"));
        grid->item(0, 3)->setText(QStringLiteral("是"));
        QCOMPARE(stored()[0][3].toBool(), true);
        // Any text other than the two words is rejected: the stored value stays true and the cell
        // shows 是 again.
        grid->item(0, 3)->setText(QStringLiteral("也许"));
        QCOMPARE(stored()[0][3].toBool(), true);
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("是"));
    }

    void emptyFileOffersAnEmptyTable()
    {
        // Empties the file. The editor below is given only the message service, without dialogs.
        database_.removeAll();
        RecordEditor editor(database_, QStringLiteral("空"), {&messages_});
        auto *grid = editor.findChild<QTableWidget *>(QStringLiteral("记录表"));
        QCOMPARE(grid->rowCount(), 0);
        // With no records, loading bytes is disabled. Deleting on the empty table changes nothing,
        // while adding still produces one record.
        QVERIFY(!editor.findChild<QPushButton *>(QStringLiteral("读入字节集"))->isEnabled());
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("删除记录")), Qt::LeftButton);
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("增加空记录")), Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(database_.recordCount(), 1);
    }
};

// Creates the application and runs each private slot test, with init before it and cleanup after
// it.
QTEST_MAIN(RecordEditorTest)
#include "record_editor_test.moc"
