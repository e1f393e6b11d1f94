#pragma once

#include "platform/derived_key.h"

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

// The folder's derivation; nothing when it has none or it cannot be read.
std::optional<KeyDerivation> readKeyDerivation(const QString &dataFolder);

// The key text (see isRawRecordKey()) that opens the login-keyed files of
// dataFolder if password is theirs: empty for an empty password; the derived
// raw key where the folder has a derivation; else password itself. Nothing
// when the folder's derivation file is unreadable or the derivation fails.
std::optional<QString> loginKeyOf(const QString &dataFolder, const QString &password);

// Moves a folder keyed the old way with password (non-empty) to a fresh
// derivation: every login-keyed file is re-keyed to the derived key and the
// derivation's file written, all of them or none, through the stage of
// changeDataPassword(). Returns the new key, or nothing when the folder
// stays as it was (a file that does not open with password, a failed
// write). Closes every file of database first.
std::optional<QString> moveToDerivedKey(RecordDatabase &database, const QString &dataFolder, const QString &password);

}  // namespace qm
