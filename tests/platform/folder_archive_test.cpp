#include "platform/files/folder_archive.h"
#include "support/file_contents.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>
#include <zstd.h>

using qm::ArchiveReader;
using qm::ArchiveResult;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

// Every file below a folder with its content, by path relative to it.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// An archive written straight from the documented format, for names and
// versions our writer never makes.
QByteArray entry(const QByteArray &bytes)
{
    QByteArray frame(qsizetype(ZSTD_compressBound(size_t(bytes.size()))), Qt::Uninitialized);
    frame.resize(qsizetype(ZSTD_compress(frame.data(), size_t(frame.size()), bytes.constData(), size_t(bytes.size()), 1)));
    QByteArray header(20, Qt::Uninitialized);
    qToLittleEndian(quint64(bytes.size()), header.data());
    qToLittleEndian(quint64(frame.size()), header.data() + 8);
    qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))),
                    header.data() + 16);
    return header + frame;
}

QByteArray handMadeArchive(const QList<QPair<QByteArray, QByteArray>> &files, quint32 version = 1)
{
    QByteArray archive("\x89QMA\r\n\x1a\n", 8);
    QByteArray numbers(12, Qt::Uninitialized);
    qToLittleEndian(version, numbers.data());
    qToLittleEndian(quint64(files.size()), numbers.data() + 4);
    archive += numbers;
    for (const auto &file : files)
        archive += entry(file.first);
    for (const auto &file : files)
        archive += entry(file.second);
    return archive;
}

}  // namespace

class FolderArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QVERIFY(qm::packFolder(path("source/data"), path("archive")).ok());

        ArchiveReader reader(path("archive"), path("destination"));
        QVERIFY(reader.verify().ok());
        QCOMPARE(reader.names(), (QStringList{"data/.hidden", "data/riji.edb", "data/a/y/联系人.bin", "data/b/x.txt"}));
        QVERIFY(reader.extract().ok());
        QMap<QString, QByteArray> expected = tree(path("source"));
        expected.remove("data/.git/config");
        expected.insert("data/kept.txt", "already there");
        QCOMPARE(tree(path("destination")), expected);
        QVERIFY(!QFileInfo::exists(path("destination/data/empty")));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"archive"});
    }

    void missingFolderGivesAnEmptyArchive()
    {
        QVERIFY(qm::packFolder(path("nothing/data1"), path("archive")).ok());
        ArchiveReader reader(path("archive"), path("destination"));
        QVERIFY(reader.verify().ok());
        QVERIFY(reader.names().isEmpty());
    }

    // Whatever is wrong with an archive, verify() refuses it and nothing
    // below the destination changes.
    void refusesBadArchivesWritingNothing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("named");
        const QByteArray good = handMadeArchive({{"data/a.txt", QByteArray(5000, 'a')}, {"data/b.txt", "bee"}});
        QByteArray flippedContent = good;
        flippedContent[good.size() - 3] = char(flippedContent[good.size() - 3] ^ 0x10);
        QByteArray flippedName = good;
        const qsizetype nameAt = good.indexOf("data/a.txt");
        QVERIFY(nameAt > 0);
        flippedName[nameAt + 5] = 'A';
        QByteArray flippedCount = good;
        flippedCount[12] = char(3);
        const auto unsafe = [](const QByteArray &name) { return handMadeArchive({{"data/ok.txt", "ok"}, {name, "x"}}); };
        QTest::newRow("cut at the end") << good.left(good.size() - 1) << int(ArchiveResult::Damaged) << "";
        QTest::newRow("cut in the names") << good.left(40) << int(ArchiveResult::Damaged) << "";
        QTest::newRow("cut in the header") << good.left(12) << int(ArchiveResult::Damaged) << "";
        QTest::newRow("bit flipped in a content") << flippedContent << int(ArchiveResult::Damaged) << "";
        QTest::newRow("byte changed in a name") << flippedName << int(ArchiveResult::Damaged) << "";
        QTest::newRow("count changed") << flippedCount << int(ArchiveResult::Damaged) << "";
        QTest::newRow("bytes after the last entry") << good + "more" << int(ArchiveResult::Damaged) << "";
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 not ours at all") << int(ArchiveResult::Foreign) << "";
        QTest::newRow("empty file") << QByteArray() << int(ArchiveResult::Foreign) << "";
        QTest::newRow("later version") << handMadeArchive({{"data/a", "a"}}, 2) << int(ArchiveResult::NewerVersion) << "";
        QTest::newRow("parent folder") << unsafe("../x") << int(ArchiveResult::UnsafeName) << "../x";
        QTest::newRow("parent inside") << unsafe("data/../../x") << int(ArchiveResult::UnsafeName) << "data/../../x";
        QTest::newRow("backslash parent") << unsafe("data\\..\\..\\x") << int(ArchiveResult::UnsafeName) << "data\\..\\..\\x";
        QTest::newRow("absolute") << unsafe("/tmp/x") << int(ArchiveResult::UnsafeName) << "/tmp/x";
        QTest::newRow("drive") << unsafe("C:\\x") << int(ArchiveResult::UnsafeName) << "C:\\x";
        QTest::newRow("empty name") << unsafe("") << int(ArchiveResult::UnsafeName) << "";
        QTest::newRow("invalid text") << unsafe("data/\xff.txt") << int(ArchiveResult::UnsafeName) << "data/\uFFFD.txt";
    }

    void refusesBadArchivesWritingNothing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, outcome);
        QFETCH(QString, named);
        QVERIFY(writeFile(path("archive"), archive));
        const QMap<QString, QByteArray> before = tree(path("destination"));
        ArchiveReader reader(path("archive"), path("destination"));
        const ArchiveResult result = reader.verify();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.path, outcome == ArchiveResult::UnsafeName ? named : path("archive"));
        QVERIFY(!reader.extract().ok());
        QCOMPARE(tree(path("destination")), before);
    }

    void refusesAMissingArchive()
    {
        ArchiveReader reader(path("archive"), path("destination"));
        const ArchiveResult result = reader.verify();
        QCOMPARE(result.outcome, ArchiveResult::Missing);
        QCOMPARE(result.path, path("archive"));
    }

    // A link inside the destination cannot carry a file outside it.
    void refusesANameThroughALinkLeadingOut()
    {
        QVERIFY(QDir().mkpath(path("outside")));
        QVERIFY(QFile::link(path("outside"), path("destination/linked")));
        QVERIFY(writeFile(path("archive"), handMadeArchive({{"linked/x.txt", "x"}})));
        ArchiveReader reader(path("archive"), path("destination"));
        QCOMPARE(reader.verify().outcome, ArchiveResult::UnsafeName);
        QVERIFY(QDir(path("outside")).isEmpty());
    }

    void readOnlyFilesAreReplaced()
    {
        const QString target = path("destination/data/kept.txt");
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        QVERIFY(writeFile(path("archive"), handMadeArchive({{"data/kept.txt", "restored"}})));
        ArchiveReader reader(path("archive"), path("destination"));
        QVERIFY(reader.verify().ok());
        QVERIFY(reader.extract().ok());
        QCOMPARE(readFile(target), QByteArray("restored"));
    }

    // A pack that fails midway (here: a file that cannot be read) leaves the
    // previous archive whole and no scratch file behind.
    void failedPackKeepsThePreviousArchive()
    {
        QVERIFY(writeFile(path("archive"), "the previous archive"));
        QVERIFY(writeFile(path("source/data/a.txt"), randomBytes(1 << 20)));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path("source/data/unreadable")));
        const ArchiveResult result = qm::packFolder(path("source/data"), path("archive"));
        QCOMPARE(result.outcome, ArchiveResult::CannotRead);
        QCOMPARE(result.path, path("source/data/unreadable"));
        QCOMPARE(readFile(path("archive")), QByteArray("the previous archive"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"archive"});
    }

    void archiveThatIsAFolderCannotBeWritten()
    {
        QVERIFY(QDir().mkpath(path("archive/inside")));
        QVERIFY(writeFile(path("source/data/a.txt"), "a"));
        const ArchiveResult result = qm::packFolder(path("source/data"), path("archive"));
        QCOMPARE(result.outcome, ArchiveResult::CannotWrite);
        QCOMPARE(result.path, path("archive"));
    }

private:
    QString path(const QString &name) const { return dir->path() + QLatin1Char('/') + name; }
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(FolderArchiveTest)
#include "folder_archive_test.moc"
