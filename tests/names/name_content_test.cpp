/*
 * Checks the name-analysis content: the stroke file and the text record files installed in the
 * program's data1 folder, the parser for their text sources, and the generator program that builds
 * them. Helpers in the anonymous namespace open record files with the content password. They also
 * read the reference character sets: a hand-counted stroke list, every GB2312 character, and the
 * kTGH list unpacked with bzip2. Another helper runs the generator as a separate process with a
 * 60-second limit. The generator tests work in a temporary folder and edit the stroke file between
 * runs, then check from the report and the stored records which changes the generator writes,
 * keeps or leaves alone.
 */
#include "names/content_files.h"
#include "names/five_grids.h"
#include "platform/record_database.h"
#include "platform/text/traditional_form.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

const QString programDir = QStringLiteral(QM_TEST_PROGRAM_DIR);
const QString sourceDir = QStringLiteral(QM_TEST_SOURCE_DIR) + QStringLiteral("/names");
const QString contentSources = QStringLiteral(QM_TEST_SOURCE_DIR) + QStringLiteral("/../data/names/content");

// Installed content files live under data1 of the built program; the tests read those files, not
// copies.
QString contentFile(const QString &name)
{
    return programDir + QStringLiteral("/data1/") + name;
}

bool openCurrent(RecordDatabase &database, const QString &name)
{
    // Returns false when the file cannot be opened with the content password; otherwise the file
    // is also made current.
    if (!database.open(contentFile(name), AppContext::contentPassword()))
        return false;
    database.makeCurrent(contentFile(name));
    return true;
}

// Lines "character count" of a hand-made list; "#" starts a comment.
QList<QPair<QString, int>> handCountedStrokes()
{
    QFile file(sourceDir + QStringLiteral("/stroke_counts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QPair<QString, int>> counts;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Everything after '#' is dropped and the rest is split on spaces. Only lines left with
        // exactly two words count, so blank and comment-only lines are skipped. A count that is
        // not a number reads as 0 and shows up as a mismatch.
        const QStringList words = line.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2)
            counts.append({words[0], words[1].toInt()});
    }
    return counts;
}

QStringList gb2312Characters()
{
    QStringList characters;
    // Decodes each two-byte pair in rows 0xB0 to 0xF7 and cells 0xA1 to 0xFE, which is 72 × 94 =
    // 6768 pairs. It keeps only pairs that give one character that is neither a replacement nor a
    // private-use character; the test below expects 6763 of them.
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            // A new decoder for each pair, so hasError reports only on this pair.
            QStringDecoder decoder("GB2312", QStringDecoder::Flag::Stateless);
            const char bytes[2] = {char(row), char(cell)};
            const QString character = decoder.decode(QByteArrayView(bytes, 2));
            if (!decoder.hasError() && character.size() == 1 && character[0] != QChar::ReplacementCharacter
                && character[0].category() != QChar::Other_PrivateUse)
                characters << character;
        }
    }
    return characters;
}

// The general list of standard characters: Unihan's kTGH, as Debian ships it.
QStringList standardCharacters()
{
    QProcess unpack;
    unpack.start(QStringLiteral("bzip2"), {"-dc", "/usr/share/unicode/Unihan_OtherMappings.txt.bz2"});
    // If bzip2 cannot run or takes longer than 60 s, the list is empty and the count check below
    // fails.
    if (!unpack.waitForFinished(60000))
        return {};
    QStringList characters;
    for (const QByteArray &line : unpack.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        // Lines hold the code point, field name and value separated by tabs. Only kTGH lines are
        // kept, and the first two characters of the code point are skipped before it is read as
        // hex.
        if (parts.size() == 3 && parts[1] == "kTGH") {
            const char32_t code = parts[0].mid(2).toUInt(nullptr, 16);
            characters << QString::fromUcs4(&code, 1);
        }
    }
    return characters;
}

// Runs the content folder's generator; its report, or "failed".
QString runGenerator(const QString &strokeList, const QString &sources, const QString &folder, const QString &last)
{
    QProcess generator;
    generator.start(QStringLiteral(QM_MAKE_CONTENT_FILES), {strokeList, sources, folder, last});
    // A timeout or a non-zero exit gives the text "failed" in place of the report.
    if (!generator.waitForFinished(60000) || generator.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(generator.readAllStandardOutput());
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    // Truncates any earlier content, so each list written replaces the last one; the text is
    // stored as UTF-8.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

QStringList storedCharacters(const QString &path)
{
    RecordDatabase database;
    if (!database.open(path, AppContext::contentPassword()))
        return {QStringLiteral("unreadable")};
    database.makeCurrent(path);
    QStringList characters;
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        characters << database.field(1).toString() + database.field(2).toString();
    return characters;
}

}  // namespace

class NameContentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void strokeFileCountsAsTheDictionary()
    {
        const auto counts = handCountedStrokes();
        // Guards against a missing or nearly empty list, which would otherwise pass with little or
        // nothing compared.
        QVERIFY(counts.size() >= 200);
        RecordDatabase database;
        QVERIFY(openCurrent(database, QStringLiteral("xsi")));
        QStringList wrong;
        for (const auto &[character, expected] : counts) {
            const std::optional<int> found = strokeCount(database, character);
            // Mismatches are gathered rather than compared one at a time, so a failure lists every
            // wrong character; a character that is not found prints as -1.
            if (found != expected)
                wrong << QStringLiteral("%1: %2 instead of %3").arg(character).arg(found.value_or(-1)).arg(expected);
        }
        QCOMPARE(wrong, QStringList());
    }

    void strokeFileHoldsGb2312TheStandardCharactersAndTheTraditionalForms()
    {
        RecordDatabase database;
        QVERIFY(openCurrent(database, QStringLiteral("xsi")));
        QSet<QString> held;
        // Field 1 of every record is the character it counts.
        for (database.goFirst(); !database.afterLast(); database.skip(1))
            held.insert(database.field(1).toString());
        const QStringList gb2312 = gb2312Characters();
        QCOMPARE(gb2312.size(), 6763);
        const QStringList standard = standardCharacters();
        QCOMPARE(standard.size(), 8105);
        QStringList missing;
        // Every GB2312 and kTGH character must be held, plus the traditional forms of seven
        // surname characters.
        for (const QString &character : gb2312 + standard + QStringList{"劉", "張", "陳", "鍾", "歐", "陽", "韓"}) {
            if (!held.contains(character))
                missing << character;
        }
        QCOMPARE(missing, QStringList());
        QCOMPARE(strokeCount(database, QStringLiteral("劉")), std::optional<int>(15));
        QCOMPARE(strokeCount(database, QStringLiteral("鍾")), std::optional<int>(17));
    }

    void traditionalFormsOfNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Surnames that the general conversion would turn into other words.
        QTest::newRow("kept surnames") << "胡沈姜于范余涂后" << "胡沈姜于范余涂后";
        QTest::newRow("shortened surnames") << "刘张陈赵钟" << "劉張陳趙鍾";
        QTest::newRow("compound surname") << "欧阳" << "歐陽";
        // In given names 冲 becomes 沖, while 征, 里 and 斗 stay as typed.
        QTest::newRow("given names") << "冲征里斗" << "沖征里斗";
        QTest::newRow("latin and digits stay") << "Li 3" << "Li 3";
    }

    void traditionalFormsOfNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(traditionalNameForm(typed), shown);
    }

    // A surname counts the form the surname is written in, which may differ
    // from the same character in a given name.
    void surnamesCountTheirOwnForm_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("asSurname");
        QTest::addColumn<int>("inGivenName");
        QTest::addColumn<QString>("surnameForm");
        // Columns: the character as typed, its count as a surname, its count in a given name, and
        // the form a surname is shown in. For example, 种 counts 9 as a surname and 14 elsewhere,
        // while 刘 counts 15 both ways and shows as 劉.
        QTest::newRow("种: 种 as a surname, 種 in names") << "种" << 9 << 14 << "种";
        QTest::newRow("么: the surname 幺") << "么" << 3 << 14 << "幺";
        QTest::newRow("贠: added, as 貟") << "贠" << 9 << 9 << "貟";
        QTest::newRow("托: 托 in names, not 託") << "托" << 7 << 7 << "托";
        QTest::newRow("刘: no surname form of its own") << "刘" << 15 << 15 << "劉";
    }
    void surnamesCountTheirOwnForm()
    {
        QFETCH(QString, character);
        QFETCH(int, asSurname);
        QFETCH(int, inGivenName);
        QFETCH(QString, surnameForm);
        RecordDatabase database;
        QVERIFY(openCurrent(database, QStringLiteral("xsi")));
        QCOMPARE(surnameStrokeCount(database, character), std::optional<int>(asSurname));
        QCOMPARE(strokeCount(database, character), std::optional<int>(inGivenName));
        QCOMPARE(traditionalSurnameForm(character), surnameForm);
    }

    void completeSourceGivesOneRecordPerKey()
    {
        // The xg layout with its complete fixture gives ten records, each holding the key as a
        // qint64 followed by the text.
        const ContentLayout &layout = contentLayout(QStringLiteral("xg"));
        const ContentSource source = readContentSource(sourceDir + QStringLiteral("/fixtures/xg_complete.txt"), layout);
        QVERIFY(source.found);
        QCOMPARE(source.problems, QStringList());
        QCOMPARE(source.records.size(), 10);
        QCOMPARE(source.records[0], (QVariantList{qint64(1), QStringLiteral("一号文字")}));
        QCOMPARE(source.records[9], (QVariantList{qint64(10), QStringLiteral("十号文字")}));
    }

    void faultySourceNamesEveryFault()
    {
        const ContentLayout &layout = contentLayout(QStringLiteral("xg"));
        const ContentSource source = readContentSource(sourceDir + QStringLiteral("/fixtures/xg_faulty.txt"), layout);
        QVERIFY(source.found);
        // Problems come in line order, each naming its line. Then keys 4 to 10, which were never
        // given a text, are each reported as missing. Key 3 was given but with no text, so it is
        // reported on its own line instead.
        QStringList expected = {
            "line 4: 1 人格数理 given again (first on line 2)",
            "line 5: unknown key 11",
            "line 6: unknown field 性格",
            "line 7: 3 人格数理 has no text",
            "line 8: not key, field and text separated by two tabs",
            "line 9: not key, field and text separated by two tabs",
        };
        for (const char *key : {"4", "5", "6", "7", "8", "9", "10"})
            expected << QStringLiteral("%1 人格数理 missing").arg(QLatin1String(key));
        QCOMPARE(source.problems, expected);
        // The first text of a pair counts; missing texts stay empty.
        QCOMPARE(source.records[0][1].toString(), QStringLiteral("第一段"));
        // The record index is the key minus one: records[2] is key 3, whose line had no text, and
        // records[6] is key 7, which was never given.
        QCOMPARE(source.records[2][1].toString(), QString());
        QCOMPARE(source.records[6][1].toString(), QString());
    }

    void missingSourceGivesNoRecords()
    {
        // A source file that does not exist is not a problem: found is false and no records come
        // back.
        const ContentSource source = readContentSource(sourceDir + QStringLiteral("/fixtures/none.txt"),
                                                       contentLayout(QStringLiteral("81")));
        QVERIFY(!source.found);
        QVERIFY(source.records.isEmpty());
    }

    void generatorKeepsAStrokeFileTheUserEdited()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("strokes.txt"));
        const QString sources = dir.filePath(QStringLiteral("content"));
        const QString folder = dir.filePath(QStringLiteral("data1"));
        const QString last = dir.filePath(QStringLiteral("last.txt"));
        // The stroke file is data1/xsi; of the content sources, only xg.txt is supplied.
        const QString strokes = folder + QStringLiteral("/xsi");
        QVERIFY(QDir().mkpath(sources));
        QVERIFY(QFile::copy(sourceDir + QStringLiteral("/fixtures/xg_complete.txt"), sources + QStringLiteral("/xg.txt")));
        // Each list line holds the character, its traditional form and its count, separated by
        // tabs.
        QVERIFY(writeText(list, QStringLiteral("刘\t劉\t15\n张\t張\t11\n")));

        QString report = runGenerator(list, sources, folder, last);
        // With only xg.txt supplied, the report names 81.txt as missing, and the 81 file is still
        // made, empty.
        QVERIFY2(report.contains(QStringLiteral("no source ") + sources + QStringLiteral("/81.txt")), qPrintable(report));
        QCOMPARE(storedCharacters(strokes), (QStringList{"刘15", "张11"}));
        QCOMPARE(storedCharacters(folder + QStringLiteral("/xg")).size(), 10);
        QCOMPARE(storedCharacters(folder + QStringLiteral("/81")), QStringList());

        // Nothing changed: nothing is written again.
        report = runGenerator(list, sources, folder, last);
        QVERIFY2(!report.contains(QStringLiteral("wrote")), qPrintable(report));

        // A new list replaces a stroke file nobody edited.
        QVERIFY(writeText(list, QStringLiteral("刘\t劉\t15\n张\t張\t11\n陈\t陳\t16\n")));
        runGenerator(list, sources, folder, last);
        QCOMPARE(storedCharacters(strokes), (QStringList{"刘15", "张11", "陈16"}));

        // The user adds a character; the next list leaves the file alone.
        {
            RecordDatabase database;
            QVERIFY(database.open(strokes, AppContext::contentPassword()));
            database.makeCurrent(strokes);
            // addRecord takes the character and its count. 犇 is in no list, so the file now
            // differs from what the generator wrote.
            QVERIFY(database.addRecord({QStringLiteral("犇"), 12}));
        }
        // The next list drops 张 and 陈, yet the edited file keeps every record.
        QVERIFY(writeText(list, QStringLiteral("刘\t劉\t15\n")));
        report = runGenerator(list, sources, folder, last);
        QVERIFY2(report.contains(QStringLiteral("kept")), qPrintable(report));
        QCOMPARE(storedCharacters(strokes), (QStringList{"刘15", "张11", "陈16", "犇12"}));

        // The user changes 张; a new version recounts 刘 and 张 and adds 垚:
        // 刘 takes its new count, 张 keeps the user's, 垚 is added at the end.
        {
            RecordDatabase database;
            QVERIFY(database.open(strokes, AppContext::contentPassword()));
            database.makeCurrent(strokes);
            // Records are numbered from 1: record 2 is 张, whose count goes from 11 to 12.
            database.goTo(2);
            database.setField(2, 12);
        }
        QVERIFY(writeText(list, QStringLiteral("刘\t劉\t16\n张\t張\t13\n陈\t陳\t16\n垚\t垚\t9\n")));
        report = runGenerator(list, sources, folder, last);
        QVERIFY2(report.contains(QStringLiteral("wrote")), qPrintable(report));
        // 犇 stays before 垚 because new characters are appended after the existing records.
        QCOMPARE(storedCharacters(strokes), (QStringList{"刘16", "张12", "陈16", "犇12", "垚9"}));

        // The user deletes 垚; running again brings nothing back.
        {
            RecordDatabase database;
            QVERIFY(database.open(strokes, AppContext::contentPassword()));
            database.makeCurrent(strokes);
            // 垚 is the last record; it is marked deleted and then packed out of the file.
            database.goLast();
            database.markDeleted();
            database.pack();
        }
        // The list still holds 垚, and the generator must not restore it.
        report = runGenerator(list, sources, folder, last);
        QVERIFY2(!report.contains(QStringLiteral("wrote")), qPrintable(report));
        QCOMPARE(storedCharacters(strokes), (QStringList{"刘16", "张12", "陈16", "犇12"}));
    }

    // A stroke file of the version before surname counts, edited or not,
    // takes the surname counts of the new list and keeps the user's edits.
    void generatorBringsSurnameCountsIntoAnEarlierStrokeFile_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("as written") << false;
        QTest::newRow("edited by the user") << true;
    }
    void generatorBringsSurnameCountsIntoAnEarlierStrokeFile()
    {
        QFETCH(bool, edited);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("strokes.txt"));
        const QString folder = dir.filePath(QStringLiteral("data1"));
        const QString last = dir.filePath(QStringLiteral("last.txt"));
        const QString strokes = folder + QStringLiteral("/xsi");
        QVERIFY(QDir().mkpath(folder));
        // The file has only a character field and a count field, with no surname count.
        QVERIFY(RecordDatabase::create(strokes, AppContext::contentPassword(),
                                       {{QStringLiteral("字"), FieldType::Text}, {QStringLiteral("笔画数"), FieldType::Integer}}));
        {
            RecordDatabase database;
            QVERIFY(database.open(strokes, AppContext::contentPassword()));
            database.makeCurrent(strokes);
            QVERIFY(database.addRecord({QStringLiteral("刘"), 15}) && database.addRecord({QStringLiteral("种"), 14}));
            if (edited)
                QVERIFY(database.addRecord({QStringLiteral("犇"), 12}));
        }
        // last.txt holds the earlier list, matching the file's records. The new list gives 种 two
        // more columns: its surname form 种 and 9 strokes.
        QVERIFY(writeText(last, QStringLiteral("刘\t劉\t15\n种\t種\t14\n")));
        QVERIFY(writeText(list, QStringLiteral("刘\t劉\t15\n种\t種\t14\t种\t9\n")));
        // The content folder does not exist in this run; only the stroke file matters.
        const QString report = runGenerator(list, dir.filePath(QStringLiteral("content")), folder, last);
        QVERIFY2(report.contains(QStringLiteral("wrote")), qPrintable(report));

        RecordDatabase database;
        QVERIFY(database.open(strokes, AppContext::contentPassword()));
        database.makeCurrent(strokes);
        // The user's 犇 survives the rewrite; without it the file holds just 刘 and 种.
        QCOMPARE(database.recordCount(), edited ? 3 : 2);
        QCOMPARE(surnameStrokeCount(database, QStringLiteral("种")), std::optional<int>(9));
        QCOMPARE(strokeCount(database, QStringLiteral("种")), std::optional<int>(14));
        // 刘 has no surname columns, so its surname count is its ordinary 15.
        QCOMPARE(surnameStrokeCount(database, QStringLiteral("刘")), std::optional<int>(15));
        QCOMPARE(strokeCount(database, QStringLiteral("犇")), edited ? std::optional<int>(12) : std::nullopt);
    }

    void everyShippedKeyIsPresentExactlyOnce_data()
    {
        QTest::addColumn<QString>("name");
        // One data row per content layout, named after that layout.
        for (const ContentLayout &layout : contentLayouts())
            QTest::newRow(qPrintable(layout.name)) << layout.name;
    }

    // The source in the repository has every key and field once, and the
    // record file made from it holds every key exactly once.
    void everyShippedKeyIsPresentExactlyOnce()
    {
        QFETCH(QString, name);
        const ContentLayout &layout = contentLayout(name);
        // Reads the source text from the repository's data folder, to set beside the installed
        // record file of the same name.
        const ContentSource source = readContentSource(contentSources + QLatin1Char('/') + name + QStringLiteral(".txt"), layout);
        RecordDatabase database;
        QVERIFY(openCurrent(database, name));
        // The installed file must have the layout's fields whether or not its source exists.
        QCOMPARE(database.fields().size(), layout.fields.size());
        if (!source.found) {
            QCOMPARE(database.recordCount(), 0);
            QSKIP("the source of this content file is not in the repository yet; its record file is empty");
        }
        QCOMPARE(source.problems, QStringList());
        QHash<QString, int> seen;
        for (database.goFirst(); !database.afterLast(); database.skip(1)) {
            // Counts how often each key occurs and checks that every field after the key is
            // non-empty; fields are numbered from 1, and field 1 is the key.
            ++seen[database.field(1).toString()];
            for (int field = 2; field <= layout.fields.size(); ++field)
                QVERIFY2(!database.field(field).toString().isEmpty(), qPrintable(database.field(1).toString()));
        }
        // Equal counts alone would allow a duplicate in place of a missing key, which is why each
        // key is also checked to occur exactly once.
        QCOMPARE(database.recordCount(), layout.keys.size());
        for (const QString &key : layout.keys)
            QVERIFY2(seen.value(key) == 1, qPrintable(key));
    }
};

QTEST_GUILESS_MAIN(NameContentTest)
#include "name_content_test.moc"
