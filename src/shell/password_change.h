#pragma once

#include "platform/derived_key.h"
#include "platform/files/staged_replacement.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

class RecordDatabase;

// The record files of the data folder keyed with the login password, in the
// order they are re-keyed: the contact file, the twelve month files and the
// carry-over file, the diary, the two account files, then the category view.
const QStringList &loginKeyedFiles();

// Re-keys the record file at path (without ".edb") from the key text oldKey
// to newKey in place; true when it then opens with newKey.
bool rekeyRecordFile(const QString &path, const QString &oldKey, const QString &newKey);

struct PasswordChangeResult {
    enum Outcome {
        Changed,        // every file now opens with the new password only
        FileNotOpened,  // `file` does not open with the old password
        NotWritten,     // the re-keyed files could not be written
        Unfinished,     // committed, but `left` could not be moved in yet (the next start tries again)
    };
    Outcome outcome = Changed;
    QString file;  // name of the file concerned, without ".edb"
    StageRecovery left;

    static PasswordChangeResult failed(Outcome outcome, const QString &file = {})
    {
        PasswordChangeResult result;
        result.outcome = outcome;
        result.file = file;
        return result;
    }
};

// Re-keys every login-keyed file of dataFolder from the key text oldKey to
// newKey (see isRawRecordKey(); an empty key is a plain file), all of them
// or none, and with them writes the folder's key derivation file and its
// mark (derivedKeyingMarkName()) when a derivation is given (the one newKey
// came from). Closes every file
// `database` holds first. Each file is copied into the folder's stage and
// re-keyed there, then all replace their originals at once
// (StagedReplacement), so that a failure or a kill at any moment leaves
// every file on the old key or every file on the new one, once the stage is
// recovered. A category view that does not open with the old key is made
// anew, empty, on the new one; any other file that does not fails the
// change, and nothing changes.
PasswordChangeResult rekeyDataFolder(RecordDatabase &database, const QString &dataFolder, const QString &oldKey,
                                     const QString &newKey, const std::optional<KeyDerivation> &derivation);

// Changes the login password of dataFolder from oldPassword to newPassword
// (either may be empty: plain files) by rekeyDataFolder(): the old key is
// the folder's (loginKeyOf()), the new one comes from a fresh derivation
// with a new salt. A folder keyed the old way is moved to the derivation
// with the change.
PasswordChangeResult changeDataPassword(RecordDatabase &database, const QString &dataFolder,
                                        const QString &oldPassword, const QString &newPassword);

// Finishes or undoes a change that was interrupted (see StagedReplacement);
// run at start-up before any user file is opened. Not ok() when a
// committed change could not be finished: the folder is mixed until it is.
StageRecovery finishInterruptedPasswordChange(const QString &dataFolder);

}  // namespace qm
