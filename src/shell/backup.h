#pragma once

#include "platform/files/folder_archive.h"
#include "platform/files/staged_replacement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {

struct AppContext;

// Backup of the data folder into the archive "backup" and of the content
// folder into "backup1", both in the archives' folder, and their restore
// into the folder that holds them, all or nothing. Here programDir is that
// folder, the user's folder (ProgramFolders::user): the program's own
// folder in portable use.

// The archives' folder: the one last chosen (kept in programDir's file
// "backup-folder.txt"), else defaultFolder (ProgramFolders::defaultArchives).
QString archiveFolder(const QString &programDir, const QString &defaultFolder);
// False for a folder inside the data or the content folder, where an
// archive would pack itself or be replaced by a restore.
bool isUsableArchiveFolder(const QString &programDir, const QString &folder);
// Keeps folder as the archives' folder. Returns an empty text, or the
// message saying why it was not kept (not usable, or not written).
QString rememberArchiveFolder(const QString &programDir, const QString &folder);

// When the backup in folder was made (its data archive last written);
// invalid when there is none.
QDateTime backupTime(const QString &folder);

struct BackupReport {
    QString failure;      // empty on success, else the message naming what failed
    QStringList skipped;  // links and special files left out, as "data/name"
};

// Packs both folders into archiveFolder (each archive replaced only when
// complete), removing first the scratch files of earlier runs cut short.
// A record file with a rollback journal (a write cut short) is opened first,
// with loginKey where it is login-keyed, so that its journal is played back
// and the file packed is whole. The content folder is not packed after the
// data folder failed; an archive folder that is not usable is refused.
BackupReport backUpUserFolders(const QString &programDir, const QString &archiveFolder, const QString &loginKey = {},
                               const ArchiveProgress &progress = {});

struct RestoreRequest {
    QString programDir;
    QString archiveFolder;
    // The key text of the current login-keyed files (AppContext::loginKey):
    // the restored ones are keyed with it.
    QString loginKey;
    // Asked once when restored login-keyed files do not open with the login
    // key: the password the backup was made with, nothing when cancelled.
    std::function<std::optional<QString>()> askBackupPassword;
    ArchiveProgress progress;
};

// Restores both archives all or nothing. Both are verified whole (format,
// names: "backup" only below "data/", "backup1" only below "data1/", see
// ArchiveReader), their names checked against the program directory, then
// every file is written into the stage of its folder (StagedReplacement,
// one commit for both). Before the commit every staged record file directly
// in either folder must open (which plays back a rollback journal that an
// older backup packed beside it; the journal is then not restored): the login-keyed ones with the login key or
// else, re-keyed to it, with the backup's password under either keying
// (the backup's key derivation, or each file's own); the content files
// with the content password; the others with none. The data folder keeps
// the current key derivation file and its mark (none when the login key is not a
// derived one), whatever the backup held; a backup whose derivation file
// asks for costs beyond KeyDerivation's bounds is refused. Returns an empty
// text when every file was replaced, otherwise the message naming what
// failed; nothing was changed then, except after the commit, when a file
// that could not be moved in yet is left for finishInterruptedRestore()
// (restoreLeftUnfinished() is true then, and the folders are mixed until
// it succeeds). Files of the folders not in the archives stay.
QString restoreUserFolders(const RestoreRequest &request);

// True while a committed restore waits to be finished.
bool restoreLeftUnfinished(const QString &programDir);

// After a restore: opens the restored contact file, current at its first
// record, and takes its count, as the login does.
void takeRestoredContactCount(AppContext &context);

// Finishes or undoes a restore that was interrupted and removes the scratch
// files of a backup or restore cut short (in both folders and beside the
// archives, defaultArchives being the archives' folder when none was
// chosen); run at start-up before any user file is opened. Not ok() when
// a committed restore could not be finished.
StageRecovery finishInterruptedRestore(const QString &programDir, const QString &defaultArchives);

// The message for a failed archive run.
QString archiveFailureText(const ArchiveResult &result);

}  // namespace qm
