#include "contacts/category_filter.h"

#include "contacts/contact_record.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

#include <QDir>
#include <QSet>

namespace qm {

void filterByCategory(AppContext &context, const QString &category)
{
    RecordDatabase &database = context.database;
    database.closeAll();
    const QString contacts = contactFilePath(context);
    if (database.open(contacts, context.loginPassword))
        database.makeCurrent(contacts);
    database.goFirst();
    database.copyMatching(categoryViewPath(context),
                          [&] { return database.field(contactField::category()).toString() == category; });
    database.closeCurrent();
    openCategoryFile(context, category);
}

bool openCategoryFile(AppContext &context, const QString &category)
{
    RecordDatabase &database = context.database;
    const QString path = category == allCategoriesText() ? contactFilePath(context) : categoryViewPath(context);
    const bool opened = database.open(path, context.loginPassword);
    if (opened)
        database.makeCurrent(path);
    database.goFirst();
    return opened;
}

bool categoryViewIsCurrent(const AppContext &context)
{
    return context.database.currentPath() == QDir::cleanPath(categoryViewPath(context));
}

CategoryViewRecords categoryViewRecords(AppContext &context)
{
    RecordDatabase &database = context.database;
    const int kept = database.recordNumber();
    const int fieldCount = int(database.fields().size());
    CategoryViewRecords records;
    for (int number = 1; number <= database.recordCount(); ++number) {
        database.goTo(number);
        CategoryCopy copy{database.originKey(), {}};
        for (int position = 1; position <= fieldCount; ++position)
            copy.values.append(database.field(position));
        records.insert(database.recordKey(), copy);
    }
    database.goTo(kept);
    return records;
}

namespace {

// By contact key: the new values of a changed copy, or an empty list for a
// copy that is gone.
QHash<qint64, QVariantList> changedOrigins(const CategoryViewRecords &before, const CategoryViewRecords &after)
{
    QHash<qint64, QVariantList> changes;
    for (auto copy = before.cbegin(); copy != before.cend(); ++copy) {
        if (copy->origin == 0)
            continue;
        const auto now = after.constFind(copy.key());
        if (now == after.cend())
            changes.insert(copy->origin, {});
        else if (now->values != copy->values)
            changes.insert(copy->origin, now->values);
    }
    return changes;
}

}  // namespace

void applyToContactFile(AppContext &context, const QHash<qint64, QVariantList> &changes)
{
    if (changes.isEmpty())
        return;
    RecordDatabase &database = context.database;
    const QString view = database.currentPath();
    const QString contacts = contactFilePath(context);
    if (!database.open(contacts, context.loginPassword))
        return;
    database.makeCurrent(contacts);
    bool deleted = false;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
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
    if (deleted)
        database.pack();
    database.close(contacts);
    database.makeCurrent(view);
}

void carryCategoryViewChanges(AppContext &context, const CategoryViewRecords &before)
{
    RecordDatabase &database = context.database;
    const CategoryViewRecords after = categoryViewRecords(context);
    applyToContactFile(context, changedOrigins(before, after));

    // Records added in the view have no contact yet; they are the last ones.
    QList<int> addedNumbers;
    QList<QVariantList> addedValues;
    for (int number = 1; number <= database.recordCount(); ++number) {
        database.goTo(number);
        if (!before.contains(database.recordKey())) {
            addedNumbers.append(number);
            addedValues.append(after.value(database.recordKey()).values);
        }
    }
    if (addedNumbers.isEmpty())
        return;
    const QString view = database.currentPath();
    const QString contacts = contactFilePath(context);
    if (!database.open(contacts, context.loginPassword))
        return;
    database.makeCurrent(contacts);
    QSet<qint64> newContacts;
    for (const QVariantList &values : addedValues) {
        if (database.addRecord(values))
            newContacts.insert(database.recordKey());
    }
    database.makeCurrent(view);
    for (int number : addedNumbers) {
        database.goTo(number);
        database.markDeleted();
    }
    database.pack();
    database.makeCurrent(contacts);
    database.copyMatching(view, [&] { return newContacts.contains(database.recordKey()); });
    database.close(contacts);
    database.makeCurrent(view);
    database.goFirst();
}

}  // namespace qm
