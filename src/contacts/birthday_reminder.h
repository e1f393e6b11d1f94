#pragma once

#include "contacts/birthday.h"

#include <QHash>
#include <QList>
#include <functional>

namespace qm {

struct AppContext;
class RecordDatabase;

// How many days ahead the reminder looks (today and the next seven).
constexpr int birthdayReminderDays = 7;

// The reminder at login is on unless the user turned it off; the choice is
// kept as the marker file "birthday_reminder_off" in the data folder.
bool birthdayReminderOn(const AppContext &context);
// False when the marker file cannot be written or removed.
bool setBirthdayReminderOn(const AppContext &context, bool on);

// The 姓名 and 出生年月 of every contact in the contact file (opened with
// the login password if it is not open). The current file and its position
// stay as they were; a contact file this opened is closed again. Empty when
// it cannot be opened.
QList<NamedBirthText> contactBirthTexts(AppContext &context);

// The 姓名 and 出生年月 of every record of the current file that has an
// 出生年月, from its first record on; the cursor is left after the last.
QList<NamedBirthText> birthTextsOfCurrentFile(RecordDatabase &database);

// The names of the contacts whose birthday falls on each day from first to
// last, joined by "、".
QHash<QDate, QString> birthdaysBetween(const QList<NamedBirthText> &contacts, const QDate &first, const QDate &last);

// The calendar's day notes for the birthdays of these contacts: each day's
// note lists the names of those born on it ("生日：张三、李四").
using BirthdayNotes = std::function<QHash<QDate, QString>(const QDate &first, const QDate &last)>;
BirthdayNotes birthdayDayNotes(QList<NamedBirthText> contacts);

}  // namespace qm
