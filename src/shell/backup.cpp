/*
 * Backs up the two record folders "data" and "data1" into the archive files "backup" and "backup1"
 * in an archive folder, and restores them. Backup first plays back leftover journals by opening
 * their record files, then packs each folder. Restore verifies both archives before anything is
 * staged. It extracts them into a StagedReplacement and checks that every staged record file
 * opens, re-keying login-keyed files made under another password. It then stages the current key
 * derivation and commits, discarding the stage on any refusal before commit. The chosen archive
 * folder is remembered in a text file, and an interrupted restore is finished at start-up.
 */
#include "shell/backup.h"

#include "platform/files/durable_file.h"
#include "platform/files/staged_replacement.h"
#include "platform/record_database.h"
#include "shell/app_context.h"
#include "shell/login_key.h"
#include "shell/password_change.h"
#include "shell/shell_files.h"
#include "shell/unfinished_change.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace qm {
namespace {

// Pairs a folder inside the program folder with the file name of its archive.
struct ArchivedFolder {
    const char *folder;
    const char *archive;
};

constexpr std::array<ArchivedFolder, 2> kArchivedFolders = {{{"data", "backup"}, {"data1", "backup1"}}};

// Each folder's files are staged inside it, on its own file system.
QStringList stagedFolders()
{
    QStringList folders;
    for (const ArchivedFolder &pair : kArchivedFolders)
        folders.append(QLatin1String(pair.folder));
    return folders;
}

const QString kJournalSuffix = QStringLiteral("-journal");

QString inFolder(const QString &folder, const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); }

QString rememberedFolderFile(const QString &programDir) { return programDir + QStringLiteral("/backup-folder.txt"); }

// Canonical paths resolve links and are empty for paths that do not exist, so a missing path is
// never inside. The trailing '/' means "/p/data1" does not count as inside "/p/data".
bool isInside(const QString &path, const QString &folder)
{
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && (inner == outer || inner.startsWith(outer + QLatin1Char('/')));
}

void removeArchiveScratchFiles(const QString &archiveFolder)
{
    for (const ArchivedFolder &pair : kArchivedFolders)
        removeScratchFiles(archiveFolder, false, QLatin1String(pair.archive));
}

const QString kArchivesInUserFolder = QStringLiteral("备份文件不能放在数据文件夹或内容文件夹中。");

QString nothingRestored(const QString &reason) { return reason + QStringLiteral("没有恢复任何文件。"); }

// A temporary RecordDatabase is used. Callers pass the record path without ".edb".
bool opensWith(const QString &path, const QString &password) { return RecordDatabase().open(path, password); }

// A record file is a whole number of pages of at least 512 bytes: anything
// else opens with no password at all, so none is asked for it.
bool mayBeRecordFile(const QString &diskName)
{
    const qint64 size = QFileInfo(diskName).size();
    // For example, 1536 bytes passes and 1000 bytes or an empty file fails.
    return size > 0 && size % 512 == 0;
}

// The key a record file of either folder is opened with ("data/riji.edb").
QString recordKeyOf(const QString &name, const QString &loginKey)
{
    // A name such as "data/riji.edb" splits into folder and file. Files in the content folder take
    // the content password. A file directly in "data" whose name without ".edb" is listed by
    // loginKeyedFiles takes the login key. Anything else gets the empty key.
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts[0] == QLatin1String(kArchivedFolders[1].folder))
        return AppContext::contentPassword();
    if (parts.size() == 2 && loginKeyedFiles().contains(parts[1].chopped(4)))
        return loginKey;
    return {};
}

// Opens every record file of folder that has a rollback journal beside it,
// so that the journal of a write cut short is played back and removed, and
// the file packed is whole. A journal whose file does not open (another key)
// stays, and is packed with it: the restore plays it back in its stage.
void settleJournals(const QString &programDir, const char *folder, const QString &loginKey)
{
    QDirIterator journals(inFolder(programDir, folder), {QStringLiteral("*.edb") + kJournalSuffix}, QDir::Files,
                          QDirIterator::Subdirectories);
    const QDir parent(programDir);
    while (journals.hasNext()) {
        // "…/riji.edb-journal" loses 8 + 4 characters and becomes "…/riji", the form opensWith
        // expects. ".edb" is added back for the key lookup.
        const QString recordFile = journals.next().chopped(kJournalSuffix.size() + 4);
        opensWith(recordFile, recordKeyOf(parent.relativeFilePath(recordFile + QStringLiteral(".edb")), loginKey));
    }
}

// The keys a login-keyed file of the backup may have under the password it
// was made with: the one of the backup's own derivation, and the password
// itself for a file keyed the old way.
QStringList backupKeysOf(const QString &stagedDataFolder, const QString &backupPassword)
{
    QStringList keys;
    // The derived key is tried first, then the password itself unless it is the same text.
    if (const std::optional<QString> key = loginKeyOf(stagedDataFolder, backupPassword))
        keys.append(*key);
    if (!keys.contains(backupPassword))
        keys.append(backupPassword);
    return keys;
}

// Puts the current key derivation file in the stage, or leaves the data
// folder without one when the login key is not derived (see
// restoreUserFolders). False when it cannot be staged.
bool stageCurrentKeyDerivation(const StagedReplacement &stage, QStringList &names, const RestoreRequest &request)
{
    const QString folder = QLatin1String(kArchivedFolders[0].folder) + QLatin1Char('/');
    const QString name = folder + keyDerivationFileName();
    const QString mark = folder + derivedKeyingMarkName();
    // When the login key is not a raw record key, the backup's derivation file and mark are
    // dropped from names, so commit does not install them.
    if (!isRawRecordKey(request.loginKey)) {
        names.removeAll(name);
        names.removeAll(mark);
        return true;
    }
    const QString current = request.programDir + QLatin1Char('/') + name;
    // QFile::copy does not overwrite an existing file, so any staged copy is removed first.
    QFile::remove(stage.stagedPath(name));
    if (!QDir().mkpath(QFileInfo(stage.stagedPath(name)).absolutePath()) || !QFile::copy(current, stage.stagedPath(name))
        || !writeWholeFile(stage.stagedPath(mark), derivedKeyingMark()))
        return false;
    // Both names are added so that commit moves them in even if the backup lacked them.
    for (const QString &kept : {name, mark}) {
        if (!names.contains(kept))
            names.append(kept);
    }
    return true;
}

// Checks that every staged record file directly in either folder opens, and
// re-keys to the login key the login-keyed ones made under another key
// (see restoreUserFolders). Returns an empty text, or why the restore must
// stop.
QString settleRestoredRecordFiles(const StagedReplacement &stage, QStringList &names, const RestoreRequest &request)
{
    const QString content = QLatin1String(kArchivedFolders[1].folder);
    const QString stagedData = stage.stagedPath(QLatin1String(kArchivedFolders[0].folder));
    const std::optional<KeyDerivation> backupDerivation = readKeyDerivation(stagedData);
    // An over-costly derivation is refused before any key is tried with it.
    if (backupDerivation && !backupDerivation->withinBounds()) {
        LoginKey refused;
        refused.outcome = LoginKey::DerivationTooCostly;
        refused.derivation = *backupDerivation;
        return nothingRestored(QStringLiteral("备份中的") + loginKeyProblemText(refused));
    }
    QStringList otherKey;
    for (const QString &name : std::as_const(names)) {
        const QStringList parts = name.split(QLatin1Char('/'));
        // Only .edb files directly inside a folder are checked. "data/sub/a.edb" and
        // "data/riji.edb-journal" are skipped.
        if (parts.size() != 2 || !parts[1].endsWith(QStringLiteral(".edb")))
            continue;
        const QString staged = stage.stagedPath(name).chopped(4);
        bool opens;
        // A file that cannot be a record file would open with any password, so it is refused
        // outright.
        if (!mayBeRecordFile(stage.stagedPath(name)))
            opens = false;
        else if (parts[0] == content)
            opens = opensWith(staged, AppContext::contentPassword());
        else if (loginKeyedFiles().contains(parts[1].chopped(4))) {
            // Login-keyed files that fail are collected so the backup password is asked for only
            // once, after the loop.
            if (!opensWith(staged, request.loginKey))
                otherKey.append(name);
            continue;
        } else
            opens = opensWith(staged, QString());
        if (!opens)
            return nothingRestored(QStringLiteral("备份中的数据文件“%1”无法打开，").arg(name));
    }
    if (!otherKey.isEmpty()) {
        // The password is asked for only when some file needs it; having no callback counts the
        // same as a cancel.
        const std::optional<QString> backupPassword =
            request.askBackupPassword ? request.askBackupPassword() : std::optional<QString>();
        if (!backupPassword)
            return nothingRestored(
                QStringLiteral("备份中的数据文件“%1”无法用现在的密码打开，也没有输入备份时的密码，").arg(otherKey.first()));
        const QStringList backupKeys = backupKeysOf(stagedData, *backupPassword);
        for (const QString &name : std::as_const(otherKey)) {
            const QString staged = stage.stagedPath(name).chopped(4);
            // The keys are tried in order until rekeyRecordFile succeeds. If none works, the whole
            // restore stops.
            if (std::none_of(backupKeys.begin(), backupKeys.end(),
                             [&](const QString &key) { return rekeyRecordFile(staged, key, request.loginKey); }))
                return nothingRestored(
                    QStringLiteral("备份中的数据文件“%1”用现在的密码和备份时的密码都无法打开，").arg(name));
        }
    }
    // Opening played back the journals that older backups packed with
    // their files; they are gone from the stage.
    names.removeIf([&](const QString &name) {
        return name.endsWith(kJournalSuffix) && !QFileInfo::exists(stage.stagedPath(name));
    });
    // This must run after re-keying: backupKeysOf reads the backup's derivation from the stage,
    // and this step overwrites it.
    if (!stageCurrentKeyDerivation(stage, names, request))
        return nothingRestored(QStringLiteral("恢复的文件无法写入磁盘，"));
    return {};
}

// The failure of a step that wrote into the stage, naming the file it was
// to replace.
QString stagedFailureText(ArchiveResult result, const QString &stagedRoot, const QString &programDir)
{
    // The staged root prefix is replaced by programDir, so the message names the file the user
    // knows.
    if (result.path.startsWith(stagedRoot))
        result.path = programDir + result.path.mid(stagedRoot.size());
    return nothingRestored(archiveFailureText(result));
}

}  // namespace

QString archiveFolder(const QString &programDir, const QString &defaultFolder)
{
    QFile remembered(rememberedFolderFile(programDir));
    if (remembered.open(QIODevice::ReadOnly)) {
        // Trimming drops the newline written by rememberArchiveFolder. The stored folder is
        // checked again, and the default is used when it is unreadable, empty or inside a record
        // folder.
        const QString folder = QString::fromUtf8(remembered.readAll()).trimmed();
        if (!folder.isEmpty() && isUsableArchiveFolder(programDir, folder))
            return folder;
    }
    return defaultFolder;
}

bool isUsableArchiveFolder(const QString &programDir, const QString &folder)
{
    return std::none_of(kArchivedFolders.begin(), kArchivedFolders.end(), [&](const ArchivedFolder &pair) {
        return isInside(folder, inFolder(programDir, pair.folder));
    });
}

QString rememberArchiveFolder(const QString &programDir, const QString &folder)
{
    if (!isUsableArchiveFolder(programDir, folder))
        return kArchivesInUserFolder;
    // The folder is stored as a cleaned absolute path in UTF-8 followed by a newline.
    const QByteArray content = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toUtf8() + '\n';
    ReplacementFile file(rememberedFolderFile(programDir));
    // A folder that is not an existing directory, a short write or a failed commit all give the
    // same message.
    if (!QFileInfo(folder).isDir() || !file.open() || file.device().write(content) != content.size() || !file.commit())
        return QStringLiteral("无法记住所选的位置%1。").arg(QDir::toNativeSeparators(folder));
    return {};
}

QDateTime backupTime(const QString &folder)
{
    // Only the "backup" archive's modification time counts. An invalid QDateTime means no backup
    // exists there.
    const QFileInfo archive(inFolder(folder, kArchivedFolders[0].archive));
    return archive.isFile() ? archive.lastModified() : QDateTime();
}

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
        // These two outcomes report the name as written inside the archive rather than a native
        // file path.
        return QStringLiteral("备份文件中的“%1”不是可以恢复的文件名，没有恢复任何文件。").arg(result.path);
    case ArchiveResult::Misplaced:
        return QStringLiteral("备份文件中的“%1”与现有的文件夹、文件或链接冲突，没有恢复任何文件。").arg(result.path);
    }
    return {};
}

BackupReport backUpUserFolders(const QString &programDir, const QString &archiveFolder, const QString &loginKey,
                               const ArchiveProgress &progress)
{
    BackupReport report;
    if (!isUsableArchiveFolder(programDir, archiveFolder)) {
        report.failure = kArchivesInUserFolder;
        return report;
    }
    // Leftover scratch files for both archive names are cleared before packing.
    removeArchiveScratchFiles(archiveFolder);
    for (const ArchivedFolder &pair : kArchivedFolders) {
        // Journals are settled just before each folder is packed, so the packed files are whole.
        settleJournals(programDir, pair.folder, loginKey);
        const ArchiveResult result =
            packFolder(inFolder(programDir, pair.folder), inFolder(archiveFolder, pair.archive), progress);
        if (!result.ok()) {
            report.failure = archiveFailureText(result);
            // Packing stops at the first failure. The report keeps the skipped count of the
            // folders packed before it.
            break;
        }
        report.skipped += result.skipped;
    }
    return report;
}

QString restoreUserFolders(const RestoreRequest &request)
{
    const QString &programDir = request.programDir;
    if (!isUsableArchiveFolder(programDir, request.archiveFolder))
        return kArchivesInUserFolder;
    ArchiveReader data(inFolder(request.archiveFolder, kArchivedFolders[0].archive),
                       QLatin1String(kArchivedFolders[0].folder));
    ArchiveReader content(inFolder(request.archiveFolder, kArchivedFolders[1].archive),
                          QLatin1String(kArchivedFolders[1].folder));
    const std::array<ArchiveReader *, 2> readers = {&data, &content};
    QStringList names;
    // Both archives are verified and placed before the stage begins, so a bad archive changes
    // nothing on disk.
    for (ArchiveReader *reader : readers) {
        ArchiveResult result = reader->verify(request.progress);
        if (result.ok())
            result = reader->checkPlacement(programDir);
        if (!result.ok())
            return archiveFailureText(result);
        names += reader->names();
    }
    StagedReplacement stage(programDir, stagedFolders());
    if (!stage.begin())
        return nothingRestored(QStringLiteral("创建文件夹%1失败！").arg(QDir::toNativeSeparators(stage.stagedRoot())));
    // Index i pairs kArchivedFolders[i] with readers[i]: data first, then content.
    for (std::size_t index = 0; index < readers.size(); ++index) {
        const QString root = stage.stagedRoot(QLatin1String(kArchivedFolders[index].folder));
        const ArchiveResult result = readers[index]->extract(root, request.progress);
        if (!result.ok()) {
            stage.discard();
            return stagedFailureText(result, root, programDir);
        }
    }
    const QString refusal = settleRestoredRecordFiles(stage, names, request);
    if (!refusal.isEmpty()) {
        stage.discard();
        return refusal;
    }
    if (!stage.commit(names))
        return nothingRestored(QStringLiteral("恢复的文件无法写入磁盘，"));
    // Commit succeeded but moving in did not finish; the committed stage is completed by
    // finishInterruptedRestore at the next start.
    if (!stage.movingIn().ok())
        return QStringLiteral("恢复没有完成：%1。程序将退出，下次启动时再试。").arg(stageLeftText(stage.movingIn()));
    return {};
}

bool restoreLeftUnfinished(const QString &programDir)
{
    // A committed stage still present in the program folder means a restore was not finished.
    return StagedReplacement::isCommitted(programDir);
}

void takeRestoredContactCount(AppContext &context)
{
    const QString contacts = contactFilePath(context);
    // Every open record file is closed first, so the count comes from the restored contacts file
    // opened with the login key.
    context.database.closeAll();
    context.database.open(contacts, context.loginKey);
    context.database.makeCurrent(contacts);
    context.database.goFirst();
    context.contactCount = context.database.recordCount();
}

StageRecovery finishInterruptedRestore(const QString &programDir, const QString &defaultArchives)
{
    // The stage is recovered first. Scratch files are then cleared from both record folders, the
    // program folder and the remembered or default archive folder.
    const StageRecovery recovered = StagedReplacement::recover(programDir, stagedFolders());
    for (const ArchivedFolder &pair : kArchivedFolders)
        removeScratchFiles(inFolder(programDir, pair.folder), true);
    removeArchiveScratchFiles(programDir);
    removeArchiveScratchFiles(archiveFolder(programDir, defaultArchives));
    return recovered;
}

}  // namespace qm
