/*
 * Checks StagedReplacement, which has new versions of files written under a ".staged" folder of
 * the target directory and then moves them in by commit. init writes "old <name>" for three names,
 * one of them in a sub-folder. Each test stages "new <name>" through stagedPath, then commits,
 * abandons or fails the stage and compares every file with expected(prefix). recover is run on the
 * directory to discard an uncommitted stage or finish a committed one. stageIsGone confirms that
 * the ".staged" folder was removed afterwards.
 */
#include "platform/files/staged_replacement.h"
#include "support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using qm::StagedReplacement;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

// The third name lies in a sub-folder and is non-ASCII, so folder creation and UTF-8 file names
// are both exercised.
const QStringList kNames = {QStringLiteral("a.edb"), QStringLiteral("b.edb"), QStringLiteral("sub/联系人.edb")};

}  // namespace

class StagedReplacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // init runs before every test function; replacing the pointer deletes the previous
        // temporary directory, so no files carry over between tests.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        for (const QString &name : kNames)
            QVERIFY(writeFile(path(name), "old " + name.toUtf8()));
    }

    // Also into a folder that the commit makes, and dropping the rollback
    // journal of a replaced file.
    void commitReplacesEveryFileAndRemovesTheStage()
    {
        // With "sub" removed, commit has to create the folder before it can move the third file
        // in.
        QVERIFY(QDir(path(QStringLiteral("sub"))).removeRecursively());
        // A file named like the rollback journal of a.edb; the commit must remove it along with
        // replacing a.edb.
        QVERIFY(writeFile(path(QStringLiteral("a.edb-journal")), "hot journal of the old a.edb"));
        StagedReplacement stage(dir->path());
        QVERIFY(stage.begin());
        stageNewContents(stage);
        QVERIFY(stage.commit(kNames));
        QCOMPARE(contents(), expected("new "));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("a.edb-journal"))));
        QVERIFY(stageIsGone());
    }

    void stageLeftWithoutCommitIsDiscarded()
    {
        {
            StagedReplacement stage(dir->path());
            QVERIFY(stage.begin());
            stageNewContents(stage);
        }
        // With no commit made, recovery throws the staged files away and the old contents remain.
        QVERIFY(StagedReplacement::recover(dir->path()).ok());
        QCOMPARE(contents(), expected("old "));
        QVERIFY(stageIsGone());
    }

    void refusedCommitChangesNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        // c.edb is never staged, so the commit has a name without a staged file.
        QTest::newRow("a staged file missing") << (kNames + QStringList{QStringLiteral("c.edb")});
        QTest::newRow("a name with a folder") << QStringList{QStringLiteral("a.edb"), QStringLiteral("../a.edb")};
        QTest::newRow("a name with a line break") << QStringList{QStringLiteral("a.edb"), QStringLiteral("a.edb\nb.edb")};
        QTest::newRow("no names") << QStringList{};
    }

    void refusedCommitChangesNothing()
    {
        QFETCH(QStringList, names);
        StagedReplacement stage(dir->path());
        QVERIFY(stage.begin());
        stageNewContents(stage);
        // Each refused list leaves all three files at their old contents and still removes the
        // stage.
        QVERIFY(!stage.commit(names));
        QCOMPARE(contents(), expected("old "));
        QVERIFY(stageIsGone());
    }

    // A sub-folder with a stage of its own (on its own file system, say)
    // has its files staged inside it; the commit moves them in the same way.
    void subFolderStagesItsOwnFiles()
    {
        const QStringList ownStages = {QStringLiteral("sub")};
        // The second argument names sub-folders that keep their own stage inside them.
        StagedReplacement stage(dir->path(), ownStages);
        QVERIFY(stage.begin());
        stageNewContents(stage);
        QVERIFY(stage.stagedPath(kNames[2]).startsWith(path(QStringLiteral("sub/"))));
        QVERIFY(!stage.stagedPath(kNames[0]).startsWith(path(QStringLiteral("sub/"))));
        QVERIFY(stage.commit(kNames));
        // movingIn reports how the moves made by commit ended; ok() here means every file reached
        // its place.
        QVERIFY(stage.movingIn().ok());
        QCOMPARE(contents(), expected("new "));
        QVERIFY(stageIsGone());
        // Hidden entries are listed too, so this also proves the sub-folder's own stage was
        // removed, leaving only the moved file.
        QVERIFY(QDir(path(QStringLiteral("sub"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                == QStringList{QStringLiteral("联系人.edb")});
    }

    // A move that fails after the marker is written (here: a folder stands
    // where the second file goes) is finished by the next recovery.
    void movesCutShortAreFinishedByRecovery()
    {
        // b.edb is replaced by a non-empty folder, so moving the new b.edb to that path fails.
        const QString blocked = path(kNames[1]);
        QVERIFY(QFile::remove(blocked));
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
        StagedReplacement stage(dir->path());
        QVERIFY(stage.begin());
        stageNewContents(stage);
        // commit still returns true because the commit was recorded before moving; the failed move
        // is reported only through movingIn.
        QVERIFY(stage.commit(kNames));
        QCOMPARE(stage.movingIn().outcome, qm::StageRecovery::CannotMoveIn);
        QCOMPARE(stage.movingIn().file, kNames[1]);
        // The first file was already moved when the second one failed.
        QCOMPARE(readFile(path(kNames[0])), QByteArray("new a.edb"));
        QVERIFY(QFileInfo(blocked).isDir());
        QVERIFY(!stageIsGone());

        // A second run first finishes the committed one, which is still blocked.
        QVERIFY(!StagedReplacement(dir->path()).begin());
        QVERIFY(QDir(blocked).removeRecursively());
        // Once the folder is gone, recovery completes the remaining moves and then removes the
        // stage.
        QVERIFY(StagedReplacement::recover(dir->path()).ok());
        QCOMPARE(contents(), expected("new "));
        QVERIFY(stageIsGone());
    }

private:
    QString path(const QString &name) const { return dir->path() + QLatin1Char('/') + name; }

    void stageNewContents(StagedReplacement &stage)
    {
        for (const QString &name : kNames)
            QVERIFY(writeFile(stage.stagedPath(name), "new " + name.toUtf8()));
    }

    // Reads the current contents in kNames order, for comparison with expected.
    QList<QByteArray> contents() const
    {
        QList<QByteArray> all;
        for (const QString &name : kNames)
            all.append(readFile(path(name)));
        return all;
    }

    static QList<QByteArray> expected(const QByteArray &prefix)
    {
        QList<QByteArray> all;
        for (const QString &name : kNames)
            all.append(prefix + name.toUtf8());
        return all;
    }

    bool stageIsGone() const { return !QFileInfo::exists(path(QStringLiteral(".staged"))); }

    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(StagedReplacementTest)
#include "staged_replacement_test.moc"
