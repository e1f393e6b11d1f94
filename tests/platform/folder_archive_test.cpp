/*
 * Tests packFolder and ArchiveReader against each other and against hand-made archives. Each test
 * packs a source folder or writes raw archive bytes, then reads them back with verify, names,
 * checkPlacement and extract, comparing whole file trees before and after. verify judges the
 * archive by itself, checkPlacement judges its names against a real destination, and a refused
 * archive must leave the destination untouched. init gives each test a fresh temporary folder
 * whose destination already holds one file.
 */
#include "platform/files/folder_archive.h"
#include "support/file_contents.h"
#include "support/hand_made_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using qm::ArchiveReader;
using qm::ArchiveResult;
using qm::test::FileSizeLimit;
using qm::test::handMadeArchive;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

// Every file below a folder with its content, by path relative to it.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden makes dot files and files inside dot folders count too; folders themselves,
    // empty or not, never appear as entries.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// A fixed seed gives the same bytes on every run; only size / 4 whole words are filled, which
// covers every byte for the multiples of four used here.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

}  // namespace

class FolderArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so no test sees another's files; kept.txt lets extraction show that
    // existing files survive and refusals show that nothing changed.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir().mkpath(path("destination")));
        QVERIFY(writeFile(path("destination/data/kept.txt"), "already there"));
    }

    void packsFilesBeforeSubFoldersAndSkipsDotFolders()
    {
        QVERIFY(writeFile(path("source/data/riji.edb"), "diary"));
        QVERIFY(writeFile(path("source/data/.hidden"), "a dot file is taken"));
        QVERIFY(writeFile(path("source/data/b/x.txt"), ""));
        QVERIFY(writeFile(path("source/data/a/y/联系人.bin"), randomBytes(3 << 20)));
        QVERIFY(writeFile(path("source/data/.git/config"), "left out"));
        QVERIFY(QDir().mkpath(path("source/data/empty")));
        // The .git folder and the empty folder are in the source but must not reach the archive.
        QVERIFY(qm::packFolder(path("source/data"), path("archive")).ok());

        ArchiveReader reader(path("archive"), "data");
        QVERIFY(reader.verify().ok());
        // Within a folder its files come first, sorted, then its subfolders: .hidden before
        // riji.edb, then a/ before b/, and the empty file b/x.txt is still an entry.
        QCOMPARE(reader.names(), (QStringList{"data/.hidden", "data/riji.edb", "data/a/y/联系人.bin", "data/b/x.txt"}));
        // checkPlacement runs first to confirm the destination can take every name before extract
        // writes.
        QVERIFY(reader.checkPlacement(path("destination")).ok());
        QVERIFY(reader.extract(path("destination")).ok());
        // The destination must end up as the source minus the dot folder plus the file it already
        // held, so extraction adds without removing.
        QMap<QString, QByteArray> expected = tree(path("source"));
        expected.remove("data/.git/config");
        expected.insert("data/kept.txt", "already there");
        QCOMPARE(tree(path("destination")), expected);
        QVERIFY(!QFileInfo::exists(path("destination/data/empty")));
        // The temporary folder's top level holds no file but the archive, so packing left no
        // scratch file beside it.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"archive"});
    }

    void missingFolderGivesAnEmptyArchive()
    {
        // The source folder does not exist at all; packing still succeeds with a valid archive
        // named by the folder's last part.
        QVERIFY(qm::packFolder(path("nothing/data1"), path("archive")).ok());
        ArchiveReader reader(path("archive"), "data1");
        QVERIFY(reader.verify().ok());
        QVERIFY(reader.names().isEmpty());
    }

    // Links and special files are neither followed nor packed, but named:
    // a link to a file outside, a link loop, a dangling link, a pipe.
    void packsRegularFilesOnly()
    {
        QVERIFY(writeFile(path("outside/secret.txt"), "outside the folder"));
        QVERIFY(writeFile(path("source/data/a.txt"), "a"));
        QVERIFY(writeFile(path("source/data/sub/b.txt"), "b"));
        QVERIFY(QFile::link(path("outside/secret.txt"), path("source/data/secret.txt")));
        QVERIFY(QFile::link(path("source/data"), path("source/data/sub/loop")));
        QVERIFY(QFile::link(path("nowhere"), path("source/data/dangling")));
        // mkfifo creates a named pipe with owner-only access and returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path("source/data/pipe")).constData(), 0600), 0);
        const ArchiveResult packed = qm::packFolder(path("source/data"), path("archive"));
        QVERIFY(packed.ok());
        // Each left-out entry is reported by its name inside the archive, not by its path on disk.
        QCOMPARE(packed.skipped, (QStringList{"data/dangling", "data/pipe", "data/secret.txt", "data/sub/loop"}));
        ArchiveReader reader(path("archive"), "data");
        QVERIFY(reader.verify().ok());
        QCOMPARE(reader.names(), (QStringList{"data/a.txt", "data/sub/b.txt"}));
    }

    // Whatever is wrong with an archive, verify() refuses it and nothing
    // below the destination changes.
    void refusesBadArchivesWritingNothing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("named");
        // A small valid archive from which each damaged row is derived; the first content is 5000
        // bytes so cuts can fall inside it.
        const QByteArray good = handMadeArchive({{"data/a.txt", QByteArray(5000, 'a')}, {"data/b.txt", "bee"}});
        QByteArray flippedContent = good;
        // XOR with 0x10 flips one bit near the end of the archive; the row expects that to be
        // caught as damage.
        flippedContent[good.size() - 3] = char(flippedContent[good.size() - 3] ^ 0x10);
        QByteArray flippedName = good;
        const qsizetype nameAt = good.indexOf("data/a.txt");
        QVERIFY(nameAt > 0);
        // nameAt + 5 is the 'a' in "data/a.txt"; "data/A.txt" is still a safe name, so only the
        // integrity check can refuse it.
        flippedName[nameAt + 5] = 'A';
        QByteArray flippedCount = good;
        // Byte 12 is set to 3 while only two entries follow.
        flippedCount[12] = char(3);
        // The first entry is harmless, so a refusal comes from the second name alone, and
        // result.path must carry that name.
        const auto unsafe = [](const QByteArray &name) { return handMadeArchive({{"data/ok.txt", "ok"}, {name, "x"}}); };
        QTest::newRow("cut at the end") << good.left(good.size() - 1) << int(ArchiveResult::Damaged) << "";
        QTest::newRow("cut in the names") << good.left(40) << int(ArchiveResult::Damaged) << "";
        QTest::newRow("cut in the header") << good.left(12) << int(ArchiveResult::Damaged) << "";
        QTest::newRow("bit flipped in a content") << flippedContent << int(ArchiveResult::Damaged) << "";
        QTest::newRow("byte changed in a name") << flippedName << int(ArchiveResult::Damaged) << "";
        QTest::newRow("count changed") << flippedCount << int(ArchiveResult::Damaged) << "";
        QTest::newRow("bytes after the last entry") << good + "more" << int(ArchiveResult::Damaged) << "";
        // Bytes that do not start like one of these archives, an empty file included, are Foreign
        // rather than Damaged.
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 not ours at all") << int(ArchiveResult::Foreign) << "";
        QTest::newRow("empty file") << QByteArray() << int(ArchiveResult::Foreign) << "";
        // The second argument of handMadeArchive is the format version; 2 must be refused as
        // NewerVersion.
        QTest::newRow("later version") << handMadeArchive({{"data/a", "a"}}, 2) << int(ArchiveResult::NewerVersion) << "";
        QTest::newRow("parent folder") << unsafe("../x") << int(ArchiveResult::UnsafeName) << "../x";
        QTest::newRow("parent inside") << unsafe("data/../../x") << int(ArchiveResult::UnsafeName) << "data/../../x";
        QTest::newRow("backslash parent") << unsafe("data\\..\\..\\x") << int(ArchiveResult::UnsafeName) << "data\\..\\..\\x";
        QTest::newRow("absolute") << unsafe("/tmp/x") << int(ArchiveResult::UnsafeName) << "/tmp/x";
        QTest::newRow("drive") << unsafe("C:\\x") << int(ArchiveResult::UnsafeName) << "C:\\x";
        QTest::newRow("empty name") << unsafe("") << int(ArchiveResult::UnsafeName) << "";
        // The lone 0xFF byte is not valid UTF-8; the reported name shows it as U+FFFD.
        QTest::newRow("invalid text") << unsafe("data/\xff.txt") << int(ArchiveResult::UnsafeName) << "data/\uFFFD.txt";
        // The reader was opened for "data", so any name outside that folder is refused even when
        // it is harmless on its own, including the bare folder, the program and an archive beside
        // it.
        QTest::newRow("another folder") << unsafe("data1/x") << int(ArchiveResult::UnsafeName) << "data1/x";
        QTest::newRow("the folder itself") << unsafe("data") << int(ArchiveResult::UnsafeName) << "data";
        QTest::newRow("the program") << unsafe("quillmere") << int(ArchiveResult::UnsafeName) << "quillmere";
        QTest::newRow("an archive") << unsafe("backup1") << int(ArchiveResult::UnsafeName) << "backup1";
        QTest::newRow("a dot folder") << unsafe("data/.staged/commit") << int(ArchiveResult::UnsafeName) << "data/.staged/commit";
        QTest::newRow("the stage") << unsafe("data/.staged") << int(ArchiveResult::UnsafeName) << "data/.staged";
        // Repeating the first entry's name is refused, as is a name that treats that file as a
        // folder.
        QTest::newRow("a name twice") << unsafe("data/ok.txt") << int(ArchiveResult::UnsafeName) << "data/ok.txt";
        QTest::newRow("below a file") << unsafe("data/ok.txt/x") << int(ArchiveResult::UnsafeName) << "data/ok.txt/x";
    }

    void refusesBadArchivesWritingNothing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, outcome);
        QFETCH(QString, named);
        QVERIFY(writeFile(path("archive"), archive));
        const QMap<QString, QByteArray> before = tree(path("destination"));
        ArchiveReader reader(path("archive"), "data");
        const ArchiveResult result = reader.verify();
        QCOMPARE(int(result.outcome), outcome);
        // For UnsafeName the path is the offending entry name; every other outcome names the
        // archive file.
        QCOMPARE(result.path, outcome == ArchiveResult::UnsafeName ? named : path("archive"));
        // extract must refuse on its own as well, and the tree comparison proves it wrote nothing.
        QVERIFY(!reader.extract(path("destination")).ok());
        QCOMPARE(tree(path("destination")), before);
    }

    void refusesAMissingArchive()
    {
        // No archive file exists at this path, so the outcome is Missing rather than Foreign.
        ArchiveReader reader(path("archive"), "data");
        const ArchiveResult result = reader.verify();
        QCOMPARE(result.outcome, ArchiveResult::Missing);
        QCOMPARE(result.path, path("archive"));
    }

    // Names the destination cannot take as they are: a link that could
    // lead out, a folder in a file's place, a file in a folder's place.
    void refusesNamesTheDestinationCannotTake_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("through a link leading out") << QByteArray("data/linked/x.txt");
        QTest::newRow("over a folder") << QByteArray("data/sub");
        QTest::newRow("below a file") << QByteArray("data/kept.txt/x");
    }

    void refusesNamesTheDestinationCannotTake()
    {
        QFETCH(QByteArray, name);
        // The destination gets a link leading out to another folder and a non-empty folder sub,
        // which the three rows collide with.
        QVERIFY(QDir().mkpath(path("outside")));
        QVERIFY(QFile::link(path("outside"), path("destination/data/linked")));
        QVERIFY(QDir().mkpath(path("destination/data/sub/inside")));
        QVERIFY(writeFile(path("archive"), handMadeArchive({{"data/ok.txt", "ok"}, {name, "x"}})));
        ArchiveReader reader(path("archive"), "data");
        // Every row's name is acceptable in itself; only the comparison with the destination
        // refuses it.
        QVERIFY(reader.verify().ok());
        const ArchiveResult result = reader.checkPlacement(path("destination"));
        QCOMPARE(result.outcome, ArchiveResult::Misplaced);
        // The reported path is the entry name decoded from UTF-8.
        QCOMPARE(result.path, QString::fromUtf8(name));
    }

    // A pack that fails midway (here: the disk fills up) leaves the previous
    // archive whole and no scratch file behind.
    void failedPackKeepsThePreviousArchive()
    {
        QVERIFY(writeFile(path("archive"), "the previous archive"));
        QVERIFY(writeFile(path("source/data/a.txt"), randomBytes(1 << 20)));
        ArchiveResult result;
        {
            // The limit holds only while full lives, so the braces lift it before the checks; a 1
            // MiB file cannot fit under 256 KiB.
            const FileSizeLimit full(256 << 10);
            result = qm::packFolder(path("source/data"), path("archive"));
        }
        QCOMPARE(result.outcome, ArchiveResult::CannotWrite);
        QCOMPARE(result.path, path("archive"));
        // The old archive keeps its exact bytes, so nothing was written over it in place.
        QCOMPARE(readFile(path("archive")), QByteArray("the previous archive"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"archive"});
    }

    void archiveThatIsAFolderCannotBeWritten()
    {
        // The inner folder keeps the folder at the archive path from being empty.
        QVERIFY(QDir().mkpath(path("archive/inside")));
        QVERIFY(writeFile(path("source/data/a.txt"), "a"));
        const ArchiveResult result = qm::packFolder(path("source/data"), path("archive"));
        QCOMPARE(result.outcome, ArchiveResult::CannotWrite);
        QCOMPARE(result.path, path("archive"));
    }

private:
    // Valid only after init has created dir.
    QString path(const QString &name) const { return dir->path() + QLatin1Char('/') + name; }
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(FolderArchiveTest)
#include "folder_archive_test.moc"
