// Conversions of typed numbers, format pictures and date texts under the user's locale.
#include "rt/errors.h"
#include "rt/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>

namespace {

// Runs each test under a given locale and restores the default afterwards.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { rt::SetLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { rt::ResetLocale(); }
    static void German() { rt::SetLocale(QLocale(QLocale::German, QLocale::Germany)); }
};

int ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

struct NumberCase {
    double value;
    const char* picture;
    const char* expected;
};

TEST_F(FormatTest, NumberPictures)
{
    const NumberCase cases[] = {
        // Money in the lists and the update boxes: grouping over the whole part, always two decimals.
        {1234.5, "##,##0.#0", "1,234.50"},
        {0, "##,##0.#0", "0.00"},
        {12.5, "##,##0.#0", "12.50"},
        {1234.567, "##,##0.#0", "1,234.57"},
        {1234.565, "##,##0.#0", "1,234.57"},  // halves away from zero
        {-1234.565, "##,##0.#0", "-1,234.57"},
        {-5, "##,##0.#0", "-5.00"},
        {1234567.891, "##,##0.#0", "1,234,567.89"},
        {1250.5, "###,#0.#0", "1,250.50"},
        {0.5, "###,#0.#0", "0.50"},
        {0, "###,#0.#0", "0.00"},
        {999.999, "###,#0.#0", "1,000.00"},  // the carry reaches a new group
        {123456789012.0, "###,#0.#0", "123,456,789,012.00"},
        // Report columns and totals.
        {1234.5, "\"$\"#,##0.00", "$1,234.50"},
        {-12, "\"$\"#,##0.00", "-$12.00"},
        {0, "\"$\"#,##0.00", "$0.00"},
        {-12, "\"$\"#,##0.00;(\"$\"#,##0.00)", "($12.00)"},
        {1234.5, "\"$\"#,##0.00;(\"$\"#,##0.00)", "$1,234.50"},
        {-1234567.5, "#,##0.00;(#,##0.00)", "(1,234,567.50)"},
        {0.004, "#,##0.00", "0.00"},
        {0.005, "#,##0.00", "0.01"},
        {-0.004, "#,##0.00", "0.00"},  // no "-0.00"
        {-0.004, "#,##0.00;(#,##0.00)", "0.00"},
        {-3.5, "0.00;(0.00)", "(3.50)"},
        {1234.5, "0.00;(0.00)", "1234.50"},
        {1234567, "#,##0", "1,234,567"},
        {999.5, "#,##0", "1,000"},
        {-2.5, "#,##0", "-3"},
        {12, "0;(0)", "12"},
        {-12, "0;(0)", "(12)"},
        {0, "0", "0"},
        {2.5, "0", "3"},
        {1e20, "0", "100000000000000000000"},
        // Other parts of the picture language.
        {5, "0;(0);\"none\"", "5"},
        {0, "0;(0);\"none\"", "none"},
        {0, "#", ""},
        {0.5, "#.00", ".50"},
        {12.5, ".00", "12.50"},
        {12.3, "0.0#", "12.3"},
        {12.345, "0.0#", "12.35"},
        {7, "000", "007"},
        {5551234, "(###) ###-####", "() 555-1234"},
        {0.256, "0.0%", "25.6%"},
        {1234567, "#,##0,", "1,235"},
        {1234567, "0,,.0", "1.2"},
        {5, "\\#0", "#5"},
        {1234.5, "Standard", "1,234.50"},
        {-1234.5, "Fixed", "-1234.50"},
        {1234.5, "", "1234.5"},
    };
    for (const auto& c : cases) {
        const QString picture = QString::fromUtf8(c.picture);
        EXPECT_EQ(rt::Format(c.value, picture), QString::fromUtf8(c.expected)) << c.value << " with " << c.picture;
        EXPECT_EQ(rt::NumberPicture(picture).Apply(c.value), QString::fromUtf8(c.expected))
            << c.value << " with " << c.picture;
    }
}

TEST_F(FormatTest, AmountsShowTheirDecimalDigitsAsTyped)
{
    // A double holds 1.005 as 1.00499999...; taken with fifteen digits it rounds as the user typed it.
    const NumberCase cases[] = {
        {1.005, "", "1.01"},
        {12.345, "", "12.35"},
        {19.99, "", "19.99"},
        {0.1, "", "0.10"},
        {150000.25, "", "150,000.25"},
        {33554448, "", "33,554,448.00"},  // past 2^24: every digit
        {123456789.12, "", "123,456,789.12"},
        {-98765432.1, "", "-98,765,432.10"},
        {999999999999.995, "", "1,000,000,000,000.00"},
        {-0.0, "", "0.00"},
        {-0.005, "", "-0.01"},
        {1e20, "", "100,000,000,000,000,000,000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::AmountText(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST_F(FormatTest, APlainPictureGivesWhatTheWholePictureLanguageGives)
{
    // An empty quoted text changes nothing shown but takes the picture off the plain path.
    const char* const pictures[] = {"###,#0.#0", "#,##0.00;(#,##0.00)", "0.00", "#", "#.##", "000.0#", "0;(0);0.0"};
    std::mt19937_64 random(20);
    std::vector<double> values = {0, -0.0, 0.005, -0.005, 0.995, 9.995, 1e15, 1e-7, 2e300, -2e300};
    for (int i = 0; i < 2000; ++i) {
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 16)(random));
        values.push_back(i % 2 ? magnitude : -magnitude);
        values.push_back(std::round(values.back() * 100) / 100);
    }
    for (const char* picture : pictures) {
        const QString plain = QString::fromLatin1(picture);
        QString literal = QStringLiteral("\"\"") + plain;
        literal.replace(QLatin1Char(';'), QStringLiteral(";\"\""));
        const rt::NumberPicture compiled(plain);
        for (const double value : values)
            ASSERT_EQ(compiled.Apply(value), rt::Format(value, literal)) << value << " with " << picture;
    }
}

// An amount's cents are the digits its cell shows, under every picture a cell shows an amount with; none for an
// amount that no cell shows. Shown again from its cents it prints as its cell does.
TEST_F(FormatTest, AnAmountsCentsAreWhatItsCellShows)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double amount;
        std::optional<int64_t> cents;
    } cases[] = {
        {0.1, 10},
        {1.005, 101},  // as typed, not as the double holds it
        {-0.004, 0},
        {-0.005, -1},
        {1234.565, 123457},
        {999999999999.99, 99999999999999},
        {9999999999999.99, 999999999999999},  // the largest amount
        {-9999999999999.99, -999999999999999},
        {9999999999999.994, 999999999999999},
        {9999999999999.996, std::nullopt},  // shows as 10,000,000,000,000.00
        {-1e13, std::nullopt},
        {12345678901234.56, std::nullopt},  // would show as 12,345,678,901,234.60
        {99999999999999.99, std::nullopt},
        {999999999999999.0, std::nullopt},
        {1e300, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {nan, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::AmountCents(c.amount), c.cents) << c.amount;
        EXPECT_EQ(rt::ShowsAsAmount(c.amount), c.cents.has_value()) << c.amount;
    }

    const char* const pictures[] = {"###,#0.#0", "\"$\"#,##0.00", "\"$\"#,##0.00;(\"$\"#,##0.00)", "0.00;(0.00)",
                                    "#,##0.00;(#,##0.00)"};
    std::mt19937_64 random(15);
    std::vector<double> amounts = {0, -0.0, 0.005, -0.005, 0.995, 2.675, 1e-7, 9999999999999.99};
    for (int i = 0; i < 2000; ++i) {
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-3, 13)(random));
        amounts.push_back(i % 2 ? magnitude : -std::round(magnitude * 100) / 100);
    }
    for (const char* picture : pictures) {
        const rt::NumberPicture compiled(QString::fromLatin1(picture));
        for (const double amount : amounts) {
            const std::optional<int64_t> cents = rt::AmountCents(amount);
            if (cents) {
                ASSERT_EQ(compiled.ApplyExact(*cents, 2), compiled.Apply(amount)) << amount << " with " << picture;
            }
        }
    }
}

// Every amount below 10^13, typed with its cents, is the nearest double to its decimal and prints back as typed,
// to the cent: its cents are the typed ones, and its text the typed digits; in either locale.
TEST_F(FormatTest, EveryAmountBelowTheLinePrintsAsTyped)
{
    std::mt19937_64 random(13);
    std::vector<int64_t> cents = {1, 99, 100000, 99999999999999, 999999999999999, 999999999999998, 123456789012345};
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + i % 15;  // of cents: 0.01 to 9,999,999,999,999.99
        int64_t top = 1;
        for (int d = 0; d < digits; ++d)
            top *= 10;
        cents.push_back(std::uniform_int_distribution<int64_t>(top / 10, top - 1)(random));
    }
    for (const bool german : {false, true}) {
        if (german)
            German();
        const QString point = rt::Locale().decimalPoint();
        for (const int64_t c : cents) {
            for (const int64_t typed : {c, -c}) {
                const int64_t size = typed < 0 ? -typed : typed;
                const QString digits = QString::number(size / 100) + point +
                                       QStringLiteral("%1").arg(size % 100, 2, 10, QLatin1Char('0'));
                const QString text = (typed < 0 ? QStringLiteral("-") : QString()) + digits;
                const double amount = rt::ToDouble(text);
                ASSERT_EQ(rt::AmountCents(amount), typed) << text.toStdString();
                ASSERT_EQ(rt::AmountText(amount), rt::NumberPicture(rt::kAmountPicture).ApplyExact(typed, 2))
                    << text.toStdString();
                ASSERT_EQ(rt::ToDouble(rt::AmountText(amount)), amount) << text.toStdString();
            }
        }
    }
}

// A number given exactly prints every digit it has, where a double prints fifteen.
TEST_F(FormatTest, ExactNumbersPrintEveryDigit)
{
    const struct {
        int64_t units;
        int scale;
        const char* picture;
        const char* expected;
    } cases[] = {
        {12345678901234567, 2, "#,##0.00", "123,456,789,012,345.67"},
        {-12345678901234567, 2, "#,##0.00;(#,##0.00)", "(123,456,789,012,345.67)"},
        {-12345678901234567, 2, "#,##0.00", "-123,456,789,012,345.67"},
        {-4, 3, "#,##0.00", "0.00"},  // a negative that rounds to zero shows as zero
        {5, 3, "0.00", "0.01"},
        {0, 2, "0;(0);\"none\"", "none"},
        {1235, 0, "#,##0", "1,235"},
        {9007199254740993, 0, "0", "9007199254740993"},  // past what a double holds
        {3, 0, "", "3"},
        {-1250, 2, "", "-12.5"},
        {std::numeric_limits<int64_t>::min(), 0, "0", "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::NumberPicture(QString::fromUtf8(c.picture)).ApplyExact(c.units, c.scale),
                  QString::fromUtf8(c.expected))
            << c.units << " / 10^" << c.scale << " with " << c.picture;
    German();
    EXPECT_EQ(rt::NumberPicture(QStringLiteral("#,##0.00;(#,##0.00)")).ApplyExact(-123456789, 2), "(1.234.567,89)");
}

TEST_F(FormatTest, CommaDecimalLocale)
{
    German();
    EXPECT_EQ(rt::Format(1234.5, "##,##0.#0"), "1.234,50");
    EXPECT_EQ(rt::Format(1234.5, "###,#0.#0"), "1.234,50");
    EXPECT_EQ(rt::Format(-1234.5, "\"$\"#,##0.00;(\"$\"#,##0.00)"), "($1.234,50)");
    EXPECT_EQ(rt::Format(1234567, "#,##0"), "1.234.567");
    EXPECT_EQ(rt::Format(12.5, "0.00;(0.00)"), "12,50");
    EXPECT_EQ(rt::CStr(12.5), "12,5");
    EXPECT_EQ(rt::Format(QDate(2012, 3, 7), "M/d/yyyy"), "3.7.2012");
    EXPECT_EQ(rt::ShortDate(QDate(2026, 12, 14)), "14.12.2026");
}

TEST_F(FormatTest, NumberTextWithoutFormat)
{
    EXPECT_EQ(rt::CStr(12.5), "12.5");
    EXPECT_EQ(rt::CStr(1234.5678), "1234.5678");
    EXPECT_EQ(rt::CStr(30.0), "30");
    EXPECT_EQ(rt::CStr(0.0), "0");
    EXPECT_EQ(rt::CStr(19.99), "19.99");
    EXPECT_EQ(rt::CStr(-5.25), "-5.25");
    EXPECT_EQ(rt::CStr(123456789.12), "123456789.12");
    EXPECT_EQ(rt::CStr(1234567890123456.0), "1.23456789012346E+15");
    EXPECT_EQ(rt::CStr(0.000001), "1E-06");
    EXPECT_EQ(rt::CStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(rt::CStr(int16_t(36)), "36");
}

TEST_F(FormatTest, DatePictures)
{
    const QDate d(2012, 3, 7);
    EXPECT_EQ(rt::Format(d, "M/d/yyyy"), "3/7/2012");
    EXPECT_EQ(rt::Format(d, "MM/dd/yyyy"), "03/07/2012");
    EXPECT_EQ(rt::Format(d, "Short Date"), "3/7/2012");
    EXPECT_EQ(rt::Format(d, "Long Date"), "Wednesday, March 7, 2012");
    EXPECT_EQ(rt::Format(d, "General Date"), "3/7/2012");
    EXPECT_EQ(rt::Format(d, "dddd, mmm d \"at\" yy"), "Wednesday, Mar 7 at 12");
    const QDateTime evening(QDate(2026, 12, 14), QTime(18, 5, 46));
    EXPECT_EQ(rt::Format(evening, "Long Time"), "6:05:46 PM");
    EXPECT_EQ(rt::Format(evening, "General Date"), "12/14/2026 6:05:46 PM");
    EXPECT_EQ(rt::Format(evening, "Short Time"), "18:05");
    EXPECT_EQ(rt::Format(evening, "h:mm:ss AM/PM"), "6:05:46 PM");
    EXPECT_EQ(rt::Format(evening, "hh:nn a/p"), "06:05 p");
    EXPECT_EQ(rt::Format(evening, "yyyy-mm-dd hh:mm"), "2026-12-14 18:05");
    EXPECT_EQ(rt::Format(QDate(), "M/d/yyyy"), "");
}

TEST_F(FormatTest, DateTexts)
{
    EXPECT_EQ(rt::ShortDate(QDate(2026, 12, 14)), "12/14/2026");
    EXPECT_EQ(rt::ShortDate(QDate(2026, 1, 5)), "1/5/2026");
    EXPECT_EQ(rt::LongTime(QTime(0, 0, 5)), "12:00:05 AM");
    EXPECT_EQ(rt::GeneralDate(QDateTime(QDate(2026, 12, 14), QTime(0, 0))), "12/14/2026");
    EXPECT_EQ(rt::GeneralDate(QDateTime(QDate(2026, 12, 14), QTime(18, 5, 46))), "12/14/2026 6:05:46 PM");
    EXPECT_EQ(rt::ShortDate(QDate()), "");

    // Reading dates back: the short date (either year form), with or without a time, and ISO.
    EXPECT_EQ(rt::CDate("12/14/2026"), QDate(2026, 12, 14));
    EXPECT_EQ(rt::CDate(" 3/7/2012 "), QDate(2012, 3, 7));
    EXPECT_EQ(rt::CDate("03/07/12"), QDate(2012, 3, 7));
    EXPECT_EQ(rt::CDate("3/7/45"), QDate(1945, 3, 7));
    EXPECT_EQ(rt::CDate("12/14/2026 6:05:46 PM"), QDate(2026, 12, 14));
    EXPECT_EQ(rt::CDate("2026-12-14"), QDate(2026, 12, 14));
    EXPECT_EQ(rt::CDate(rt::LongDate(QDate(2012, 3, 7))), QDate(2012, 3, 7));
    for (const char* name : {"en_US", "de_DE", "fr_FR", "ja_JP", "C"}) {
        rt::SetLocale(QLocale(QString::fromLatin1(name)));
        for (const QDate d : {QDate(2026, 12, 14), QDate(2012, 3, 7), QDate(1999, 1, 1)}) {
            EXPECT_EQ(rt::CDate(rt::ShortDate(d)), d) << name << ' ' << rt::ShortDate(d).toStdString();
            EXPECT_EQ(rt::CDate(rt::GeneralDate(QDateTime(d, QTime(18, 5, 46)))), d) << name;
        }
    }
    rt::SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(rt::IsDate("13/45/2026"));
    EXPECT_FALSE(rt::IsDate("soon"));
    EXPECT_EQ(ErrorOf([] { rt::CDate(""); }), 13);
}

TEST_F(FormatTest, FieldValues)
{
    EXPECT_EQ(rt::FormatValue(QVariant(), "###,#0.#0"), "");
    EXPECT_EQ(rt::FormatValue(QVariant(QMetaType(QMetaType::Double)), "###,#0.#0"), "");
    EXPECT_EQ(rt::FormatValue(QVariant(1.005), "###,#0.#0"), "1.01");
    EXPECT_EQ(rt::FormatValue(QVariant(1250.5), "###,#0.#0"), "1,250.50");
    EXPECT_EQ(rt::FormatValue(QVariant(qint16(-7)), "0;(0)"), "(7)");
    // A whole number with every digit it has, where a double has fifteen.
    EXPECT_EQ(rt::FormatValue(QVariant(qint32(-40000)), "0;(0)"), "(40000)");
    EXPECT_EQ(rt::FormatValue(QVariant(qint64(9007199254740993)), ""), "9007199254740993");
    EXPECT_EQ(rt::FormatValue(QVariant(qint64(1234567890123456789)), "#,##0"), "1,234,567,890,123,456,789");
    EXPECT_EQ(rt::FormatValue(QVariant(QDate(2012, 3, 7)), "M/d/yyyy"), "3/7/2012");
    EXPECT_EQ(rt::FormatValue(QVariant(QStringLiteral("Lionel")), "##,##0.#0"), "Lionel");
    EXPECT_EQ(rt::FormatValue(QVariant(QString()), "##,##0.#0"), "");
    // A list cell's text read back as a number or a date.
    EXPECT_EQ(rt::FormatValue(QVariant(QStringLiteral("1,250.50")), "##,##0.#0"), "1,250.50");
    EXPECT_EQ(rt::FormatValue(QVariant(QStringLiteral("3/7/2012")), "MM/dd/yyyy"), "03/07/2012");
    EXPECT_EQ(rt::FormatValue(QVariant(QStringLiteral("Lionel")), ""), "Lionel");
}

struct TypedCase {
    const char* text;
    bool numeric;
    double value;
};

TEST_F(FormatTest, TypedNumbers)
{
    const TypedCase cases[] = {
        {"12", true, 12},
        {"1234.567", true, 1234.567},
        {"1,234.50", true, 1234.5},
        {"1,234,567.5", true, 1234567.5},
        {"-5", true, -5},
        {"+5", true, 5},
        {"  7 ", true, 7},
        {"\t7", true, 7},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"-.25", true, -0.25},
        {"9e9", true, 9e9},
        {"1.5E-3", true, 0.0015},
        {"0", true, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1,23", false, 0},
        {",123", false, 0},
        {"1234,567", false, 0},
        {"1,234,56", false, 0},
        {"1.234.5", false, 0},
        {"1,234.5,6", false, 0},
        {"12,5", false, 0},
        {"$5", false, 0},
        {"(5)", false, 0},
        {"5-", false, 0},
        {"- 5", false, 0},
        {"1e", false, 0},
        {"e5", false, 0},
        {"0x10", false, 0},
        {"1.2.3", false, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(rt::IsNumeric(text), c.numeric) << '"' << c.text << '"';
        EXPECT_EQ(rt::NumberIn(text).has_value(), c.numeric) << '"' << c.text << '"';
        if (c.numeric) {
            EXPECT_DOUBLE_EQ(rt::ToDouble(text), c.value) << '"' << c.text << '"';
            EXPECT_DOUBLE_EQ(rt::NumberIn(text).value_or(-1), c.value) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(ErrorOf([&] { rt::ToDouble(text); }), 13) << '"' << c.text << '"';
        }
    }
}

TEST_F(FormatTest, TypedNumbersInCommaDecimalLocale)
{
    German();
    EXPECT_TRUE(rt::IsNumeric("1.234,50"));
    EXPECT_EQ(rt::ToDouble("1.234,50"), 1234.5);
    EXPECT_EQ(rt::ToDouble("12,5"), 12.5);
    EXPECT_EQ(rt::CInt("2,5"), 2);
    EXPECT_FALSE(rt::IsNumeric("1,234.50"));
    EXPECT_FALSE(rt::IsNumeric("1.5"));  // not a group of three: never read as 15
    rt::SetLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_DOUBLE_EQ(rt::ToDouble("1 234,5"), 1234.5);  // a plain blank for the narrow one
    EXPECT_DOUBLE_EQ(rt::ToDouble(QStringLiteral("1\u202F234,5")), 1234.5);
}

TEST_F(FormatTest, TypedAmountsAreTheNearestDoubleToTheirDecimal)
{
    EXPECT_EQ(rt::ToDouble("19.99"), 19.99);
    EXPECT_EQ(rt::ToDouble("12.345"), 12.345);  // kept as typed, not rounded to cents
    EXPECT_EQ(rt::ToDouble("150,000.25"), 150000.25);
    EXPECT_EQ(rt::ToDouble("123,456,789.12"), 123456789.12);
    EXPECT_EQ(rt::ToDouble("-98765432.1"), -98765432.1);
    EXPECT_EQ(rt::ToDouble("1.7e308"), 1.7e308);
    EXPECT_EQ(ErrorOf([] { rt::ToDouble("1e400"); }), 6);  // past the range of a double
    EXPECT_EQ(ErrorOf([] { rt::ToDouble("-1e400"); }), 6);
    EXPECT_EQ(rt::NumberIn("1e400"), std::nullopt);  // numeric, but no number to give
    EXPECT_EQ(rt::NumberIn("1e-400"), 0.0);
    EXPECT_EQ(rt::ToDouble("1e-400"), 0.0);
    EXPECT_EQ(ErrorOf([] { rt::ToDouble("abc"); }), 13);
}

struct IntCase {
    const char* text;
    int expected;  // -1000000: overflow
};

TEST_F(FormatTest, IntegerConversion)
{
    const IntCase cases[] = {
        {"12", 12},           {"2.5", 2},           {"3.5", 4},         {"-2.5", -2},          {"-3.5", -4},
        {"0.5", 0},           {"1.5", 2},           {"2.4999", 2},      {"2.5001", 3},         {"-0.4", 0},
        {"32767", 32767},     {"-32768", -32768},   {"32767.4", 32767}, {"32767.5", -1000000}, {"32768", -1000000},
        {"-32769", -1000000}, {"-32768.5", -32768}, {"9e9", -1000000},  {"1,000", 1000},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        ASSERT_TRUE(rt::IsNumeric(text)) << c.text;
        if (c.expected == -1000000)
            EXPECT_EQ(ErrorOf([&] { rt::CInt(text); }), 6) << c.text;
        else
            EXPECT_EQ(rt::CInt(text), c.expected) << c.text;
    }
    EXPECT_EQ(ErrorOf([] { rt::CInt("seven"); }), 13);
    EXPECT_EQ(ErrorOf([] { rt::CInt(""); }), 13);
}

}  // namespace
