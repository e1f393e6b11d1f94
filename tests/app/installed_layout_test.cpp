// The installed layout, as a new user meets it: the program in <root>/usr/bin,
// its shipped files in <root>/usr/share/quillmere, the user's files below a
// scratch home.
#include "app/main_window.h"
#include "app/user_files.h"
#include "shell/app_context.h"
#include "shell/backup.h"
#include "shell/program_folders.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/file_contents.h"
#include "support/scratch_program.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QMap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

// Every file and folder below root with its mode, size, time and content.
QMap<QString, QString> treeOf(const QString &root)
{
    // Keys are paths relative to root. Values join the permissions, the size, the modification
    // time in milliseconds and a SHA-256 of the file's content. Comparing two such maps shows any
    // entry that was added, removed or changed.
    QMap<QString, QString> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Folders get an empty hash.
        const QByteArray hash = info.isFile() ? QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex()
                                              : QByteArray();
        tree.insert(QDir(root).relativeFilePath(path),
                    QStringLiteral("%1 %2 %3 %4")
                        .arg(int(info.permissions()))
                        .arg(info.size())
                        .arg(info.lastModified().toMSecsSinceEpoch())
                        .arg(QString::fromLatin1(hash)));
    }
    return tree;
}

// Adds or removes the owner and user write bits on root and on everything below it. The iterator
// does not yield root itself, so root is put in the list first.
void setTreeWritable(const QString &root, bool writable)
{
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths.append(it.next());
    for (const QString &path : std::as_const(paths)) {
        const QFile::Permissions now = QFile::permissions(path);
        QFile::setPermissions(path, writable ? now | write : now & ~write);
    }
}

// Returns the POSIX mode bits from stat, for example 0700, or -1 when stat fails; the tests
// compare the result with octal values.
int modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

}  // namespace

class InstalledLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each test gets a new fixture and a new scratch root, so no state carries over from one
        // test to the next.
        fixture = std::make_unique<ShellFixture>();
        root = std::make_unique<QTemporaryDir>();
        const QString built = QStringLiteral(QM_TEST_PROGRAM_DIR);
        const QString shared = root->filePath(QStringLiteral("usr/share/quillmere"));
        QVERIFY(QDir().mkpath(root->filePath(QStringLiteral("usr/bin"))));
        QVERIFY(copyTree(built + QStringLiteral("/pictures"), shared + QStringLiteral("/pictures")));
        QVERIFY(copyTree(built + QStringLiteral("/data1"), shared + QStringLiteral("/data1")));
        QVERIFY(QDir().mkpath(shared + QStringLiteral("/data")));
        // Only these two grid files are copied into the shipped data folder.
        for (const QString &grid : {QStringLiteral("/data/jbqk1.grd"), QStringLiteral("/data/ysz.grd")})
            QVERIFY(QFile::copy(built + grid, shared + grid));
        home = root->filePath(QStringLiteral("home/li"));
        QVERIFY(QDir().mkpath(home));
        // The folders are decided from the scratch bin folder and the scratch home, with the other
        // environment entries empty, as for an installed program.
        fixture->context.folders = decideProgramFolders(ProgramFolderFacts::of(root->filePath(QStringLiteral("usr/bin"))),
                                                        FolderEnvironment{home, {}, {}, {}});
        // The installed tree is made read-only before the snapshot is taken, so any write below
        // usr fails and any change shows in the final comparison.
        setTreeWritable(root->filePath(QStringLiteral("usr")), false);
        installed = treeOf(root->filePath(QStringLiteral("usr")));
    }

    void cleanup()
    {
        // The fixture is released first, before the folders are made writable again and removed.
        fixture.reset();
        // Write access is given back before the scratch root is removed, because deleting entries
        // needs write permission on the folders that hold them.
        setTreeWritable(root->filePath(QStringLiteral("usr")), true);
        root.reset();
    }

    void aFirstStartMakesThePrivateFoldersAndLogsInWithTheEmptyPassword()
    {
        const ProgramFolders &folders = fixture->context.folders;
        QVERIFY(!folders.portable);
        QCOMPARE(folders.shipped, root->filePath(QStringLiteral("usr/share/quillmere")));
        QCOMPARE(folders.user, home + QStringLiteral("/.local/share/quillmere"));
        // An empty string means the folders were prepared without failure.
        QCOMPARE(prepareUserFolders(folders), QString());
        // Mode 0700 means the user's data folder and cache folder are private to their owner.
        QCOMPARE(modeOf(folders.user), 0700);
        QCOMPARE(modeOf(home + QStringLiteral("/.cache/quillmere")), 0700);
        // Each user file must exist as an .edb in the data folder; a failure names the file.
        for (const UserFile &file : userFiles())
            QVERIFY2(QFile::exists(fixture->context.dataPath(file.name) + QStringLiteral(".edb")), qPrintable(file.name));
        // No staging folder may be left behind after preparation.
        QVERIFY(!QFileInfo::exists(folders.user + QStringLiteral("/data.new")));

        // An empty password logs in, and a new user starts with no contacts.
        MainWindow *window = MainWindow::open(fixture->context, QString());
        QVERIFY(window);
        QCOMPARE(fixture->context.contactCount, 0);
        QCOMPARE(control<QLabel>(window, "数据文件夹")->toolTip(), QDir::toNativeSeparators(fixture->context.dataFolder()));
        // Every tab opens its files, the grid layouts included.
        auto *tabs = control<QTabWidget>(window, "高级选择夹1");
        // Selecting each tab in turn makes each page open its files.
        for (int tab = 0; tab < tabs->count(); ++tab)
            tabs->setCurrentIndex(tab);
        delete window;

        // The next start finds the folder as it was left.
        QVERIFY(writeFile(fixture->context.dataPath(QStringLiteral("note.txt")), "mine"));
        QCOMPARE(prepareUserFolders(folders), QString());
        QCOMPARE(readFile(fixture->context.dataPath(QStringLiteral("note.txt"))), QByteArray("mine"));
        // Two starts and opening every tab left the installed files unchanged.
        QCOMPARE(treeOf(root->filePath(QStringLiteral("usr"))), installed);
    }

    // Backup, restore and the stroke editor's copy write only into the
    // user's folders, and the shipped files stay as installed.
    void nothingIsWrittenBelowTheProgramFolder()
    {
        AppContext &context = fixture->context;
        QCOMPARE(prepareUserFolders(context.folders), QString());
        QVERIFY(MainWindow::open(context, QString()));

        // Making the user copy switches contentPath for that name to the user's data1 folder,
        // while other names still resolve to the shipped folder.
        QVERIFY(!userCopyOfContentFile(context.folders, QStringLiteral("xsi")).isEmpty());
        QCOMPARE(context.contentPath(QStringLiteral("xsi")), context.folders.user + QStringLiteral("/data1/xsi"));
        QCOMPARE(context.contentPath(QStringLiteral("renge")),
                 context.folders.shipped + QStringLiteral("/data1/renge"));

        // Every record file is closed before the backup copies the folder.
        context.database.closeAll();
        const QString archives = archiveFolder(context.folders.user, context.folders.defaultArchives);
        // With no other choice made, the archive folder is the home folder, and the backup lands
        // in its backup folder.
        QCOMPARE(archives, home);
        QCOMPARE(backUpUserFolders(context.folders.user, archives).failure, QString());
        QVERIFY(QFile::exists(home + QStringLiteral("/backup")));
        // The file is removed so that the restore must bring it back.
        QVERIFY(QFile::remove(context.dataPath(QStringLiteral("riji.edb"))));
        RestoreRequest request;
        request.programDir = context.folders.user;
        request.archiveFolder = archives;
        request.loginKey = context.loginKey;
        QCOMPARE(restoreUserFolders(request), QString());
        QVERIFY(QFile::exists(context.dataPath(QStringLiteral("riji.edb"))));

        // Backup and restore left the installed tree exactly as it was.
        QCOMPARE(treeOf(root->filePath(QStringLiteral("usr"))), installed);
    }

private:
    std::unique_ptr<ShellFixture> fixture;
    std::unique_ptr<QTemporaryDir> root;
    QString home;
    QMap<QString, QString> installed;
};

// QTEST_MAIN is used because the test opens the main window.
QTEST_MAIN(InstalledLayoutTest)
#include "installed_layout_test.moc"
