/*
 * Checks the GBK text helpers: byte length without encoding, encoding and decoding, '?' for
 * characters GBK lacks, finding the first such character, cutting text to a byte budget without
 * splitting a character, and decoding user files that may be UTF-8 or GBK. Each data function
 * feeds rows to the slot of the same name.
 */
#include "platform/text/gbk.h"

#include <QTest>

using namespace qm;

class GbkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void length_data();
    void length();
    void roundTrip();
    void unmappableCharacterBecomesQuestionMark();
    void firstLackingCharacter_data();
    void firstLackingCharacter();
    void left_data();
    void left();
    void userText_data();
    void userText();
};

void GbkTest::length_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("ascii") << QStringLiteral("ab 1\r\n") << qsizetype(6);
    QTest::newRow("one character") << QStringLiteral("张") << qsizetype(2);
    // Two Chinese characters at two bytes each plus one ASCII letter: 2 + 1 + 2 = 5.
    QTest::newRow("mixed") << QStringLiteral("张a三") << qsizetype(5);
    QTest::newRow("full-width letter") << QStringLiteral("Ａ") << qsizetype(2);
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << qsizetype(2);
    // The euro sign counts as a single byte, unlike the other non-ASCII rows.
    QTest::newRow("euro sign") << QStringLiteral("€") << qsizetype(1);
    // U+F8F5 also counts as one byte: 1 + 1 + 2 = 4.
    QTest::newRow("private-use U+F8F5, GBK's byte 0xFF") << QStringLiteral("a\uF8F5张") << qsizetype(4);
    // An emoji GBK lacks still counts as two bytes here: 1 + 2 + 1 = 4.
    QTest::newRow("emoji GBK lacks") << QStringLiteral("a\U0001F600b") << qsizetype(4);
    QTest::newRow("invisible characters GBK lacks") << QStringLiteral("\u00AD\u200B\uFEFF") << qsizetype(6);
}

void GbkTest::length()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, bytes);
    QCOMPARE(gbkLength(text), bytes);
}

void GbkTest::roundTrip()
{
    const QString text = QStringLiteral("日记 Diary …→←—　ＡＢ");
    const QByteArray bytes = gbkBytes(text);
    // Only the first two characters are checked byte for byte; the rest is checked by decoding
    // back to the same text.
    QCOMPARE(bytes.left(4), QByteArray("\xC8\xD5\xBC\xC7"));  // 日记
    QCOMPARE(fromGbk(bytes), text);
}

void GbkTest::unmappableCharacterBecomesQuestionMark()
{
    QCOMPARE(gbkBytes(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    // Zero-width space, byte-order mark and soft hyphen each become one '?', the same as writing
    // '?' directly.
    QCOMPARE(gbkBytes(QStringLiteral("张\u200B三\uFEFF\u00AD")), gbkBytes(QStringLiteral("张?三??")));
}

void GbkTest::firstLackingCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lacking");
    QTest::newRow("none") << QStringLiteral("张三 a€\uF8F5") << QString();
    QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFF张") << QStringLiteral("\uFEFF");
    QTest::newRow("byte-order mark inside") << QStringLiteral("张\uFEFF三") << QStringLiteral("\uFEFF");
    // The emoji comes back as a whole surrogate pair, and the zero-width space after it is not
    // reported because it comes later.
    QTest::newRow("emoji kept whole") << QStringLiteral("张\U0001F600\u200B") << QStringLiteral("\U0001F600");
}

void GbkTest::firstLackingCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, lacking);
    QCOMPARE(firstCharacterGbkLacks(text), lacking);
    // Only when every character maps does the encoded size equal gbkLength; a lacking emoji counts
    // two but encodes as a single '?'.
    if (lacking.isEmpty())
        QCOMPARE(qsizetype(gbkBytes(text).size()), gbkLength(text));
}

void GbkTest::left_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<QString>("expected");
    const QString mixed = QStringLiteral("ab张三c");
    QTest::newRow("zero") << mixed << qsizetype(0) << QString();
    QTest::newRow("ascii only") << mixed << qsizetype(2) << QStringLiteral("ab");
    // "ab" uses 2 bytes and 张 needs 2 more, 4 > 3, so the cut stops before it rather than
    // splitting it.
    QTest::newRow("would split") << mixed << qsizetype(3) << QStringLiteral("ab");
    QTest::newRow("whole character") << mixed << qsizetype(4) << QStringLiteral("ab张");
    QTest::newRow("inside second") << mixed << qsizetype(5) << QStringLiteral("ab张");
    QTest::newRow("exact") << mixed << qsizetype(7) << mixed;
    QTest::newRow("longer than text") << mixed << qsizetype(100) << mixed;
    // The emoji counts two bytes, so "a" plus it needs 3, more than the budget of 2.
    QTest::newRow("emoji kept whole") << QStringLiteral("a\U0001F600b") << qsizetype(2) << QStringLiteral("a");
    QTest::newRow("emoji fits") << QStringLiteral("a\U0001F600b") << qsizetype(3) << QStringLiteral("a\U0001F600");
}

void GbkTest::left()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, maxBytes);
    QFETCH(QString, expected);
    QCOMPARE(gbkLeft(text, maxBytes), expected);
}

void GbkTest::userText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QString text = QStringLiteral("今天天气很好。\r\nsunny");
    QTest::newRow("utf-8") << text.toUtf8() << text;
    // The UTF-8 byte-order mark is dropped from the decoded text.
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text;
    QTest::newRow("gbk") << gbkBytes(text) << text;
    QTest::newRow("gbk of two characters") << QByteArray("\xD5\xC5\xC8\xFD") << QStringLiteral("张三");
    QTest::newRow("ascii") << QByteArray("plain") << QStringLiteral("plain");
    // Empty input decodes to an empty string.
    QTest::newRow("empty") << QByteArray() << QString();
}

void GbkTest::userText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(decodeUserText(bytes), expected);
}

QTEST_GUILESS_MAIN(GbkTest)
#include "gbk_test.moc"
