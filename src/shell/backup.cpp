#include "shell/backup.h"

#include <QDir>
#include <array>

namespace qm {
namespace {

struct ArchivedFolder {
    const char *folder;
    const char *archive;
};

constexpr std::array<ArchivedFolder, 2> kArchivedFolders = {{{"data", "backup"}, {"data1", "backup1"}}};

QString inProgram(const QString &programDir, const char *name)
{
    return programDir + QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

QString archiveFailureText(const ArchiveResult &result)
{
    const QString path = QDir::toNativeSeparators(result.path);
    switch (result.outcome) {
    case ArchiveResult::Done:
        return {};
    case ArchiveResult::CannotCreateFolder:
        return QStringLiteral("创建文件夹%1失败！").arg(path);
    case ArchiveResult::CannotCreateFile:
        return QStringLiteral("创建文件%1失败！").arg(path);
    case ArchiveResult::CannotWrite:
        return QStringLiteral("写出文件%1失败！").arg(path);
    case ArchiveResult::CannotRead:
        return QStringLiteral("读取文件%1失败！").arg(path);
    case ArchiveResult::Missing:
        return QStringLiteral("找不到备份文件%1，请先备份。").arg(path);
    case ArchiveResult::Foreign:
        return QStringLiteral("文件%1不是本程序的备份文件，没有恢复任何文件。").arg(path);
    case ArchiveResult::NewerVersion:
        return QStringLiteral("备份文件%1由更新版本的程序写成，本程序无法恢复。").arg(path);
    case ArchiveResult::Damaged:
        return QStringLiteral("备份文件%1已损坏，无法恢复。").arg(path);
    case ArchiveResult::UnsafeName:
        return QStringLiteral("备份文件中的文件名“%1”会写到程序文件夹以外，没有恢复任何文件。").arg(path);
    }
    return {};
}

QString backUpUserFolders(const QString &programDir, const ArchiveProgress &progress)
{
    for (const ArchivedFolder &pair : kArchivedFolders) {
        const ArchiveResult result =
            packFolder(inProgram(programDir, pair.folder), inProgram(programDir, pair.archive), progress);
        if (!result.ok())
            return archiveFailureText(result);
    }
    return {};
}

QString restoreUserFolders(const QString &programDir, const ArchiveProgress &progress)
{
    ArchiveReader data(inProgram(programDir, kArchivedFolders[0].archive), programDir);
    ArchiveReader content(inProgram(programDir, kArchivedFolders[1].archive), programDir);
    for (ArchiveReader *reader : {&data, &content}) {
        const ArchiveResult result = reader->verify(progress);
        if (!result.ok())
            return archiveFailureText(result);
    }
    for (ArchiveReader *reader : {&data, &content}) {
        const ArchiveResult result = reader->extract(progress);
        if (!result.ok())
            return archiveFailureText(result);
    }
    return {};
}

}  // namespace qm
