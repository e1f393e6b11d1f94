/*
 * Checks two text forms of numbers. plainDecimal writes a double in plain digits with no exponent,
 * kept to 15 significant digits, so 0.1 + 0.2 gives "0.3" and 9.9999999999999999 gives "10";
 * negative zero and NaN both give "0". codeText pads a whole number with leading zeros up to the
 * given digit count, never cuts a longer one, and gives an empty string for zero.
 */
#include "platform/text/number_text.h"

#include <QTest>
#include <limits>

class NumberTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3000.0 << QStringLiteral("3000");
        QTest::newRow("postcode") << 100080.0 << QStringLiteral("100080");
        QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
        QTest::newRow("negative") << -20.0 << QStringLiteral("-20");
        QTest::newRow("balance") << 3000.0 - 120.5 << QStringLiteral("2879.5");
        QTest::newRow("binary fraction sum") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        // The sign of negative zero is dropped.
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("small") << 0.00012 << QStringLiteral("0.00012");
        QTest::newRow("negative small") << -0.5 << QStringLiteral("-0.5");
        QTest::newRow("fifteen digits") << 123456789012345.0 << QStringLiteral("123456789012345");
        // Only 15 significant digits are kept: 123456789012345 followed by 67890 rounds to
        // 123456789012346, and the last five places become zeros.
        QTest::newRow("past fifteen digits") << 12345678901234567890.0 << QStringLiteral("12345678901234600000");
        QTest::newRow("rounded up") << 9.9999999999999999 << QStringLiteral("10");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0");
    }
    void plainDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(qm::plainDecimal(value), text);
    }

    // A code kept as a number reads back with the zeros typed before it;
    // none shows as nothing, not 0.
    void codeText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("postcode with a leading zero") << 10020.0 << 6 << "010020";
        QTest::newRow("full postcode") << 100080.0 << 6 << "100080";
        // A value with more digits than asked for is written whole, not cut.
        QTest::newRow("longer than the digits") << 1234567.0 << 6 << "1234567";
        QTest::newRow("none") << 0.0 << 6 << "";
        // A digit count of 0 means no padding.
        QTest::newRow("QQ number") << 123456789012.0 << 0 << "123456789012";
        QTest::newRow("no QQ number") << 0.0 << 0 << "";
    }
    void codeText()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(qm::codeText(value, digits), expected);
    }
};

QTEST_MAIN(NumberTextTest)
#include "number_text_test.moc"
