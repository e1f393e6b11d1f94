/*
 * Unit-tests birthday parsing and date arithmetic without any window. readBirthday turns free text
 * into a Birthday, nextBirthday finds the next date on or after a given day, and ageOn counts
 * years. upcomingBirthdays, unreadableBirthTexts and birthdaysBetween work over lists of name and
 * text pairs. Data-driven tests feed rows of text and dates through QFETCH; the others check
 * ordering, filtering and joining on small fixed lists. Lunar rows depend on the lunar calendar's
 * month lengths and leap months, noted beside the rows that need them.
 */
#include "contacts/birthday.h"
#include "contacts/birthday_reminder.h"

#include <QTest>

using namespace qm;

namespace {

// Fields in order: lunar flag, year (0 when the text gives none), month, leap-month flag and day;
// solar dates never set the leap flag.
Birthday solar(int year, int month, int day) { return Birthday{false, year, month, false, day}; }
Birthday lunarDay(int year, int month, bool leap, int day) { return Birthday{true, year, month, leap, day}; }

}  // namespace

class BirthdayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatPeopleWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        // Rows whose read column is false carry a default Birthday, which the test never compares.
        QTest::addColumn<Birthday>("birthday");
        QTest::newRow("ISO") << "1990-05-03" << true << solar(1990, 5, 3);
        QTest::newRow("slashes") << "1990/5/3" << true << solar(1990, 5, 3);
        QTest::newRow("dots") << "1990.5.3" << true << solar(1990, 5, 3);
        QTest::newRow("Chinese") << "1990年5月3日" << true << solar(1990, 5, 3);
        // Leading and inner blanks, and 号 in place of 日, are accepted.
        QTest::newRow("Chinese with 号 and blanks") << " 1990 年 5 月 3 号" << true << solar(1990, 5, 3);
        // Full-width digits read the same as ASCII ones.
        QTest::newRow("full-width digits") << "１９９０年５月３日" << true << solar(1990, 5, 3);
        QTest::newRow("month and day") << "5月3日" << true << solar(0, 5, 3);
        QTest::newRow("month-day") << "05-03" << true << solar(0, 5, 3);
        // Without a year 2月29日 is kept, since no year rules it out; 1990-02-29 below is refused
        // because 1990 is a common year.
        QTest::newRow("29 February without a year") << "2月29日" << true << solar(0, 2, 29);
        QTest::newRow("lunar") << "农历三月初八" << true << lunarDay(0, 3, false, 8);
        QTest::newRow("lunar with year") << "阴历1990年三月初八" << true << lunarDay(1990, 3, false, 8);
        QTest::newRow("leap month") << "农历闰四月十二" << true << lunarDay(0, 4, true, 12);
        QTest::newRow("腊月廿三") << "农历腊月廿三" << true << lunarDay(0, 12, false, 23);
        QTest::newRow("正月初十") << "农历正月初十" << true << lunarDay(0, 1, false, 10);
        QTest::newRow("冬月三十") << "农历冬月三十" << true << lunarDay(0, 11, false, 30);
        QTest::newRow("十二月二十一") << "农历十二月二十一" << true << lunarDay(0, 12, false, 21);
        QTest::newRow("十一月十五") << "农历十一月十五" << true << lunarDay(0, 11, false, 15);
        // The year may come before the lunar marker, with or without 年.
        QTest::newRow("year before 农历") << "1990年农历五月初五" << true << lunarDay(1990, 5, false, 5);
        QTest::newRow("year without 年") << "农历1990五月初五" << true << lunarDay(1990, 5, false, 5);
        QTest::newRow("year before 阴历 without 年") << "1990阴历冬月初一" << true << lunarDay(1990, 11, false, 1);
        QTest::newRow("卅") << "农历腊月卅" << true << lunarDay(0, 12, false, 30);
        // A year may be written in Chinese numerals, with 〇 or 零 for zero; the shorter 九〇年 below
        // is refused.
        QTest::newRow("year in numerals with 〇") << "农历二〇〇〇年腊月初八" << true << lunarDay(2000, 12, false, 8);
        QTest::newRow("year in numerals with 零") << "一九九零年农历正月十五" << true << lunarDay(1990, 1, false, 15);
        // A bracketed remark after the date, in full-width or ASCII brackets, is ignored; a remark
        // with nothing before it is no date.
        QTest::newRow("remark in brackets") << "农历五月初五（端午）" << true << lunarDay(0, 5, false, 5);
        QTest::newRow("remark in ASCII brackets") << "农历1990年闰四月廿一 (老家算的)" << true << lunarDay(1990, 4, true, 21);
        // Lunar month and day may be digits but keep lunar ranges: month 13 and day 31 are refused
        // below.
        QTest::newRow("month and day in digits") << "农历1990年5月5日" << true << lunarDay(1990, 5, false, 5);
        QTest::newRow("day with 日") << "阴历八月十五日" << true << lunarDay(0, 8, false, 15);
        QTest::newRow("solar with a remark") << "1990-05-03（身份证）" << true << solar(1990, 5, 3);
        // A year given on both sides of the marker is refused even when the two agree.
        QTest::newRow("year on both sides") << "1990年农历1990年五月初五" << false << Birthday{};
        QTest::newRow("three-numeral year") << "农历九〇年五月初五" << false << Birthday{};
        QTest::newRow("lunar month 13 in digits") << "农历13月初一" << false << Birthday{};
        QTest::newRow("lunar day 31 in digits") << "农历5月31日" << false << Birthday{};
        QTest::newRow("卅一") << "农历腊月卅一" << false << Birthday{};
        QTest::newRow("remark alone") << "（端午）" << false << Birthday{};
        QTest::newRow("30 February") << "1990-02-30" << false << Birthday{};
        QTest::newRow("29 February in a common year") << "1990-02-29" << false << Birthday{};
        QTest::newRow("year and month only") << "1980年5月" << false << Birthday{};
        // Separators must match, the year must come first, and a bare run of eight digits is not
        // split into a date.
        QTest::newRow("mixed separators") << "1990-5/3" << false << Birthday{};
        QTest::newRow("day first") << "3/5" << false << Birthday{};
        QTest::newRow("digits alone") << "19900503" << false << Birthday{};
        // A month in numerals without 农历 or 阴历 is not read as a solar date.
        QTest::newRow("month in words") << "五月三日" << false << Birthday{};
        QTest::newRow("lunar 十三月") << "农历十三月初一" << false << Birthday{};
        QTest::newRow("lunar day 31") << "农历三月三十一" << false << Birthday{};
        // 初 only goes with days up to ten, so 初十一 is refused.
        QTest::newRow("lunar 初十一") << "农历三月初十一" << false << Birthday{};
        QTest::newRow("free text") << "不详" << false << Birthday{};
        QTest::newRow("empty") << "" << false << Birthday{};
    }
    void readsWhatPeopleWrite()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(Birthday, birthday);
        // Unread rows must give nullopt; only read rows compare the parsed value.
        const std::optional<Birthday> result = readBirthday(text);
        QCOMPARE(result.has_value(), read);
        if (read)
            QCOMPARE(*result, birthday);
    }

    void nextBirthday_data()
    {
        QTest::addColumn<QString>("born");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("next");
        QTest::newRow("later this year") << "1990-05-03" << QDate(2026, 3, 5) << QDate(2026, 5, 3);
        QTest::newRow("today") << "05-03" << QDate(2026, 5, 3) << QDate(2026, 5, 3);
        QTest::newRow("passed: next year") << "5月3日" << QDate(2026, 5, 4) << QDate(2027, 5, 3);
        QTest::newRow("across the year's end") << "1月2日" << QDate(2026, 12, 30) << QDate(2027, 1, 2);
        // A 29 February birthday falls on 28 February in a common year and on the 29th in a leap
        // year; from 1 March 2027 the next is 29 February 2028.
        QTest::newRow("2月29日 in a common year: the 28th") << "2000-02-29" << QDate(2026, 1, 10) << QDate(2026, 2, 28);
        QTest::newRow("2月29日 in a leap year") << "2000-02-29" << QDate(2028, 1, 10) << QDate(2028, 2, 29);
        QTest::newRow("2月29日 after the 28th of a common year") << "2月29日" << QDate(2027, 3, 1) << QDate(2028, 2, 29);
        // Lunar 2025 ends with a 29-day 腊月 (19 January to 16 February 2026).
        QTest::newRow("腊月三十 in a 29-day 腊月: the 29th") << "农历腊月三十" << QDate(2026, 1, 1) << QDate(2026, 2, 16);
        QTest::newRow("lunar across the new year") << "农历正月初一" << QDate(2026, 2, 10) << QDate(2026, 2, 17);
        QTest::newRow("lunar today") << "农历正月初一" << QDate(2026, 2, 17) << QDate(2026, 2, 17);
        // Once 正月初一 has passed, the next is a lunar year later: 6 February 2027.
        QTest::newRow("lunar passed: next lunar year") << "农历正月初一" << QDate(2026, 2, 18) << QDate(2027, 2, 6);
        // Lunar 2025 has a leap sixth month (25 July to 22 August 2025).
        QTest::newRow("leap month in a year that has it") << "农历闰六月初一" << QDate(2025, 7, 1) << QDate(2025, 7, 25);
        // Without a leap sixth month in lunar 2026, a 闰六月 birthday falls back to the ordinary
        // sixth month, so after 22 August 2025 the next 初一 is 14 July 2026.
        QTest::newRow("leap month in a year without it: the ordinary month")
            << "农历闰六月初一" << QDate(2025, 9, 1) << QDate(2026, 7, 14);
        // An ordinary-month birthday keeps the ordinary month even in a year that also has the
        // leap one.
        QTest::newRow("ordinary month in a leap year") << "农历六月初一" << QDate(2025, 6, 1) << QDate(2025, 6, 25);
        // Lunar 2100 begins on 9 February 2100; its 腊月 begins on 31 December,
        // the calendar's last day, and runs past it.
        QTest::newRow("lunar year 2100") << "农历五月初五" << QDate(2100, 3, 1) << QDate(2100, 6, 12);
        QTest::newRow("lunar 2100: 腊月 on the last day") << "农历腊月初一" << QDate(2100, 12, 1) << QDate(2100, 12, 31);
        // Past the last day the lunar data covers, nextBirthday returns nullopt; an invalid QDate
        // in the row stands for that.
        QTest::newRow("lunar 2100: past the last day, nothing") << "农历腊月初二" << QDate(2100, 12, 1) << QDate();
        QTest::newRow("written with a remark") << "1990年农历五月初五（端午）" << QDate(2026, 5, 1) << QDate(2026, 6, 19);
    }
    void nextBirthday()
    {
        QFETCH(QString, born);
        QFETCH(QDate, today);
        QFETCH(QDate, next);
        // readBirthday is dereferenced unchecked, so every born text in these rows must be
        // readable.
        QCOMPARE(qm::nextBirthday(*readBirthday(born), today), next.isValid() ? std::optional<QDate>(next) : std::nullopt);
    }

    void upcomingListsTheNextSevenDaysSoonestFirst()
    {
        const QList<NamedBirthText> contacts = {
            {QStringLiteral("八天后"), QStringLiteral("3月13日")},
            {QStringLiteral("七天后"), QStringLiteral("1990-03-12")},
            {QStringLiteral("今天"), QStringLiteral("1990年3月5日")},
            {QStringLiteral("农历"), QStringLiteral("阴历2000年正月十九")},
            {QStringLiteral("不详"), QStringLiteral("小时候")},
            {QStringLiteral("昨天"), QStringLiteral("3月4日")},
        };
        // Today is day 0 and day 7 still counts, so 3月12日 is listed and 3月13日 is not; 3月4日 has
        // passed and 不详 cannot be read.
        const QList<UpcomingBirthday> upcoming = upcomingBirthdays(contacts, QDate(2026, 3, 5), 7);
        QCOMPARE(upcoming.size(), 3);
        QCOMPARE(upcoming[0].name, QStringLiteral("今天"));
        QCOMPARE(upcoming[0].daysLeft, 0);
        // Age runs from the birth year to the birthday's year: 2026 − 1990 = 36.
        QCOMPARE(upcoming[0].age, std::optional<int>(36));
        QCOMPARE(upcoming[1].name, QStringLiteral("农历"));
        QCOMPARE(upcoming[1].date, QDate(2026, 3, 7));
        QCOMPARE(upcoming[1].lunarText, QStringLiteral("正月十九"));
        // The lunar contact's 正月十九 falls on 7 March 2026, and its age is 2026 − 2000 = 26.
        QCOMPARE(upcoming[1].age, std::optional<int>(26));
        QCOMPARE(upcoming[2].name, QStringLiteral("七天后"));
        QCOMPARE(upcoming[2].daysLeft, 7);
        // Sorted soonest first by daysLeft: 0, 2, 7.
        QCOMPARE(upcoming[2].age, std::optional<int>(36));
    }

    void unreadableTextsAreListedWithTheirNames()
    {
        const QList<NamedBirthText> contacts = {
            {QStringLiteral("甲"), QStringLiteral("农历腊月卅")},      {QStringLiteral("乙"), QStringLiteral("小时候")},
            {QStringLiteral("丙"), QStringLiteral("1980年5月")},       {QStringLiteral("丁"), QStringLiteral("1990年")},
            {QStringLiteral("戊"), QStringLiteral("1980-05（户口）")}, {QStringLiteral("己"), QStringLiteral(" 农历13月初一 ")},
            {QStringLiteral("庚"), QStringLiteral("  ")},
        };
        // 甲 is readable; 丙, 丁 and 戊 give only a year or a year and month and are not reported;
        // blanks alone count as no text; 己 is reported with its outer blanks trimmed.
        QCOMPARE(unreadableBirthTexts(contacts), (QStringList{"乙“小时候”", "己“农历13月初一”"}));
    }

    void ageCountsLunarYearsForALunarBirthday()
    {
        // 腊月廿三 of lunar 1990 falls in January 1991; in lunar 2025 on 11 February 2026.
        const Birthday birthday = *readBirthday(QStringLiteral("农历1990年腊月廿三"));
        // The age counts lunar years: the lunar year 2025 less the lunar year 1990 gives 35.
        const QDate date = *qm::nextBirthday(birthday, QDate(2026, 1, 1));
        QCOMPARE(date, QDate(2026, 2, 10));
        QCOMPARE(ageOn(birthday, date), std::optional<int>(35));
    }

    void birthdaysBetweenNamesEveryDay()
    {
        const QList<NamedBirthText> contacts = {
            {QStringLiteral("甲"), QStringLiteral("1月2日")},
            {QStringLiteral("乙"), QStringLiteral("2001-01-02")},
            {QStringLiteral("丙"), QStringLiteral("12月31日")},
        };
        // Every year in the range counts, not only the next birthday; each day's names are joined
        // with 、 in list order, giving four days: two 2 January and two 31 December.
        const QHash<QDate, QString> days = birthdaysBetween(contacts, QDate(2025, 12, 28), QDate(2027, 1, 3));
        QCOMPARE(days.value(QDate(2026, 1, 2)), QStringLiteral("甲、乙"));
        QCOMPARE(days.value(QDate(2027, 1, 2)), QStringLiteral("甲、乙"));
        QCOMPARE(days.value(QDate(2025, 12, 31)), QStringLiteral("丙"));
        QCOMPARE(days.size(), 4);
    }
};

QTEST_GUILESS_MAIN(BirthdayTest)
#include "birthday_test.moc"
