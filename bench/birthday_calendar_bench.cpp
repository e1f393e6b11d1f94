// The birthday calendar of 10,000 contacts for 20 years, built and written
// to a file: with a third of the birthdays lunar (20 events each), and with
// every one lunar (200,000 events), the heaviest file there can be.
#include "contacts/birthday_calendar.h"
#include "platform/files/durable_file.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kContacts = 10000;

// With allLunar every contact gets a lunar text; otherwise only i % 3 == 0 does, which is 3,334 of
// the 10,000.
QList<qm::NamedBirthText> sampleContacts(bool allLunar)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰");
    const QStringList solar = {QStringLiteral("1990-05-03"), QStringLiteral("1985年11月20日"),
                               QStringLiteral("2000年2月29日"), QStringLiteral("12-24")};
    const QStringList lunar = {QStringLiteral("农历三月初八"), QStringLiteral("阴历1978年腊月三十"),
                               QStringLiteral("农历闰五月十五"), QStringLiteral("农历冬月初九")};
    QList<qm::NamedBirthText> contacts;
    for (int i = 0; i < kContacts; ++i) {
        // Name characters come from i % 20, (i * 7) % 20 and (i * 13 + 5) % 20; for example, i = 1
        // picks surname 1 and given characters 7 and 18.
        const QString name = QString(surnames.at(i % surnames.size())) + given.at((i * 7) % given.size()) +
                             given.at((i * 13 + 5) % given.size());
        const bool isLunar = allLunar || i % 3 == 0;
        // (i / 3) % 4 picks the text, so i = 0..2 take entry 0 and i = 3..5 take entry 1 of
        // whichever list applies.
        contacts.append({name, (isLunar ? lunar : solar).at((i / 3) % 4)});
    }
    return contacts;
}

void BM_ExportBirthdayCalendar(benchmark::State &state)
{
    const QList<qm::NamedBirthText> contacts = sampleContacts(state.range(0) != 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("生日.ics"));
    // A fixed date and time keeps the number of events and the file size the same in every run.
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30));
    for (auto _ : state) {
        const qm::BirthdayCalendar calendar =
            qm::birthdayCalendar(contacts, now.date(), qm::birthdayCalendarYears, now);
        if (!qm::writeWholeFile(file, calendar.text))
            state.SkipWithError("the calendar could not be written");
        // The counters are overwritten in each iteration, so they report the last calendar built.
        state.counters["events"] = calendar.events;
        state.counters["MB"] = double(calendar.text.size()) / (1024 * 1024);
    }
}
// Arg 0 builds the mixed set and Arg 1 builds the set where every birthday is lunar.
BENCHMARK(BM_ExportBirthdayCalendar)->Arg(0)->Arg(1)->ArgName("allLunar")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
