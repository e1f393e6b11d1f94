#pragma once

#include "contacts/birthday.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qm {

// How many years of lunar birthdays a birthday calendar holds.
constexpr int birthdayCalendarYears = 20;
constexpr int birthdayCalendarMostYears = 100;

// The property that carries a lunar birthday's own rule (RSCALE=CHINESE) on
// each of its events, for calendars that repeat by the lunar calendar; a
// property of our own name, so that other calendars pass it over.
inline const char *lunarRuleProperty() { return "X-QUILLMERE-LUNAR-RRULE"; }

struct BirthdayCalendar {
    QByteArray text;                  // the iCalendar file, UTF-8
    int solarBirthdays = 0;           // contacts with one yearly event
    int lunarBirthdays = 0;           // contacts with one event a year
    int events = 0;
    QList<NamedBirthText> unreadable;  // 出生年月 texts readBirthday() does not read, in list order
};

// An iCalendar file (RFC 5545) of the contacts' birthdays, every event all
// day with a reminder at 09:00 the day before:
// - a solar birthday is one event repeated yearly from its first day on or
//   after `first`; 2月29日 falls on the last day of February, 2月28日 in
//   common years, as nextBirthday() has it, and its description says so;
// - a lunar birthday is one event for each of its next `years` days from
//   `first` on, placed by birthdaysFrom(), each also carrying the lunar rule
//   under lunarRuleProperty().
// A contact's events keep their UIDs from one export to the next (by the
// contact's name and how many before it bear that name, and for a lunar
// birthday the lunar year), so that a newer file replaces an older one in a
// calendar. `years` is kept within 1..birthdayCalendarMostYears; `written`
// is the moment the file is stamped with.
BirthdayCalendar birthdayCalendar(const QList<NamedBirthText> &contacts, const QDate &first, int years,
                                  const QDateTime &written);

// What the export box says: how many birthdays went into fileName and which
// 出生年月 texts could not be read; that nothing was exported when none was.
QString birthdayCalendarSummary(const BirthdayCalendar &calendar, const QString &fileName, int years);

}  // namespace qm
