/*
 * Implements StagedReplacement: replacements are written into stage folders, flushed, then listed
 * in a marker file that appears only once complete. Once the marker exists, each staged file is
 * renamed over its original, and then the marker and the stages are removed. The marker's presence
 * is the one state that begin(), recover(), commit() and discard() all consult: with a marker the
 * moving-in is finished, without one the stages are deleted. Callers use begin(), write to
 * stagedPath(), then call commit() or discard(); finishCommitted() serves both commit() and a
 * later recover().
 */
#include "platform/files/staged_replacement.h"

#include "platform/files/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace qm {
namespace {

// Layout of the stage: the staged files in "files", the marker beside them;
// a sub-folder's own stage in its ".staged-outer".
QString stageOf(const QString &folder) { return folder + QStringLiteral("/.staged"); }
QString stagedFilesOf(const QString &stage) { return stage + QStringLiteral("/files"); }
QString markerOf(const QString &stage) { return stage + QStringLiteral("/commit"); }
QString ownStageOf(const QString &folder, const QString &subFolder)
{
    return folder + QLatin1Char('/') + subFolder + QStringLiteral("/.staged-outer");
}

// The marker: this first line, one name a line, and a last line "end".
const QByteArray kMarkerHeader = QByteArrayLiteral("staged replacement 1");
const QByteArray kMarkerEnd = QByteArrayLiteral("end");

// Splitting on "/" makes a leading, trailing or doubled slash yield an empty part, so "/x", "x/"
// and "a//b" are refused along with "." and "..". Only "/" is treated as a separator here.
bool isRelativeName(const QString &name)
{
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..");
    });
}

// Only the first part picks the root: with ownStages {"data"}, "data/sub/x.txt" is staged below
// folder/data/.staged-outer and "friend.edb" below folder/.staged/files.
QString stagedRootOf(const QString &folder, const QStringList &ownStages, const QString &name)
{
    const QString first = name.section(QLatin1Char('/'), 0, 0);
    return ownStages.contains(first) ? ownStageOf(folder, first) : stagedFilesOf(stageOf(folder));
}

// The folders from each root down to each named file, each once.
QStringList foldersOf(const QString &folder, const QStringList &ownStages, const QStringList &names, bool staged)
{
    // Each root and every folder above each file are collected, never the file itself: "a/b/c.txt"
    // unstaged gives folder, folder/a and folder/a/b. These are the folders whose entries must be
    // flushed.
    QStringList folders;
    for (const QString &name : names) {
        const QStringList parts = name.split(QLatin1Char('/'));
        QString path = staged ? stagedRootOf(folder, ownStages, name) : folder;
        folders.append(path);
        for (qsizetype part = 0; part + 1 < parts.size(); ++part)
            folders.append(path += QLatin1Char('/') + parts[part]);
    }
    folders.removeDuplicates();
    return folders;
}

bool syncFolders(const QStringList &folders)
{
    return std::all_of(folders.begin(), folders.end(), [](const QString &folder) { return syncFolder(folder); });
}

bool readMarker(const QString &marker, QStringList *names)
{
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The content ends with "end\n", so the split leaves an empty last piece.
    if (lines.size() < 3 || lines.first() != kMarkerHeader || lines[lines.size() - 2] != kMarkerEnd
        || !lines.last().isEmpty())
        return false;
    for (qsizetype index = 1; index < lines.size() - 2; ++index) {
        const QString name = QString::fromUtf8(lines[index]);
        if (!isRelativeName(name))
            return false;
        names->append(name);
    }
    return true;
}

// The marker goes through a ReplacementFile, so under its final name it is always complete.
bool writeMarker(const QString &stage, const QStringList &names)
{
    QByteArray content = kMarkerHeader + '\n';
    for (const QString &name : names)
        content += name.toUtf8() + '\n';
    content += kMarkerEnd + '\n';
    ReplacementFile marker(markerOf(stage));
    return marker.open() && marker.device().write(content) == content.size() && marker.commit();
}

void removeStages(const QString &folder, const QStringList &ownStages)
{
    for (const QString &subFolder : ownStages)
        QDir(ownStageOf(folder, subFolder)).removeRecursively();
    QDir(stageOf(folder)).removeRecursively();
}

// Renames from over to; a stage left by an older version on another file
// system than to is copied beside to and renamed from there. False with
// errno set when neither works.
bool moveIn(const QString &from, const QString &to)
{
    // When the rename fails, errno tells why; only a cross-device failure (EXDEV) falls back to
    // copying.
    if (renameOver(from, to))
        return true;
    if (errno != EXDEV)
        return false;
    QFile source(from);
    ReplacementFile copy(to);
    if (!source.open(QIODevice::ReadOnly) || !copy.open())
        return false;
    // Copies 1 MiB at a time; an empty read before the end counts as failure.
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() || copy.device().write(block) != block.size())
            return false;
    }
    // The source is removed only after the copy is committed, so an interrupted move leaves the
    // staged file to be copied again.
    return copy.commit() && QFile::remove(from);
}

StageRecovery unfinished(StageRecovery::Outcome outcome, const QString &file = {}, int error = 0)
{
    StageRecovery left;
    left.outcome = outcome;
    left.file = file;
    left.error = error;
    return left;
}

// Moves in every staged file still there, then removes the marker and the
// stages. Each step can be repeated after an interruption.
StageRecovery finishCommitted(const QString &folder, const QStringList &ownStages)
{
    const QString stage = stageOf(folder);
    QStringList names;
    if (!readMarker(markerOf(stage), &names))
        return unfinished(StageRecovery::MarkerUnreadable);
    for (const QString &name : names) {
        QString from = stagedRootOf(folder, ownStages, name) + QLatin1Char('/') + name;
        // If the file is absent below its root, the main stage's files are tried instead.
        if (!QFileInfo::exists(from))
            from = stagedFilesOf(stage) + QLatin1Char('/') + name;
        const QString to = folder + QLatin1Char('/') + name;
        // A staged file that is no longer there was moved in by an earlier try, so repeating the
        // loop after an interruption skips it.
        if (!QFileInfo::exists(from))
            continue;
        // Removed before the rename, so the new content is never left beside a journal of the
        // content it replaces.
        QFile::remove(to + QStringLiteral("-journal"));
        if (!QDir().mkpath(QFileInfo(to).absolutePath()))
            return unfinished(StageRecovery::CannotMoveIn, name, errno);
        if (!moveIn(from, to))
            return unfinished(StageRecovery::CannotMoveIn, name, errno);
    }
    // The originals' folders are flushed before the marker goes, because once the marker is gone
    // recovery no longer finishes the renames.
    if (!syncFolders(foldersOf(folder, ownStages, names, false)) || !QFile::remove(markerOf(stage)))
        return unfinished(StageRecovery::CannotFlush, {}, errno);
    // Failures from here on are ignored: without a marker, any stage left behind is simply
    // discarded by the next recover().
    syncFolder(stage);
    removeStages(folder, ownStages);
    syncFolder(folder);
    return {};
}

}  // namespace

StagedReplacement::StagedReplacement(const QString &folder, const QStringList &ownStages)
    : folder_(folder), ownStages_(ownStages)
{
}

StageRecovery StagedReplacement::recover(const QString &folder, const QStringList &ownStages)
{
    if (QFileInfo::exists(markerOf(stageOf(folder))))
        return finishCommitted(folder, ownStages);
    // No marker means no commit was reached, so the stages are deleted and every original stays as
    // it was.
    removeStages(folder, ownStages);
    return {};
}

bool StagedReplacement::isCommitted(const QString &folder) { return QFileInfo::exists(markerOf(stageOf(folder))); }

bool StagedReplacement::begin()
{
    // Any earlier run is settled first, so its committed files move in before a fresh stage is
    // made. The flushes make the new stage folders durable.
    if (!recover(folder_, ownStages_).ok() || !QDir().mkpath(stagedFilesOf(stageOf(folder_)))
        || !syncFolder(stageOf(folder_)) || !syncFolder(folder_))
        return false;
    return std::all_of(ownStages_.begin(), ownStages_.end(), [this](const QString &subFolder) {
        const QString stage = ownStageOf(folder_, subFolder);
        // Each sub-folder's stage is made inside that sub-folder, and the sub-folder itself is
        // flushed.
        return QDir().mkpath(stage) && syncFolder(QFileInfo(stage).absolutePath());
    });
}

QString StagedReplacement::stagedPath(const QString &name) const { return stagedRoot(name) + QLatin1Char('/') + name; }

QString StagedReplacement::stagedRoot(const QString &name) const { return stagedRootOf(folder_, ownStages_, name); }

bool StagedReplacement::commit(const QStringList &names)
{
    // An empty list fails at once. The && chain stops at the first name that is not relative, not
    // a regular staged file, or cannot be flushed.
    bool durable = !names.isEmpty();
    for (const QString &name : names)
        durable = durable && isRelativeName(name) && QFileInfo(stagedPath(name)).isFile() && syncFile(stagedPath(name));
    // Staged data and their folders are flushed before the marker is written; a marker pointing at
    // unflushed files could move in incomplete content.
    durable = durable && syncFolders(foldersOf(folder_, ownStages_, names, true)) && writeMarker(stageOf(folder_), names);
    if (!durable) {
        discard();
        return false;
    }
    // From here the commit is decided: failures while moving in are reported through movingIn_,
    // not by the return value.
    movingIn_ = finishCommitted(folder_, ownStages_);
    return true;
}

void StagedReplacement::discard()
{
    // With a marker present, the stage holds committed files that recover() must still move in, so
    // it is kept.
    if (!QFileInfo::exists(markerOf(stageOf(folder_))))
        removeStages(folder_, ownStages_);
}

}  // namespace qm
