/*
 * Tests formatForPrint, which turns text into print-ready lines: it indents each paragraph with
 * four spaces, converts printable ASCII to full-width forms, and wraps lines to 68 GBK bytes with
 * CRLF breaks. format_data and format form a table-driven test of input against exact expected
 * output. linesStayWithinWidth checks the width limit on long mixed text. tinyWidthStillProgresses
 * checks that widths too small for any character still put one character on each line instead of
 * stalling.
 */
#include "texttools/print_format.h"

#include "platform/text/gbk.h"

#include <QTest>

#include <limits>

using namespace qm;

namespace {

// Output always breaks lines with CRLF, even when the input uses LF alone.
const QString crlf = QStringLiteral("\r\n");
const QString indent = QStringLiteral("    ");

// Each 汉 is two GBK bytes, so byte widths in the rows are easy to work out: han(32) plus the
// indent is 64 + 4 = 68 bytes, a full line.
QString han(int count)
{
    return QString(count, QChar(u'汉'));
}

}  // namespace

class PrintFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void linesStayWithinWidth();
    void tinyWidthStillProgresses_data();
    void tinyWidthStillProgresses();
};

void PrintFormatTest::format_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Even empty input starts a paragraph, so the result is the indent alone.
    QTest::newRow("empty") << QString() << indent;
    QTest::newRow("ellipsis") << QStringLiteral("a...b") << indent + QStringLiteral("ａ…ｂ");
    QTest::newRow("four dots") << QStringLiteral("....") << indent + QStringLiteral("…．");
    QTest::newRow("right arrow before dash") << QStringLiteral("-->") << indent + QStringLiteral("－→");
    QTest::newRow("left arrow before dash") << QStringLiteral("<--") << indent + QStringLiteral("←－");
    QTest::newRow("dash") << QStringLiteral("a--b") << indent + QStringLiteral("ａ—ｂ");
    QTest::newRow("printable ascii and space")
        << QStringLiteral("Az 09 !~") << indent + QStringLiteral("Ａｚ\u3000０９\u3000！～");
    QTest::newRow("chinese and tab unchanged") << QStringLiteral("日记\t好") << indent + QStringLiteral("日记\t好");

    // The first line holds 4 bytes of indent plus 32 characters (68 bytes). Continuation lines
    // have no indent, so the second takes 34 characters, and the remaining 80 − 32 − 34 = 14 go on
    // the third.
    QTest::newRow("80 characters wrap into three lines")
        << han(80) << indent + han(32) + crlf + han(34) + crlf + han(14);
    // The indent, 31 characters and the one-byte tab make 4 + 62 + 1 = 67 bytes. The next
    // character would need 69, so it moves to a new line.
    QTest::newRow("character that would cross the width opens the next line")
        << han(31) + QStringLiteral("\t") + han(10) << indent + han(31) + QStringLiteral("\t") + crlf + han(10);
    QTest::newRow("line break at the last byte of the width ends the line")
        << han(31) + QStringLiteral("\t\r\n") + han(10)
        << indent + han(31) + QStringLiteral("\t") + crlf + indent + han(10);
    QTest::newRow("line break inside the width")
        << QStringLiteral("ab\r\ncd") << indent + QStringLiteral("ａｂ") + crlf + indent + QStringLiteral("ｃｄ");
    QTest::newRow("empty paragraph") << QStringLiteral("a\r\n\r\nb")
        << indent + QStringLiteral("ａ") + crlf + indent + crlf + indent + QStringLiteral("ｂ");
    QTest::newRow("ascii wraps after full-width conversion")
        << QString(40, u'x') << indent + QString(32, u'ｘ') + crlf + QString(8, u'ｘ');

    // A paragraph that exactly fills its line keeps its own line break and
    // gets no blank line after it.
    QTest::newRow("paragraph exactly filling the width")
        << han(32) + QStringLiteral("\r\n") + QStringLiteral("x")
        << indent + han(32) + crlf + indent + QStringLiteral("ｘ");
    // 66 characters split 32 + 34, and the second line exactly fills 68 bytes. Its own CRLF ends
    // it without adding a blank line.
    QTest::newRow("wrapped line exactly filling the width")
        << han(66) + QStringLiteral("\r\nx")
        << indent + han(32) + crlf + han(34) + crlf + indent + QStringLiteral("ｘ");
    // Edit boxes break lines with LF alone.
    QTest::newRow("LF line breaks")
        << QStringLiteral("ab\ncd") << indent + QStringLiteral("ａｂ") + crlf + indent + QStringLiteral("ｃｄ");
    // The euro sign is a single GBK byte above 0x7F: it must not pair with
    // the next byte and shift the wrap into the middle of a character.
    QTest::newRow("single-byte euro sign")
        << QStringLiteral("€") + han(40) << indent + QStringLiteral("€") + han(31) + crlf + han(9);
    // Characters GBK lacks print as themselves and take two bytes each.
    QTest::newRow("emoji kept") << QStringLiteral("雨天\U0001F327日记") << indent + QStringLiteral("雨天\U0001F327日记");
    // The indent, 31 characters and the emoji make 4 + 62 + 2 = 68 bytes, so the emoji stays and
    // the break comes after it.
    QTest::newRow("emoji counts two bytes")
        << han(31) + QStringLiteral("\U0001F600") + han(2) << indent + han(31) + QStringLiteral("\U0001F600") + crlf + han(2);
    QTest::newRow("zero-width space counts two bytes")
        << han(31) + QStringLiteral("\u200B") + han(2) << indent + han(31) + QStringLiteral("\u200B") + crlf + han(2);
    QTest::newRow("soft hyphen and byte-order mark kept")
        << QStringLiteral("a\u00ADb\uFEFF") << indent + QStringLiteral("ａ\u00ADｂ\uFEFF");
    // A byte-order mark that begins a wrapped line is a character like any
    // other: kept, and counted, so that no line break is added at the end.
    QTest::newRow("byte-order mark beginning a wrapped line")
        << han(32) + QStringLiteral("\uFEFF") + han(33) << indent + han(32) + crlf + QStringLiteral("\uFEFF") + han(33);
    QTest::newRow("byte-order mark beginning two wrapped lines")
        << han(32) + QStringLiteral("\uFEFF") + han(33) + QStringLiteral("\uFEFF")
        << indent + han(32) + crlf + QStringLiteral("\uFEFF") + han(33) + crlf + QStringLiteral("\uFEFF");
    // The indent, two one-byte characters and 31 han make 4 + 1 + 1 + 62 = 68 bytes, which leaves
    // the last han for the next line.
    QTest::newRow("U+F8F5 counts one byte")
        << QStringLiteral("\uF8F5€") + han(32) << indent + QStringLiteral("\uF8F5€") + han(31) + crlf + han(1);
}

void PrintFormatTest::format()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(formatForPrint(text), expected);
}

void PrintFormatTest::linesStayWithinWidth()
{
    QString text;
    // Every fifth piece ends a paragraph, so the output mixes wrapped lines with real paragraph
    // breaks.
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("今天 we walked 3.5 km -> 湖边... ") + QString(i % 7, u'好') + (i % 5 == 0 ? "\r\n" : "");
    const QStringList lines = formatForPrint(text).split(crlf);
    QVERIFY(lines.size() > 20);
    for (const QString &line : lines)
        QVERIFY2(gbkLength(line) <= 68, qPrintable(line));
    // The input has no empty paragraphs, so a doubled CRLF would mean a blank line added by
    // wrapping.
    QCOMPARE(gbkBytes(formatForPrint(text)).count("\r\n\r\n"), 0);
}

void PrintFormatTest::tinyWidthStillProgresses_data()
{
    QTest::addColumn<int>("width");
    // Covers a width of 1, zero, negative widths and the lowest int, to check that none of them
    // stalls the loop or overflows.
    for (const int width : {1, 0, -1, -5, std::numeric_limits<int>::min()})
        QTest::addRow("width %d", width) << width;
}

void PrintFormatTest::tinyWidthStillProgresses()
{
    QFETCH(int, width);
    const QString oneEach = QStringLiteral("汉") + crlf + QStringLiteral("字") + crlf + QStringLiteral("ａ") + crlf;
    // Each character gets its own line even when it is wider than the width allowed, and 'a' still
    // turns full-width. With 0 as the third argument, no indent appears.
    QCOMPARE(formatForPrint(QStringLiteral("汉字a"), width, 0), oneEach);
}

QTEST_GUILESS_MAIN(PrintFormatTest)
#include "print_format_test.moc"
