// Writes the stroke list of name numerology and the traditional-form table.
//
// usage: make_stroke_list RADICAL_STROKE_COUNTS IRG_SOURCES OTHER_MAPPINGS NAME_FORMS
//                         SURNAME_FORMS COMPONENT_SUMS S2TW_CONFIG STROKE_LIST FORMS_TABLE
//
// The characters are those of GB2312 and of the general list of standard
// characters (Unihan's kTGH in OTHER_MAPPINGS, 8105 characters). Each is
// taken to its traditional form: the form of the curated name list
// (NAME_FORMS) when it has one, else the OpenCC s2tw conversion of the
// character alone. The form's strokes are those of the Kangxi dictionary: its
// radical's strokes in the dictionary plus the residual strokes of Unihan's
// kRSKangXi (kRSUnicode for a character the dictionary lacks); the numerals 一 to 十 count their value. Where a component is
// counted with fewer strokes inside the form than alone, the reviewed list
// COMPONENT_SUMS gives the components, and the form counts their sum.
// A character used as a surname may count another form (SURNAME_FORMS, in
// the format of NAME_FORMS); a surname character that is neither in GB2312
// nor standard is added to the list.
//
// STROKE_LIST gets one line "character<TAB>traditional form<TAB>strokes" for
// every GB2312 character, then for every other standard character and added
// surname, then one for each traditional or surname form that is none of
// them; a character with a surname form has two more columns, that form and
// its strokes. FORMS_TABLE is a C++ fragment with the pairs (character,
// traditional form) that differ, by ascending character, and the pairs
// (character, surname form) of SURNAME_FORMS.
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>
#include <opencc.h>

#include <cstdio>
#include <optional>

namespace {

struct RadicalStrokes {
    int radical;
    int residual;
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "make_stroke_list: %s\n", qPrintable(message));
    std::exit(1);
}

// Strokes of Kangxi radical 1..214 as the dictionary counts them.
int kangxiRadicalStrokes(int radical)
{
    static const int lastRadicalOfCount[] = {6, 29, 60, 94, 117, 146, 166, 175, 186, 194, 200, 204, 208, 210, 211, 213, 214};
    for (int count = 1; count <= 17; ++count) {
        if (radical <= lastRadicalOfCount[count - 1])
            return count;
    }
    fail(QStringLiteral("radical %1 out of range").arg(radical));
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The radical and residual strokes of every character: those of the Kangxi
// dictionary (kRSKangXi), else, for a character the dictionary lacks, Unihan's
// own (kRSUnicode, in IRG_SOURCES), its radical counted as the full Kangxi radical even where
// a simplified form stands. The first value counts when there are more.
QHash<char32_t, RadicalStrokes> readKangxi(const QString &path, const QString &irgSources)
{
    QHash<char32_t, RadicalStrokes> dictionary, unicode;
    for (const QString &line : readLines(path) + readLines(irgSources)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 3 || (parts[1] != QLatin1String("kRSKangXi") && parts[1] != QLatin1String("kRSUnicode")))
            continue;
        const char32_t code = parts[0].mid(2).toUInt(nullptr, 16);
        QString first = parts[2].split(QLatin1Char(' ')).first();
        first.remove(QLatin1Char('\''));
        const QStringList value = first.split(QLatin1Char('.'));
        bool radicalOk = false, residualOk = false;
        const RadicalStrokes entry{value.value(0).toInt(&radicalOk), value.value(1).toInt(&residualOk)};
        if (!radicalOk || !residualOk)
            fail(QStringLiteral("unexpected radical-stroke value %1").arg(line));
        (parts[1] == QLatin1String("kRSKangXi") ? dictionary : unicode).insert(code, entry);
    }
    if (dictionary.isEmpty())
        fail(QStringLiteral("no kRSKangXi values in %1").arg(path));
    for (auto it = unicode.cbegin(); it != unicode.cend(); ++it) {
        if (!dictionary.contains(it.key()))
            dictionary.insert(it.key(), it.value());
    }
    return dictionary;
}

// The characters of the general list of standard characters, in code order.
QStringList standardCharacters(const QString &path)
{
    QMap<char32_t, QString> characters;
    for (const QString &line : readLines(path)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 3 || parts[1] != QLatin1String("kTGH"))
            continue;
        const char32_t code = parts[0].mid(2).toUInt(nullptr, 16);
        characters.insert(code, QString::fromUcs4(&code, 1));
    }
    if (characters.size() != 8105)
        fail(QStringLiteral("expected the 8105 standard characters in %1, found %2").arg(path).arg(characters.size()));
    return characters.values();
}

// Lines "character form  # comment": the traditional form a name uses.
QHash<QString, QString> readNameForms(const QString &path)
{
    QHash<QString, QString> forms;
    int number = 0;
    for (const QString &line : readLines(path)) {
        ++number;
        const QStringList words = line.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.size() != 2 || words[0].toUcs4().size() != 1 || words[1].toUcs4().size() != 1)
            fail(QStringLiteral("%1:%2: expected a character and its traditional form").arg(path).arg(number));
        if (forms.contains(words[0]))
            fail(QStringLiteral("%1:%2: %3 listed twice").arg(path).arg(number).arg(words[0]));
        forms.insert(words[0], words[1]);
    }
    return forms;
}

// Lines "form component component ...  # reason": a form that counts the sum
// of its components' strokes.
QList<QPair<QString, QStringList>> readComponentSums(const QString &path)
{
    QList<QPair<QString, QStringList>> sums;
    int number = 0;
    for (const QString &line : readLines(path)) {
        ++number;
        const QString reason = line.section(QLatin1Char('#'), 1).trimmed();
        QStringList words = line.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.size() < 3 || reason.isEmpty())
            fail(QStringLiteral("%1:%2: expected a form, its components and a reason").arg(path).arg(number));
        for (const QString &word : std::as_const(words)) {
            if (word.toUcs4().size() != 1)
                fail(QStringLiteral("%1:%2: %3 is not one character").arg(path).arg(number).arg(word));
        }
        const QString form = words.takeFirst();
        sums.append({form, words});
    }
    return sums;
}

class Converter {
public:
    explicit Converter(const QString &config) : handle_(opencc_open(config.toLocal8Bit().constData()))
    {
        if (handle_ == reinterpret_cast<opencc_t>(-1))
            fail(QStringLiteral("cannot open the conversion %1").arg(config));
    }
    ~Converter() { opencc_close(handle_); }

    QString convert(const QString &text) const
    {
        const QByteArray utf8 = text.toUtf8();
        char *converted = opencc_convert_utf8(handle_, utf8.constData(), static_cast<size_t>(utf8.size()));
        if (!converted)
            fail(QStringLiteral("conversion of %1 failed").arg(text));
        const QString result = QString::fromUtf8(converted);
        opencc_convert_utf8_free(converted);
        return result;
    }

private:
    opencc_t handle_;
};

// The Chinese characters of GB2312 (rows 16 to 87) in code order.
QStringList gb2312Characters()
{
    QStringList characters;
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            QStringDecoder decoder("GB2312", QStringDecoder::Flag::Stateless);
            const char bytes[2] = {static_cast<char>(row), static_cast<char>(cell)};
            const QString character = decoder.decode(QByteArrayView(bytes, 2));
            if (decoder.hasError() || character.size() != 1 || character[0].category() == QChar::Other_PrivateUse
                || character[0] == QChar::ReplacementCharacter)
                continue;
            characters << character;
        }
    }
    if (characters.size() != 6763)
        fail(QStringLiteral("expected the 6763 characters of GB2312, found %1").arg(characters.size()));
    return characters;
}

std::optional<int> kangxiStrokesOf(const QString &form, const QHash<char32_t, RadicalStrokes> &kangxi)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    const int numeral = numerals.indexOf(form);
    if (numeral >= 0)
        return numeral + 1;
    const auto found = kangxi.constFind(form.toUcs4().first());
    if (found == kangxi.constEnd())
        return std::nullopt;
    return kangxiRadicalStrokes(found->radical) + found->residual;
}

// The strokes of every form: the dictionary's count, or the sum of the
// components' own counts for a form of the reviewed list. A listed form whose
// sum agrees with the dictionary no longer needs its line.
QHash<QString, int> strokesOf(const QStringList &forms, const QHash<char32_t, RadicalStrokes> &kangxi,
                              const QList<QPair<QString, QStringList>> &componentSums)
{
    QHash<QString, int> strokes;
    QStringList unknown;
    for (const QString &form : forms) {
        if (const std::optional<int> count = kangxiStrokesOf(form, kangxi))
            strokes.insert(form, *count);
        else
            unknown << form;
    }
    if (!unknown.isEmpty())
        fail(QStringLiteral("no Kangxi radical and strokes for %1").arg(unknown.join(QLatin1Char(' '))));
    for (const auto &[form, components] : componentSums) {
        if (!strokes.contains(form))
            fail(QStringLiteral("%1 of the component sums is no form of the list").arg(form));
        int sum = 0;
        for (const QString &component : components) {
            const std::optional<int> count = kangxiStrokesOf(component, kangxi);
            if (!count)
                fail(QStringLiteral("no Kangxi radical and strokes for the component %1").arg(component));
            sum += *count;
        }
        if (sum == strokes.value(form))
            fail(QStringLiteral("%1: the dictionary already counts %2, the sum of %3").arg(form).arg(sum).arg(components.join(QString())));
        strokes.insert(form, sum);
    }
    return strokes;
}

QString cppChar(const QString &character)
{
    return QStringLiteral("0x%1").arg(character.toUcs4().first(), 0, 16);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 10)
        fail(QStringLiteral("usage: make_stroke_list RADICAL_STROKE_COUNTS IRG_SOURCES OTHER_MAPPINGS NAME_FORMS "
                            "SURNAME_FORMS COMPONENT_SUMS S2TW_CONFIG STROKE_LIST FORMS_TABLE"));
    const auto kangxi = readKangxi(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const QStringList standard = standardCharacters(QString::fromLocal8Bit(argv[3]));
    const auto nameForms = readNameForms(QString::fromLocal8Bit(argv[4]));
    const auto surnameForms = readNameForms(QString::fromLocal8Bit(argv[5]));
    const auto componentSums = readComponentSums(QString::fromLocal8Bit(argv[6]));
    const Converter s2tw(QString::fromLocal8Bit(argv[7]));

    QStringList characters = gb2312Characters();
    const QSet<QString> inGb2312(characters.cbegin(), characters.cend());
    for (const QString &character : standard) {
        if (!inGb2312.contains(character))
            characters << character;
    }
    QStringList addedSurnames = surnameForms.keys();
    addedSurnames.sort();
    for (const QString &character : std::as_const(addedSurnames)) {
        if (!characters.contains(character))
            characters << character;
    }
    const QSet<QString> listed(characters.cbegin(), characters.cend());
    QList<QPair<QString, QString>> rows;  // character, traditional form
    QMap<char32_t, QString> changedForms;
    for (const QString &character : std::as_const(characters)) {
        QString form = nameForms.value(character);
        if (form.isEmpty()) {
            form = s2tw.convert(character);
            if (form.toUcs4().size() != 1)
                form = character;
        }
        rows.append({character, form});
        if (form != character)
            changedForms.insert(character.toUcs4().first(), form);
    }
    for (auto it = nameForms.cbegin(); it != nameForms.cend(); ++it) {
        if (!listed.contains(it.key()))
            fail(QStringLiteral("%1 of the name forms is no character of the list").arg(it.key()));
    }
    QStringList extraForms;
    for (const auto &[character, form] : std::as_const(rows)) {
        for (const QString &extra : {form, surnameForms.value(character, form)}) {
            if (!listed.contains(extra) && !extraForms.contains(extra))
                extraForms << extra;
        }
    }
    for (const QString &form : std::as_const(extraForms))
        rows.append({form, form});
    QStringList forms;
    for (const auto &[character, form] : std::as_const(rows))
        forms << form;
    for (const QString &form : surnameForms) {
        if (!forms.contains(form))
            forms << form;
    }
    const QHash<QString, int> strokes = strokesOf(forms, kangxi, componentSums);

    QFile list(QString::fromLocal8Bit(argv[8]));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        fail(QStringLiteral("cannot write %1").arg(list.fileName()));
    QTextStream out(&list);
    for (const auto &[character, form] : std::as_const(rows)) {
        out << character << '\t' << form << '\t' << strokes.value(form);
        if (const QString surname = surnameForms.value(character); !surname.isEmpty())
            out << '\t' << surname << '\t' << strokes.value(surname);
        out << '\n';
    }

    QFile table(QString::fromLocal8Bit(argv[9]));
    if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        fail(QStringLiteral("cannot write %1").arg(table.fileName()));
    QTextStream code(&table);
    code << "// Generated by data/names/make_stroke_list; do not edit.\n";
    code << "constexpr TraditionalForm kTraditionalForms[" << changedForms.size() << "] = {\n";
    for (auto it = changedForms.cbegin(); it != changedForms.cend(); ++it)
        code << "    {" << cppChar(QString::fromUcs4(&it.key(), 1)) << ", " << cppChar(it.value()) << "},\n";
    code << "};\n";
    QMap<char32_t, QString> surnames;
    for (auto it = surnameForms.cbegin(); it != surnameForms.cend(); ++it)
        surnames.insert(it.key().toUcs4().first(), it.value());
    code << "constexpr TraditionalForm kSurnameForms[" << surnames.size() << "] = {\n";
    for (auto it = surnames.cbegin(); it != surnames.cend(); ++it)
        code << "    {" << cppChar(QString::fromUcs4(&it.key(), 1)) << ", " << cppChar(it.value()) << "},\n";
    code << "};\n";
    return 0;
}
