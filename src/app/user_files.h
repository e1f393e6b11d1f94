#pragma once

#include "platform/record_database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

// A record file of the user's data folder, as the program expects to find it.
struct UserFile {
    QString name;             // in the data folder, without ".edb"
    QList<FieldSpec> fields;  // in stored order
    bool keyed;               // opened with the login password; else without one
    int emptyRecords;         // records of empty values it holds from the start
};

// Every user record file: contacts and category view, diary, the twelve
// month files and the carry-over file, the two account files, the mail store.
const QList<UserFile> &userFiles();

// Creates each user file missing from dataFolder (made if needed), the keyed
// ones with the key text loginKey (plain when empty). Existing files are left exactly
// as they are. Appends the names made to created (when given); false when one could not
// be made (the others are still made).
bool createMissingUserFiles(const QString &dataFolder, const QString &loginKey, QStringList *created);

}  // namespace qm
