/*
 * Produces the personal and company report texts by opening content record files one after
 * another, reading a few fields from each and joining them under fixed headings. Both reports work
 * through the shared database in the application context. Each file is opened with the content
 * password, made current, searched with lastMatchingRecord and closed before the next one is
 * opened. Texts that are not found stay empty, and the surrounding headings are still written.
 */
#include "names/name_report.h"

#include "names/content_files.h"
#include "names/numerology.h"
#include "shell/app_context.h"

namespace qm {

namespace {

// Reports use CR LF line ends throughout.
const QString lineBreak = QStringLiteral("\r\n");

// Opens a content file and makes it current.
void openContent(AppContext &context, const QString &name)
{
    const QString path = context.contentPath(name);
    context.database.open(path, AppContext::contentPassword());
    context.database.makeCurrent(path);
}

// Goes to the last record of the current file whose field 1 equals the
// number key; false when none does.
bool goToNumber(RecordDatabase &database, int key)
{
    // Field 1 is compared as a number, so a key stored as 5 or as 5.0 both match 5.
    return lastMatchingRecord(database, [&] { return database.field(1).toDouble() == key; }) != 0;
}

// A text field of the last record keyed by number; empty when none is.
QString textOfNumber(RecordDatabase &database, int key, const QString &field)
{
    return goToNumber(database, key) ? database.field(field).toString() : QString();
}

}  // namespace

PersonalReport personalReport(AppContext &context, const QString &surname, const QString &givenName, FiveGrids &grids)
{
    RecordDatabase &database = context.database;
    const int heavenDigit = gridDigit(grids.heaven);
    int personDigit = gridDigit(grids.person);
    const int earthDigit = gridDigit(grids.earth);
    int outerDigit = gridDigit(grids.outer);
    // The total is reduced in place, so after this call the caller's grids hold the reduced total.
    grids.total = reduceToEighty(grids.total);
    const int heavenElement = elementOfDigit(heavenDigit);
    const int personElement = elementOfDigit(personDigit);
    const int earthElement = elementOfDigit(earthDigit);

    openContent(context, QStringLiteral("renge"));
    QString success;
    QString base;
    // The record keyed by the person element holds the texts for every heaven element and every
    // earth element.
    if (goToNumber(database, personElement)) {
        // The first element's texts are fields 2 and 3, read by position.
        success = (heavenElement == 1 ? database.field(2) : database.field(QStringLiteral("天%1").arg(heavenElement))).toString();
        base = (earthElement == 1 ? database.field(3) : database.field(QStringLiteral("地%1").arg(earthElement))).toString();
    }

    // A digit of 0 is looked up as 10, which fits the keys 1 to 10 of xg and sejao.
    if (personDigit == 0)
        personDigit = 10;
    if (outerDigit == 0)
        outerDigit = 10;
    database.closeCurrent();
    openContent(context, QStringLiteral("xg"));
    const QString personality = textOfNumber(database, personDigit, QStringLiteral("人格数理"));

    database.closeCurrent();
    openContent(context, QStringLiteral("sejao"));
    // sejao is keyed by the person digit and has one field for each outer digit, 外1 to 外10.
    const QString conduct = textOfNumber(database, personDigit, QStringLiteral("外%1").arg(outerDigit));

    database.closeCurrent();
    openContent(context, QStringLiteral("81"));
    const QString note = QStringLiteral("备注");
    // The total was reduced above, but person and earth are used as they are; a number with no
    // record leaves its text empty.
    const QString lateFortune = textOfNumber(database, grids.total, note);
    const QString mainFortune = textOfNumber(database, grids.person, note);
    const QString earlyFortune = textOfNumber(database, grids.earth, note);

    database.closeCurrent();
    PersonalReport report;
    // The key is built before scai is opened; it is also returned to the caller.
    report.threeTalentKey = elementName(heavenElement) + elementName(personElement) + elementName(earthElement);
    openContent(context, QStringLiteral("scai"));
    const bool verdictFound =
        lastMatchingRecord(database, [&] { return database.field(1).toString() == report.threeTalentKey; }) != 0;
    // Field 2 in the scai layout is 判语.
    const QString verdict = verdictFound ? database.field(2).toString() : QString();

    const QString section = lineBreak + lineBreak;
    // Each looked-up text follows its fixed heading, and blocks are separated by a blank line.
    report.text = QStringLiteral("姓名：") + surname + givenName + QStringLiteral("(天格") + QString::number(grids.heaven)
                  + QStringLiteral("\u3000人格") + QString::number(grids.person) + QStringLiteral("\u3000地格")
                  + QString::number(grids.earth) + QStringLiteral("\u3000外格") + QString::number(grids.outer)
                  + QStringLiteral("\u3000总格") + QString::number(grids.total) + QStringLiteral("\uFF09") + lineBreak
                  + QString(10, QChar(0x3000)) + QStringLiteral("姓名分析") + lineBreak
                  + QStringLiteral("你的姓名情况分析如下：") + lineBreak + QStringLiteral("三才配置：\uFF08")
                  + report.threeTalentKey + QStringLiteral("\uFF09") + verdict
                  + section + QStringLiteral("你的成功运是：") + success
                  + section + QStringLiteral("你的基础运是：") + base
                  + section + QStringLiteral("你的性格暗示是：") + personality
                  + section + QStringLiteral("这是你的处世暗示：") + conduct
                  + section + QStringLiteral("这是你的主运势暗示：") + mainFortune
                  + section + QStringLiteral("这是你的前期运势暗示：") + earlyFortune
                  + section + QStringLiteral("这是你的后期运暗示：") + lateFortune;
    database.closeCurrent();
    return report;
}

CompanyReport companyReport(AppContext &context, const QString &companyName)
{
    const QStringList characters = nameCharacters(companyName);
    // Length is counted in code points, so eleven characters are refused before any file is
    // opened.
    if (characters.size() > 10)
        return {CompanyReport::Outcome::TooLong, {}, {}};
    RecordDatabase &database = context.database;
    openContent(context, QStringLiteral("xsi"));
    int strokes = 0;
    for (const QString &character : characters) {
        const std::optional<int> count = strokeCount(database, character);
        if (!count) {
            // The stroke file is closed before returning on a miss, so it does not stay current.
            database.closeCurrent();
            return {CompanyReport::Outcome::CharacterMissing, {}, character};
        }
        strokes += *count;
    }
    database.closeCurrent();

    openContent(context, QStringLiteral("81"));
    const int number = reduceToEighty(strokes);
    // Field 2 in the 81 layout is 公司, the company text.
    const QString text = goToNumber(database, number) ? database.field(2).toString() : QString();
    database.closeCurrent();

    const QString section = lineBreak + lineBreak;
    // isUnfavourableForCompany chooses which of the two closing verdicts follows the text.
    const QString verdict = isUnfavourableForCompany(number)
                                ? section + QStringLiteral("此公司的名称不妥，建议重新取名，请按下建议选择：") + lineBreak
                                : section + QStringLiteral("  公司的名称符合数理之要求，祝你生意兴隆！");
    return {CompanyReport::Outcome::Written,
            QString(14, QLatin1Char(' ')) + companyName + section + QStringLiteral("你公司的数理是：")
                + QString::number(number) + section + text + verdict,
            {}};
}

}  // namespace qm
