#include "names/name_report.h"

#include "names/content_files.h"
#include "names/numerology.h"
#include "platform/text/gbk.h"
#include "shell/app_context.h"

namespace qm {

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// Opens a content file and makes it current.
void openContent(AppContext &context, const QString &name)
{
    const QString path = contentFilePath(context, name);
    context.database.open(path, AppContext::contentPassword());
    context.database.makeCurrent(path);
}

// The text fields `fields` of the last record of the current file whose
// field 1 equals the number key; empty texts when none.
QStringList textsByNumber(RecordDatabase &database, int key, const QList<QVariant> &fields)
{
    QStringList texts;
    const bool found = lastMatchingRecord(database, [&] { return database.field(1).toDouble() == key; }) != 0;
    for (const QVariant &field : fields) {
        const QVariant value = field.typeId() == QMetaType::Int ? database.field(field.toInt())
                                                               : database.field(field.toString());
        texts << (found ? value.toString() : QString());
    }
    return texts;
}

QString numberText(RecordDatabase &database, int key, const QVariant &field)
{
    return textsByNumber(database, key, {field}).first();
}

}  // namespace

PersonalReport personalReport(AppContext &context, const QString &surname, const QString &givenName, FiveGrids &grids)
{
    RecordDatabase &database = context.database;
    const int heavenDigit = gridDigit(grids.heaven);
    int personDigit = gridDigit(grids.person);
    const int earthDigit = gridDigit(grids.earth);
    int outerDigit = gridDigit(grids.outer);
    grids.total = reduceToEighty(grids.total);
    const int heavenElement = elementOfDigit(heavenDigit);
    const int personElement = elementOfDigit(personDigit);
    const int earthElement = elementOfDigit(earthDigit);

    openContent(context, QStringLiteral("renge"));
    // The first element's texts are fields 2 and 3, read by position.
    const QVariant successField = heavenElement == 1 ? QVariant(2) : QVariant(QStringLiteral("天%1").arg(heavenElement));
    const QVariant baseField = earthElement == 1 ? QVariant(3) : QVariant(QStringLiteral("地%1").arg(earthElement));
    const QStringList luck = textsByNumber(database, personElement, {successField, baseField});

    if (personDigit == 0)
        personDigit = 10;
    if (outerDigit == 0)
        outerDigit = 10;
    database.closeCurrent();
    openContent(context, QStringLiteral("xg"));
    const QString personality = numberText(database, personDigit, QStringLiteral("人格数理"));

    database.closeCurrent();
    openContent(context, QStringLiteral("sejao"));
    const QString conduct = numberText(database, personDigit, QStringLiteral("外%1").arg(outerDigit));

    database.closeCurrent();
    openContent(context, QStringLiteral("81"));
    const QString note = QStringLiteral("备注");
    const QString lateFortune = numberText(database, grids.total, note);
    const QString mainFortune = numberText(database, grids.person, note);
    const QString earlyFortune = numberText(database, grids.earth, note);

    database.closeCurrent();
    PersonalReport report;
    report.threeTalentKey = elementName(heavenElement) + elementName(personElement) + elementName(earthElement);
    openContent(context, QStringLiteral("scai"));
    const bool verdictFound =
        lastMatchingRecord(database, [&] { return database.field(1).toString() == report.threeTalentKey; }) != 0;
    const QString verdict = verdictFound ? database.field(2).toString() : QString();

    const QString section = lineBreak + lineBreak;
    report.text = QStringLiteral("姓名：") + surname + givenName + QStringLiteral("(天格") + QString::number(grids.heaven)
                  + QStringLiteral("\u3000人格") + QString::number(grids.person) + QStringLiteral("\u3000地格")
                  + QString::number(grids.earth) + QStringLiteral("\u3000外格") + QString::number(grids.outer)
                  + QStringLiteral("\u3000总格") + QString::number(grids.total) + QStringLiteral("\uFF09") + lineBreak
                  + QString(10, QChar(0x3000)) + QStringLiteral("姓名分析") + lineBreak
                  + QStringLiteral("你的姓名情况分析如下：") + lineBreak + QStringLiteral("三才配置：\uFF08")
                  + report.threeTalentKey + QStringLiteral("\uFF09") + verdict
                  + section + QStringLiteral("你的成功运是：") + luck[0]
                  + section + QStringLiteral("你的基础运是：") + luck[1]
                  + section + QStringLiteral("你的性格暗示是：") + personality
                  + section + QStringLiteral("这是你的处世暗示：") + conduct
                  + section + QStringLiteral("这是你的主运势暗示：") + mainFortune
                  + section + QStringLiteral("这是你的前期运势暗示：") + earlyFortune
                  + section + QStringLiteral("这是你的后期运暗示：") + lateFortune;
    database.closeCurrent();
    return report;
}

std::optional<QString> companyReport(AppContext &context, const QString &companyName)
{
    RecordDatabase &database = context.database;
    openContent(context, QStringLiteral("xsi"));
    const QByteArray bytes = gbkBytes(companyName);
    const qsizetype characters = bytes.size() / 2;
    if (characters > 10)
        return std::nullopt;
    int strokes = 0;
    if (characters == 1) {
        strokes = strokeCount(database, companyName).value_or(0);
    } else {
        for (qsizetype index = 0; index < characters; ++index)
            strokes += strokeCount(database, fromGbk(bytes.mid(index * 2, 2))).value_or(0);
    }
    database.closeCurrent();

    openContent(context, QStringLiteral("81"));
    const int number = reduceToEighty(strokes);
    const QString text = numberText(database, number, 2);
    database.closeCurrent();

    const QString section = lineBreak + lineBreak;
    const QString verdict = isUnfavourableForCompany(number)
                                ? section + QStringLiteral("此公司的名称不妥，建议重新取名，请按下建议选择：") + lineBreak
                                : section + QStringLiteral("  公司的名称符合数理之要求，祝你生意兴隆！");
    return QString(14, QLatin1Char(' ')) + companyName + section + QStringLiteral("你公司的数理是：")
           + QString::number(number) + section + text + verdict;
}

}  // namespace qm
