/*
 * Tests how decideProgramFolders places the shipped, user, scratch and default archive folders
 * from facts about the program folder and the environment, one table row per layout.
 * ProgramFolderFacts::of is then checked against a real temporary folder, and makePrivateFolder is
 * checked against real permissions. Last, userCopyOfContentFile copies a read-only shipped content
 * file into the user folder once. After that, AppContext::contentPath prefers the copy while the
 * shipped bytes stay as they were.
 */
#include "platform/record_database.h"
#include "shell/app_context.h"
#include "shell/program_folders.h"
#include "support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

// Registered so that addColumn and QFETCH can carry these structs in data rows.
Q_DECLARE_METATYPE(qm::ProgramFolderFacts)
Q_DECLARE_METATYPE(qm::FolderEnvironment)
Q_DECLARE_METATYPE(qm::ProgramFolders)

class ProgramFoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theLayoutFollowsTheProgramFolderAndTheEnvironment_data()
    {
        QTest::addColumn<ProgramFolderFacts>("program");
        QTest::addColumn<FolderEnvironment>("environment");
        QTest::addColumn<ProgramFolders>("expected");

        // A home and a documents folder, with the data and cache variables left empty.
        const FolderEnvironment plain{QStringLiteral("/home/li"), {}, {}, QStringLiteral("/home/li/文档")};
        const QString share = QStringLiteral("/usr/share/quillmere");
        const QString user = QStringLiteral("/home/li/.local/share/quillmere");
        const QString cache = QStringLiteral("/home/li/.cache/quillmere");

        // The program path ends in a slash, yet the expected layout is built from the path without
        // it.
        QTest::newRow("portable: a writable data folder beside the program")
            << ProgramFolderFacts{QStringLiteral("/media/usb/quillmere/"), true, true} << plain
            << ProgramFolders::allIn(QStringLiteral("/media/usb/quillmere"));
        // Shipped files sit in share/quillmere beside the bin folder: /usr/bin gives
        // /usr/share/quillmere, and /usr/local/bin in the next row gives
        // /usr/local/share/quillmere.
        QTest::newRow("installed in /usr/bin")
            << ProgramFolderFacts{QStringLiteral("/usr/bin"), false, false} << plain
            << ProgramFolders{share, user, cache, QStringLiteral("/home/li/文档"), false};
        QTest::newRow("installed under another prefix")
            << ProgramFolderFacts{QStringLiteral("/usr/local/bin"), false, false} << plain
            << ProgramFolders{QStringLiteral("/usr/local/share/quillmere"), user, cache, QStringLiteral("/home/li/文档"), false};
        // Without a writable data folder, the program folder still serves as the shipped folder,
        // while user data and scratch files go to the home folder's usual places.
        QTest::newRow("unwritable program folder: its shipped files, the user's own folders")
            << ProgramFolderFacts{QStringLiteral("/media/cdrom/quillmere"), false, true} << plain
            << ProgramFolders{QStringLiteral("/media/cdrom/quillmere"), user, cache, QStringLiteral("/home/li/文档"), false};
        // Absolute variables replace the home-based paths, and the trailing slash is not doubled,
        // so /srv/li/data/ gives /srv/li/data/quillmere.
        QTest::newRow("XDG variables set")
            << ProgramFolderFacts{QStringLiteral("/usr/bin"), false, false}
            << FolderEnvironment{QStringLiteral("/home/li"), QStringLiteral("/srv/li/data/"), QStringLiteral("/tmp/li-cache"),
                                 QStringLiteral("/home/li/文档")}
            << ProgramFolders{share, QStringLiteral("/srv/li/data/quillmere"), QStringLiteral("/tmp/li-cache/quillmere"),
                              QStringLiteral("/home/li/文档"), false};
        // Relative values fall back to the home-based paths, and with no documents folder the
        // default archives go to the home folder itself.
        QTest::newRow("relative XDG variables are ignored")
            << ProgramFolderFacts{QStringLiteral("/usr/bin"), false, false}
            << FolderEnvironment{QStringLiteral("/home/li"), QStringLiteral("data"), QStringLiteral(".cache"), {}}
            << ProgramFolders{share, user, cache, QStringLiteral("/home/li"), false};
        QTest::newRow("no documents folder: backups go to the home folder")
            << ProgramFolderFacts{QStringLiteral("/usr/bin"), false, false}
            << FolderEnvironment{QStringLiteral("/home/li"), {}, {}, {}}
            << ProgramFolders{share, user, cache, QStringLiteral("/home/li"), false};
        // Without HOME and without a cache variable, scratch shares the user folder, and default
        // archives stay empty.
        QTest::newRow("no HOME, only XDG_DATA_HOME: scratch files in the user's folder")
            << ProgramFolderFacts{QStringLiteral("/usr/bin"), false, false}
            << FolderEnvironment{{}, QStringLiteral("/srv/li"), {}, {}}
            << ProgramFolders{share, QStringLiteral("/srv/li/quillmere"), QStringLiteral("/srv/li/quillmere"), {}, false};
        QTest::newRow("no HOME and no XDG variables: no user folder")
            << ProgramFolderFacts{QStringLiteral("/usr/bin"), false, false} << FolderEnvironment{}
            << ProgramFolders{share, {}, {}, {}, false};
    }

    void theLayoutFollowsTheProgramFolderAndTheEnvironment()
    {
        QFETCH(ProgramFolderFacts, program);
        QFETCH(FolderEnvironment, environment);
        QFETCH(ProgramFolders, expected);
        const ProgramFolders folders = decideProgramFolders(program, environment);
        QCOMPARE(folders.shipped, expected.shipped);
        QCOMPARE(folders.user, expected.user);
        QCOMPARE(folders.scratch, expected.scratch);
        QCOMPARE(folders.defaultArchives, expected.defaultArchives);
        QCOMPARE(folders.portable, expected.portable);
    }

    void theProgramFolderIsReadFromTheDisk()
    {
        QTemporaryDir program;
        ProgramFolderFacts facts = ProgramFolderFacts::of(program.path());
        QVERIFY(!facts.holdsWritableData);
        QVERIFY(!facts.holdsPictures);
        // A file named "data" is no data folder.
        QVERIFY(writeFile(program.filePath(QStringLiteral("data")), "x"));
        QVERIFY(!ProgramFolderFacts::of(program.path()).holdsWritableData);
        QVERIFY(QFile::remove(program.filePath(QStringLiteral("data"))));
        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("data")));
        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("pictures")));
        facts = ProgramFolderFacts::of(program.path());
        QVERIFY(facts.holdsWritableData);
        QVERIFY(facts.holdsPictures);
    }

    void privateFoldersAreMadeForTheUserAlone()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".local/share/quillmere"));
        // Missing parent folders are made along the way.
        QVERIFY(makePrivateFolder(folder));
        // The User bits are masked off since Qt sets them for the current owner alongside the
        // Owner bits; what is left must be read, write and execute for the owner alone.
        QCOMPARE(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An existing folder is the user's choice.
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadGroup | QFile::ExeGroup));
        // On an existing folder the call succeeds and keeps the widened permissions.
        QVERIFY(makePrivateFolder(folder));
        QVERIFY(QFileInfo(folder).permissions() & QFile::ReadGroup);
        QVERIFY(writeFile(home.filePath(QStringLiteral("file")), ""));
        // A folder below a plain file cannot be made, so the call fails.
        QVERIFY(!makePrivateFolder(home.filePath(QStringLiteral("file/below"))));
    }

    // The shipped stroke file is never written: the user edits a copy, which
    // from then on wins over the shipped one.
    void theUserEditsTheirOwnCopyOfAContentFile()
    {
        QTemporaryDir shipped;
        QTemporaryDir user;
        const QList<FieldSpec> fields = {{QStringLiteral("字"), FieldType::Text}, {QStringLiteral("笔画"), FieldType::Integer}};
        QVERIFY(QDir(shipped.path()).mkdir(QStringLiteral("data1")));
        const QString shippedStrokes = shipped.filePath(QStringLiteral("data1/xsi"));
        QVERIFY(RecordDatabase::create(shippedStrokes, AppContext::contentPassword(), fields));
        // Read-only for everyone; its bytes are kept to show it is never written.
        QVERIFY(QFile::setPermissions(shippedStrokes + QStringLiteral(".edb"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray shippedBytes = readFile(shippedStrokes + QStringLiteral(".edb"));

        AppContext context;
        context.folders = {shipped.path(), user.path(), user.path(), user.path(), false};
        // With no copy yet, contentPath resolves to the shipped file, as a path without the .edb
        // suffix.
        QCOMPARE(context.contentPath(QStringLiteral("xsi")), shippedStrokes);

        // The copy mirrors data1/xsi inside the user folder.
        const QString copy = userCopyOfContentFile(context.folders, QStringLiteral("xsi"));
        QCOMPARE(copy, user.filePath(QStringLiteral("data1/xsi")));
        QCOMPARE(context.contentPath(QStringLiteral("xsi")), copy);
        QVERIFY(context.database.open(copy, AppContext::contentPassword()));
        context.database.makeCurrent(copy);
        QVERIFY(context.database.addRecord({QStringLiteral("龘"), 48}));
        context.database.closeAll();

        // A second edit goes on in the same copy.
        QCOMPARE(userCopyOfContentFile(context.folders, QStringLiteral("xsi")), copy);
        QVERIFY(context.database.open(copy, AppContext::contentPassword()));
        context.database.makeCurrent(copy);
        // The record added earlier is still there, so the second call reused the copy instead of
        // copying the shipped file again.
        QCOMPARE(context.database.recordCount(), 1);
        context.database.closeAll();
        QCOMPARE(readFile(shippedStrokes + QStringLiteral(".edb")), shippedBytes);

        // No shipped file, no copy.
        QCOMPARE(userCopyOfContentFile(context.folders, QStringLiteral("renge")), QString());
        // A name with no shipped file yields an empty path and creates no file.
        QVERIFY(!QFile::exists(user.filePath(QStringLiteral("data1/renge.edb"))));
    }
};

QTEST_GUILESS_MAIN(ProgramFoldersTest)
#include "program_folders_test.moc"
