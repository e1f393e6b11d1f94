#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class RecordDatabase;

// The record files of the data folder keyed with the login password, in the
// order they are re-keyed: the contact file, the twelve month files and the
// carry-over file, the diary, the two account files, then the category view.
const QStringList &loginKeyedFiles();

// Re-keys the record file at path (without ".edb") from oldPassword to
// newPassword in place; true when it then opens with newPassword.
bool rekeyRecordFile(const QString &path, const QString &oldPassword, const QString &newPassword);

struct PasswordChangeResult {
    enum Outcome {
        Changed,        // every file now opens with the new password only
        FileNotOpened,  // `file` does not open with the old password
        NotWritten,     // the re-keyed files could not be written
    };
    Outcome outcome = Changed;
    QString file;  // name of the file concerned, without ".edb"
};

// Re-keys every login-keyed file of dataFolder from oldPassword to
// newPassword (either may be empty: a plain file), all of them or none.
// Closes every file `database` holds first. Each file is copied into the
// folder's stage and re-keyed there, then all replace their originals at
// once (StagedReplacement), so that a failure or a kill at any moment leaves
// every file on the old password or every file on the new one, once the
// stage is recovered. A category view that does not open with the old
// password is made anew, empty, on the new one; any other file that does
// not fails the change, and nothing changes.
PasswordChangeResult changeDataPassword(RecordDatabase &database, const QString &dataFolder,
                                        const QString &oldPassword, const QString &newPassword);

// Finishes or undoes a change that was interrupted (see StagedReplacement);
// run at start-up before any user file is opened. False when it could not.
bool finishInterruptedPasswordChange(const QString &dataFolder);

}  // namespace qm
