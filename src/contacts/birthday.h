#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// A birthday as read from the 出生年月 field: a solar (Gregorian) or a lunar
// date, the year 0 when the text gives none.
struct Birthday {
    bool lunar = false;
    int year = 0;
    int month = 0;  // 1..12
    bool leap = false;  // lunar only: a leap month
    int day = 0;   // 1..31 solar, 1..30 lunar

    bool operator==(const Birthday &) const = default;
};

// Reads the forms people write: 1990-05-03, 1990/5/3, 1990.5.3,
// 1990年5月3日, 5月3日, 05-03; and lunar dates with 农历 or 阴历, a year
// before or after it (four digits or four numerals, 1990 or 一九九〇 /
// 二零零零, with or without 年), an optional 闰, a month (正月, 三月, 冬月,
// 腊月, ..., or 5月) and a day (初八, 十二, 廿三, 二十三, 三十, 卅, or 8, with
// or without 日): 农历三月初八, 1990年农历五月初五, 农历二〇〇〇年腊月初八.
// A trailing remark in brackets is left aside ("农历五月初五（端午）").
// Nothing for any other text or for a date that does not exist (1990-02-30,
// 农历十三月); 2月29日 without a year is read.
std::optional<Birthday> readBirthday(const QString &text);

// The first day on or after today on which the birthday falls. A lunar
// birthday is placed by the program's lunar calendar: a leap-month birthday
// in a year without that leap month falls in the ordinary month, day 30 in a
// 29-day month on the 29th; a solar 2月29日 falls on 2月28日 in a common
// year. Nothing outside the calendar's range (lunar) or for an invalid today.
std::optional<QDate> nextBirthday(const Birthday &birthday, const QDate &today);

// The age reached on a birthday that falls on date: years counted in the
// birthday's own calendar; nothing when the birth year is unknown or later.
std::optional<int> ageOn(const Birthday &birthday, const QDate &date);

// One contact whose birthday is near.
struct UpcomingBirthday {
    QString name;
    QDate date;          // the solar date it falls on
    QString lunarText;   // that day's lunar date, "三月初八"
    int daysLeft = 0;    // 0 today
    std::optional<int> age;
};

struct NamedBirthText {
    QString name;
    QString born;  // the 出生年月 text
};

// The contacts whose 出生年月 holds a text that readBirthday() does not
// read, each as its name and the text in quotes: 丁“小时候”. A year alone
// or a year and a month (1990年, 1980年5月, 1980-05) gives no day to remind
// of and is not listed.
QStringList unreadableBirthTexts(const QList<NamedBirthText> &contacts);

// The contacts whose next birthday falls within `days` days of today
// (daysLeft from 0, today, to days inclusive), soonest first, then in list
// order. Texts that readBirthday() does not read are passed over.
QList<UpcomingBirthday> upcomingBirthdays(const QList<NamedBirthText> &contacts, const QDate &today, int days);

// For each birthday, the days it falls on from `first` on, placed as
// nextBirthday() places them: one a year (a lunar birthday once in each lunar
// year), at most `count`, soonest first; fewer where the lunar calendar ends.
QList<QList<QDate>> birthdaysFrom(const QList<Birthday> &birthdays, const QDate &first, int count);

}  // namespace qm
