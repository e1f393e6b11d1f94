/*
 * Keeps diary entries in the record database shared through AppContext. Every reading or writing
 * operation opens the diary file with the login key and makes it current. It then moves the
 * database's cursor with goFirst, goTo, find or skip, and reads fields 1 to 3 through
 * currentEntry. The free functions format an entry for display, sort entries newest first and
 * decide how a save proceeds.
 */
#include "diary/diary_store.h"

#include "shell/app_context.h"
#include "shell/day_text.h"

#include <algorithm>

namespace qm {

namespace {

// These are the record's field numbers; the value lists given to modifyRecord and addRecord follow
// the same order.
enum Field { TitleField = 1, TextField = 2, DayField = 3 };

}  // namespace

QString entryText(const DiaryEntry &entry)
{
    // Day D, title T and text X give "日期：D", a CRLF, "标题：T", two CRLFs, then X.
    return QStringLiteral("日期：") + entry.day + QStringLiteral("\r\n标题：") + entry.title
        + QStringLiteral("\r\n\r\n") + entry.text;
}

QList<DiaryEntry> newestFirst(QList<DiaryEntry> entries)
{
    QList<QPair<QDate, DiaryEntry>> dated;
    dated.reserve(entries.size());
    for (DiaryEntry &entry : entries) {
        const QDate date = dateOfDay(entry.day);
        dated.append({date, std::move(entry)});
    }
    // Valid dates sort before invalid ones, later dates first. Equal dates, including two invalid
    // ones (which QDate treats as equal), sort by higher record number. Example: A (day d, #3), B
    // (day d, #5) and C (no date, #9) sort as B, A, C.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &left, const auto &right) {
        if (left.first != right.first)
            return left.first.isValid() && (!right.first.isValid() || left.first > right.first);
        return left.second.number > right.second.number;
    });
    entries.clear();
    for (auto &[date, entry] : dated)
        entries.append(std::move(entry));
    return entries;
}

DiarySavePlan planDiarySave(int openNumber, const QList<DiaryEntry> &entriesOfDay)
{
    if (entriesOfDay.isEmpty())
        return {DiarySavePlan::AddNew, {}};
    for (const DiaryEntry &entry : entriesOfDay) {
        // Number 0 matches nothing. So a new entry on a day holding #2 and #7 gives AskToReplace
        // with #7, while an open #2 on that day gives ChangeOpen with #2.
        if (openNumber != 0 && entry.number == openNumber)
            return {DiarySavePlan::ChangeOpen, entry};
    }
    return {DiarySavePlan::AskToReplace, entriesOfDay.last()};
}

QString DiaryStore::path() const
{
    return context_.dataPath(QStringLiteral("riji"));
}

bool DiaryStore::openCurrent()
{
    if (!context_.database.open(path(), context_.loginKey))
        return false;
    context_.database.makeCurrent(path());
    return true;
}

DiaryEntry DiaryStore::currentEntry() const
{
    const RecordDatabase &database = context_.database;
    return {database.recordNumber(), database.field(TitleField).toString(), database.field(TextField).toString(),
            database.field(DayField).toString()};
}

QList<DiaryEntry> DiaryStore::findForward(const QString &day)
{
    RecordDatabase &database = context_.database;
    QList<DiaryEntry> found;
    while (database.find([&database, &day] { return database.field(DayField).toString() == day; })) {
        found.append(currentEntry());
        // Moves past each match so that the next find starts after it.
        database.skip(1);
    }
    return found;
}

QList<DiaryEntry> DiaryStore::listAll()
{
    context_.database.closeAll();
    QList<DiaryEntry> entries;
    if (!openCurrent())
        return entries;
    RecordDatabase &database = context_.database;
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        entries.append(currentEntry());
    database.closeCurrent();
    return entries;
}

QList<DiaryEntry> DiaryStore::entriesOfDay(const QString &day)
{
    context_.database.closeAll();
    if (!openCurrent())
        return {};
    context_.database.goFirst();
    const QList<DiaryEntry> entries = findForward(day);
    context_.database.closeCurrent();
    return entries;
}

DiaryEntry DiaryStore::entryAt(int number)
{
    if (!openCurrent())
        return {};
    RecordDatabase &database = context_.database;
    DiaryEntry entry;
    // Numbers outside 1..recordCount give the default entry, with number 0, and the file is still
    // closed.
    if (number >= 1 && number <= database.recordCount()) {
        database.goTo(number);
        entry = currentEntry();
    }
    database.closeCurrent();
    return entry;
}

void DiaryStore::remove(int number)
{
    context_.database.closeAll();
    if (!openCurrent())
        return;
    RecordDatabase &database = context_.database;
    if (number < 1 || number > database.recordCount())
        return;
    database.goTo(number);
    database.markDeleted();
    // Packing right after marking removes the record at once, so each later entry's record number
    // drops by one.
    database.pack();
}

bool DiaryStore::modify(int number, const DiaryEntry &entry)
{
    if (!openCurrent() || number < 1 || number > context_.database.recordCount())
        return false;
    context_.database.goTo(number);
    context_.database.modifyRecord({entry.title, entry.text, entry.day});
    return true;
}

bool DiaryStore::add(const DiaryEntry &entry)
{
    // When the file does not open, addRecord is never called.
    return openCurrent() && context_.database.addRecord({entry.title, entry.text, entry.day});
}

}  // namespace qm
