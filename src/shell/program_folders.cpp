/*
 * Decides at start-up where shipped files, user data, scratch files and default backups lie, and
 * prepares the user's folders. ProgramFolderFacts::of and FolderEnvironment::current gather facts
 * from the disk and the environment. decideProgramFolders turns those facts into a ProgramFolders
 * without touching the disk itself. makePrivateFolder and userCopyOfContentFile then act on the
 * folders it decided.
 */
#include "shell/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {
namespace {

const QString kFolderName = QStringLiteral("quillmere");

// An XDG base folder: the variable when it is an absolute path, else the
// default below home; empty without either.
QString baseFolder(const QString &variable, const QString &home, const QString &underHome)
{
    // A relative variable falls back to the home default. For example, XDG_DATA_HOME="share" with
    // home /home/a gives /home/a/.local/share.
    if (QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QLatin1Char('/') + underHome);
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

}  // namespace

ProgramFolders ProgramFolders::allIn(const QString &folder)
{
    // Fields in order: shipped, user, scratch, defaultArchives, and portable set to true.
    return {folder, folder, folder, folder, true};
}

FolderEnvironment FolderEnvironment::current()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location is kept only when it exists as a folder; otherwise it is empty.
    return {qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CACHE_HOME"),
            QFileInfo(documents).isDir() ? QDir::cleanPath(documents) : QString()};
}

ProgramFolderFacts ProgramFolderFacts::of(const QString &executableDir)
{
    const QString program = QDir::cleanPath(executableDir);
    // Portable only when both the program folder and its "data" folder are writable.
    return {program, isWritableFolder(program) && isWritableFolder(program + QStringLiteral("/data")),
            QFileInfo(program + QStringLiteral("/pictures")).isDir()};
}

ProgramFolders decideProgramFolders(const ProgramFolderFacts &facts, const FolderEnvironment &environment)
{
    const QString program = QDir::cleanPath(facts.executableDir);
    if (facts.holdsWritableData)
        return ProgramFolders::allIn(program);

    ProgramFolders folders;
    folders.shipped = facts.holdsPictures
                          ? program
                          : QDir::cleanPath(program + QStringLiteral("/../share/") + kFolderName);
    const QString dataHome = baseFolder(environment.dataHome, environment.home, QStringLiteral(".local/share"));
    const QString cacheHome = baseFolder(environment.cacheHome, environment.home, QStringLiteral(".cache"));
    if (!dataHome.isEmpty())
        folders.user = dataHome + QLatin1Char('/') + kFolderName;
    // Without a cache home the scratch folder is the user folder, which may itself be empty.
    folders.scratch = cacheHome.isEmpty() ? folders.user : cacheHome + QLatin1Char('/') + kFolderName;
    // Backups default to the documents folder, or to home when there is none.
    folders.defaultArchives = environment.documents.isEmpty() ? environment.home : environment.documents;
    return folders;
}

bool makePrivateFolder(const QString &folder)
{
    // An existing folder counts as made and keeps its mode.
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // Missing parents get the default mode; only the folder itself is made owner-only.
    return QDir().mkpath(parent)
           && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString userCopyOfContentFile(const ProgramFolders &folders, const QString &name)
{
    const QString copy = folders.user + QStringLiteral("/data1/") + name;
    const QString disk = copy + QStringLiteral(".edb");
    // An existing user copy is kept and never overwritten from the shipped file.
    if (QFileInfo::exists(disk))
        return copy;
    const QString shipped = folders.shipped + QStringLiteral("/data1/") + name + QStringLiteral(".edb");
    const QString building = disk + QStringLiteral(".copy");
    // The copy is built under a ".copy" name and renamed only once complete, so a half-made copy
    // never passes for the user's file. A leftover from an earlier try is removed first because
    // QFile::copy will not overwrite.
    QFile::remove(building);
    // Shipped files are read-only; the copy is the user's to change.
    const bool copied = QDir().mkpath(folders.user + QStringLiteral("/data1")) && QFile::copy(shipped, building)
                        && QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner)
                        && QFile::rename(building, disk);
    // Any failed step removes the partial copy and returns empty.
    if (!copied) {
        QFile::remove(building);
        return {};
    }
    return copy;
}

}  // namespace qm
