/*
 * Checks the table of user data files and the code that creates them. Each named entry must have
 * its expected field count, key flag and last field. createMissingUserFiles must build every file
 * in an empty folder, and each file must open only with the right password. A second run must
 * recreate just a removed file and leave an edited one byte for byte as it was. The last test
 * makes the same opening check on the data folder that a scratch program lays out.
 */
#include "app/user_files.h"

#include "support/scratch_program.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using qm::RecordDatabase;
using qm::UserFile;

namespace {

// Looks up a table entry by name. qFatal ends the whole test run if no entry has that name, so a
// renamed file shows up as a crash rather than a failed row.
const UserFile &userFile(const QString &name)
{
    for (const UserFile &file : qm::userFiles())
        if (file.name == name)
            return file;
    qFatal("no user file %s", qPrintable(name));
}

}  // namespace

class UserFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a file name, its expected field count, whether it opens with the password,
    // and the name of its last field.
    void tableHasEveryFileWithItsShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("lastField");
        QTest::newRow("contacts") << "friend" << 14 << true << "类别";
        QTest::newRow("category view") << "friend0" << 14 << true << "类别";
        QTest::newRow("diary") << "riji" << 3 << true << "日期";
        QTest::newRow("January") << "yuan1" << 4 << true << "支出";
        QTest::newRow("December") << "yuan12" << 4 << true << "支出";
        QTest::newRow("carry-over") << "yuan13" << 1 << true << "结转";
        QTest::newRow("receive account") << "my" << 2 << true << "密码";
        QTest::newRow("send account") << "my1" << 2 << true << "密码";
        QTest::newRow("mail settings") << "my2" << 5 << true << "发信人地址";
        QTest::newRow("messages") << "邮件信息" << 11 << false << "序号";
        QTest::newRow("attachments") << "附件信息" << 7 << false << "邮件序号";
    }

    void tableHasEveryFileWithItsShape()
    {
        QFETCH(QString, name);
        QFETCH(int, fieldCount);
        QFETCH(bool, keyed);
        QFETCH(QString, lastField);
        const UserFile &file = userFile(name);
        QCOMPARE(file.fields.size(), fieldCount);
        QCOMPARE(file.keyed, keyed);
        QCOMPARE(file.fields.last().name, lastField);
        // The total is checked in every row: 21 table entries, while only eleven of them are
        // listed as rows here.
        QCOMPARE(qm::userFiles().size(), 21);
    }

    void createsMissingFilesOnly()
    {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/data");
        const QString password = QStringLiteral("登录");
        QStringList created;
        // The data subfolder does not exist yet, and created must end up holding as many names as
        // the table has entries.
        QVERIFY(qm::createMissingUserFiles(data, password, &created));
        QCOMPARE(created.size(), qm::userFiles().size());

        for (const UserFile &file : qm::userFiles()) {
            RecordDatabase db;
            const QString path = data + QLatin1Char('/') + file.name;
            // A keyed file opens with the password and an unkeyed one with an empty password. The
            // next line checks that the opposite choice is refused.
            QVERIFY2(db.open(path, file.keyed ? password : QString()), qPrintable(file.name));
            QCOMPARE(RecordDatabase().open(path, file.keyed ? QString() : password), false);
            db.makeCurrent(path);
            // A fresh file holds the table's emptyRecords records and the same field names and
            // types, in the same order.
            QCOMPARE(db.recordCount(), file.emptyRecords);
            QCOMPARE(db.fields().size(), file.fields.size());
            for (int index = 0; index < file.fields.size(); ++index) {
                QCOMPARE(db.fields()[index].name, file.fields[index].name);
                QCOMPARE(db.fields()[index].type, file.fields[index].type);
            }
        }
        // Files are opened by bare name but sit on disk with an .edb suffix, which the byte checks
        // below rely on.
        QCOMPARE(QFileInfo::exists(data + QStringLiteral("/邮件信息.edb")), true);

        // The account file holds one record of two empty texts from the start.
        RecordDatabase db;
        QVERIFY(db.open(data + QStringLiteral("/my"), password));
        db.makeCurrent(data + QStringLiteral("/my"));
        QCOMPARE(db.field(1), QVariant(QString()));
        QCOMPARE(db.field(2), QVariant(QString()));
        db.modifyRecord({QStringLiteral("user"), QStringLiteral("secret")});
        db.closeAll();

        // A second run makes only what went missing and touches nothing else.
        QFile accountFile(data + QStringLiteral("/my.edb"));
        QVERIFY(accountFile.open(QIODevice::ReadOnly));
        const QByteArray before = accountFile.readAll();
        accountFile.close();
        // Only riji is deleted, so the second call must report just that name and leave my.edb,
        // edited above, unchanged.
        QVERIFY(QFile::remove(data + QStringLiteral("/riji.edb")));
        created.clear();
        QVERIFY(qm::createMissingUserFiles(data, password, &created));
        QCOMPARE(created, QStringList{QStringLiteral("riji")});
        QVERIFY(accountFile.open(QIODevice::ReadOnly));
        QCOMPARE(accountFile.readAll(), before);
        QVERIFY(db.open(data + QStringLiteral("/my"), password));
        db.makeCurrent(data + QStringLiteral("/my"));
        QCOMPARE(db.field(2).toString(), QStringLiteral("secret"));
    }

    // The build lays out the program's data folder with the empty password.
    void builtDataFolderHoldsEveryFile()
    {
        // Every table entry must open in the scratch program's data folder with an empty password,
        // whatever its key flag.
        qm::test::ScratchProgram program;
        QVERIFY(program.isValid());
        for (const UserFile &file : qm::userFiles()) {
            RecordDatabase db;
            QVERIFY2(db.open(program.dataPath(file.name), QString()), qPrintable(file.name));
        }
    }
};

QTEST_GUILESS_MAIN(UserFilesTest)
#include "user_files_test.moc"
