#include "platform/record_database.h"
#include "shell/backup.h"
#include "shell/login_key.h"
#include "shell/password_change.h"
#include "shell/app_context.h"
#include "shell/unfinished_change.h"
#include "support/fake_services.h"
#include "support/file_contents.h"
#include "support/hand_made_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace qm;
using namespace qm::test;

namespace {

// Every file below the data and content folders (and their stages), by
// path relative to the program folder.
using Tree = QMap<QString, QByteArray>;

Tree treeOf(const QString &programDir)
{
    Tree files;
    for (const QString &folder : {QStringLiteral("data"), QStringLiteral("data1"), QStringLiteral(".staged")}) {
        QDirIterator it(programDir + QLatin1Char('/') + folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(programDir).relativeFilePath(path), readFile(path));
        }
    }
    return files;
}

// Puts every file of a tree back, removing the files the tree does not hold.
bool putBack(const QString &programDir, const Tree &tree)
{
    const Tree now = treeOf(programDir);
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (!tree.contains(it.key()) && !QFile::remove(programDir + QLatin1Char('/') + it.key()))
            return false;
    }
    QDir(programDir + QStringLiteral("/.staged")).removeRecursively();
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (now.value(it.key()) != it.value() && !writeFile(programDir + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

// The diary's titles, read with password; {"<no diary>"} when it does not open.
QStringList diaryTitles(const QString &programDir, const QString &password)
{
    RecordDatabase database;
    const QString diary = programDir + QStringLiteral("/data/riji");
    if (!database.open(diary, password))
        return {QStringLiteral("<no diary>")};
    database.makeCurrent(diary);
    QStringList titles;
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        titles.append(database.field(1).toString());
    return titles;
}

// Leaves the diary as a write killed midway leaves it: entries added in a
// transaction never committed, more than the page cache holds, so that some
// of them reached the file, and the rollback journal of the old pages beside
// it, hot. Gives the two files through file and journal.
bool leaveHotJournal(const QString &programDir, QByteArray *file, QByteArray *journal)
{
    const QString diary = programDir + QStringLiteral("/data/riji");
    {
        RecordDatabase database;
        if (!database.open(diary, QString()))
            return false;
        database.makeCurrent(diary);
        if (!database.holdWrites())
            return false;
        for (int entry = 0; entry < 2000; ++entry)
            database.addRecord({QStringLiteral("丙"), QString(1000, QLatin1Char('x')), QStringLiteral("2026年3月6日")});
        *file = readFile(diary + QStringLiteral(".edb"));
        *journal = readFile(diary + QStringLiteral(".edb-journal"));
    }
    return !journal->isEmpty() && writeFile(diary + QStringLiteral(".edb"), *file)
        && writeFile(diary + QStringLiteral(".edb-journal"), *journal);
}

QByteArray derivationText(quint64 passes, quint64 memoryBytes)
{
    KeyDerivation derivation;
    derivation.salt = QByteArray(KeyDerivation::kSaltSize, 's');
    derivation.passes = passes;
    derivation.memoryBytes = memoryBytes;
    return derivation.toText();
}

// A program folder of our own: every login-keyed file (each with the
// diary's fields) and one mail file without a password, a content file on
// the content password, and a stand-in for the program.
bool makeProgramFolder(const QString &programDir)
{
    const QList<FieldSpec> fields = {{QStringLiteral("标题"), FieldType::Text},
                                     {QStringLiteral("内容"), FieldType::Text},
                                     {QStringLiteral("日期"), FieldType::Text}};
    bool made = QDir().mkpath(programDir + QStringLiteral("/data")) && QDir().mkpath(programDir + QStringLiteral("/data1"));
    for (const QString &name : loginKeyedFiles())
        made = made && RecordDatabase::create(programDir + QStringLiteral("/data/") + name, QString(), fields);
    return made && RecordDatabase::create(programDir + QStringLiteral("/data/邮件信息"), QString(), fields)
        && RecordDatabase::create(programDir + QStringLiteral("/data1/xsi"), AppContext::contentPassword(), fields)
        && writeFile(programDir + QStringLiteral("/quillmere"), "the program");
}

bool addDiaryEntry(const QString &programDir, const QString &password, const QString &title)
{
    RecordDatabase database;
    const QString diary = programDir + QStringLiteral("/data/riji");
    if (!database.open(diary, password))
        return false;
    database.makeCurrent(diary);
    return database.addRecord({title, QStringLiteral("内容"), QStringLiteral("2026年3月5日")});
}

// The child process of the kill test: restores after telling the parent it
// is about to start.
int runRestore(const QString &programDir)
{
    std::puts("ready");
    std::fflush(stdout);
    return restoreUserFolders({programDir, programDir, QString(), {}, {}}).isEmpty() ? 0 : 1;
}

}  // namespace

class RestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The archives hold state A: one diary entry, notes "A", a large file.
    // The folders then hold state B: two entries, notes and content changed.
    void init()
    {
        program = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid());
        QVERIFY(makeProgramFolder(dir()));
        QVERIFY(addDiaryEntry(dir(), QString(), QStringLiteral("甲")));
        QVERIFY(writeFile(dir() + QStringLiteral("/data/sub/notes.txt"), "A"));
        QByteArray large(4 << 20, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
        QVERIFY(writeFile(dir() + QStringLiteral("/data/photos.bin"), large));
        QVERIFY(writeFile(dir() + QStringLiteral("/data1/readme.txt"), "A"));
        QVERIFY(backUpUserFolders(dir(), dir()).failure.isEmpty());
        archived = treeOf(dir());

        QVERIFY(addDiaryEntry(dir(), QString(), QStringLiteral("乙")));
        QVERIFY(writeFile(dir() + QStringLiteral("/data/sub/notes.txt"), "B"));
        QVERIFY(writeFile(dir() + QStringLiteral("/data1/readme.txt"), "B"));
        current = treeOf(dir());
        QVERIFY(current != archived);
    }

    void cleanup() { program.reset(); }

    void restoresTheArchivedState()
    {
        QCOMPARE(restore(QString()), QString());
        QCOMPARE(treeOf(dir()), archived);
        QCOMPARE(diaryTitles(dir(), QString()), QStringList{QStringLiteral("甲")});
    }

    // The restore runs in a child process killed at random moments, some
    // right after the commit marker appears; after the recovery at the next
    // start the folders are wholly as before or wholly as archived.
    void killedAtAnyMomentLeavesOneWholeState()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runChild(-1, false));
        const int fullRun = int(clock.elapsed());
        QCOMPARE(treeOf(dir()), archived);
        QVERIFY(putBack(dir(), current));

        int kept = 0;
        int restored = 0;
        for (int run = 0; run < 12; ++run) {
            const bool fromMarker = run % 3 == 2;
            const int delay = int(QRandomGenerator::global()->bounded(fromMarker ? 3 : fullRun + fullRun / 5));
            QVERIFY(runChild(delay, fromMarker));
            QVERIFY(finishInterruptedRestore(dir(), dir()).ok());
            const Tree after = treeOf(dir());
            if (after == current) {
                ++kept;
            } else {
                QVERIFY2(after == archived, qPrintable(QStringLiteral("run %1 left a mixed state").arg(run)));
                ++restored;
                QVERIFY(putBack(dir(), current));
            }
        }
        qInfo("full restore %d ms; kept %d times, restored %d times", fullRun, kept, restored);
        QVERIFY(kept > 0);
        QVERIFY(restored > 0);
    }

    // Files are written into the stage until the disk is "full" at the
    // large file: nothing changes, and the message names the file.
    void aFileThatCannotBeWrittenChangesNothing()
    {
        QString failure;
        {
            const FileSizeLimit full(1 << 20);
            failure = restore(QString());
        }
        QCOMPARE(failure, QStringLiteral("写出文件%1失败！没有恢复任何文件。")
                              .arg(QDir::toNativeSeparators(dir() + QStringLiteral("/data/photos.bin"))));
        QCOMPARE(treeOf(dir()), current);
    }

    // A backup made under another password, keyed either way: restored with
    // that password given, every restored keyed file opens with the current
    // key, and the data folder keeps its own key derivation (none when it is
    // keyed the old way); with the prompt cancelled or a wrong password,
    // nothing changes.
    void backupUnderAnotherPassword_data()
    {
        QTest::addColumn<bool>("backupDerived");
        QTest::addColumn<bool>("currentDerived");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QString>("failure");
        const QVariant backupPassword(QStringLiteral("旧"));
        QTest::newRow("derived backup into derived folder") << true << true << backupPassword << QString();
        QTest::newRow("backup keyed the old way into derived folder") << false << true << backupPassword << QString();
        QTest::newRow("derived backup into folder keyed the old way") << true << false << backupPassword << QString();
        QTest::newRow("prompt cancelled")
            << true << true << QVariant()
            << QStringLiteral("备份中的数据文件“data/friend.edb”无法用现在的密码打开，也没有输入备份时的密码，没有恢复任何文件。");
        QTest::newRow("wrong password")
            << false << true << QVariant(QStringLiteral("错"))
            << QStringLiteral("备份中的数据文件“data/friend.edb”用现在的密码和备份时的密码都无法打开，没有恢复任何文件。");
    }

    void backupUnderAnotherPassword()
    {
        QFETCH(bool, backupDerived);
        QFETCH(bool, currentDerived);
        QFETCH(QVariant, given);
        QFETCH(QString, failure);
        const QString data = dir() + QStringLiteral("/data");
        RecordDatabase database;
        QCOMPARE(keyFolder(database, data, QString(), QStringLiteral("旧"), backupDerived).outcome,
                 PasswordChangeResult::Changed);
        QVERIFY(backUpUserFolders(dir(), dir()).failure.isEmpty());
        QCOMPARE(keyFolder(database, data, QStringLiteral("旧"), QStringLiteral("新"), currentDerived).outcome,
                 PasswordChangeResult::Changed);
        const QString key = loginKeyOf(data, QStringLiteral("新")).value_or(QString());
        QCOMPARE(isRawRecordKey(key), currentDerived);
        QVERIFY(addDiaryEntry(dir(), key, QStringLiteral("丙")));
        const Tree before = treeOf(dir());

        int asked = 0;
        const QString result = restoreUserFolders(
            {dir(), dir(), key,
             [&]() -> std::optional<QString> {
                 ++asked;
                 return given.isValid() ? std::optional<QString>(given.toString()) : std::nullopt;
             },
             {}});
        QCOMPARE(asked, 1);
        QCOMPARE(result, failure);
        if (!failure.isEmpty()) {
            QCOMPARE(treeOf(dir()), before);
            return;
        }
        QCOMPARE(diaryTitles(dir(), key), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        for (const QString &name : loginKeyedFiles())
            QVERIFY2(RecordDatabase().open(data + QLatin1Char('/') + name, key), qPrintable(name));
        const QString derivation = QStringLiteral("data/") + keyDerivationFileName();
        QCOMPARE(treeOf(dir()).value(derivation), before.value(derivation));
        QCOMPARE(treeOf(dir()).contains(derivation), currentDerived);
    }

    // Forged archives are refused whole with the member named, before
    // anything is written.
    void forgedArchivesWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("failure");
        const QString unsafe = QStringLiteral("备份文件中的“%1”不是可以恢复的文件名，没有恢复任何文件。");
        QTest::newRow("the program") << QByteArray("quillmere") << QByteArray("x") << unsafe.arg(QStringLiteral("quillmere"));
        QTest::newRow("the other archive") << QByteArray("backup1") << QByteArray("x") << unsafe.arg(QStringLiteral("backup1"));
        QTest::newRow("a stage marker") << QByteArray("data/.staged/commit") << QByteArray("staged replacement 1\nfriend.edb\nend\n")
                                        << unsafe.arg(QStringLiteral("data/.staged/commit"));
        QTest::newRow("the folder as a file") << QByteArray("data") << QByteArray("x") << unsafe.arg(QStringLiteral("data"));
        QTest::newRow("below a record file") << QByteArray("data/riji.edb/x") << QByteArray("x") << unsafe.arg(QStringLiteral("data/riji.edb/x"));
        QTest::newRow("over a folder") << QByteArray("data/sub") << QByteArray("x")
                                       << QStringLiteral("备份文件中的“data/sub”与现有的文件夹、文件或链接冲突，没有恢复任何文件。");
        QTest::newRow("an emptied record file") << QByteArray("data/friend.edb") << QByteArray()
                                                << QStringLiteral("备份中的数据文件“data/friend.edb”无法打开，没有恢复任何文件。");
        QTest::newRow("a name with a line break") << QByteArray("data/a\nb.txt") << QByteArray("x")
                                                  << unsafe.arg(QStringLiteral("data/a\nb.txt"));
        QTest::newRow("a name with an escape") << QByteArray("data/\x1b[2Ja.txt") << QByteArray("x")
                                               << unsafe.arg(QStringLiteral("data/\x1b[2Ja.txt"));
        const QString costly = QStringLiteral("备份中的密钥参数文件“key-derivation”要求的计算量过大（%1 MiB内存，%2遍），"
                                              "不是本程序写的，拒绝使用。没有恢复任何文件。");
        QTest::newRow("a key derivation of hours") << QByteArray("data/key-derivation")
                                                   << derivationText(4294967295u, quint64(192) << 20)
                                                   << costly.arg(192).arg(4294967295u);
        QTest::newRow("a key derivation of 5 GiB") << QByteArray("data/key-derivation")
                                                   << derivationText(1, quint64(5) << 30) << costly.arg(5120).arg(1);
    }

    void forgedArchivesWriteNothing()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, content);
        QFETCH(QString, failure);
        QVERIFY(writeFile(dir() + QStringLiteral("/backup"),
                          handMadeArchive({{"data/riji.edb", readFile(dir() + QStringLiteral("/data/riji.edb"))},
                                           {member, content}})));
        const QByteArray program = readFile(dir() + QStringLiteral("/quillmere"));
        const QByteArray contentArchive = readFile(dir() + QStringLiteral("/backup1"));
        QCOMPARE(restore(QString()), failure);
        QCOMPARE(treeOf(dir()), current);
        QCOMPARE(readFile(dir() + QStringLiteral("/quillmere")), program);
        QCOMPARE(readFile(dir() + QStringLiteral("/backup1")), contentArchive);
    }

    // A record file with a hot journal (a write killed midway) is backed up
    // whole, without its journal; an archive of an older version that holds
    // the journal is restored with the journal played back.
    void hotJournalIsPlayedBack_data()
    {
        QTest::addColumn<bool>("olderArchive");
        QTest::newRow("backed up now") << false;
        QTest::newRow("older archive holding the journal") << true;
    }

    void hotJournalIsPlayedBack()
    {
        QFETCH(bool, olderArchive);
        const QString journal = dir() + QStringLiteral("/data/riji.edb-journal");
        QByteArray fileBytes;
        QByteArray journalBytes;
        QVERIFY(leaveHotJournal(dir(), &fileBytes, &journalBytes));
        if (olderArchive) {
            QVERIFY(writeFile(dir() + QStringLiteral("/backup"),
                              handMadeArchive({{"data/riji.edb", fileBytes}, {"data/riji.edb-journal", journalBytes}})));
        } else {
            QVERIFY(backUpUserFolders(dir(), dir()).failure.isEmpty());
            ArchiveReader archive(dir() + QStringLiteral("/backup"), QStringLiteral("data"));
            QVERIFY(archive.verify().ok());
            QVERIFY(!archive.names().contains(QStringLiteral("data/riji.edb-journal")));
            QVERIFY(!QFileInfo::exists(journal));
        }
        // (Opening plays back a journal still there.)
        QVERIFY(addDiaryEntry(dir(), QString(), QStringLiteral("丁")));

        QCOMPARE(restore(QString()), QString());
        QCOMPARE(diaryTitles(dir(), QString()), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(!QFileInfo::exists(journal));
    }

    // A committed restore whose file cannot be moved in (a folder put in
    // its place while the files were staged) says so, and every start after
    // names what is unfinished and why; declined, the program does not run
    // and nothing changes; retried once the obstacle is gone, the restore is
    // finished.
    void unfinishedRestoreIsToldAtEveryStart()
    {
        const QString blocked = dir() + QStringLiteral("/data/sub/notes.txt");
        QVERIFY(QFile::remove(blocked));
        const auto blockWhileStaging = [&](qint64, qint64) {
            if (QFileInfo::exists(dir() + QStringLiteral("/.staged")))
                QDir().mkpath(blocked + QStringLiteral("/in the way"));
        };
        const QString left = QStringLiteral("文件“data/sub/notes.txt”无法放回原处（那里有同名的文件夹或文件）");
        QCOMPARE(restoreUserFolders({dir(), dir(), QString(), {}, blockWhileStaging}),
                 QStringLiteral("恢复没有完成：%1。程序将退出，下次启动时再试。").arg(left));
        QVERIFY(restoreLeftUnfinished(dir()));
        const Tree mixed = treeOf(dir());

        ScriptedMessages messages;
        AppContext context;
        context.folders = ProgramFolders::allIn(dir());
        context.services.messages = &messages;
        QVERIFY(!settleUnfinishedChanges(context));
        QVERIFY(!settleUnfinishedChanges(context));
        QCOMPARE(messages.texts().size(), 2);
        for (const QString &text : messages.texts())
            QVERIFY2(text.startsWith(QStringLiteral("上次的恢复没有完成：%1。").arg(left)), qPrintable(text));
        QCOMPARE(treeOf(dir()), mixed);

        messages.whileShown = [&](const MessageRequest &) { QDir(blocked).removeRecursively(); };
        messages.script(MessageAnswer::Yes);
        QVERIFY(settleUnfinishedChanges(context));
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(treeOf(dir()), archived);
        QVERIFY(!restoreLeftUnfinished(dir()));
    }

    // A data folder that is a link to a folder elsewhere is backed up and
    // restored through its link, staged beside its target.
    void linkedDataFolderIsRestoredThroughItsLink()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.path() + QStringLiteral("/data");
        QVERIFY(QDir().rename(dir() + QStringLiteral("/data"), target));
        QVERIFY(QFile::link(target, dir() + QStringLiteral("/data")));
        QVERIFY(backUpUserFolders(dir(), dir()).failure.isEmpty());
        QVERIFY(writeFile(target + QStringLiteral("/sub/notes.txt"), "C"));
        QCOMPARE(restore(QString()), QString());
        QCOMPARE(readFile(target + QStringLiteral("/sub/notes.txt")), QByteArray("B"));
        QVERIFY(QFileInfo(dir() + QStringLiteral("/data")).isSymLink());
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/.staged-outer")));
    }

    // Scratch archives of a killed backup go at the next backup and at the
    // next start; so do those an older restore left in the folders.
    void scratchFilesOfRunsCutShortAreRemoved()
    {
        const QStringList scratch = {QStringLiteral("backup.0badf00d.part"), QStringLiteral("backup1.12345678.part")};
        for (const QString &name : scratch)
            QVERIFY(writeFile(dir() + QLatin1Char('/') + name, "cut short"));
        QVERIFY(backUpUserFolders(dir(), dir()).failure.isEmpty());
        for (const QString &name : scratch) {
            QVERIFY(!QFileInfo::exists(dir() + QLatin1Char('/') + name));
            QVERIFY(writeFile(dir() + QLatin1Char('/') + name, "cut short"));
        }
        QVERIFY(writeFile(dir() + QStringLiteral("/data/sub/notes.txt.89abcdef.part"), "cut short"));
        QVERIFY(finishInterruptedRestore(dir(), dir()).ok());
        for (const QString &name : scratch + QStringList{QStringLiteral("data/sub/notes.txt.89abcdef.part")})
            QVERIFY2(!QFileInfo::exists(dir() + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY(QFileInfo::exists(dir() + QStringLiteral("/backup")));
    }

private:
    QString dir() const { return program->path(); }

    QString restore(const QString &loginKey) { return restoreUserFolders({dir(), dir(), loginKey, {}, {}}); }

    // Re-keys the data folder from one password to another, with a key
    // derivation or the old way (each file deriving its own key).
    static PasswordChangeResult keyFolder(RecordDatabase &database, const QString &data, const QString &from,
                                          const QString &to, bool derived)
    {
        if (derived)
            return changeDataPassword(database, data, from, to);
        const QString fromKey = loginKeyOf(data, from).value_or(QString());
        QFile::remove(data + QLatin1Char('/') + keyDerivationFileName());
        QFile::remove(data + QLatin1Char('/') + derivedKeyingMarkName());
        return rekeyDataFolder(database, data, fromKey, to, std::nullopt);
    }

    // Runs a restore in a child process; with a delay of 0 or more ms, kills
    // it that long after its start, or after the commit marker appears.
    bool runChild(int delay, bool fromMarker)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore"), dir()});
        if (!child.waitForReadyRead(20000))
            return false;
        if (delay < 0)
            return child.waitForFinished(120000) && child.exitCode() == 0;
        const QString marker = dir() + QStringLiteral("/.staged/commit");
        while (fromMarker && child.state() == QProcess::Running && !QFileInfo::exists(marker))
            child.waitForFinished(1);
        if (child.waitForFinished(delay))
            return true;
        child.kill();
        return child.waitForFinished(20000);
    }

    std::unique_ptr<QTemporaryDir> program;
    Tree archived;
    Tree current;
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--restore") == 0) {
        QCoreApplication app(argc, argv);
        return runRestore(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    RestoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "restore_test.moc"
