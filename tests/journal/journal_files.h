#pragma once

#include "app/user_files.h"
#include "journal/ledger_files.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QVariantList>
#include <algorithm>

namespace qm::test {

// Creates the thirteen journal files afresh, empty and keyed with the
// context's login password, in its data folder. Leaves no file open.
inline bool createJournalFiles(AppContext &context)
{
    if (!QDir().mkpath(context.dataFolder()))
        return false;
    for (int file = 1; file <= carryOverFile; ++file) {
        const QString path = journalFilePath(context, file);
        QFile::remove(path + QStringLiteral(".edb"));
        const QString name = QFileInfo(path).fileName();
        const auto layout = std::find_if(userFiles().cbegin(), userFiles().cend(),
                                         [&name](const UserFile &user) { return user.name == name; });
        if (layout == userFiles().cend() || !RecordDatabase::create(path, context.loginKey, layout->fields))
            return false;
    }
    return true;
}

// Appends records to a journal file (or to a month file created with other
// fields) in one go; leaves no file open.
inline bool addJournalRecords(AppContext &context, int file, const QList<QVariantList> &records)
{
    RecordDatabase database;
    const QString path = journalFilePath(context, file);
    if (!database.open(path, context.loginKey))
        return false;
    database.makeCurrent(path);
    for (const QVariantList &record : records) {
        if (!database.addRecord(record))
            return false;
    }
    return true;
}

// The stored records of a journal file, as read by a fresh database.
inline QList<QVariantList> journalRecords(AppContext &context, int file)
{
    QList<QVariantList> records;
    RecordDatabase database;
    const QString path = journalFilePath(context, file);
    if (!database.open(path, context.loginKey))
        return records;
    database.makeCurrent(path);
    const int fieldCount = int(database.fields().size());
    for (database.goFirst(); !database.afterLast(); database.skip(1)) {
        QVariantList values;
        for (int position = 1; position <= fieldCount; ++position)
            values.append(database.field(position));
        records.append(values);
    }
    return records;
}

inline QVariantList booking(const QString &day, const QString &description, double income, double expense)
{
    return {day, description, income, expense};
}

}  // namespace qm::test
