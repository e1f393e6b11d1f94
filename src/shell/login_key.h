#pragma once

#include "platform/derived_key.h"
#include "shell/password_change.h"

#include <QString>
#include <optional>

namespace qm {

class RecordDatabase;

// How the login-keyed files of a data folder are keyed. A folder with the
// plain file "key-derivation" has every such file keyed with the raw key
// that its derivation gives for the login password (one derivation per
// login); a folder without it is keyed the old way, each file deriving its
// own key from the password. An empty password keys no file: they are plain.

// Name of the derivation's file in the data folder.
inline const QString &keyDerivationFileName()
{
    static const QString name = QStringLiteral("key-derivation");
    return name;
}

// Name of the plain file written with the derivation's file: it marks a
// folder keyed through a derivation, so that the loss of the derivation's
// file can be told from a wrong password.
inline const QString &derivedKeyingMarkName()
{
    static const QString name = QStringLiteral("keyed-by-derivation");
    return name;
}
// The mark's content.
QByteArray derivedKeyingMark();

// True for a folder marked as keyed through a derivation whose derivation
// file is missing: its keyed files cannot be opened with any password.
bool derivationIsLost(const QString &dataFolder);

// The folder's derivation; nothing when it has none or it cannot be read.
std::optional<KeyDerivation> readKeyDerivation(const QString &dataFolder);

struct LoginKey {
    enum Outcome {
        Ready,                 // key: the key text (see loginKeyOf())
        DerivationUnreadable,  // the derivation file cannot be read or is not ours
        DerivationTooCostly,   // derivation: costs beyond KeyDerivation's bounds
        DerivationFailed,      // derivation: its memory could not be had
    };
    Outcome outcome = Ready;
    QString key;
    KeyDerivation derivation;
};

// The key text (see isRawRecordKey()) that opens the login-keyed files of
// dataFolder if password is theirs: empty for an empty password; the derived
// raw key where the folder has a derivation; else password itself. Not
// Ready when the folder's derivation cannot be used.
LoginKey deriveLoginKey(const QString &dataFolder, const QString &password);
// deriveLoginKey()'s key; nothing when it is not Ready.
std::optional<QString> loginKeyOf(const QString &dataFolder, const QString &password);

// Why a derivation could not give the key, for the user (empty for Ready).
QString loginKeyProblemText(const LoginKey &result);

// Moves a folder keyed the old way with password (non-empty) to a fresh
// derivation: every login-keyed file is re-keyed to the derived key and the
// derivation's file written, all of them or none, through the stage of
// changeDataPassword(). Changed with *derivedKey set to the new key;
// Unfinished when the commit could not move every file in (the folder is
// mixed until the next start finishes it); otherwise the folder stays as it
// was (a file that does not open with password, a failed write). Closes
// every file of database first.
PasswordChangeResult moveToDerivedKey(RecordDatabase &database, const QString &dataFolder, const QString &password,
                                      QString *derivedKey);

}  // namespace qm
