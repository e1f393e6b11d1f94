#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

namespace qm {

struct AppContext;

// The category text that stands for every contact.
inline QString allCategoriesText() { return QStringLiteral("全部"); }

// The category filter: closes every record file, appends to the category
// view a copy of each contact whose 类别 equals `category` exactly (each
// copy remembers its contact), then opens the file the category text
// names (see openCategoryFile). Failures to open are not reported; nothing
// is displayed and the contact count is left alone.
void filterByCategory(AppContext &context, const QString &category);

// Opens, with the login password, the category view, or for "全部" the
// contact file, and makes it current at its first record. False when it
// could not be opened.
bool openCategoryFile(AppContext &context, const QString &category);

// True while the category view is the current record file.
bool categoryViewIsCurrent(const AppContext &context);
// True while the contact file is the current record file.
bool contactFileIsCurrent(const AppContext &context);

// Changes made in the category view reach the contacts they copy, so that
// they outlive the next emptying of the view.

// A copy in the category view: the key of the contact file record it came
// from (0 for none), its record number, and its values in field order with
// byte arrays reduced to a digest (enough to tell a change).
struct CategoryCopy {
    qint64 origin = 0;
    int number = 0;
    QVariantList fingerprint;
};
// The copies of the current record file, by their own record key. The
// cursor stays where it was.
using CategoryViewRecords = QHash<qint64, CategoryCopy>;
CategoryViewRecords categoryViewRecords(AppContext &context);

// Carries what changed in the current category view since `before` to the
// contact file: a changed copy overwrites its contact, a removed copy
// deletes it, and a record added to the view becomes a new contact (its
// place at the end of the view is taken by a copy that knows that
// contact). The view stays current, at its first record when records were
// added, else where it was.
void carryCategoryViewChanges(AppContext &context, const CategoryViewRecords &before);

// Applies changes to the contact file: overwrites the contact of each key
// with its values, or deletes it for an empty list (packing the file).
// Keys no longer in the file are skipped. The current file and its
// position stay as they were; a contact file that cannot be opened is
// left alone.
void applyToContactFile(AppContext &context, const QHash<qint64, QVariantList> &changes);

}  // namespace qm
