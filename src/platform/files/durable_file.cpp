/*
 * Writes files so that a kill leaves either the old content or the whole new content.
 * ReplacementFile writes a randomly named scratch file beside the target, flushes it to disk,
 * renames it over the target and then syncs the folder. Scratch files left by interrupted runs are
 * recognised later by their name pattern and removed.
 */
#include "platform/files/durable_file.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qm {
namespace {

bool syncPath(const QString &path, int flags)
{
    // A folder is opened read-only with O_DIRECTORY so that its entry list can be fsynced.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

bool syncFile(const QString &path) { return syncPath(path, O_RDONLY); }

bool syncFolder(const QString &path) { return syncPath(path, O_RDONLY | O_DIRECTORY); }

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeScratchFiles(const QString &folder, bool below, const QString &of)
{
    // Matches only names of the form <target>.<8 hex digits>.part that open() creates, capturing
    // the target name for the `of` filter.
    static const QRegularExpression scratchName(QStringLiteral("^(.+)\\.[0-9a-f]{8}\\.part$"));
    QDirIterator found(folder, {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden,
                       below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (found.hasNext()) {
        const QFileInfo file = found.nextFileInfo();
        const QRegularExpressionMatch match = scratchName.match(file.fileName());
        if (match.hasMatch() && (of.isEmpty() || match.captured(1) == of) && !file.isSymLink())
            QFile::remove(file.filePath());
    }
}

ReplacementFile::ReplacementFile(const QString &target) : target_(target) {}

ReplacementFile::~ReplacementFile()
{
    if (file_.isOpen())
        file_.close();
    // An empty file name means open() was never called, so there is no scratch file to remove.
    if (!committed_ && !file_.fileName().isEmpty())
        file_.remove();
}

bool ReplacementFile::open()
{
    // A random part keeps the scratch name clear of any file of the folder.
    const QString scratch = target_ + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                     QLatin1Char('0'));
    file_.setFileName(scratch);
    // NewOnly fails rather than reusing a file that already has the scratch name.
    return file_.open(QIODevice::ReadWrite | QIODevice::NewOnly);
}

bool ReplacementFile::commit()
{
    // The data must be on disk before the rename; otherwise the target could be replaced by a file
    // whose content is not yet stored.
    if (!file_.isOpen() || !file_.flush() || ::fsync(file_.handle()) != 0)
        return false;
    file_.close();
    if (file_.error() != QFileDevice::NoError || !renameOver(file_.fileName(), target_))
        return false;
    committed_ = true;
    // The rename has already taken effect, so a failed folder sync does not make commit() return
    // false.
    syncFolder(QFileInfo(target_).absolutePath());
    return true;
}

}  // namespace qm
