/*
 * Describes the content text files and turns their tab-separated source text into record lists in
 * a fixed order, collecting a problem line for each fault found. contentLayouts builds the five
 * layouts once, on first use, from small generators of keys and field lists, and contentLayout
 * looks one up by name. readContentSource fills in one record per layout key before reading the
 * file, then overwrites single fields line by line. lastMatchingRecord scans the record file that
 * is already current, using the database cursor.
 */
#include "names/content_files.h"

#include "names/numerology.h"

#include <QFile>
#include <QHash>

namespace qm {

namespace {

// Keys "1" up to last as text; numberKeys(5) gives "1" to "5".
QStringList numberKeys(int last)
{
    QStringList keys;
    for (int number = 1; number <= last; ++number)
        keys << QString::number(number);
    return keys;
}

// All 125 combinations of three element names for the numbers 1 to 5, heaven outermost and earth
// innermost, so earth changes fastest.
QStringList threeTalentKeys()
{
    QStringList keys;
    for (int heaven = 1; heaven <= 5; ++heaven) {
        for (int person = 1; person <= 5; ++person) {
            for (int earth = 1; earth <= 5; ++earth)
                keys << elementName(heaven) + elementName(person) + elementName(earth);
        }
    }
    return keys;
}

// The key field first, then one Text field for each name, in order.
QList<FieldSpec> textFields(const FieldSpec &key, const QStringList &names)
{
    QList<FieldSpec> fields{key};
    for (const QString &name : names)
        fields.append({name, FieldType::Text});
    return fields;
}

// For example, numbered("天", 2, 5) gives 天2, 天3, 天4 and 天5.
QStringList numbered(const QString &prefix, int first, int last)
{
    QStringList names;
    for (int number = first; number <= last; ++number)
        names << prefix + QString::number(number);
    return names;
}

}  // namespace

const QList<ContentLayout> &contentLayouts()
{
    // The lambda runs once, on the first call; the function-local static returns the same list on
    // every later call.
    static const QList<ContentLayout> layouts = [] {
        const FieldSpec personDigit{QStringLiteral("人格尾数"), FieldType::Integer};
        // The luck file's second and third fields are read by position too.
        const QStringList luck = QStringList{QStringLiteral("天1"), QStringLiteral("地1")} + numbered(QStringLiteral("天"), 2, 5)
                                 + numbered(QStringLiteral("地"), 2, 5);
        // luck lists 天1, 地1, then 天2 to 天5 and 地2 to 地5, so 天1 and 地1 become fields 2 and 3 of
        // renge.
        return QList<ContentLayout>{
            {QStringLiteral("renge"), textFields({QStringLiteral("人格五行"), FieldType::Integer}, luck), numberKeys(5)},
            {QStringLiteral("xg"), textFields(personDigit, {QStringLiteral("人格数理")}), numberKeys(10)},
            {QStringLiteral("sejao"), textFields(personDigit, numbered(QStringLiteral("外"), 1, 10)), numberKeys(10)},
            {QStringLiteral("81"),
             textFields({QStringLiteral("数理"), FieldType::Integer}, {QStringLiteral("公司"), QStringLiteral("备注")}),
             numberKeys(80)},
            {QStringLiteral("scai"), textFields({QStringLiteral("三才"), FieldType::Text}, {QStringLiteral("判语")}),
             threeTalentKeys()},
        };
    }();
    return layouts;
}

const ContentLayout &contentLayout(const QString &name)
{
    for (const ContentLayout &layout : contentLayouts()) {
        if (layout.name == name)
            return layout;
    }
    // qFatal ends the program, so an unknown name never returns to the caller.
    qFatal("no content file %s", qPrintable(name));
}

QList<FieldSpec> strokeFileFields()
{
    return {{QStringLiteral("字"), FieldType::Text},
            {QStringLiteral("笔画数"), FieldType::Integer},
            {QStringLiteral("姓氏笔画"), FieldType::Integer}};
}

ContentSource readContentSource(const QString &path, const ContentLayout &layout)
{
    ContentSource source;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return source;
    source.found = true;

    QHash<QString, int> fieldColumn;
    // Only columns from 1 on are mapped, so a line that names the key field is reported as an
    // unknown field.
    for (int column = 1; column < layout.fields.size(); ++column)
        fieldColumn.insert(layout.fields[column].name, column);
    QHash<QString, int> keyRow;
    for (int row = 0; row < layout.keys.size(); ++row) {
        keyRow.insert(layout.keys[row], row);
        // Each record starts with its key in column 0, as text or as a 64-bit integer to match the
        // key field's type, and an empty string in every other column.
        QVariantList record(layout.fields.size(), QString());
        record[0] = layout.fields[0].type == FieldType::Text ? QVariant(layout.keys[row])
                                                             : QVariant(layout.keys[row].toLongLong());
        source.records.append(record);
    }
    QHash<QPair<int, int>, int> givenOnLine;

    // Splitting on LF and chopping a trailing CR accepts both LF and CR LF files; the line number
    // reported is the index plus one.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        const int number = index + 1;
        QString line = lines[index];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines and comment lines are skipped but still counted in line numbers.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A text that contains a tab splits into more than three parts and is rejected as
        // malformed.
        if (parts.size() != 3) {
            source.problems << QStringLiteral("line %1: not key, field and text separated by two tabs").arg(number);
            continue;
        }
        const int row = keyRow.value(parts[0], -1);
        const int column = fieldColumn.value(parts[1], -1);
        if (row < 0) {
            source.problems << QStringLiteral("line %1: unknown key %2").arg(number).arg(parts[0]);
            continue;
        }
        if (column < 0) {
            source.problems << QStringLiteral("line %1: unknown field %2").arg(number).arg(parts[1]);
            continue;
        }
        const auto pair = qMakePair(row, column);
        // Only the first line for a pair counts; later lines are reported together with the line
        // where the pair first appeared.
        if (givenOnLine.contains(pair)) {
            source.problems << QStringLiteral("line %1: %2 %3 given again (first on line %4)")
                                   .arg(number)
                                   .arg(parts[0], parts[1])
                                   .arg(givenOnLine.value(pair));
            continue;
        }
        givenOnLine.insert(pair, number);
        const QString text = parts[2].trimmed();
        // An empty text is reported but still stored, and the pair already counts as given, so it
        // is not reported as missing as well.
        if (text.isEmpty())
            source.problems << QStringLiteral("line %1: %2 %3 has no text").arg(number).arg(parts[0], parts[1]);
        source.records[row][column] = text;
    }
    // Every pair that no line gave is reported here and keeps its empty default.
    for (int row = 0; row < layout.keys.size(); ++row) {
        for (int column = 1; column < layout.fields.size(); ++column) {
            if (!givenOnLine.contains(qMakePair(row, column)))
                source.problems << QStringLiteral("%1 %2 missing").arg(layout.keys[row], layout.fields[column].name);
        }
    }
    return source;
}

int lastMatchingRecord(RecordDatabase &database, const std::function<bool()> &condition)
{
    int last = 0;
    database.goFirst();
    // Each match is remembered and the cursor is moved one past it before the next find, so the
    // last match wins.
    while (database.find(condition)) {
        last = database.recordNumber();
        database.skip(1);
    }
    // The cursor is moved back to the remembered record so the caller can read its fields.
    if (last != 0)
        database.goTo(last);
    return last;
}

}  // namespace qm
