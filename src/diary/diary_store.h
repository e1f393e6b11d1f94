#pragma once

#include <QList>
#include <QString>

namespace qm {

struct AppContext;

// One entry of the diary file: its record number and its three fields.
struct DiaryEntry {
    int number = 0;  // 0: no entry
    QString title;   // field 1
    QString text;    // field 2
    QString day;     // field 3, a day text
};

// The entry as the diary tab shows it: "日期：" day, "标题：" title, an empty
// line, then the text.
QString entryText(const DiaryEntry &entry);

// The entries in the order the diary shows them: newest day first, the
// entries of one day later ones (higher record numbers) first, entries whose
// day names no date last.
QList<DiaryEntry> newestFirst(QList<DiaryEntry> entries);

// What saving the editor's entry under a day does, given the number of the
// entry open in the editor (0 for a new one) and the entries of that day in
// file order.
struct DiarySavePlan {
    enum Kind {
        AddNew,         // the day has no entry: a new one
        ChangeOpen,     // the open entry is of that day: it is changed
        AskToReplace    // the day has entries, none of them the open one
    };
    Kind kind = AddNew;
    DiaryEntry existing;  // ChangeOpen: the open entry; AskToReplace: the day's last
};
DiarySavePlan planDiarySave(int openNumber, const QList<DiaryEntry> &entriesOfDay);

// The diary file "data/riji" (title, text, day text; fields addressed by
// number), opened with the login password. Every operation opens the file
// itself and makes it the current record file. An operation on a missing or
// unreadable file finds no entries and writes nothing; nothing is reported.
class DiaryStore {
public:
    explicit DiaryStore(AppContext &context) : context_(context) {}

    QString path() const;

    // Every entry in file order. Closes all record files first and the
    // diary file afterwards.
    QList<DiaryEntry> listAll();
    // The entries whose day is exactly `day` (byte for byte), in file order.
    // Closes all record files first and the diary file afterwards.
    QList<DiaryEntry> entriesOfDay(const QString &day);
    // The entry at record number `number` (number 0 when there is none);
    // closes the diary file afterwards.
    DiaryEntry entryAt(int number);
    // Deletes the entry at `number` at once; later entries move up by one.
    // Closes all record files first; the diary file stays current.
    void remove(int number);

    // Overwrites entry `number` with the title, text and day of `entry`;
    // false when the file cannot be opened or has no such entry.
    bool modify(int number, const DiaryEntry &entry);
    // Appends an entry; false when the record database refuses it.
    bool add(const DiaryEntry &entry);

private:
    bool openCurrent();
    DiaryEntry currentEntry() const;
    // Every entry from the current record on whose day is `day`.
    QList<DiaryEntry> findForward(const QString &day);

    AppContext &context_;
};

}  // namespace qm
