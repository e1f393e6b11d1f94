/*
 * Tests RecordDatabase, a record file on SQLite with SQLCipher keying, read and written through a
 * cursor. The tests cover creating and opening files with or without a password, moving between
 * records, typed reads and writes, find and copyMatching, marking and packing, held writes,
 * re-keying, large values stored apart, and failure on damaged files. init gives each test and
 * each data row a fresh temporary folder. A name passed to create or open maps to a disk file with
 * an .edb suffix, which some tests open directly with the sqlite3 API to inspect or change it.
 * main also serves as a helper program: --writer writes in a loop until killed, and --open reports
 * whether a file opens. This lets tests check crash consistency and what a separate process sees.
 */
#include "platform/record_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <memory>

using qm::FieldSpec;
using qm::FieldType;
using qm::RecordDatabase;
using qm::RecordLoading;

namespace {

// One field of each FieldType in order, so field(1) through field(6) read each type in turn.
const QList<FieldSpec> kAllTypes = {
    {QStringLiteral("姓名"), FieldType::Text},     {QStringLiteral("邮编"), FieldType::Number},
    {QStringLiteral("个数"), FieldType::Integer},  {QStringLiteral("性别"), FieldType::Logical},
    {QStringLiteral("日期"), FieldType::DateTime}, {QStringLiteral("像片"), FieldType::Bytes},
};

// With numbered(), each record's first field equals its record number, which several tests check
// against.
const QList<FieldSpec> kNumbered = {
    {QStringLiteral("序号"), FieldType::Integer},
    {QStringLiteral("说明"), FieldType::Text},
};

// Gives an empty array when the file cannot be read, so a missing file and an empty one compare
// alike.
QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    // A short write counts as a failure, as does a failed open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Record n of a kNumbered file holds n and "记录n".
QVariantList numbered(int number) { return {number, QStringLiteral("记录%1").arg(number)}; }

// A text of exactly the given UTF-8 size, with some Chinese in it.
QString textOfBytes(int bytes)
{
    QString text = QStringLiteral("正文");
    // While 3 more bytes still fit, adds 字 (3 UTF-8 bytes), or a newline (1 byte) when the
    // character count is a multiple of 7. The x padding then lands exactly on the size, one byte
    // at a time.
    while (text.toUtf8().size() + 3 <= bytes)
        text += text.size() % 7 ? QStringLiteral("字") : QStringLiteral("\n");
    while (text.toUtf8().size() < bytes)
        text += QLatin1Char('x');
    return text;
}

// The number of texts a plain record file keeps apart from its records.
int valuesStoredApart(const QString &diskName)
{
    // Opens read-only with no key, so only plain files can be read; -1 means the file or its
    // qm_large table could not be read.
    sqlite3 *raw = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(diskName).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM qm_large", -1, &query, nullptr) == SQLITE_OK
            && sqlite3_step(query) == SQLITE_ROW)
            count = sqlite3_column_int(query, 0);
        sqlite3_finalize(query);
    }
    // Closed on every path, because sqlite3_open_v2 can hand back a handle even when it fails.
    sqlite3_close(raw);
    return count;
}

// Helper process for the kill tests: writes to a record file until killed,
// printing one line per finished write.
int runWriter(const QString &path, const QString &mode)
{
    // Each failure gets its own exit code; otherwise the loop ends only when the process is
    // killed.
    const QString passwords[] = {QStringLiteral("甲"), QStringLiteral("乙")};
    RecordDatabase db;
    int turn = 0;
    if (!db.open(path, passwords[0]))
        return 2;
    db.makeCurrent(path);
    // Numbering continues from the file's count, so every record keeps field 1 equal to its record
    // number, which the kill test checks.
    for (int number = db.recordCount() + 1;; ++number) {
        if (mode == QLatin1String("adds")) {
            if (!db.addRecord(numbered(number)))
                return 3;
        } else {
            // Alternates the passwords: turn 1 sets 乙, turn 2 sets 甲, and so on, so after a kill
            // the file opens under one of them.
            db.setPassword(passwords[++turn % 2]);
            if (db.password() != passwords[turn % 2])
                return 4;
        }
        // Printed only after the write returned, so each line the parent reads stands for a
        // finished write.
        fputs("done\n", stdout);
        fflush(stdout);
    }
}

}  // namespace

class RecordDatabaseTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init, so file names can repeat from one test to the next.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString &name) const { return dir_->path() + QLatin1Char('/') + name; }

    // A file of kNumbered with records 1..count, open and current in db.
    void makeNumbered(RecordDatabase &db, const QString &name, const QString &password, int count)
    {
        QVERIFY(RecordDatabase::create(path(name), password, kNumbered));
        QVERIFY(db.open(path(name), password));
        db.makeCurrent(path(name));
        for (int number = 1; number <= count; ++number)
            QVERIFY(db.addRecord(numbered(number)));
        // Leaves record 1 current.
        db.goFirst();
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void emptyFileReadsEmptyValuesOfEachType()
    {
        RecordDatabase db;
        QVERIFY(RecordDatabase::create(path("empty"), QString(), kAllTypes));
        // create refuses a file that already exists.
        QVERIFY(!RecordDatabase::create(path("empty"), QString(), kAllTypes));  // exists
        QVERIFY(db.open(path("empty"), QString()));
        db.makeCurrent(path("empty"));
        QCOMPARE(db.recordCount(), 0);
        // In an empty file, record number 1 is both before the first record and after the last.
        QCOMPARE(db.recordNumber(), 1);
        QVERIFY(db.beforeFirst());
        QVERIFY(db.afterLast());
        QCOMPARE(db.field(1), QVariant(QString()));
        // Off a record, each type reads as its empty value: empty text, 0.0, 0 as qint64, false,
        // an invalid date-time, empty bytes.
        QCOMPARE(db.field(2), QVariant(0.0));
        QCOMPARE(db.field(3), QVariant(qint64(0)));
        QCOMPARE(db.field(4), QVariant(false));
        QCOMPARE(db.field(5).metaType(), QMetaType::fromType<QDateTime>());
        QVERIFY(!db.field(5).toDateTime().isValid());
        QCOMPARE(db.field(6), QVariant(QByteArray()));
        // Unknown field names and numbers past the last field give an invalid QVariant, not a
        // typed empty value.
        QVERIFY(!db.field(QStringLiteral("无此字段")).isValid());
        QVERIFY(!db.field(7).isValid());
        // Key 0 when the cursor is on no record.
        QCOMPARE(db.recordKey(), 0);
        QCOMPARE(db.fields().size(), kAllTypes.size());
        QCOMPARE(db.fields()[4].name, QStringLiteral("日期"));
        QCOMPARE(db.fields()[4].type, FieldType::DateTime);
    }

    void cursorMovesWithinBounds()
    {
        RecordDatabase db;
        makeNumbered(db, "cursor", QString(), 3);
        QCOMPARE(db.recordNumber(), 1);
        QCOMPARE(db.field(1).toInt(), 1);
        // Skipping back from record 1 stops at number 0, where fields read empty.
        db.skip(-1);
        QVERIFY(db.beforeFirst());
        QCOMPARE(db.recordNumber(), 0);
        QCOMPARE(db.field(2), QVariant(QString()));
        db.skip(-5);
        QCOMPARE(db.recordNumber(), 0);
        // From number 0, skip(2) lands on record 2.
        db.skip(2);
        QCOMPARE(db.field(QStringLiteral("说明")).toString(), QStringLiteral("记录2"));
        db.goLast();
        QCOMPARE(db.recordNumber(), 3);
        QVERIFY(!db.afterLast());
        db.skip(1);
        QVERIFY(db.afterLast());
        // After the last of 3 records the number is count + 1 = 4, and it stays there for any
        // larger skip.
        QCOMPARE(db.recordNumber(), 4);
        QCOMPARE(db.field(1), QVariant(qint64(0)));
        db.skip(10);
        QCOMPARE(db.recordNumber(), 4);
        db.goTo(2);
        QCOMPARE(db.field(1).toInt(), 2);
        // Reads and writes without a current file do nothing.
        db.closeCurrent();
        QCOMPARE(db.recordCount(), 0);
        QVERIFY(!db.field(1).isValid());
        QVERIFY(!db.addRecord(numbered(9)));
    }

    void typesRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        // Quotes and a space in the password must not break keying.
        QTest::newRow("keyed") << QStringLiteral("口令 'x\"");
    }

    void typesRoundTrip()
    {
        QFETCH(QString, password);
        const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9, 321));
        // The explicit length keeps the bytes after the embedded zero; repeated makes 8000 bytes.
        const QByteArray photo = QByteArray("\x89PNG\0\x01\x02\xff", 8).repeated(1000);
        {
            RecordDatabase db;
            QVERIFY(RecordDatabase::create(path("types"), password, kAllTypes));
            QVERIFY(db.open(path("types"), password));
            db.makeCurrent(path("types"));
            // 9007199254740993 is 2^53 + 1, which a double cannot hold, so reading it back exactly
            // shows integers stay 64-bit.
            QVERIFY(db.addRecord({QStringLiteral("张三 O'Neil"), -12.25, Q_INT64_C(9007199254740993), true, when, photo}));
            // Values are converted to the field types; missing ones are empty.
            QVERIFY(db.addRecord({12345, QStringLiteral("100081"), QStringLiteral("7"), QStringLiteral("x")}));
            // Text that is no number, in a Number field, reads back as 0.0.
            QVERIFY(db.addRecord({QString(), QStringLiteral("不是数字")}));
        }
        RecordDatabase db;
        QVERIFY(db.open(path("types"), password));
        db.makeCurrent(path("types"));
        QCOMPARE(db.recordCount(), 3);
        QCOMPARE(db.field(1), QVariant(QStringLiteral("张三 O'Neil")));
        QCOMPARE(db.field(2), QVariant(-12.25));
        QCOMPARE(db.field(3), QVariant(Q_INT64_C(9007199254740993)));
        QCOMPARE(db.field(4), QVariant(true));
        QCOMPARE(db.field(5).toDateTime(), when);
        QCOMPARE(db.field(6).toByteArray(), photo);
        QCOMPARE(db.byteSize(6), qint64(photo.size()));
        // byteSize gives the stored length of the byte field and 0 for this text field.
        QCOMPARE(db.byteSize(1), 0);
        db.skip(1);
        // The number 12345 was stored as text, "100081" as 100081.0, "7" as 7, and the non-empty
        // text "x" reads true as a Logical.
        QCOMPARE(db.field(1), QVariant(QStringLiteral("12345")));
        QCOMPARE(db.field(2), QVariant(100081.0));
        QCOMPARE(db.field(3), QVariant(qint64(7)));
        QCOMPARE(db.field(4), QVariant(true));
        QVERIFY(!db.field(5).toDateTime().isValid());
        QCOMPARE(db.field(6), QVariant(QByteArray()));
        db.skip(1);
        QCOMPARE(db.field(2), QVariant(0.0));
    }

    void addModifyAndSetField()
    {
        RecordDatabase db;
        makeNumbered(db, "modify", QStringLiteral("pw"), 3);
        QVERIFY(db.addRecord(numbered(4)));
        QCOMPARE(db.recordNumber(), 4);  // the new record is current
        QCOMPARE(db.recordCount(), 4);
        db.goTo(2);
        db.modifyRecord({20});  // only the first field changes
        db.goTo(3);
        db.setField(2, QStringLiteral("第三"));
        db.goTo(5);
        db.modifyRecord({99, QStringLiteral("past the end")});  // not on a record: nothing

        // A second database on the file sees every change, so each one was written to the file.
        RecordDatabase again;
        QVERIFY(again.open(path("modify"), QStringLiteral("pw")));
        again.makeCurrent(path("modify"));
        QCOMPARE(again.recordCount(), 4);
        again.goTo(2);
        QCOMPARE(again.field(1).toInt(), 20);
        QCOMPARE(again.field(2).toString(), QStringLiteral("记录2"));
        again.goTo(3);
        QCOMPARE(again.field(2).toString(), QStringLiteral("第三"));
    }

    void findStartsAtCurrentRecord()
    {
        RecordDatabase db;
        makeNumbered(db, "find", QString(), 10);
        const auto even = [&db] { return db.field(1).toInt() % 2 == 0; };
        // find tests the predicate from the current record onward and stops on the first match.
        QVERIFY(db.find(even));
        QCOMPARE(db.recordNumber(), 2);
        QVERIFY(db.find(even));  // the current record itself counts
        QCOMPARE(db.recordNumber(), 2);
        db.skip(1);
        QVERIFY(db.find(even));
        QCOMPARE(db.recordNumber(), 4);
        QVERIFY(db.find([&db] { return db.field(QStringLiteral("说明")).toString() == QStringLiteral("记录9"); }));
        QCOMPARE(db.recordNumber(), 9);
        // With no match the cursor ends after the last record: 10 records, so number 11.
        QVERIFY(!db.find([&db] { return db.field(1).toInt() < 5; }));
        QVERIFY(db.afterLast());
        QCOMPARE(db.recordNumber(), 11);
    }

    void copyMatchingRemembersOrigins()
    {
        RecordDatabase db;
        const QString password = QStringLiteral("秘密");
        makeNumbered(db, "source", password, 6);
        QVERIFY(RecordDatabase::create(path("view"), password, kNumbered));
        db.goTo(5);
        // Copies the records whose first field is 3 or 6; the source's current file and cursor
        // (record 5) come back as they were.
        db.copyMatching(path("view"), [&db] { return db.field(1).toInt() % 3 == 0; });
        QCOMPARE(db.currentPath(), path("source"));
        QCOMPARE(db.recordNumber(), 5);
        // The target was opened with the source's password.
        QVERIFY(db.isOpen(path("view")));
        db.makeCurrent(path("view"));
        QCOMPARE(db.recordCount(), 2);
        db.goFirst();
        QCOMPARE(db.field(1).toInt(), 3);
        // Each copy keeps the key of the record it came from; a record that is not a copy gives 0.
        const qint64 origin = db.originKey();
        QVERIFY(origin != 0);
        db.makeCurrent(path("source"));
        db.goFirst();
        QVERIFY(db.find([&db, origin] { return db.recordKey() == origin; }));
        QCOMPARE(db.recordNumber(), 3);
        QCOMPARE(db.originKey(), 0);
        // Nothing matches: the target stays as it is.
        db.copyMatching(path("view"), [] { return false; });
        db.makeCurrent(path("view"));
        QCOMPARE(db.recordCount(), 2);
    }

    void packRenumbersAndKeepsKeys()
    {
        RecordDatabase db;
        makeNumbered(db, "pack", QString(), 5);
        db.goTo(4);
        const qint64 keyOfFour = db.recordKey();
        db.goTo(2);
        // Marked records still count until pack removes them.
        db.markDeleted();
        db.goTo(3);
        db.markDeleted();
        QCOMPARE(db.recordCount(), 5);  // marked records stay until packed
        db.pack();
        QCOMPARE(db.recordCount(), 3);
        // After pack record 1 is current and numbers close up: the old record 4 is now 2 and keeps
        // its key.
        QCOMPARE(db.recordNumber(), 1);
        db.goTo(2);
        QCOMPARE(db.field(1).toInt(), 4);
        QCOMPARE(db.recordKey(), keyOfFour);

        RecordDatabase again;
        QVERIFY(again.open(path("pack"), QString()));
        again.makeCurrent(path("pack"));
        QList<int> numbers;
        for (again.goFirst(); !again.afterLast(); again.skip(1))
            numbers << again.field(1).toInt();
        QCOMPARE(numbers, QList<int>({1, 4, 5}));
    }

    void removeAllEmptiesAndNeverReusesKeys()
    {
        RecordDatabase db;
        makeNumbered(db, "clear", QString(), 3);
        db.goLast();
        const qint64 lastKey = db.recordKey();
        db.removeAll();
        QCOMPARE(db.recordCount(), 0);
        QVERIFY(db.afterLast());
        QVERIFY(db.addRecord(numbered(1)));
        // Keys keep rising after removeAll, so the new record's key is above the last one before
        // it.
        QVERIFY(db.recordKey() > lastKey);
        RecordDatabase again;
        QVERIFY(again.open(path("clear"), QString()));
        again.makeCurrent(path("clear"));
        QCOMPARE(again.recordCount(), 1);
    }

    void writesThroughOneDatabaseReachAnother()
    {
        RecordDatabase reader;
        RecordDatabase writer;
        makeNumbered(writer, "shared", QString(), 2);
        QVERIFY(reader.open(path("shared"), QString()));
        reader.makeCurrent(path("shared"));
        QCOMPARE(reader.recordCount(), 2);
        QVERIFY(writer.addRecord(numbered(3)));
        writer.goFirst();
        writer.setField(2, QStringLiteral("改过"));
        // The reader sees the writer's add and change without reopening.
        QCOMPARE(reader.recordCount(), 3);
        QCOMPARE(reader.field(2).toString(), QStringLiteral("改过"));
    }

    // Texts and byte arrays above the threshold stay in the file; each read
    // gives them back exactly, through every kind of write and reopening.
    // Large texts are stored apart from their records, and go with them.
    void largeValuesReadBackExactly()
    {
        // A text of exactly 1024 UTF-8 bytes is not large and 1025 is; with 60000 and the empty
        // text, two of the four texts are large.
        const qint64 limit = 1024;
        const QStringList texts = {textOfBytes(int(limit)), textOfBytes(int(limit) + 1), textOfBytes(60000), QString()};
        const QByteArray bytes(int(limit) * 40, '\x7f');
        RecordDatabase db;
        QVERIFY(RecordDatabase::create(path("large"), QString(), kAllTypes));
        QVERIFY(db.open(path("large"), QString()));
        db.makeCurrent(path("large"));
        for (const QString &text : texts)
            QVERIFY(db.addRecord({text, 1.5, 2, true, QDateTime(), bytes}));
        // Only the two large texts go to qm_large; the 40960-byte arrays add nothing to that
        // count.
        QCOMPARE(valuesStoredApart(path("large.edb")), 2);

        const auto expectStored = [&](RecordDatabase &reader, const char *when) {
            for (int number = 1; number <= texts.size(); ++number) {
                reader.goTo(number);
                const QString text = texts[number - 1];
                QVERIFY2(reader.field(1).toString() == text, when);
                // isLargeValue holds only when the UTF-8 size is over the limit: 1024 gives false,
                // 1025 gives true.
                QCOMPARE(reader.isLargeValue(1), text.toUtf8().size() > limit);
                QCOMPARE(reader.field(6).toByteArray(), bytes);
                QCOMPARE(reader.byteSize(6), bytes.size());
                QCOMPARE(reader.field(3).toLongLong(), 2);
            }
        };
        expectStored(db, "written");
        // Reading again after closeAll and a reopen, then through a second database, shows the
        // values come from the file.
        db.closeAll();
        QVERIFY(db.open(path("large"), QString()));
        db.makeCurrent(path("large"));
        expectStored(db, "reopened");
        RecordDatabase other;
        QVERIFY(other.open(path("large"), QString()));
        other.makeCurrent(path("large"));
        expectStored(other, "another database");

        // Large to small and back, by record and by field; copies and pack.
        db.goTo(3);
        // Replacing record 3's large text with a short one removes its stored-apart text, so the
        // count goes from 2 to 1.
        db.modifyRecord({QStringLiteral("短"), 1.5, 2, true, QDateTime(), QByteArray("ab")});
        QVERIFY(!db.isLargeValue(1));
        QCOMPARE(valuesStoredApart(path("large.edb")), 1);
        other.goTo(3);
        QCOMPARE(other.field(1).toString(), QStringLiteral("短"));
        QCOMPARE(other.field(6).toByteArray(), QByteArray("ab"));
        // The large values are put back field by field, and the other database must see them.
        db.setField(1, texts[2]);
        db.setField(6, bytes);
        QCOMPARE(db.field(1).toString(), texts[2]);
        expectStored(other, "after changes through another database");
        QVERIFY(RecordDatabase::create(path("copy"), QString(), kAllTypes));
        // Copies records 2 and 3, the two with large texts, so the copy file holds 2 records.
        db.copyMatching(path("copy"), [&] { return db.isLargeValue(1); });
        db.makeCurrent(path("copy"));
        QCOMPARE(db.recordCount(), 2);
        db.goTo(2);
        QCOMPARE(db.field(1).toString(), texts[2]);
        QCOMPARE(db.field(6).toByteArray(), bytes);
        db.makeCurrent(path("large"));
        db.goTo(2);
        // Deleting and packing record 2 removes its stored-apart text, leaving only that of the
        // old record 3, now record 2.
        db.markDeleted();
        db.pack();
        QCOMPARE(valuesStoredApart(path("large.edb")), 1);
        db.goTo(2);
        QCOMPARE(db.field(1).toString(), texts[2]);
        // removeAll clears the stored-apart texts as well.
        db.removeAll();
        QCOMPARE(valuesStoredApart(path("large.edb")), 0);
    }

    // A file written before values were stored apart holds its large texts
    // in the records; they read back all the same.
    void largeTextsInsideRecordsReadBack()
    {
        RecordDatabase db;
        makeNumbered(db, "older", QString(), 2);
        db.closeAll();
        const QByteArray large = textOfBytes(5000).toUtf8();
        sqlite3 *raw = nullptr;
        // Writes straight through sqlite3, so the large text sits in the record row itself.
        QCOMPARE(sqlite3_open(QFile::encodeName(path("older.edb")).constData(), &raw), SQLITE_OK);
        sqlite3_stmt *update = nullptr;
        QCOMPARE(sqlite3_prepare_v2(raw, "UPDATE qm_records SET f2 = ?1, f1 = 9 WHERE id = 2", -1, &update, nullptr),
                 SQLITE_OK);
        // SQLITE_STATIC is enough because large outlives the step.
        sqlite3_bind_text(update, 1, large.constData(), int(large.size()), SQLITE_STATIC);
        QCOMPARE(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
        sqlite3_close(raw);
        QVERIFY(db.open(path("older"), QString()));
        db.makeCurrent(path("older"));
        db.goTo(2);
        // A text held in the row still counts as large by its size.
        QVERIFY(db.isLargeValue(2));
        QCOMPARE(db.field(2).toString().toUtf8(), large);
        QCOMPARE(db.field(1).toLongLong(), 9);
        db.setField(2, QStringLiteral("改短"));
        QCOMPARE(db.field(2).toString(), QStringLiteral("改短"));
        // Writing a short value leaves nothing stored apart.
        QCOMPARE(valuesStoredApart(path("older.edb")), 0);
    }

    // Held writes stay unseen by other readers until committed, then show
    // at once; closing before the commit discards them.
    void heldWritesShowWhenCommitted()
    {
        RecordDatabase reader;
        RecordDatabase writer;
        makeNumbered(writer, "held", QString(), 2);
        QVERIFY(reader.open(path("held"), QString()));
        reader.makeCurrent(path("held"));
        QCOMPARE(reader.recordCount(), 2);
        // After holdWrites the writer sees its own writes at once; the reader sees them only after
        // commitWrites.
        QVERIFY(writer.holdWrites());
        writer.removeAll();
        QVERIFY(writer.addRecord(numbered(7)));
        QVERIFY(writer.addRecord(numbered(8)));
        QVERIFY(writer.addRecord(numbered(9)));
        QCOMPARE(writer.recordCount(), 3);
        // The reader still sees the old 2 records and their values.
        QCOMPARE(reader.recordCount(), 2);
        reader.goTo(1);
        QCOMPARE(reader.field(1).toLongLong(), 1);
        QVERIFY(writer.commitWrites());
        QCOMPARE(reader.recordCount(), 3);
        reader.goTo(1);
        QCOMPARE(reader.field(1).toLongLong(), 7);

        QVERIFY(writer.holdWrites());
        QVERIFY(writer.addRecord(numbered(10)));
        // closeAll with writes still held drops them: 3 records remain, as a later open confirms.
        writer.closeAll();
        QCOMPARE(reader.recordCount(), 3);
        RecordDatabase later;
        QVERIFY(later.open(path("held"), QString()));
        later.makeCurrent(path("held"));
        QCOMPARE(later.recordCount(), 3);
    }

    // A writer that only appends numbers its records as the file counts
    // them (packed gaps and marked records included) without reading them,
    // held or not, and reads them whole when asked in the middle.
    void appendingWithoutReadingNumbersAsTheFileDoes()
    {
        RecordDatabase reader;
        makeNumbered(reader, "appended", QStringLiteral("甲"), 5);
        reader.goTo(2);
        reader.markDeleted();
        // Packing takes 5 records to 4; marking record 3 keeps the count at 4, because marked
        // records are still counted.
        reader.pack();
        reader.goTo(3);
        reader.markDeleted();
        QCOMPARE(reader.recordCount(), 4);

        RecordDatabase appender;
        QVERIFY(appender.open(path("appended"), QStringLiteral("甲"), RecordLoading::WhenNeeded));
        appender.makeCurrent(path("appended"));
        QVERIFY(appender.holdWrites());
        QVERIFY(appender.addRecord(numbered(6)));
        // The WhenNeeded appender numbers its new record as the file's count plus one: 4 + 1 = 5.
        QCOMPARE(appender.recordNumber(), 5);
        QVERIFY(appender.addRecord(numbered(7)));
        QCOMPARE(appender.recordNumber(), 6);
        QCOMPARE(appender.recordCount(), 6);
        // Reading a field midway loads the record in full: field 1 of record 6 is 7.
        QCOMPARE(appender.field(1).toLongLong(), 7);
        QVERIFY(appender.addRecord(numbered(8)));
        QCOMPARE(appender.recordNumber(), 7);
        // The adds are held, so the reader still counts 4.
        QCOMPARE(reader.recordCount(), 4);
        QVERIFY(appender.commitWrites());

        RecordDatabase single;
        QVERIFY(single.open(path("appended"), QStringLiteral("甲"), RecordLoading::WhenNeeded));
        single.makeCurrent(path("appended"));
        QVERIFY(single.addRecord(numbered(9)));
        // Without holding, a later WhenNeeded open numbers its add 8, after the 7 committed
        // records.
        QCOMPARE(single.recordNumber(), 8);

        QList<qint64> numbers;
        for (reader.goFirst(); !reader.afterLast(); reader.skip(1))
            numbers << reader.field(1).toLongLong();
        // The marked record holding 4 is still listed, because marking does not remove it until a
        // pack.
        QCOMPARE(numbers, QList<qint64>({1, 3, 4, 5, 6, 7, 8, 9}));
    }

    // A closed file's records are kept for the next opening; a change made
    // meanwhile, by this process or another, must show all the same.
    void reopeningSeesChangesMadeWhileClosed()
    {
        RecordDatabase first;
        makeNumbered(first, "reopen", QStringLiteral("甲"), 3);
        first.closeAll();
        {
            RecordDatabase second;
            QVERIFY(second.open(path("reopen"), QStringLiteral("甲")));
            second.makeCurrent(path("reopen"));
            second.goTo(2);
            second.setField(2, QStringLiteral("第二个库写的"));
        }
        // The reopen must read the change, not the records kept from before closing.
        QVERIFY(first.open(path("reopen"), QStringLiteral("甲")));
        first.makeCurrent(path("reopen"));
        first.goTo(2);
        QCOMPARE(first.field(2).toString(), QStringLiteral("第二个库写的"));
        first.closeAll();

        QProcess writer;
        // A separate process appends until its first "done" line arrives and is then killed; the
        // reopen must see at least that one record added to the 3.
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path("reopen"), "adds"});
        QVERIFY(writer.waitForReadyRead(10000));
        writer.kill();
        QVERIFY(writer.waitForFinished());
        QVERIFY(first.open(path("reopen"), QStringLiteral("甲")));
        first.makeCurrent(path("reopen"));
        QVERIFY(first.recordCount() >= 4);
    }

    void setPasswordConverts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("plain to keyed") << QString() << QStringLiteral("新密码");
        QTest::newRow("keyed to keyed") << QStringLiteral("旧") << QStringLiteral("新'密码");
        QTest::newRow("keyed to plain") << QStringLiteral("旧") << QString();
    }

    void setPasswordConverts()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        RecordDatabase db;
        makeNumbered(db, "rekey", from, 4);
        db.goTo(3);
        const qint64 keyOfThree = db.recordKey();
        // setPassword keeps the cursor on record 3, and the file stays writable under the new
        // password.
        db.setPassword(to);
        QCOMPARE(db.password(), to);
        QCOMPARE(db.recordNumber(), 3);
        QCOMPARE(db.field(1).toInt(), 3);
        QVERIFY(db.addRecord(numbered(5)));

        // A plain SQLite file starts with its header text and a keyed one does not, so the file is
        // plain exactly when the new password is empty.
        const bool plain = fileBytes(db.diskName()).startsWith("SQLite format 3");
        QCOMPARE(plain, to.isEmpty());
        QVERIFY(!QFile::exists(db.diskName() + ".rekey"));
        db.closeAll();

        RecordDatabase again;
        // The old password no longer opens the file; the new one does, and keys are kept.
        QVERIFY(!again.open(path("rekey"), from));
        QVERIFY(again.open(path("rekey"), to));
        again.makeCurrent(path("rekey"));
        QCOMPARE(again.recordCount(), 5);
        again.goTo(3);
        QCOMPARE(again.recordKey(), keyOfThree);
        again.goLast();
        QVERIFY(again.recordKey() > keyOfThree);
        QCOMPARE(again.field(2).toString(), QStringLiteral("记录5"));
    }

    // A re-key killed before its rename leaves a copy holding every record;
    // the next open or re-key removes it.
    void leftoversOfAKilledRekeyGo_data()
    {
        QTest::addColumn<bool>("byRekey");
        QTest::newRow("next open") << false;
        QTest::newRow("next re-key") << true;
    }

    void leftoversOfAKilledRekeyGo()
    {
        QFETCH(bool, byRekey);
        RecordDatabase db;
        makeNumbered(db, "left", QStringLiteral("甲"), 3);
        const QString disk = db.diskName();
        // For "next open" the file is closed first; for "next re-key" it stays open.
        if (!byRekey)
            db.closeAll();
        // Puts the leftovers of a killed re-key in place: a full copy named .rekey and a journal
        // beside it.
        QVERIFY(QFile::copy(disk, disk + ".rekey"));
        QVERIFY(writeFile(disk + ".rekey-journal", "journal"));
        if (byRekey) {
            db.setPassword(QStringLiteral("乙"));
            QCOMPARE(db.password(), QStringLiteral("乙"));
        } else {
            QVERIFY(db.open(path("left"), QStringLiteral("甲")));
        }
        QVERIFY(!QFile::exists(disk + ".rekey"));
        QVERIFY(!QFile::exists(disk + ".rekey-journal"));
        db.makeCurrent(path("left"));
        QCOMPARE(db.recordCount(), 3);
    }

    // The engine's own passphrase derivation reads what our cached raw keys
    // wrote, so files keyed either way are the same files.
    void rawKeysMatchTheEnginesPassphraseKeys()
    {
        RecordDatabase db;
        const QString password = QStringLiteral("互通");
        makeNumbered(db, "interop", password, 3);
        db.closeAll();

        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path("interop.edb")).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const QByteArray passphrase = password.toUtf8();
        // sqlite3_key with the UTF-8 passphrase makes the engine derive the key itself.
        QCOMPARE(sqlite3_key(raw, passphrase.constData(), int(passphrase.size())), SQLITE_OK);
        sqlite3_stmt *count = nullptr;
        QCOMPARE(sqlite3_prepare_v2(raw, "SELECT count(*) FROM qm_records", -1, &count, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(count), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(count, 0), 3);
        sqlite3_finalize(count);
        QCOMPARE(sqlite3_exec(raw, "INSERT INTO qm_records(f1, f2) VALUES(4, 'engine')", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);

        QVERIFY(db.open(path("interop"), password));
        db.makeCurrent(path("interop"));
        db.goLast();
        // The row the engine inserted reads back as the last record.
        QCOMPARE(db.field(2).toString(), QStringLiteral("engine"));
    }

    void openFailsCleanly_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "none" << "错";
        QTest::newRow("empty password on keyed file") << "none" << "";
        QTest::newRow("password on plain file") << "plain" << "对";
        QTest::newRow("missing file") << "missing" << "对";
        QTest::newRow("zero-length file") << "empty" << "";
        QTest::newRow("text file") << "text" << "";
        QTest::newRow("truncated keyed file") << "truncate" << "对";
        QTest::newRow("overwritten first page") << "scribble" << "对";
        QTest::newRow("overwritten last page") << "scribble end" << "对";
        QTest::newRow("foreign database") << "foreign" << "";
    }

    void openFailsCleanly()
    {
        QFETCH(QString, damage);
        QFETCH(QString, password);
        const QString name = path("bad");
        const QString disk = name + ".edb";
        // "plain" creates the file without a password; "missing" and "foreign" create nothing
        // here.
        if (damage == "plain")
            QVERIFY(RecordDatabase::create(name, QString(), kNumbered));
        else if (damage != "missing" && damage != "foreign")
            QVERIFY(RecordDatabase::create(name, QStringLiteral("对"), kNumbered));
        {
            RecordDatabase db;
            if (QFile::exists(disk)) {
                QVERIFY(db.open(name, damage == "plain" ? QString() : QStringLiteral("对")));
                db.makeCurrent(name);
                for (int number = 1; number <= 20; ++number)  // long records fill the last pages
                    QVERIFY(db.addRecord({number, QString(200, QChar(0x8BB0))}));
            }
        }
        QByteArray bytes = fileBytes(disk);
        if (damage == "missing")
            QFile::remove(disk);
        else if (damage == "empty")
            QVERIFY(writeFile(disk, QByteArray()));
        else if (damage == "text")
            QVERIFY(writeFile(disk, "姓名,电话\n张三,123\n"));
        else if (damage == "truncate")
            QVERIFY(writeFile(disk, bytes.left(bytes.size() / 3)));
        else if (damage == "scribble")
            QVERIFY(writeFile(disk, bytes.replace(20, 900, QByteArray(900, '\x5a'))));
        else if (damage == "scribble end")
            QVERIFY(writeFile(disk, bytes.replace(bytes.size() - 900, 900, QByteArray(900, '\x5a'))));
        else if (damage == "foreign") {
            // A valid SQLite file holding none of the record tables.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(disk).constData(), &raw), SQLITE_OK);
            QCOMPARE(sqlite3_exec(raw, "CREATE TABLE people(name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        // Snapshot taken after the damage, so the check below shows that the open attempts wrote
        // nothing.
        const QByteArray before = fileBytes(disk);

        // A later run of the program cannot open it.
        QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), name, password}),
                 1);
        // Nor can this one, except where it still holds the records it read
        // before damage that left the file's first page as it was.
        if (damage != "scribble end") {
            RecordDatabase db;
            QVERIFY(!db.open(name, password));
            QVERIFY(!db.isOpen(name));
            // makeCurrent for a name that did not open leaves nothing current, so the count reads
            // 0.
            db.makeCurrent(name);
            QCOMPARE(db.recordCount(), 0);
        }
        QCOMPARE(fileBytes(disk), before);  // a failed open changes nothing
        QCOMPARE(QFile::exists(disk), damage != "missing");
    }

    void keyedFileHidesItsContent()
    {
        const QByteArray marker = "机密内容SecretMarker-4711";
        // The plain file comes first, to show that the byte search finds the marker at all.
        for (const QString &password : {QString(), QStringLiteral("钥匙")}) {
            const QString name = path(password.isEmpty() ? "open" : "hidden");
            RecordDatabase db;
            QVERIFY(RecordDatabase::create(name, password, kAllTypes));
            QVERIFY(db.open(name, password));
            db.makeCurrent(name);
            QVERIFY(db.addRecord({QString::fromUtf8(marker), 1.0, 2, true, QDateTime::currentDateTime(), marker}));
            db.closeAll();
            const QByteArray bytes = fileBytes(name + ".edb");
            QVERIFY(!bytes.isEmpty());
            // The search finds the text in a plain file, so its absence means something.
            QCOMPARE(bytes.contains(marker), password.isEmpty());
            QCOMPARE(bytes.contains("姓名"), password.isEmpty());
        }
    }

    void killedWriterLeavesConsistentFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("writes");
        QTest::newRow("adds, early") << "adds" << 3;
        QTest::newRow("adds, later") << "adds" << 60;
        QTest::newRow("password changes") << "rekeys" << 4;
    }

    void killedWriterLeavesConsistentFile()
    {
        QFETCH(QString, mode);
        QFETCH(int, writes);
        {
            RecordDatabase db;
            makeNumbered(db, "killed", QStringLiteral("甲"), 5);
        }
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path("killed"), mode});
        QVERIFY(writer.waitForStarted());
        int done = 0;
        // Counts "done" lines until the requested number of writes have finished, or stops when 10
        // s pass with no output.
        while (done < writes && writer.waitForReadyRead(10000))
            done += writer.readAll().count('\n');
        QVERIFY2(done >= writes, qPrintable(QString::fromUtf8(writer.readAllStandardError())));
        writer.kill();  // SIGKILL, in the middle of further writes
        QVERIFY(writer.waitForFinished());

        RecordDatabase db;
        // A writer changing passwords may have been killed under either one.
        QVERIFY(db.open(path("killed"), QStringLiteral("甲")) || db.open(path("killed"), QStringLiteral("乙")));
        db.makeCurrent(path("killed"));
        for (const char *leftover : {".rekey", ".rekey-journal"})
            QVERIFY2(!QFile::exists(db.diskName() + leftover), leftover);
        const int count = db.recordCount();
        // Adds leave at least 5 plus the finished writes; password changes add no records, so
        // exactly 5.
        QVERIFY(mode == "adds" ? count >= 5 + writes : count == 5);
        for (db.goFirst(); !db.afterLast(); db.skip(1)) {
            // Every record's first field equals its number, so no record was lost, doubled or
            // written only in part.
            QCOMPARE(db.field(1).toInt(), db.recordNumber());
            QCOMPARE(db.field(2).toString(), QStringLiteral("记录%1").arg(db.recordNumber()));
        }
        // The file still takes writes after the kill.
        QVERIFY(db.addRecord(numbered(count + 1)));
    }
};

int main(int argc, char *argv[])
{
    // Helper modes are handled before the QCoreApplication is made and return straight away.
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--open") == 0)
        return RecordDatabase().open(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    QCoreApplication app(argc, argv);
    RecordDatabaseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "record_database_test.moc"
