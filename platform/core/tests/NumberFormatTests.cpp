/*
 * Exercises number formatting in both directions: a format string is compiled into a record, and
 * the record with its table of number parts then turns text into an 80-bit extended or an extended
 * into text. The Format helper carries that pair through the tests, so reads and writes use the
 * same separators the format was compiled with. An empty format selects free-form conversion, the
 * others follow their sections. Later tests feed in malformed formats, damaged records and values
 * too long for a Str255, and check the bit layout of extended80.
 */
#include "platform/core/NumberFormat.h"
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Compiles a format on construction and keeps the resulting status instead of asserting on it, so
// that tests can also build formats that are meant to fail.
struct Format {
    NumberParts parts;
    NumFormatString record{};
    FormatStatus status;
    Format(const std::string& text, NumberParts p) : parts(p)
    {
        Str255 s;
        SetPascalString(s, text);
        status = StringToFormatRec(s, &parts, &record);
    }
    explicit Format(const std::string& text) : Format(text, englishParts()) {}

    // The separators are shared state that DefaultNumberParts picks up, so they must be set before
    // the table is made.
    static NumberParts englishParts()
    {
        IntlSetNumberSeparators('.', ',');
        return DefaultNumberParts();
    }
    // The table is taken while the German separators are in force, then the English ones are put
    // back so that later calls to DefaultNumberParts are not affected. The returned copy keeps the
    // comma as its decimal point.
    static NumberParts germanParts()
    {
        IntlSetNumberSeparators(',', '.');
        NumberParts p = DefaultNumberParts();
        IntlSetNumberSeparators('.', ',');
        return p;
    }

    // Returns the value along with the status because a failed read can still yield a best guess:
    // "12abc" gives 12 with fSpuriousChars.
    std::pair<long double, FormatStatus> read(const std::string& text) const
    {
        Str255 s;
        SetPascalString(s, text);
        extended80 x{};
        FormatStatus st = StringToExtended(s, &record, &parts, &x);
        return {x80told(&x), st};
    }
    std::string write(long double v, FormatStatus* st = nullptr) const
    {
        extended80 x{};
        ldtox80(&v, &x);
        Str255 out;
        FormatStatus result = ExtendedToString(&x, &record, &parts, out);
        if (st)
            *st = result;
        return PascalToString(out);
    }
};

TEST(NumberFormat, FreeFormReading)
{
    Format english("");
    // This status is not a failure here: the record it leaves still reads and writes in free form.
    EXPECT_EQ(english.status, fEmptyFormatString);
    Format german("", Format::germanParts());
    struct Case {
        // Held by reference, so english and german must outlive the table.
        const Format& format;
        const char* text;
        long double value;
        FormatStatus status;
    } cases[] = {
        {english, "1.5", 1.5L, fFormatOK},
        {english, "-2.25", -2.25L, fFormatOK},
        {english, "+3", 3, fFormatOK},
        {english, " 7 ", 7, fFormatOK},
        {english, ".5", 0.5L, fFormatOK},
        {english, "5.", 5, fFormatOK},
        {english, "1,234.5", 1234.5L, fFormatOK},
        {english, "1e3", 1000, fFormatOK},
        {english, "1E-2", 0.01L, fFormatOK},
        {english, "2.5E+1", 25, fFormatOK},
        {english, "50%", 0.5L, fFormatOK},
        {english, "1.2.3", 1.2L, fExtraDecimal},
        {english, "1E2E3", 100, fExtraExp},
        {english, "12abc", 12, fSpuriousChars},
        {english, "1,5", 1, fSpuriousChars},    // a separator needs a group of three after it
        {english, "1,2345", 1, fSpuriousChars},
        {english, "12,345,678", 12345678, fFormatOK},
        {english, "abc", 0, fFormStrIsNAN},
        {english, ".", 0, fFormStrIsNAN},
        {english, "", 0, fFormStrIsNAN},
        {german, "1,5", 1.5L, fFormatOK},
        {german, "1.234,5", 1234.5L, fFormatOK},
        {german, "-0,25", -0.25L, fFormatOK},
    };
    for (const Case& c : cases) {
        auto [value, status] = c.format.read(c.text);
        EXPECT_EQ(status, c.status) << '"' << c.text << '"';
        EXPECT_NEAR(double(value), double(c.value), 1e-12) << '"' << c.text << '"';
    }
    // An 80-bit extended tops out near 1E4932, so this exponent has to come back as infinity with
    // an overflow status.
    auto [huge, status] = english.read("1e99999");
    EXPECT_EQ(status, fFormatOverflow);
    EXPECT_TRUE(std::isinf(huge));
}

TEST(NumberFormat, FreeFormWriting)
{
    Format english("");
    EXPECT_EQ(english.write(1.5), "1.5");
    EXPECT_EQ(english.write(0.1), "0.1");
    EXPECT_EQ(english.write(-2), "-2");
    EXPECT_EQ(english.write(1000000), "1000000");
    // 1000000 is written out in full but 1e20 gets an exponent, so the switch to scientific form
    // lies somewhere between them.
    EXPECT_EQ(english.write(1e20), "1E+20");
    EXPECT_EQ(english.write(1.25e-7), "1.25E-7");
    FormatStatus st = fFormatOK;
    EXPECT_EQ(english.write(NAN, &st), "NAN");
    EXPECT_EQ(st, fFormStrIsNAN);
    Format german("", Format::germanParts());
    EXPECT_EQ(german.write(2.5), "2,5");
    EXPECT_EQ(german.write(-0.75), "-0,75");
    // Text written with a decimal comma must read back to the same double, in plain form and, for
    // 6.02e23 and 1e-300, in exponent form.
    for (long double v : {0.0L, 3.0L, -123.456L, 6.02e23L, 1e-300L}) {
        auto [back, status] = german.read(german.write(v));
        EXPECT_EQ(status, fFormatOK) << double(v);
        EXPECT_EQ(double(back), double(v));
    }
}

TEST(NumberFormat, FormatStringsWriteAndRead)
{
    // Semicolons split the format into sections for positive, negative and zero values; the quoted
    // text in the last one is written literally.
    Format money("#,##0.00;-#,##0.00;'zero'");
    ASSERT_EQ(money.status, fFormatOK);
    EXPECT_EQ(money.write(1234.567), "1,234.57");
    EXPECT_EQ(money.write(-1234.5), "-1,234.50");
    EXPECT_EQ(money.write(0.5), "0.50");
    EXPECT_EQ(money.write(0), "zero");
    // At two decimals 0.001 rounds to 0.00, so the section is chosen by the rounded value and not
    // by the raw one.
    EXPECT_EQ(money.write(0.001), "zero") << "zero as shown";
    EXPECT_EQ(money.write(1234567.0), "1,234,567.00");

    auto [v, st] = money.read("-1,234.50");
    EXPECT_EQ(st, fFormatOK);
    EXPECT_NEAR(double(v), -1234.5, 1e-12);
    std::tie(v, st) = money.read("zero");
    EXPECT_EQ(st, fFormatOK);
    EXPECT_EQ(v, 0);

    // Unused places show as zeros for 0, as spaces for ^ and as nothing for #. A plain % scales by
    // 100, so 0.256 becomes 25.6 and prints as 26%, while the escaped \% is only text and leaves 5
    // as 5%. Rounding can carry into the exponent: 9.999 becomes 10.00 and is written 1.00E+01.
    struct Case {
        const char* format;
        long double value;
        const char* text;
    } cases[] = {
        {"000", 7, "007"},
        {"^^0", 7, "  7"},
        {"#.##", 2.5L, "2.5"},
        {"#.##", 0.25L, ".25"},
        {"0.0#", 3, "3.0"},
        {"##0%", 0.256L, "26%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.000123L, "1.23E-04"},
        {"0.00E+00", 9.999, "1.00E+01"},
        {"'$'#,##0", 1500, "$1,500"},
        {"0", -5, "-5"},
        {"0\\%", 5, "5%"},
    };
    for (const Case& c : cases) {
        Format f(c.format);
        ASSERT_EQ(f.status, fFormatOK) << c.format;
        EXPECT_EQ(f.write(c.value), c.text) << c.format;
    }
    Format dollars("'$'#,##0");
    std::tie(v, st) = dollars.read("$1,500");
    EXPECT_EQ(st, fFormatOK);
    EXPECT_EQ(v, 1500);
    std::tie(v, st) = dollars.read("1500");
    EXPECT_EQ(st, fMissingLiteral) << "best guess without the format's text";
    EXPECT_EQ(v, 1500);
}

TEST(NumberFormat, BadFormatsAndRecords)
{
    // A quote left open and a backslash with nothing after it both count as a missing delimiter. A
    // fourth section is one too many, and an empty first section is refused although a wholly
    // empty format is accepted as free form.
    struct Case {
        const char* format;
        FormatStatus status;
    } cases[] = {
        {"'abc", fMissingDelimiter},
        {"0\\", fMissingDelimiter},
        {"0.0.0", fExtraDecimal},
        {"0;0;0;0", fExtraSeparator},
        {"0%%", fExtraPercent},
        {"0E+0E+0", fExtraExp},
        {"abc", fFormStrIsNAN},
        {";0", fFormStrIsNAN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format).status, c.status) << c.format;

    NumberParts broken = DefaultNumberParts();
    broken.version = 7;
    EXPECT_EQ(Format("0", broken).status, fBadPartsTable);
    Str255 empty = {0};
    NumFormatString record{};
    // The format is empty as well, yet the answer is fBadPartsTable: a null table outranks
    // fEmptyFormatString.
    EXPECT_EQ(StringToFormatRec(empty, nullptr, &record), fBadPartsTable);

    // A record that is not one of ours answers an error, whatever its bytes.
    NumberParts parts = DefaultNumberParts();
    NumFormatString garbage;
    std::memset(&garbage, 0xFF, sizeof garbage);
    extended80 x{};
    Str255 text;
    SetPascalString(text, "12");
    EXPECT_EQ(StringToExtended(text, &garbage, &parts, &x), fOutOfSynch);
    EXPECT_EQ(ExtendedToString(&x, &garbage, &parts, text), fOutOfSynch);
    garbage.fVersion = 1;
    garbage.fLength = 3;
    garbage.data[0] = 2;
    garbage.data[1] = 100;  // a part longer than the record
    EXPECT_EQ(StringToExtended(text, &garbage, &parts, &x), fOutOfSynch);
}

TEST(NumberFormat, ExtremeValuesStayInTheString)
{
    // LDBL_MAX has thousands of digits before the point on an 80-bit long double, while a Pascal
    // string holds 255 characters. The text is cut to that length and the status reports the
    // overflow.
    Format grouped("#,##0.00");
    FormatStatus st = fFormatOK;
    std::string text = grouped.write(LDBL_MAX, &st);
    EXPECT_EQ(st, fFormatOverflow);
    EXPECT_EQ(text.size(), 255u);
    Format scientific("0.00E+00");
    for (long double v : {LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, 1e-300L}) {
        text = scientific.write(v, &st);
        EXPECT_LE(text.size(), 255u);
        EXPECT_NE(text.find('E'), std::string::npos) << double(v);
    }
    // The two exponent digits in the format are a minimum; -300 widens the field to three.
    EXPECT_EQ(scientific.write(1e-300L), "1.00E-300");
    EXPECT_EQ(grouped.write(-(long double)INFINITY, &st), "-INF");
    EXPECT_EQ(st, fFormatOverflow);
}

TEST(NumberFormat, Extended80Layout)
{
    long double one = 1.0L;
    extended80 x{};
    ldtox80(&one, &x);
    // exp holds the sign bit above a 15-bit exponent biased by 0x3FFF, and the leading 1 of the
    // mantissa is stored explicitly as the top bit of man[0]. For -2.0 the exponent is 0x3FFF + 1
    // = 0x4000, and the sign bit makes it 0xC000.
    EXPECT_EQ(x.exp, 0x3FFF);
    EXPECT_EQ(x.man[0], 0x8000);
    EXPECT_EQ(x.man[1] | x.man[2] | x.man[3], 0);
    long double minusTwo = -2.0L;
    ldtox80(&minusTwo, &x);
    EXPECT_EQ(x.exp, 0xC000);

    for (long double v : {0.0L, -0.0L, 1.0L, -1.5L, 0.1L, LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN,
                          (long double)INFINITY, -(long double)INFINITY}) {
        ldtox80(&v, &x);
        long double back = x80told(&x);
        EXPECT_EQ(back, v);
        // 0.0 and -0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    long double nan = NAN;
    ldtox80(&nan, &x);
    // NaN is unequal even to itself, so it cannot go through the loop above.
    EXPECT_TRUE(std::isnan(x80told(&x)));
}

}  // namespace
