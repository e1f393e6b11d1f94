#include "platform/files/staged_replacement.h"

#include "platform/files/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qm {
namespace {

// Layout of the stage: the staged files in "files", the marker beside them.
QString stageOf(const QString &folder) { return folder + QStringLiteral("/.staged"); }
QString stagedFilesOf(const QString &stage) { return stage + QStringLiteral("/files"); }
QString markerOf(const QString &stage) { return stage + QStringLiteral("/commit"); }

// The marker: this first line, one name a line, and a last line "end".
const QByteArray kMarkerHeader = QByteArrayLiteral("staged replacement 1");
const QByteArray kMarkerEnd = QByteArrayLiteral("end");

bool isRelativeName(const QString &name)
{
    if (name.contains(QChar(0)) || name.contains(QLatin1Char('\n')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..");
    });
}

// The folders from root down to each named file, each once.
QStringList foldersOf(const QString &root, const QStringList &names)
{
    QStringList folders = {root};
    for (const QString &name : names) {
        const QStringList parts = name.split(QLatin1Char('/'));
        QString folder = root;
        for (qsizetype part = 0; part + 1 < parts.size(); ++part)
            folders.append(folder += QLatin1Char('/') + parts[part]);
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

bool writeMarker(const QString &stage, const QStringList &names)
{
    QByteArray content = kMarkerHeader + '\n';
    for (const QString &name : names)
        content += name.toUtf8() + '\n';
    content += kMarkerEnd + '\n';
    ReplacementFile marker(markerOf(stage));
    return marker.open() && marker.device().write(content) == content.size() && marker.commit();
}

// Moves in every staged file still there, then removes the marker and the
// stage. Each step can be repeated after an interruption.
bool finishCommitted(const QString &folder, const QString &stage)
{
    QStringList names;
    if (!readMarker(markerOf(stage), &names))
        return false;
    const QString staged = stagedFilesOf(stage);
    for (const QString &name : names) {
        const QString from = staged + QLatin1Char('/') + name;
        const QString to = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(from))
            continue;
        QFile::remove(to + QStringLiteral("-journal"));
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !renameOver(from, to))
            return false;
    }
    if (!syncFolders(foldersOf(folder, names)) || !QFile::remove(markerOf(stage)))
        return false;
    syncFolder(stage);
    QDir(stage).removeRecursively();
    syncFolder(folder);
    return true;
}

}  // namespace

StagedReplacement::StagedReplacement(const QString &folder) : folder_(folder), stage_(stageOf(folder)) {}

bool StagedReplacement::recover(const QString &folder)
{
    const QString stage = stageOf(folder);
    if (!QFileInfo(stage).isDir())
        return true;
    if (QFileInfo::exists(markerOf(stage)))
        return finishCommitted(folder, stage);
    return QDir(stage).removeRecursively();
}

bool StagedReplacement::begin()
{
    return recover(folder_) && QDir().mkpath(stagedFilesOf(stage_)) && syncFolder(stage_) && syncFolder(folder_);
}

QString StagedReplacement::stagedPath(const QString &name) const { return stagedRoot() + QLatin1Char('/') + name; }

QString StagedReplacement::stagedRoot() const { return stagedFilesOf(stage_); }

bool StagedReplacement::commit(const QStringList &names)
{
    bool durable = !names.isEmpty();
    for (const QString &name : names)
        durable = durable && isRelativeName(name) && QFileInfo(stagedPath(name)).isFile() && syncFile(stagedPath(name));
    durable = durable && syncFolders(foldersOf(stagedRoot(), names)) && writeMarker(stage_, names);
    if (!durable) {
        discard();
        return false;
    }
    finishCommitted(folder_, stage_);
    return true;
}

void StagedReplacement::discard()
{
    if (!QFileInfo::exists(markerOf(stage_)))
        QDir(stage_).removeRecursively();
}

}  // namespace qm
