/*
 * Carries out the journal's file operations on the run's shared record database held in the app
 * context. Every method follows the same order: openCurrent opens the file at journalFilePath with
 * the login key and makes it current, the method works on that file's records, and closeFile
 * closes it again. Where the database gives no result, success is judged afterwards from the
 * record count or from the fields read back.
 */
#include "journal/ledger_files.h"

#include "shell/app_context.h"

namespace qm {

QString journalFilePath(const AppContext &context, int file)
{
    // The file number is appended to the base name, so file 13 gives the data path of "yuan13".
    return context.dataPath(QStringLiteral("yuan") + QString::number(file));
}

bool RecordLedgerFiles::openCurrent(int file)
{
    const QString path = journalFilePath(context_, file);
    // A failed open returns before makeCurrent, so there is nothing to close.
    if (!context_.database.open(path, context_.loginKey))
        return false;
    context_.database.makeCurrent(path);
    return true;
}

void RecordLedgerFiles::closeFile(int file)
{
    context_.database.close(journalFilePath(context_, file));
}

bool RecordLedgerFiles::read(int file, QList<QVariantList> &records)
{
    records.clear();
    if (!openCurrent(file))
        return false;
    RecordDatabase &database = context_.database;
    // The field count comes from the file's structure; each record becomes one value per field,
    // with positions counted from 1.
    const int fieldCount = int(database.fields().size());
    records.reserve(database.recordCount());
    for (database.goFirst(); !database.afterLast(); database.skip(1)) {
        QVariantList values;
        values.reserve(fieldCount);
        for (int position = 1; position <= fieldCount; ++position)
            values.append(database.field(position));
        records.append(values);
    }
    closeFile(file);
    return true;
}

bool RecordLedgerFiles::append(int file, const QList<QVariantList> &records)
{
    if (!openCurrent(file))
        return false;
    // Stops at the first record that cannot be added and returns false; an empty list just opens
    // and closes the file and returns true.
    bool added = true;
    for (const QVariantList &values : records) {
        added = context_.database.addRecord(values);
        if (!added)
            break;
    }
    closeFile(file);
    return added;
}

bool RecordLedgerFiles::removeAll(int file)
{
    if (!openCurrent(file))
        return false;
    // The record database reports no result here; its count changes only
    // once the file itself was written.
    context_.database.removeAll();
    const bool emptied = context_.database.recordCount() == 0;
    closeFile(file);
    return emptied;
}

bool RecordLedgerFiles::removeLast(int file)
{
    if (!openCurrent(file))
        return false;
    RecordDatabase &database = context_.database;
    // Counting before and after: the removal counts only when exactly one record fewer remains,
    // and an empty file gives false.
    const int count = database.recordCount();
    if (count > 0) {
        database.goLast();
        database.markDeleted();
        database.pack();
    }
    const bool removed = count > 0 && database.recordCount() == count - 1;
    closeFile(file);
    return removed;
}

bool RecordLedgerFiles::replace(int file, int number, const QVariantList &values)
{
    if (!openCurrent(file))
        return false;
    RecordDatabase &database = context_.database;
    // A number outside 1..count returns false without modifying anything.
    bool replaced = number >= 1 && number <= database.recordCount();
    if (replaced) {
        database.goTo(number);
        database.modifyRecord(values);
        // The record database reports no result here: the record read back
        // tells whether the file was written.
        for (int position = 1; position <= values.size(); ++position)
            replaced = replaced && database.field(position).toString() == values.at(position - 1).toString();
    }
    closeFile(file);
    return replaced;
}

bool RecordLedgerFiles::remove(int file, int number)
{
    if (!openCurrent(file))
        return false;
    RecordDatabase &database = context_.database;
    const int count = database.recordCount();
    // The number is checked against the count read before deletion, so an out-of-range number
    // deletes nothing and gives false.
    if (number >= 1 && number <= count) {
        database.goTo(number);
        database.markDeleted();
        database.pack();
    }
    const bool removed = number >= 1 && number <= count && database.recordCount() == count - 1;
    closeFile(file);
    return removed;
}

}  // namespace qm
