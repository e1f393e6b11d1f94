/*
 * Table-driven test of textToNumber and textToInteger; each row gives a text, the double it must
 * read as and the int it must give. The rows show that a leading numeric prefix is read and the
 * rest ignored, and that text with no number gives 0. The integer is truncated toward zero and
 * clamped at INT_MAX.
 */
#include "platform/text/text_to_number.h"

#include <QTest>
#include <climits>

using namespace qm;

class TextToNumberTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("integer");
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("not a number") << "abc" << 0.0 << 0;
        QTest::newRow("integer") << "255" << 255.0 << 255;
        QTest::newRow("fraction truncated") << "10.8" << 10.8 << 10;
        QTest::newRow("negative truncated toward zero") << "-3.9" << -3.9 << -3;
        QTest::newRow("leading blanks and plus") << "  +7" << 7.0 << 7;
        QTest::newRow("number before text") << "12.5kg" << 12.5 << 12;
        // A number may start with the point; 0.5 truncates to 0.
        QTest::newRow("leading point") << ".5" << 0.5 << 0;
        QTest::newRow("exponent") << "1.5e2" << 150.0 << 150;
        // An "e" with no digits after it is left unread, so only 3 is taken.
        QTest::newRow("e without digits stops") << "3e" << 3.0 << 3;
        QTest::newRow("sign alone") << "-" << 0.0 << 0;
        QTest::newRow("beyond int") << "1e12" << 1e12 << INT_MAX;
        // 1e999 overflows a double, and then both results are 0 instead of infinity or a clamp.
        QTest::newRow("beyond double") << "1e999" << 0.0 << 0;
    }
    void convert()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(int, integer);
        QCOMPARE(textToNumber(text), number);
        QCOMPARE(textToInteger(text), integer);
    }
};

QTEST_GUILESS_MAIN(TextToNumberTest)
#include "text_to_number_test.moc"
