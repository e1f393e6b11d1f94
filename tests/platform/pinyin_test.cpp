/*
 * Table-driven tests of the two prefix matches of the Pinyin singleton. soundsLikePrefix matches a
 * search against the start of a name by the sound of each character, tone included. spellsPrefix
 * matches typed Latin letters against the readings of the name's characters. Each _data function
 * lists a name, a search and the expected answer, and the matching test fetches one row and
 * compares. No GUI is needed, so the test runs with QTEST_GUILESS_MAIN.
 */
#include "platform/pinyin/pinyin.h"

#include <QTest>

using namespace qm;

class PinyinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void soundsLikePrefix_data();
    void soundsLikePrefix();
    void spellsPrefix_data();
    void spellsPrefix();
};

void PinyinTest::soundsLikePrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matches");

    // Matching runs from the start of the name, so the surname alone or the whole name both match.
    QTest::newRow("surname finds the name") << QStringLiteral("张三丰") << QStringLiteral("张") << true;
    QTest::newRow("full name finds the name") << QStringLiteral("张三丰") << QStringLiteral("张三丰") << true;
    // A different character that shares 张's reading matches, one character or every character.
    QTest::newRow("homophone with the same tone") << QStringLiteral("张三") << QStringLiteral("章") << true;
    QTest::newRow("homophones throughout") << QStringLiteral("张三") << QStringLiteral("章叁") << true;
    // Characters that differ only in tone do not match, in either direction.
    QTest::newRow("other tone") << QStringLiteral("王五") << QStringLiteral("汪") << false;
    QTest::newRow("other tone, reversed") << QStringLiteral("汪洋") << QStringLiteral("王") << false;
    // 王 has an archaic reading yù in the historical dictionary; 尉 is yù too.
    QTest::newRow("archaic reading ignored") << QStringLiteral("尉迟恭") << QStringLiteral("王") << false;
    // A search for the given name alone fails, since it does not start at the name's first
    // character.
    QTest::newRow("given name alone") << QStringLiteral("张三") << QStringLiteral("三") << false;
    // A search longer than the name can never be its prefix.
    QTest::newRow("search longer than name") << QStringLiteral("张三") << QStringLiteral("张三丰") << false;
    QTest::newRow("other syllable") << QStringLiteral("李四") << QStringLiteral("张") << false;
    // An empty search matches any name, even an empty one; a non-empty search never matches an
    // empty name.
    QTest::newRow("empty search") << QStringLiteral("李四") << QString() << true;
    QTest::newRow("empty search, empty name") << QString() << QString() << true;
    QTest::newRow("empty name") << QString() << QStringLiteral("李") << false;

    // Surname readings that the everyday reading of the character misses.
    QTest::newRow("单 shàn") << QStringLiteral("单雄信") << QStringLiteral("善") << true;
    QTest::newRow("曾 zēng") << QStringLiteral("曾国藩") << QStringLiteral("增") << true;
    QTest::newRow("区 ōu") << QStringLiteral("区寄") << QStringLiteral("欧") << true;
    QTest::newRow("仇 qiú") << QStringLiteral("仇英") << QStringLiteral("求") << true;
    QTest::newRow("解 xiè") << QStringLiteral("解缙") << QStringLiteral("谢") << true;
    QTest::newRow("查 zhā") << QStringLiteral("查良镛") << QStringLiteral("渣") << true;
    QTest::newRow("朴 piáo") << QStringLiteral("朴正") << QStringLiteral("瓢") << true;
    QTest::newRow("覃 qín") << QStringLiteral("覃明") << QStringLiteral("秦") << true;
    QTest::newRow("盖 gě") << QStringLiteral("盖叫天") << QStringLiteral("葛") << true;
    QTest::newRow("员 yùn") << QStringLiteral("员半千") << QStringLiteral("运") << true;
    QTest::newRow("乐 yuè") << QStringLiteral("乐毅") << QStringLiteral("月") << true;
    QTest::newRow("繁 pó") << QStringLiteral("繁钦") << QStringLiteral("婆") << true;
    QTest::newRow("罗 luó") << QStringLiteral("罗贯中") << QStringLiteral("萝") << true;
    // The surname reading is added to the character's everyday reading; it does not replace it.
    QTest::newRow("罗 also its everyday reading") << QStringLiteral("罗贯中") << QStringLiteral("罗") << true;
    // Compound surnames match with their readings taken as a pair.
    QTest::newRow("尉迟 yù chí") << QStringLiteral("尉迟恭") << QStringLiteral("玉池") << true;
    QTest::newRow("万俟 mò qí") << QStringLiteral("万俟卨") << QStringLiteral("莫其") << true;
    QTest::newRow("单于 chán yú") << QStringLiteral("单于丹") << QStringLiteral("蝉鱼") << true;
    QTest::newRow("澹台 tán tái") << QStringLiteral("澹台灭明") << QStringLiteral("谈台") << true;

    // Characters without a reading sound as themselves.
    QTest::newRow("letters ignore case") << QStringLiteral("Alice王") << QStringLiteral("aLICE") << true;
    QTest::newRow("other letters") << QStringLiteral("Alice") << QStringLiteral("Alan") << false;
    // Digits match only themselves: 3 does not sound like the character 三.
    QTest::newRow("digits") << QStringLiteral("3号楼") << QStringLiteral("3") << true;
    QTest::newRow("digit against a character") << QStringLiteral("三号楼") << QStringLiteral("3") << false;
    // Latin letters in this search are compared as letters, never as pinyin.
    QTest::newRow("pinyin letters against a character") << QStringLiteral("张三") << QStringLiteral("zhang") << false;

    // Spaces in either string are ignored.
    QTest::newRow("spaces in the search") << QStringLiteral("张三") << QStringLiteral(" 张 三 ") << true;
    QTest::newRow("spaces in the name") << QStringLiteral("张 三") << QStringLiteral("张三") << true;
    // A character outside the basic plane is a surrogate pair in QString; the row expects it to be
    // read as a single character that sounds like 七.
    QTest::newRow("character beyond the basic plane")
        << QStringLiteral("\U00020001明") << QStringLiteral("七明") << true;
}

void PinyinTest::soundsLikePrefix()
{
    QFETCH(QString, name);
    QFETCH(QString, search);
    QFETCH(bool, matches);
    QCOMPARE(Pinyin::instance().soundsLikePrefix(name, search), matches);
}

void PinyinTest::spellsPrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matches");

    // spellsPrefix accepts full syllables, syllable initials or any mix of them, in any case.
    QTest::newRow("surname in full") << QStringLiteral("张伟") << QStringLiteral("zhang") << true;
    QTest::newRow("whole name, any case") << QStringLiteral("张伟") << QStringLiteral("ZhangWei") << true;
    QTest::newRow("initials") << QStringLiteral("张伟") << QStringLiteral("zw") << true;
    // "zh" is a prefix of the first syllable and "w" a prefix of the second: any start of each
    // syllable works.
    QTest::newRow("starts of syllables") << QStringLiteral("张伟") << QStringLiteral("zhw") << true;
    QTest::newRow("full then initial") << QStringLiteral("张伟") << QStringLiteral("zhangw") << true;
    QTest::newRow("spaces skipped") << QStringLiteral("张伟") << QStringLiteral("zhang wei") << true;
    QTest::newRow("other given name") << QStringLiteral("张伟") << QStringLiteral("zhangwu") << false;
    // Syllables must be spelled in the name's order.
    QTest::newRow("other initials") << QStringLiteral("张伟") << QStringLiteral("wz") << false;
    // Letters left over past the last syllable fail the match.
    QTest::newRow("longer than the name") << QStringLiteral("张伟") << QStringLiteral("zwq") << false;
    QTest::newRow("given name alone") << QStringLiteral("张伟") << QStringLiteral("wei") << false;
    // A surname spelled by its special reading matches too.
    QTest::newRow("any reading of a surname") << QStringLiteral("单田芳") << QStringLiteral("shan") << true;
    QTest::newRow("compound surname") << QStringLiteral("万俟明") << QStringLiteral("moqi") << true;
    // ü can be typed as v or as u.
    QTest::newRow("ü as v") << QStringLiteral("吕布") << QStringLiteral("lvb") << true;
    QTest::newRow("ü as u") << QStringLiteral("吕布") << QStringLiteral("lubu") << true;
    QTest::newRow("Latin name as itself") << QStringLiteral("Alice王") << QStringLiteral("alicew") << true;
    // Any character that is not a letter fails the whole spelling match.
    QTest::newRow("not only letters") << QStringLiteral("张伟") << QStringLiteral("z1") << false;
    QTest::newRow("Chinese search spells nothing") << QStringLiteral("张伟") << QStringLiteral("张") << false;
    // Unlike soundsLikePrefix, an empty search spells nothing and fails.
    QTest::newRow("empty search spells nothing") << QStringLiteral("张伟") << QString() << false;
}

void PinyinTest::spellsPrefix()
{
    QFETCH(QString, name);
    QFETCH(QString, search);
    QFETCH(bool, matches);
    QCOMPARE(Pinyin::instance().spellsPrefix(name, search), matches);
}

QTEST_GUILESS_MAIN(PinyinTest)
#include "pinyin_test.moc"
