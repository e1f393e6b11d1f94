/*
 * Tests the birthday calendar export against libical. birthdayCalendar turns named birth texts
 * into iCalendar text, and readEvents parses that text back into Event records. Those records are
 * compared with the days nextBirthday gives the reminder. Solar birthdays become one yearly event
 * each, lunar ones become one event per year carrying a lunar rule, and unreadable texts are
 * listed instead of exported. Further tests cover UIDs surviving a later export, the summary
 * wording, the two window paths that ask for a file and show the summary, and the command-line
 * tool, whose file a Python reader must read the same way.
 */
#include "app/main_window.h"
#include "contacts/birthday_calendar.h"
#include "contacts/birthday_reminder.h"
#include "platform/calendar/lunar_calendar.h"
#include "platform/widgets/select_menu.h"
#include "support/contact_files.h"
#include "support/controls.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <libical/ical.h>

using namespace qm;
using namespace qm::test;

namespace {

// What libical reads of one event.
struct Event {
    QString uid;
    QDate start;
    QDate end;
    QString summary;
    QString description;
    QString rule;       // RRULE
    QString lunarRule;  // the lunar rule property
    // Counts VALARM components; alarmAction and alarmSeconds keep the values of the last alarm
    // read.
    int alarms = 0;
    QString alarmAction;
    int alarmSeconds = 0;  // the trigger, from the start of the day
};

QDate dateOf(icaltimetype time)
{
    // Only date-valued times count. A date-time or missing time gives a null QDate, which then
    // fails any comparison with a real day.
    return time.is_date ? QDate(time.year, time.month, time.day) : QDate();
}

// The events of an iCalendar text, in file order; nothing if libical finds
// an error in it.
std::optional<QList<Event>> readEvents(const QByteArray &text)
{
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    if (!calendar)
        return std::nullopt;
    // Frees the parsed tree on every return below, including the rejecting ones.
    const auto freeCalendar = qScopeGuard([calendar] { icalcomponent_free(calendar); });
    // A text that parses but is not a VCALENDAR, or in which libical recorded any error, is
    // treated as unreadable.
    if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT || icalcomponent_count_errors(calendar) != 0)
        return std::nullopt;
    QList<Event> events;
    for (icalcomponent *component = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); component;
         component = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        Event event;
        event.uid = QString::fromUtf8(icalcomponent_get_uid(component));
        event.start = dateOf(icalcomponent_get_dtstart(component));
        event.end = dateOf(icalcomponent_get_dtend(component));
        event.summary = QString::fromUtf8(icalcomponent_get_summary(component));
        event.description = QString::fromUtf8(icalcomponent_get_description(component));
        if (icalproperty *rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY))
            event.rule = QString::fromUtf8(icalproperty_get_value_as_string(rule));
        for (icalproperty *extra = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); extra;
             extra = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
            // Only X properties named lunarRuleProperty() are kept; if several match, the last one
            // wins.
            if (qstrcmp(icalproperty_get_x_name(extra), lunarRuleProperty()) == 0)
                event.lunarRule = QString::fromUtf8(icalproperty_get_value_as_string(extra));
        }
        for (icalcomponent *alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
            ++event.alarms;
            event.alarmAction = QString::fromUtf8(
                icalproperty_enum_to_string(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY))));
            const icaltriggertype trigger =
                icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
            // The trigger duration in seconds, so an alarm fifteen hours before the day's start
            // reads as -54000.
            event.alarmSeconds = icaldurationtype_as_int(trigger.duration);
        }
        events.append(event);
    }
    return events;
}

// The first `count` days of a rule from a start day, as libical expands it.
QList<QDate> expand(const QString &rule, const QDate &start, int count)
{
    QList<QDate> days;
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.toLatin1().constData());
    // The start day is passed as a date-only value, so the iterator yields dates that dateOf can
    // convert.
    icaltimetype first{};
    first.is_date = 1;
    first.year = start.year();
    first.month = start.month();
    first.day = start.day();
    icalrecur_iterator *iterator = icalrecur_iterator_new(recurrence, first);
    if (!iterator)
        return days;
    // Stops at the rule's end, which the iterator signals with a null time, or after count days,
    // whichever comes first.
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next) && days.size() < count;
         next = icalrecur_iterator_next(iterator))
        days.append(dateOf(next));
    icalrecur_iterator_free(iterator);
    // The parsed rule owns an rscale buffer that must be freed apart from the iterator.
    icalmemory_free_buffer(recurrence.rscale);
    return days;
}

// The reminder's own placing, a year at a time: nextBirthday from the day
// after the last.
QList<QDate> reminderDays(const QString &born, const QDate &first, int count)
{
    QList<QDate> days;
    // Dereferenced without a check, so born must be a text that readBirthday can read.
    const Birthday birthday = *readBirthday(born);
    // Searching again from the day after each hit gives one day per year; an empty result ends the
    // list early.
    for (std::optional<QDate> day = nextBirthday(birthday, first); day && days.size() < count;
         day = nextBirthday(birthday, day->addDays(1)))
        days.append(*day);
    return days;
}

Contact bornOn(const QString &name, const QString &born)
{
    Contact contact = contactNamed(name);
    contact.born = born;
    return contact;
}

// A fixed clock for every export, so calendars built directly in a test match what the window
// writes under the same fixture clock.
const QDate today(2026, 12, 14);
const QDateTime writtenAt(today, QTime(10, 30));

// Solar; lunar on the 30th of a month that has 29 days in some years; lunar
// in a leap month (a fifth leap month comes in 2028 and 2039); 2月29日 with
// a year; one that cannot be read; a second contact of the same name; an
// ordinary lunar day.
const QList<NamedBirthText> &people()
{
    // Positions matter, because tests pick entries 0, 1, 2, 3, 4 and 6 by index, and entry 4 is
    // the only one expected to be unreadable.
    static const QList<NamedBirthText> contacts = {
        {QStringLiteral("张三"), QStringLiteral("1990-05-03")},
        {QStringLiteral("李四"), QStringLiteral("农历1985年腊月三十")},
        {QStringLiteral("王五"), QStringLiteral("农历闰五月初八")},
        {QStringLiteral("赵六"), QStringLiteral("2000年2月29日")},
        {QStringLiteral("钱七"), QStringLiteral("八十年代")},
        {QStringLiteral("张三"), QStringLiteral("3月1日")},
        {QStringLiteral("孙八"), QStringLiteral("农历冬月初九")},
    };
    return contacts;
}

QList<Event> eventsOf(const QList<Event> &events, const QString &summary)
{
    QList<Event> found;
    for (const Event &event : events)
        if (event.summary == summary)
            found.append(event);
    return found;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class BirthdayCalendarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // The window was opened over the fixture's context, so it is deleted and its deferred
        // deletes delivered before the fixture is released.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void everyBirthdayFallsWhereTheReminderPutsIt()
    {
        // Over twenty years this gives three solar events (张三 twice plus 赵六) and twenty for each
        // of the three lunar contacts: 3 + 60 = 63 events.
        const BirthdayCalendar calendar = birthdayCalendar(people(), today, 20, writtenAt);
        QCOMPARE(calendar.solarBirthdays, 3);
        QCOMPARE(calendar.lunarBirthdays, 3);
        QCOMPARE(calendar.events, 3 + 3 * 20);
        QCOMPARE(calendar.unreadable.size(), 1);
        QCOMPARE(calendar.unreadable.first().name, QStringLiteral("钱七"));
        const std::optional<QList<Event>> events = readEvents(calendar.text);
        QVERIFY(events);
        QCOMPARE(events->size(), calendar.events);

        QSet<QString> uids;
        for (const Event &event : *events) {
            uids.insert(event.uid);
            // Every event spans exactly one whole day and carries exactly one display alarm.
            QCOMPARE(event.end, event.start.addDays(1));
            QCOMPARE(event.alarms, 1);
            QCOMPARE(event.alarmAction, QStringLiteral("DISPLAY"));
            QCOMPARE(event.alarmSeconds, -15 * 60 * 60);  // 09:00 the day before
        }
        // UIDs must be distinct across all 63 events, including those of the two contacts both
        // named 张三.
        QCOMPARE(uids.size(), events->size());

        // Solar: one yearly event each, whose rule gives the reminder's days.
        const QList<std::pair<QString, int>> solar = {{QStringLiteral("张三 生日"), 0}, {QStringLiteral("赵六 生日"), 3}};
        for (const auto &[summary, person] : solar) {
            const QList<Event> found = eventsOf(*events, summary);
            QVERIFY(!found.isEmpty());
            const Event &event = found.first();
            QVERIFY2(event.rule.startsWith(QStringLiteral("FREQ=YEARLY")), qPrintable(event.rule));
            // The yearly rule, expanded by libical over twenty occurrences, must land on the same
            // days that nextBirthday picks.
            QCOMPARE(expand(event.rule, event.start, 20), reminderDays(people()[person].born, today, 20));
        }
        QCOMPARE(eventsOf(*events, QStringLiteral("张三 生日")).size(), 2);  // two contacts of that name
        const Event leapDay = eventsOf(*events, QStringLiteral("赵六 生日")).first();
        // A contact born on 29 February starts on the 28th in a common year, yet its rule still
        // reaches the 29th in the next leap year.
        QCOMPARE(leapDay.start, QDate(2027, 2, 28));
        QVERIFY(expand(leapDay.rule, leapDay.start, 2).contains(QDate(2028, 2, 29)));
        QVERIFY2(leapDay.description.contains(QStringLiteral("平年在2月28日")), qPrintable(leapDay.description));

        // Lunar: an event a year on the reminder's day, each carrying the
        // lunar rule as libical reads it.
        struct LunarCase {
            QString summary;
            int person;
            int month;
            bool leap;
            int day;
        };
        const QList<LunarCase> lunarOnes = {{QStringLiteral("李四 生日（农历腊月三十）"), 1, 12, false, 30},
                                            {QStringLiteral("王五 生日（农历闰五月初八）"), 2, 5, true, 8},
                                            {QStringLiteral("孙八 生日（农历冬月初九）"), 6, 11, false, 9}};
        for (const LunarCase &lunarCase : lunarOnes) {
            const QList<Event> found = eventsOf(*events, lunarCase.summary);
            QList<QDate> days;
            // Lunar events carry no RRULE, and all of one person's events share a single lunar
            // rule text.
            for (const Event &event : found) {
                days.append(event.start);
                QVERIFY(event.rule.isEmpty());
                QCOMPARE(event.lunarRule, found.first().lunarRule);
                // Each lunar event's UID ends with the lunar year of its day, which keeps one
                // person's yearly events distinct.
                const int lunarYear = lunar::lunarDate(event.start)->year;
                QVERIFY2(event.uid.endsWith(QStringLiteral("-%1@quillmere").arg(lunarYear)), qPrintable(event.uid));
            }
            // The yearly start days, in file order, must be exactly the reminder's twenty days.
            QCOMPARE(days, reminderDays(people()[lunarCase.person].born, today, 20));
            // Parses the shared lunar rule and checks its Chinese scale, yearly frequency, month
            // with its leap flag, day of month and backward skip.
            icalrecurrencetype rule = icalrecurrencetype_from_string(found.first().lunarRule.toLatin1().constData());
            QCOMPARE(rule.rscale, "CHINESE");
            QCOMPARE(rule.freq, ICAL_YEARLY_RECURRENCE);
            QCOMPARE(icalrecurrencetype_month_month(rule.by_month[0]), lunarCase.month);
            QCOMPARE(bool(icalrecurrencetype_month_is_leap(rule.by_month[0])), lunarCase.leap);
            QCOMPARE(int(rule.by_month_day[0]), lunarCase.day);
            QCOMPARE(rule.skip, ICAL_SKIP_BACKWARD);
            // The rscale buffer belongs to the parsed rule and is freed here, as it is in expand.
            icalmemory_free_buffer(rule.rscale);
        }
        // On an ordinary day the rule, expanded by libical through ICU's
        // Chinese calendar, gives the same days. (libical 3.0 moves a 30th
        // in a 29-day month to the next 初一, and a leap month missing in a
        // year with an earlier leap month to the month before, so the
        // other two are not expanded here.)
        const QList<Event> ordinaryDay = eventsOf(*events, QStringLiteral("孙八 生日（农历冬月初九）"));
        QCOMPARE(expand(ordinaryDay.first().lunarRule, ordinaryDay.first().start, 20),
                 reminderDays(people()[6].born, today, 20));
        // The fixture reaches the cases it is for, and the descriptions say so.
        QStringList shortYears, leapYears;
        for (const Event &event : eventsOf(*events, QStringLiteral("李四 生日（农历腊月三十）")))
            if (lunar::lunarDate(event.start)->day == 29) {
                shortYears.append(QString::number(event.start.year()));
                QVERIFY2(event.description.contains(QStringLiteral("腊月只有二十九天，生日在腊月廿九")),
                         qPrintable(event.description));
            }
        for (const Event &event : eventsOf(*events, QStringLiteral("王五 生日（农历闰五月初八）")))
            if (lunar::lunarDate(event.start)->leap)
                leapYears.append(QString::number(event.start.year()));
            else
                QVERIFY(event.description.contains(QStringLiteral("这一年没有闰五月，生日在五月")));
        // Some but not all of the twenty years must be short, so that both kinds of year are
        // actually checked.
        QVERIFY(!shortYears.isEmpty() && shortYears.size() < 20);
        QCOMPARE(leapYears, (QStringList{"2028", "2039"}));
    }

    void aNewerFileKeepsTheUidsOfTheSameBirthdays()
    {
        // The same people at the original clock, then half a year later with a new lunar contact
        // put first, which shifts every other contact's position in the list.
        const std::optional<QList<Event>> before = readEvents(birthdayCalendar(people(), today, 20, writtenAt).text);
        // Half a year on, with a new contact listed first.
        QList<NamedBirthText> later = people();
        later.prepend({QStringLiteral("周九"), QStringLiteral("农历腊月三十")});
        const std::optional<QList<Event>> after =
            readEvents(birthdayCalendar(later, QDate(2027, 6, 1), 20, writtenAt.addMonths(6)).text);
        QVERIFY(before && after);
        QHash<QString, QDate> daysAfter;
        for (const Event &event : *after)
            daysAfter.insert(event.uid, event.start);
        // Every birthday still ahead keeps its UID: the solar ones, and the
        // lunar ones on the same day.
        int stillAhead = 0;
        for (const Event &event : *before) {
            // Solar events carry a rule and need only keep their UID, while lunar events still
            // ahead must keep both their UID and their day.
            if (!event.rule.isEmpty()) {
                QVERIFY(daysAfter.contains(event.uid));
            } else if (event.start >= QDate(2027, 6, 1)) {
                ++stillAhead;
                QCOMPARE(daysAfter.value(event.uid), event.start);
            }
        }
        // Three lunar contacts, each losing at most one of its twenty years before the later date,
        // leave at least 3 × 19 = 57 events.
        QVERIFY(stillAhead >= 3 * 19);
        // The new lunar contact adds twenty events: 3 + 80 = 83.
        QCOMPARE(after->size(), 3 + 4 * 20);
    }

    void theSummaryListsWhatCouldNotBeRead()
    {
        const BirthdayCalendar calendar = birthdayCalendar(people(), today, 20, writtenAt);
        // The whole message is compared: six exported contacts split by kind, the alarm time, and
        // the one unreadable contact with its text.
        QCOMPARE(birthdayCalendarSummary(calendar, QStringLiteral("/家/生日.ics"), 20),
                 QStringLiteral("已把 6 位联系人的生日写入“/家/生日.ics”：\n"
                                "阳历生日 3 位，每年重复；\n"
                                "农历生日 3 位，未来 20 年每年一个日程；\n"
                                "每个生日的前一天 9:00 提醒。\n\n"
                                "以下 1 位联系人的出生年月读不出日期，没有导出：\n"
                                "钱七：八十年代"));
        // With only the unreadable contact, no events are written and the summary opens with the
        // nothing-to-export line; the path here is empty.
        const BirthdayCalendar none = birthdayCalendar({people()[4]}, today, 20, writtenAt);
        QCOMPARE(none.events, 0);
        QCOMPARE(birthdayCalendarSummary(none, QString(), 20),
                 QStringLiteral("没有可以导出的生日。\n\n以下 1 位联系人的出生年月读不出日期，没有导出：\n钱七：八十年代"));
    }

    void theSideMenuAndTheCalendarWindowExportTheBirthdays()
    {
        openWindowOver(people());
        const QString fromMenu = fixture->program.dir() + QStringLiteral("/生日");
        // The queued answer has no suffix, and the file is expected at that path with .ics added.
        fixture->files.answers.enqueue(fromMenu);
        // Menu item 0,7 is the export; the recorded request gives the save dialog's caption,
        // default name and filter.
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->itemButton(0, 7), Qt::LeftButton);
        QCOMPARE(fixture->files.requests, QStringList{QStringLiteral("save|导出生日日历|生日.ics|iCalendar 日历 (*.ics)")});
        const BirthdayCalendar expected = birthdayCalendar(people(), today, 20, writtenAt);
        // The file must hold as many events as a calendar built here with the same clock and
        // twenty years, and the single message must be that calendar's summary with the final
        // path.
        QCOMPARE(readEvents(fileBytes(fromMenu + QStringLiteral(".ics")))->size(), expected.events);
        QCOMPARE(fixture->messages.requests.size(), 1);
        QCOMPARE(fixture->messages.requests.first().caption, QStringLiteral("导出生日日历"));
        QCOMPARE(fixture->messages.requests.first().text,
                 birthdayCalendarSummary(expected, fromMenu + QStringLiteral(".ics"), 20));

        // Item 6,1 opens the calendar window, found by object name. Its export button must write
        // byte-identical text and add a second message.
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->itemButton(6, 1), Qt::LeftButton);
        QWidget *calendarWindow = window->findChild<QWidget *>(QStringLiteral("日历窗口"));
        QVERIFY(calendarWindow);
        const QString fromCalendar = fixture->program.dir() + QStringLiteral("/日历里的生日.ics");
        fixture->files.answers.enqueue(fromCalendar);
        QTest::mouseClick(control<QPushButton>(calendarWindow, "导出生日日历按钮"), Qt::LeftButton);
        QCOMPARE(fileBytes(fromCalendar), fileBytes(fromMenu + QStringLiteral(".ics")));
        QCOMPARE(fixture->messages.requests.size(), 2);
        calendarWindow->close();
    }

    void nothingReadableAsksForNoFile()
    {
        // With only the unreadable contact, the export shows the summary without ever asking for a
        // file.
        openWindowOver({people()[4]});
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->itemButton(0, 7), Qt::LeftButton);
        QVERIFY(fixture->files.requests.isEmpty());
        QCOMPARE(fixture->messages.texts(),
                 QStringList{birthdayCalendarSummary(birthdayCalendar({people()[4]}, today, 20, writtenAt), QString(), 20)});
    }

    void theToolWritesAFileThatASecondReaderReadsAlike()
    {
        QTemporaryDir folder;
        const QString contacts = folder.filePath(QStringLiteral("friend"));
        // Builds a password-protected contacts database holding the fixture's people, scoped so
        // the database object is gone before the tool runs.
        QVERIFY(RecordDatabase::create(contacts, QStringLiteral("密码123"), contactFields()));
        {
            RecordDatabase database;
            QVERIFY(database.open(contacts, QStringLiteral("密码123")));
            database.makeCurrent(contacts);
            for (const NamedBirthText &person : people())
                QVERIFY(database.addRecord(contactValues(bornOn(person.name, person.born))));
        }
        const QString file = folder.filePath(QStringLiteral("生日.ics"));
        // Year counts of 0 and 101 both end with exit code 2 and write no file; the password is
        // fed on standard input.
        QCOMPARE(run(QStringLiteral(QM_CONTACTS_TOOL), {"birthdays", folder.path(), file, "0"}, "密码123\n"), 2);
        QCOMPARE(run(QStringLiteral(QM_CONTACTS_TOOL), {"birthdays", folder.path(), file, "101"}, "密码123\n"), 2);
        QVERIFY(!QFile::exists(file));
        // Five years also exits with 2, yet writes the file and names the unreadable contact in
        // its output, giving 3 + 3 × 5 = 18 events.
        QCOMPARE(run(QStringLiteral(QM_CONTACTS_TOOL), {"birthdays", folder.path(), file, "5"}, "密码123\n"), 2);
        QVERIFY2(output.contains(QStringLiteral("钱七：八十年代")), qPrintable(output));
        const std::optional<QList<Event>> events = readEvents(fileBytes(file));
        QVERIFY(events);
        QCOMPARE(events->size(), 3 + 3 * 5);

        // The Python reader must exit with 0 and print one tab-separated line per event (UID, ISO
        // start day, summary, rule) matching libical's reading line for line.
        QCOMPARE(run(QStringLiteral("/usr/bin/python3"), {QM_TEST_SOURCE_DIR "/contacts/read_birthday_calendar.py", file}, ""), 0);
        QStringList libicalLines;
        for (const Event &event : *events)
            libicalLines.append(QStringList{event.uid, event.start.toString(Qt::ISODate), event.summary, event.rule}.join(u'\t'));
        QCOMPARE(output.split(u'\n', Qt::SkipEmptyParts), libicalLines);
    }

private:
    void openWindowOver(const QList<NamedBirthText> &contacts)
    {
        // Each window test gets a fresh fixture, which cleanup releases.
        fixture = std::make_unique<ShellFixture>();
        QList<Contact> records;
        for (const NamedBirthText &person : contacts)
            records.append(bornOn(person.name, person.born));
        QVERIFY(prepareContactFiles(*fixture, records));
        // The fixture clock is set to writtenAt, so the window's export matches
        // birthdayCalendar(..., today, 20, writtenAt) built in the test.
        fixture->clock.time = writtenAt;
        QVERIFY(setBirthdayReminderOn(fixture->context, false));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
    }
    int run(const QString &program, const QStringList &arguments, const char *input)
    {
        QProcess process;
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        // Returns -1 if the process is still running after 60 seconds. Standard output is kept in
        // output for the tests to inspect, and standard error is only logged.
        if (!process.waitForFinished(60000))
            return -1;
        output = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        if (!errors.isEmpty())
            qInfo().noquote() << program << errors;
        return process.exitCode();
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
    // Standard output of the last run call.
    QString output;
};

QTEST_MAIN(BirthdayCalendarTest)
#include "birthday_calendar_test.moc"
