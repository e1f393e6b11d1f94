/*
 * Keeps a category view, a record file of copies of the contacts in one category, in step with the
 * contact file. filterByCategory empties the view, refills it from the contact file, and opens the
 * view or, for 全部, the contact file itself. While the view is edited, categoryViewRecords
 * snapshots it by each copy's record key. carryCategoryViewChanges compares a later snapshot with
 * that one, sends overwrites and deletions through applyToContactFile, and turns new rows into
 * contacts. All of them share the context's one RecordDatabase, and the ones that switch to the
 * contact file make the view current again before returning.
 */
#include "contacts/category_filter.h"

#include "contacts/contact_record.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace qm {

namespace {

// A second filter in one tab visit must not add to the first one's copies:
// the view holds exactly the chosen category.
void emptyCategoryView(AppContext &context)
{
    RecordDatabase &database = context.database;
    const QString view = categoryViewPath(context);
    // removeAll works on the current file, so the view is made current first. When the open fails,
    // nothing is removed.
    if (!database.open(view, context.loginKey))
        return;
    database.makeCurrent(view);
    database.removeAll();
}

}  // namespace

void filterByCategory(AppContext &context, const QString &category)
{
    RecordDatabase &database = context.database;
    // Every file is closed before the view is emptied and refilled, so no earlier file stays
    // current while the copies are made.
    database.closeAll();
    emptyCategoryView(context);
    const QString contacts = contactFilePath(context);
    if (database.open(contacts, context.loginKey))
        database.makeCurrent(contacts);
    database.goFirst();
    // The cursor is put on the first contact before copyMatching. The 类别 match is exact, so "家人 "
    // does not match "家人".
    database.copyMatching(categoryViewPath(context),
                          [&] { return database.field(contactField::category()).toString() == category; });
    database.closeCurrent();
    openCategoryFile(context, category);
}

bool openCategoryFile(AppContext &context, const QString &category)
{
    RecordDatabase &database = context.database;
    const QString path = category == allCategoriesText() ? contactFilePath(context) : categoryViewPath(context);
    const bool opened = database.open(path, context.loginKey);
    if (opened)
        database.makeCurrent(path);
    // goFirst runs even when opening failed, on whatever file is then current.
    database.goFirst();
    return opened;
}

bool categoryViewIsCurrent(const AppContext &context)
{
    return context.database.currentPath() == QDir::cleanPath(categoryViewPath(context));
}

bool contactFileIsCurrent(const AppContext &context)
{
    return context.database.currentPath() == QDir::cleanPath(contactFilePath(context));
}

namespace {

// The values of record `number` of the current file, in field order.
QVariantList recordValues(RecordDatabase &database, int number)
{
    // This moves the cursor, so callers that must keep their place save and restore recordNumber
    // around it. Field positions start at 1.
    database.goTo(number);
    QVariantList values;
    for (int position = 1; position <= database.fields().size(); ++position)
        values.append(database.field(position));
    return values;
}

// The records added to the view since `before` (they are its last ones):
// each becomes a contact, and its place in the view is taken by a copy of
// that contact.
void adoptAddedRecords(AppContext &context, const QList<int> &addedNumbers)
{
    RecordDatabase &database = context.database;
    QList<QVariantList> added;
    // The values are read while the view is still current and the numbers still point at the added
    // records.
    for (int number : addedNumbers)
        added.append(recordValues(database, number));
    const QString view = database.currentPath();
    const QString contacts = contactFilePath(context);
    if (!database.open(contacts, context.loginKey))
        return;
    database.makeCurrent(contacts);
    QSet<qint64> newContacts;
    for (const QVariantList &values : added) {
        if (database.addRecord(values))
            newContacts.insert(database.recordKey());
    }
    database.makeCurrent(view);
    // All added records are marked first and pack runs once afterwards, so each number still names
    // the record it named when read.
    for (int number : addedNumbers) {
        database.goTo(number);
        database.markDeleted();
    }
    database.pack();
    database.makeCurrent(contacts);
    // The copies are chosen by the keys addRecord gave the new contacts, so only the adopted
    // records come back to the view.
    database.copyMatching(view, [&] { return newContacts.contains(database.recordKey()); });
    database.close(contacts);
    database.makeCurrent(view);
}

}  // namespace

CategoryViewRecords categoryViewRecords(AppContext &context)
{
    RecordDatabase &database = context.database;
    const int kept = database.recordNumber();
    const QList<FieldSpec> fields = database.fields();
    CategoryViewRecords records;
    for (int number = 1; number <= database.recordCount(); ++number) {
        database.goTo(number);
        // origin 0 means the record was not copied from a contact.
        CategoryCopy copy{database.originKey(), number, {}};
        for (int position = 1; position <= fields.size(); ++position) {
            const QVariant value = database.field(position);
            // A photo is remembered by its digest, not its bytes.
            copy.fingerprint.append(fields[position - 1].type == FieldType::Bytes
                                        ? QVariant(quint64(qHash(value.toByteArray())))
                                        : value);
        }
        records.insert(database.recordKey(), copy);
    }
    database.goTo(kept);
    return records;
}

void applyToContactFile(AppContext &context, const QHash<qint64, QVariantList> &changes)
{
    if (changes.isEmpty())
        return;
    RecordDatabase &database = context.database;
    const QString view = database.currentPath();
    const QString contacts = contactFilePath(context);
    if (!database.open(contacts, context.loginKey))
        return;
    database.makeCurrent(contacts);
    bool deleted = false;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        // Each key is searched from the first record, because the previous find left the cursor
        // elsewhere.
        database.goFirst();
        if (!database.find([&] { return database.recordKey() == change.key(); }))
            continue;
        if (change->isEmpty()) {
            database.markDeleted();
            deleted = true;
        } else {
            database.modifyRecord(*change);
        }
    }
    // Pack runs once, after all marks, and only when something was deleted.
    if (deleted)
        database.pack();
    database.close(contacts);
    database.makeCurrent(view);
}

void carryCategoryViewChanges(AppContext &context, const CategoryViewRecords &before)
{
    RecordDatabase &database = context.database;
    const int kept = database.recordNumber();
    const CategoryViewRecords after = categoryViewRecords(context);
    QHash<qint64, QVariantList> changes;
    for (auto copy = before.cbegin(); copy != before.cend(); ++copy) {
        const auto now = after.constFind(copy.key());
        // A copy that knows no contact has nothing to update and is skipped.
        if (copy->origin == 0)
            continue;
        // A vanished copy maps its contact to an empty list, meaning delete. A changed fingerprint
        // sends the copy's full current values, with real bytes rather than the digest. Example:
        // before has key 7 with origin 40, and after lacks 7, so contact 40 is deleted.
        if (now == after.cend())
            changes.insert(copy->origin, {});
        else if (now->fingerprint != copy->fingerprint)
            changes.insert(copy->origin, recordValues(database, now->number));
    }
    applyToContactFile(context, changes);

    QList<int> addedNumbers;
    for (auto copy = after.cbegin(); copy != after.cend(); ++copy) {
        if (!before.contains(copy.key()))
            addedNumbers.append(copy->number);
    }
    // adoptAddedRecords relies on ascending numbers: the added records are the view's last ones.
    std::sort(addedNumbers.begin(), addedNumbers.end());
    if (addedNumbers.isEmpty()) {
        // Nothing in the view was packed, so the saved number still names the same record, even
        // though recordValues moved the cursor.
        database.goTo(kept);
        return;
    }
    adoptAddedRecords(context, addedNumbers);
    // The view was packed and renumbered, so the saved number may not fit, and the cursor goes to
    // the first record.
    database.goFirst();
}

}  // namespace qm
