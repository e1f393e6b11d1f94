/*
 * Re-keys the data folder's login-keyed record files all or none. changeDataPassword finds the old
 * key with loginKeyOf and takes the new one from a fresh derivation, or uses an empty key for
 * plain files. It then calls rekeyDataFolder, which copies each file named by loginKeyedFiles into
 * a StagedReplacement stage and re-keys the copy with rekeyRecordFile. The derivation and its mark
 * are staged beside the copies, and one commit moves everything in.
 * finishInterruptedPasswordChange hands a change cut short by a crash to the stage's own recovery.
 */
#include "shell/password_change.h"

#include "platform/files/durable_file.h"
#include "platform/files/staged_replacement.h"
#include "platform/record_database.h"
#include "shell/login_key.h"

#include <QFile>

namespace qm {
namespace {

const QString kContactFile = QStringLiteral("friend");
// The one file rebuilt when it will not open: made empty, with the contact file's fields.
const QString kCategoryView = QStringLiteral("friend0");
// Made on first use: a data folder from before it existed has none.
const QString kMailSettings = QStringLiteral("my2");

// The record API takes paths without ".edb"; file copies need the name on disk.
QString diskName(const QString &path) { return path + QStringLiteral(".edb"); }

}  // namespace

bool rekeyRecordFile(const QString &path, const QString &oldKey, const QString &newKey)
{
    {
        // The scope ends this handle before the file is opened again with newKey, so the check
        // starts from a fresh open.
        RecordDatabase file;
        if (!file.open(path, oldKey))
            return false;
        file.makeCurrent(path);
        file.setPassword(newKey);
    }
    // The re-key counts only when the new key actually opens the file.
    return RecordDatabase().open(path, newKey);
}

const QStringList &loginKeyedFiles()
{
    // Built once, on the first call.
    static const QStringList files = [] {
        QStringList names = {kContactFile};
        for (int month = 1; month <= 13; ++month)
            names.append(QStringLiteral("yuan%1").arg(month));
        // The contact file comes first and the category view last, so the contact fields are known
        // by the time the view may need rebuilding; the loop gives yuan1 to yuan13.
        names << QStringLiteral("riji") << QStringLiteral("my") << QStringLiteral("my1") << kMailSettings << kCategoryView;
        return names;
    }();
    return files;
}

PasswordChangeResult rekeyDataFolder(RecordDatabase &database, const QString &dataFolder, const QString &oldKey,
                                     const QString &newKey, const std::optional<KeyDerivation> &derivation)
{
    // No handle of database may hold a file open while the files are copied and later replaced.
    database.closeAll();
    StagedReplacement stage(dataFolder);
    if (!stage.begin())
        return PasswordChangeResult::failed(PasswordChangeResult::NotWritten);
    QList<FieldSpec> contactFields;
    QStringList staged;
    for (const QString &name : loginKeyedFiles()) {
        const QString path = dataFolder + QLatin1Char('/') + name;
        const QString copy = stage.stagedPath(name);
        // A folder without mail settings keeps having none: nothing is staged for it.
        if (name == kMailSettings && !QFile::exists(diskName(path)))
            continue;
        bool opened = false;
        {
            // Opening also settles a write that a crash left unfinished
            // before the file is copied.
            RecordDatabase original;
            opened = original.open(path, oldKey);
            original.makeCurrent(path);
            // The contact file's fields are kept in case the category view must be made anew later
            // in the loop.
            if (name == kContactFile)
                contactFields = original.fields();
        }
        bool written;
        // Each original is copied as it is and only the copy is re-keyed, so the folder stays on
        // the old key until the commit.
        if (opened)
            written = QFile::copy(diskName(path), diskName(copy)) && rekeyRecordFile(copy, oldKey, newKey);
        else if (name == kCategoryView)
            written = RecordDatabase::create(copy, newKey, contactFields);
        else {
            // Discarding the stage leaves every original untouched.
            stage.discard();
            return PasswordChangeResult::failed(PasswordChangeResult::FileNotOpened, name);
        }
        if (!written) {
            stage.discard();
            return PasswordChangeResult::failed(PasswordChangeResult::NotWritten, name);
        }
        // Staged with ".edb" because the commit moves the files on disk.
        staged.append(diskName(name));
    }
    // The derivation and its mark go into the same commit as the re-keyed files, so they appear
    // together with them; without a derivation neither is written.
    if (derivation) {
        if (!writeWholeFile(stage.stagedPath(keyDerivationFileName()), derivation->toText())
            || !writeWholeFile(stage.stagedPath(derivedKeyingMarkName()), derivedKeyingMark())) {
            stage.discard();
            return PasswordChangeResult::failed(PasswordChangeResult::NotWritten);
        }
        staged << keyDerivationFileName() << derivedKeyingMarkName();
    }
    if (!stage.commit(staged))
        return PasswordChangeResult::failed(PasswordChangeResult::NotWritten);
    // Committed, but some files are still outside the folder. stage.movingIn() says which, and the
    // next start's recovery finishes the move.
    if (!stage.movingIn().ok()) {
        PasswordChangeResult result = PasswordChangeResult::failed(PasswordChangeResult::Unfinished);
        result.left = stage.movingIn();
        return result;
    }
    // A default result is Changed.
    return {};
}

PasswordChangeResult changeDataPassword(RecordDatabase &database, const QString &dataFolder,
                                        const QString &oldPassword, const QString &newPassword)
{
    database.closeAll();
    // A folder whose derivation cannot be used is reported like a wrong password: the contact file
    // does not open.
    const std::optional<QString> oldKey = loginKeyOf(dataFolder, oldPassword);
    if (!oldKey)
        return PasswordChangeResult::failed(PasswordChangeResult::FileNotOpened, kContactFile);
    if (newPassword.isEmpty()) {
        // Empty new password: empty key and no derivation, so the files become plain.
        const PasswordChangeResult result = rekeyDataFolder(database, dataFolder, *oldKey, QString(), std::nullopt);
        // Plain files need no derivation; one left behind would be ignored.
        if (result.outcome == PasswordChangeResult::Changed) {
            // The mark goes first: a mark left without its derivation file would make
            // derivationIsLost report the now-plain folder as lost.
            QFile::remove(dataFolder + QLatin1Char('/') + derivedKeyingMarkName());
            QFile::remove(dataFolder + QLatin1Char('/') + keyDerivationFileName());
        }
        return result;
    }
    const KeyDerivation derivation = KeyDerivation::fresh();
    const QString newKey = derivation.rawKey(newPassword);
    // An empty key from the fresh derivation fails with NotWritten before any file is touched.
    if (newKey.isEmpty())
        return PasswordChangeResult::failed(PasswordChangeResult::NotWritten);
    return rekeyDataFolder(database, dataFolder, *oldKey, newKey, derivation);
}

StageRecovery finishInterruptedPasswordChange(const QString &dataFolder)
{
    // Run before any user file is opened, so no file is read while the folder is mixed.
    return StagedReplacement::recover(dataFolder);
}

}  // namespace qm
