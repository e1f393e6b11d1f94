/*
 * Builds an iCalendar text of the contacts' birthdays with libical. birthdayCalendar reads each
 * contact's 出生年月 with readBirthday, sets aside the texts it cannot read, and asks birthdaysFrom
 * for the days each readable birthday falls on. A solar birthday becomes one yearly-repeating
 * event from its first day; a lunar birthday becomes one event for each listed day, each carrying
 * its lunar rule as a property of its own. Each event is made by birthdayEvent, turned into text
 * and freed at once, and is placed between the opening lines of an empty calendar and its
 * END:VCALENDAR. birthdayCalendarSummary turns the resulting counts into the text shown after an
 * export.
 */
#include "contacts/birthday_calendar.h"

#include "platform/calendar/lunar_calendar.h"

#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <libical/ical.h>
#include <memory>

namespace qm {

namespace {

// Deleter for Component, so that a whole component tree, with its properties and sub-components,
// is freed with icalcomponent_free when its owner goes out of scope.
struct ComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

void appendText(QByteArray &bytes, icalcomponent *component)
{
    // The _r form returns a buffer that the caller owns; it is appended and then released with
    // icalmemory_free_buffer, so nothing is kept per event.
    char *text = icalcomponent_as_ical_string_r(component);
    bytes.append(text);
    icalmemory_free_buffer(text);
}

icaltimetype dayOf(const QDate &date)
{
    // Zero-initialised with is_date set, so the value is written as a plain date with no time or
    // zone, as an all-day DTSTART or DTEND needs.
    icaltimetype day{};
    day.is_date = 1;
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    return day;
}

icaltimetype utcMoment(const QDateTime &moment)
{
    // DTSTAMP is taken in UTC from the seconds since the epoch, so it does not depend on the local
    // zone.
    return icaltime_from_timet_with_zone(moment.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

void addText(icalcomponent *component, icalproperty *(*make)(const char *), const QString &text)
{
    // The UTF-8 bytes are a temporary that lives until the end of this full expression, so the
    // pointer stays valid while make copies it.
    icalcomponent_add_property(component, make(text.toUtf8().constData()));
}

// The UID stem of each contact: its name and how many before it bear that
// name, hashed, so that it neither shows the name nor changes with the list.
QList<QString> contactKeys(const QList<NamedBirthText> &contacts)
{
    // seen counts the earlier contacts with each name; operator[] inserts 0 on first sight, so the
    // post-increment gives 0 for the first 张三 and 1 for the second.
    QHash<QString, int> seen;
    QList<QString> keys;
    keys.reserve(contacts.size());
    for (const NamedBirthText &contact : contacts) {
        const int earlier = seen[contact.name]++;
        // For example, the second contact named 张三 hashes "张三#1".
        const QByteArray key = (contact.name + QStringLiteral("#%1").arg(earlier)).toUtf8();
        // Only the first 20 hex digits of the SHA-1 are kept. Keys are made for every contact,
        // readable or not, so they are indexed by list position through readable[n].
        keys.append(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20)));
    }
    return keys;
}

QString lunarName(const Birthday &birthday)
{
    return lunar::monthName(birthday.month, birthday.leap) + lunar::dayName(birthday.day);
}

// The lunar rule itself, RFC 7529: the month ("11L" a leap month) and day in
// the Chinese calendar; a missing leap month or a 30th in a short month falls
// back to the ordinary month and its last day, as the birthday is placed here.
icalproperty *lunarRule(const Birthday &birthday)
{
    // For month 11, leap, day 30 this gives BYMONTH=11L;BYMONTHDAY=30; for an ordinary fifth
    // month, day 5, BYMONTH=5;BYMONTHDAY=5.
    const QByteArray rule = QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=%1%2;BYMONTHDAY=%3;SKIP=BACKWARD")
                                .arg(birthday.month)
                                .arg(birthday.leap ? QStringLiteral("L") : QString())
                                .arg(birthday.day)
                                .toLatin1();
    // The rule is carried as an X-property named by lunarRuleProperty(), and its value is parsed
    // from the string as a recurrence, not added as the event's RRULE.
    icalproperty *property = icalproperty_new(ICAL_X_PROPERTY);
    icalproperty_set_x_name(property, lunarRuleProperty());
    icalproperty_set_value(property, icalvalue_new_from_string(ICAL_RECUR_VALUE, rule.constData()));
    return property;
}

// The texts that each event gets: its UID, its summary, which is also the alarm's text, and its
// description.
struct EventText {
    QString uid;
    QString summary;
    QString description;
};

// An all-day event on day, reminded at 09:00 the day before.
icalcomponent *birthdayEvent(const EventText &text, const QDate &day, const icaltimetype &written)
{
    // The event and its alarm belong to the caller once returned; the alarm is added to the event,
    // so it is freed along with it.
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    addText(event, icalproperty_new_uid, text.uid);
    icalcomponent_add_property(event, icalproperty_new_dtstamp(written));
    icalcomponent_add_property(event, icalproperty_new_dtstart(dayOf(day)));
    // An all-day DTEND is exclusive, so the next day makes a one-day event.
    icalcomponent_add_property(event, icalproperty_new_dtend(dayOf(day.addDays(1))));
    addText(event, icalproperty_new_summary, text.summary);
    addText(event, icalproperty_new_description, text.description);
    // Transparent, so the birthday does not mark the day as busy.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    addText(alarm, icalproperty_new_description, text.summary);
    icaltriggertype trigger{};
    // A null time makes the trigger a duration counted from the event's start, midnight of the
    // day.
    trigger.time = icaltime_null_time();
    // For a birthday on 2024-05-03, midnight less 15 hours is 2024-05-02 09:00.
    trigger.duration = icaldurationtype_from_int(-15 * 60 * 60);  // midnight less 15 hours
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_component(event, alarm);
    return event;
}

icalcomponent *solarEvent(const QString &key, const Birthday &birthday, const QDate &day, const icaltimetype &written,
                          const QString &name)
{
    // Only 2月29日 gets its own description and rule; every other solar birthday repeats on its own
    // month and day.
    const bool leapDay = birthday.month == 2 && birthday.day == 29;
    const QString description = leapDay ? QStringLiteral("2月29日的生日：闰年在2月29日，平年在2月28日。")
                                        : QStringLiteral("%1月%2日的生日，每年这一天。").arg(birthday.month).arg(birthday.day);
    // The UID holds no year, since this single event repeats every year.
    icalcomponent *event = birthdayEvent(
        {QStringLiteral("birthday-%1@quillmere").arg(key), QStringLiteral("%1 生日").arg(name), description}, day,
        written);
    icalrecurrencetype yearly;
    // Cleared, then only FREQ=YEARLY is set, so an ordinary birthday repeats on DTSTART's month
    // and day.
    icalrecurrencetype_clear(&yearly);
    yearly.freq = ICAL_YEARLY_RECURRENCE;
    // BYMONTH=2;BYMONTHDAY=-1 is the last day of February, the 29th in leap years and the 28th
    // otherwise, which agrees with a first day that nextBirthday placed on 2月28日 in a common year.
    // ICAL_RECURRENCE_ARRAY_MAX closes each list.
    if (leapDay) {  // the last day of February
        yearly.by_month[0] = 2;
        yearly.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        yearly.by_month_day[0] = -1;
        yearly.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    icalcomponent_add_property(event, icalproperty_new_rrule(yearly));
    return event;
}

icalcomponent *lunarEvent(const QString &key, const Birthday &birthday, const QDate &day, const icaltimetype &written,
                          const QString &name)
{
    // The lunar date the solar day actually falls on, read back so that the description can tell
    // where a leap month or a 30th was moved.
    const lunar::LunarDate fallsOn = lunar::lunarDate(day).value_or(lunar::LunarDate{});
    QString description = QStringLiteral("农历%1的生日，%2年在公历%3月%4日。")
                              .arg(lunarName(birthday))
                              .arg(day.year())
                              .arg(day.month())
                              .arg(day.day());
    // Added when a leap-month birthday is placed in a year without that leap month, so it falls in
    // the ordinary month.
    if (birthday.leap && !fallsOn.leap)
        description += QStringLiteral("这一年没有%1，生日在%2。")
                           .arg(lunar::monthName(birthday.month, true), lunar::monthName(birthday.month, false));
    // Added when the 30th is placed on the 29th of a 29-day month; a moved leap 30th gets both
    // sentences.
    if (fallsOn.day != birthday.day)
        description += QStringLiteral("这一年%1只有二十九天，生日在%2。")
                           .arg(lunar::monthName(fallsOn.month, fallsOn.leap),
                                lunar::monthName(fallsOn.month, fallsOn.leap) + lunar::dayName(fallsOn.day));
    // The UID adds the lunar year the day falls in, so each year's event keeps its own UID from
    // one export to the next.
    icalcomponent *event =
        birthdayEvent({QStringLiteral("birthday-%1-%2@quillmere").arg(key).arg(fallsOn.year),
                       QStringLiteral("%1 生日（农历%2）").arg(name, lunarName(birthday)), description},
                      day, written);
    icalcomponent_add_property(event, lunarRule(birthday));
    return event;
}

}  // namespace

BirthdayCalendar birthdayCalendar(const QList<NamedBirthText> &contacts, const QDate &first, int years,
                                  const QDateTime &written)
{
    // For example, 0 becomes 1 and 500 becomes birthdayCalendarMostYears.
    years = std::clamp(years, 1, birthdayCalendarMostYears);
    BirthdayCalendar result;
    // readable[n] is the position in contacts of birthdays[n]; days and birthdays share the same
    // indexes.
    QList<int> readable;
    QList<Birthday> birthdays;
    for (int index = 0; index < contacts.size(); ++index) {
        if (const std::optional<Birthday> birthday = readBirthday(contacts[index].born)) {
            readable.append(index);
            birthdays.append(*birthday);
        } else {
            result.unreadable.append(contacts[index]);
        }
    }
    const QList<QList<QDate>> days = birthdaysFrom(birthdays, first, years);
    const QList<QString> keys = contactKeys(contacts);
    const icaltimetype stamp = utcMoment(written);

    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillmere//Quillmere 2.0//ZH"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalproperty *calendarName = icalproperty_new_x(QStringLiteral("生日").toUtf8().constData());
    icalproperty_set_x_name(calendarName, "X-WR-CALNAME");
    icalcomponent_add_property(calendar.get(), calendarName);
    // Each event is written out and freed as soon as it is made, between
    // the calendar's own lines: one tree of every event would take as much
    // time again in allocations.
    QByteArray frame;
    // The frame is the event-free calendar; the text before END:VCALENDAR is written first, then
    // the events, then the rest.
    appendText(frame, calendar.get());
    const qsizetype frameEnd = frame.lastIndexOf("END:VCALENDAR");
    qsizetype events = 0;
    // Only sizes the reserve: a lunar birthday has one event per listed day, a solar one at most
    // one.
    for (int n = 0; n < birthdays.size(); ++n)
        events += birthdays[n].lunar ? days[n].size() : std::min<qsizetype>(days[n].size(), 1);
    constexpr qsizetype bytesPerEvent = 640;  // a lunar event takes about 520
    result.text.reserve(frame.size() + events * bytesPerEvent);
    result.text.append(frame.constData(), frameEnd);
    // Component takes each event at once, so it is freed right after its text is appended; events
    // counts the events written.
    const auto append = [&result](icalcomponent *event) {
        const Component written(event);
        appendText(result.text, event);
        ++result.events;
    };
    for (int n = 0; n < birthdays.size(); ++n) {
        const Birthday &birthday = birthdays[n];
        const QString &key = keys[readable[n]];
        const QString &name = contacts[readable[n]].name;
        // A birthday with no days is skipped, and counted neither as solar, lunar nor unreadable.
        if (days[n].isEmpty())
            continue;
        if (birthday.lunar) {
            for (const QDate &day : days[n])
                append(lunarEvent(key, birthday, day, stamp, name));
            ++result.lunarBirthdays;
        } else {
            // Only the first day is used; the later years come from its yearly rule.
            append(solarEvent(key, birthday, days[n].first(), stamp, name));
            ++result.solarBirthdays;
        }
    }
    // Adds END:VCALENDAR and whatever follows it in the frame.
    result.text += frame.mid(frameEnd);
    return result;
}

QString birthdayCalendarSummary(const BirthdayCalendar &calendar, const QString &fileName, int years)
{
    QString text;
    // The no-birthday sentence still goes before the unreadable list, which is added whenever it
    // is non-empty.
    if (calendar.solarBirthdays + calendar.lunarBirthdays == 0) {
        text = QStringLiteral("没有可以导出的生日。");
    } else {
        text = QStringLiteral("已把 %1 位联系人的生日写入“%2”：")
                   .arg(calendar.solarBirthdays + calendar.lunarBirthdays)
                   .arg(fileName);
        if (calendar.solarBirthdays)
            text += QStringLiteral("\n阳历生日 %1 位，每年重复；").arg(calendar.solarBirthdays);
        if (calendar.lunarBirthdays)
            text += QStringLiteral("\n农历生日 %1 位，未来 %2 年每年一个日程；").arg(calendar.lunarBirthdays).arg(years);
        text += QStringLiteral("\n每个生日的前一天 9:00 提醒。");
    }
    if (!calendar.unreadable.isEmpty()) {
        // At most 20 texts are named; with 25 unreadable, 20 lines are followed by "……另有 5 位。".
        constexpr int listed = 20;
        text += QStringLiteral("\n\n以下 %1 位联系人的出生年月读不出日期，没有导出：").arg(calendar.unreadable.size());
        for (int n = 0; n < std::min(int(calendar.unreadable.size()), listed); ++n)
            text += QStringLiteral("\n%1：%2").arg(calendar.unreadable[n].name, calendar.unreadable[n].born);
        if (calendar.unreadable.size() > listed)
            text += QStringLiteral("\n……另有 %1 位。").arg(calendar.unreadable.size() - listed);
    }
    return text;
}

}  // namespace qm
