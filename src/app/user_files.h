#pragma once

#include "platform/record_database.h"
#include "shell/program_folders.h"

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

// Lays out the folders of the installed layout at start-up: the user's
// folder and the scratch folder made private (mode 0700) where missing, and,
// when the user has no data folder yet, one with every user file made
// empty and plain (the empty login password), which appears whole or not at
// all. Folders that exist are left as they are. Returns an empty text, or
// the message saying what could not be made.
QString prepareUserFolders(const ProgramFolders &folders);

}  // namespace qm
