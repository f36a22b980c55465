/*
 * Checks text_to_int32 and read_number under French settings: which texts each accepts, the value
 * it gives, and that it leaves its output argument untouched when it refuses. Each row's expected
 * value is a std::optional, and an empty optional means the text must be refused.
 */
#include "nombre.h"
#include "regional_settings.h"

#include <QTest>
#include <optional>

// QFETCH and addColumn can carry std::optional only once it is a declared metatype.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<double>)

// The readings that sums, column sorts and the forms' fields rely on. What each accepts and what it refuses
// matters more than the values: a text taken for a number changes a total or a list's order.
class TestNombre : public QObject {
    Q_OBJECT

private slots:
    // French settings make the comma the decimal separator that read_number expects.
    void initTestCase() { set_regional(RegionalSettings::french()); }

    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("digits") << "42" << std::optional(42);
        QTest::newRow("blanks, tab and sign") << " \t-7" << std::optional(-7);
        QTest::newRow("highest") << "2147483647" << std::optional(2147483647);
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int before
        // it is negated.
        QTest::newRow("lowest") << "-2147483648" << std::optional(-2147483647 - 1);
        QTest::newRow("one past the highest") << "2147483648" << std::optional<int>();
        QTest::newRow("one past the lowest") << "-2147483649" << std::optional<int>();
        // Prefixes "$", "0x" and "x" (either case) mark hexadecimal, "%" binary and "&" octal.
        QTest::newRow("hexadecimal $") << "$1F" << std::optional(31);
        QTest::newRow("hexadecimal 0x") << "0x1f" << std::optional(31);
        QTest::newRow("hexadecimal x") << "X10" << std::optional(16);
        QTest::newRow("binary") << "%101" << std::optional(5);
        QTest::newRow("octal") << "&17" << std::optional(15);
        // Hexadecimal reads the full 32 bits and wraps them into the signed range, so all bits set
        // give -1.
        QTest::newRow("all 32 bits") << "$FFFFFFFF" << std::optional(-1);
        QTest::newRow("lowest as bits, negated") << "-$80000000" << std::optional(-2147483647 - 1);
        // One bit past 32 is refused rather than truncated.
        QTest::newRow("33 bits") << "$100000000" << std::optional<int>();
        QTest::newRow("digit outside the radix") << "%102" << std::optional<int>();
        QTest::newRow("prefix alone") << "0x" << std::optional<int>();
        // Leading blanks are skipped but trailing ones are refused.
        QTest::newRow("trailing blank") << "0 " << std::optional<int>();
        QTest::newRow("two signs") << "--1" << std::optional<int>();
        QTest::newRow("sign after blanks after sign") << "- 1" << std::optional<int>();
        QTest::newRow("decimal") << "1,5" << std::optional<int>();
        QTest::newRow("empty") << "" << std::optional<int>();
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, expected);
        // 12345 is a sentinel that shows whether a refused reading wrote to the output.
        int value = 12345;
        const bool read = text_to_int32(text.toStdString(), value);
        QCOMPARE(read, expected.has_value());
        QCOMPARE(value, expected.value_or(12345)); // untouched when refused
    }

    // Unlike Conversion, read_number tells a zero from a text that is no number at all.
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("zero") << "0" << std::optional(0.0);
        // A negative zero with decimals is a number, not a refusal.
        QTest::newRow("negative zero decimals") << "-0,00" << std::optional(-0.0);
        QTest::newRow("regional decimals") << "1250,75" << std::optional(1250.75);
        QTest::newRow("exponent") << "2,5e+2" << std::optional(250.0);
        // A value beyond the range of a double is refused rather than read as infinity.
        QTest::newRow("exponent beyond a double") << "1e999" << std::optional<double>();
        QTest::newRow("full stop") << "0.5" << std::optional<double>();
        // Unlike Montant::lire, read_number refuses the regional grouping separator.
        QTest::newRow("regional thousands separator") << "1\u202f250" << std::optional<double>();
        QTest::newRow("blank") << " " << std::optional<double>();
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        QTest::newRow("hexadecimal") << "0x10" << std::optional<double>();
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        double value = 12345.0;
        const bool read = read_number(text.toStdString(), value);
        QCOMPARE(read, expected.has_value());
        // On refusal the sentinel must still be there.
        QCOMPARE(value, expected.value_or(12345.0));
    }
};

QTEST_APPLESS_MAIN(TestNombre)
#include "test_nombre.moc"
