/*
 * Checks how numbers and dates become text and back, first by calling the formatters directly,
 * then through scripts. The direct tests run tables of pattern, input and expected text against
 * one set of French conventions. The script tests go through the fixture's engine, whose settings
 * the host may change between runs, and compare the printed items joined by a bar. The last test
 * replaces the process-wide defaults, which outlive a single test, so it has to put the saved ones
 * back.
 */
#include "scripttestsupport.h"

#include "platform/script/datetimeformatter.h"
#include "platform/script/numberformatter.h"
#include "platform/script/scriptexception.h"

#include <limits>

namespace script::testing {
namespace {

TEST(NumberFormatterTest, FloatToStrGivesFifteenSignificantDigitsWithAComma)
{
    const FormatSettings french;
    // Fifteen digits hide binary noise: 0.1 + 0.2 is stored slightly above 0.3 and still gives
    // 0,3. They also set the switch to an exponent: 123456789012345 has fifteen digits and stays
    // plain, while 1e15 needs sixteen and becomes 1E15. On the small side 0.0001 stays plain and
    // 0.00001 does not.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {0.1 + 0.2, "0,3"},
        {100, "100"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {2.0 / 3.0, "0,666666666666667"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(NumberFormatter::floatToString(value, french), QString::fromUtf8(expected)) << value;
}

TEST(NumberFormatterTest, FormatFloatPatterns)
{
    const FormatSettings french;
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // Halves round away from zero, so 2.5 under a single 0 gives 3, not the even 2. A value that
    // rounds to zero loses its sign: -0.001 becomes 0,00. A # prints no digit for a zero integer
    // part, hence ,5, and an empty pattern falls back to the plain number text.
    const Case cases[] = {
        {"0.00", 3.14159, "3,14"},
        {"0.00", -0.001, "0,00"},
        {"#,##0.00", 1234567.5, "1\u00A0234\u00A0567,50"},
        {"0.##", 2.5, "2,5"},
        {"0.##", 2, "2"},
        {"000", 7, "007"},
        {"#.##", 0.5, ",5"},
        {"0.00 €", -12.345, "-12,35 €"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0;-0;zéro", 0, "zéro"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"\"Total : \"0", 42, "Total : 42"},
        {"", 1.25, "1,25"},
        {"0", 2.5, "3"},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(NumberFormatter::formatFloat(QString::fromUtf8(testCase.pattern), testCase.value, french),
                  QString::fromUtf8(testCase.expected))
            << testCase.pattern << " " << testCase.value;
}

// Characters other than placeholders, separators and exponents stay where the
// pattern puts them, as the old platform's FormatFloat left them.
TEST(NumberFormatterTest, FormatFloatKeepsLiteralsWhereThePatternPutsThem)
{
    const FormatSettings french;
    // The value is streamed with the pattern on failure because several patterns appear in more
    // than one row.
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // Digits fill the placeholders from the right, and surplus ones go before the first
    // placeholder: -1234567.891 under # ##0.00 has one space to place and gives -1234 567,89.
    // Rounding comes before grouping, so -999.999 gains a thousands separator. An empty negative
    // section falls back to the first one with a minus sign, whereas a filled one supplies its own
    // marks. An unclosed quote runs to the end of the pattern, E- writes a sign only for negative
    // exponents, and infinity ignores the pattern.
    const Case cases[] = {
        // spaces between digit groups
        {"### ### ##0", 1234567, "1 234 567"},
        {"### ### ##0", 123, "123"},
        {"### ### ##0", 0, "0"},
        {"# ##0.00", 1234.5, "1 234,50"},
        {"# ##0.00", 12.5, "12,50"},
        {"# ##0.00", -1234567.891, "-1234 567,89"},
        {"0 000", 5, "0 005"},
        {"00-00-00", 123456, "12-34-56"},
        {"# ##0.00 €", 1234.5, "1 234,50 €"},
        // grouping by the thousands separator, wherever the comma stands
        {"#,##0", 1234567, "1\u00A0234\u00A0567"},
        {"#,##0.00", -999.999, "-1\u00A0000,00"},
        {"0,0", 1234, "1\u00A0234"},
        // decimals: required and optional
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},
        {"#.00", 0.5, ",50"},
        {"0.00x", 2, "2,00x"},
        {"0.0 0", 1.25, "1,2 5"},
        {"#", 0, ""},
        {"#0", 0, "0"},
        {"#0#", 5, "05"},
        // sections for negative and zero
        {"0.0;[0.0];nul", -2.25, "[2,3]"},
        {"0.0;[0.0];nul", 0, "nul"},
        {"0.0;;nul", -2, "-2,0"},
        {"0.0;[0.0]", 0, "0,0"},
        {"#,##0 'pos';#,##0 'neg'", -1500, "1\u00A0500 neg"},
        // quoted literals, separators and placeholders inside them left alone
        {"'N° '0", 7, "N° 7"},
        {"\"a;b\"0", 3, "a;b3"},
        {"0' #,0.'0", 12, "1 #,0.2"},
        {"'x", 1, "x"},
        {"'rien'", -5, "rien"},
        // exponents
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E+00", -0.000123, "-1,23E-04"},
        {"0.0e-0", 12345, "1,2e4"},
        {"0.##E+000", 1.5, "1,5E+000"},
        {"0E+0 'u'", 5e10, "5E+10 u"},
        {"E+0", 5, "E+5"},
        {"0E+", 5, "5E+0"},
        {"0.0E-00 'k'", 2500, "2,5E03 k"},
        {"# ##0.00", -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(NumberFormatter::formatFloat(QString::fromUtf8(testCase.pattern), testCase.value, french),
                  QString::fromUtf8(testCase.expected))
            << testCase.pattern << " " << testCase.value;
}

TEST(DateTimeFormatterTest, FrenchDatesAndFormatDateTime)
{
    const FormatSettings french;
    // A date is a count of days and a time is a fraction of a day, so adding them gives one
    // moment: 14:07:09 and 45 milliseconds on 5 March 2024.
    const double date = DateTimeFormatter::encodeDate(2024, 3, 5) + DateTimeFormatter::encodeTime(14, 7, 9, 45);
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // The meaning of mm depends on its neighbour: after hh it is the minutes (07), elsewhere the
    // month (03). The nn form is always the minutes. With am/pm in the pattern, h counts on twelve
    // hours, so 14 becomes 2.
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"dddd d mmmm yyyy", "mardi 5 mars 2024"},
        {"ddd dd mmm", "mar. 05 mars"},
        {"yyyymmdd_hhnnss", "20240305_140709"},
        {"zzz", "045"},
        {"\"le\" dd", "le 05"},
        {"c", "05/03/2024 14:07:09"},
        {"h:nn am/pm", "2:07 pm"},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(DateTimeFormatter::format(QString::fromUtf8(testCase.pattern), date, french),
                  QString::fromUtf8(testCase.expected))
            << testCase.pattern;
    // Day zero of the count is 30 December 1899; 1 January 2000 is 36526 days later.
    EXPECT_EQ(DateTimeFormatter::dateToString(DateTimeFormatter::encodeDate(1899, 12, 30), french),
              QStringLiteral("30/12/1899"));
    EXPECT_DOUBLE_EQ(DateTimeFormatter::encodeDate(2000, 1, 1), 36526.0);
}

TEST(DateTimeFormatterTest, ParsingFollowsTheShortDateFormat)
{
    const FormatSettings french;
    EXPECT_DOUBLE_EQ(DateTimeFormatter::parseDate(QStringLiteral("05/03/2024"), french),
                     DateTimeFormatter::encodeDate(2024, 3, 5));
    // Single digits and a hyphen are accepted although the French format writes two digits and
    // slashes.
    EXPECT_DOUBLE_EQ(DateTimeFormatter::parseDate(QStringLiteral("5-3-2024"), french),
                     DateTimeFormatter::encodeDate(2024, 3, 5));
    // Half past twelve is half a day plus 30 of the 1440 minutes in a day.
    EXPECT_DOUBLE_EQ(DateTimeFormatter::parseDateTime(QStringLiteral("05/03/2024 12:30"), french),
                     DateTimeFormatter::encodeDate(2024, 3, 5) + 0.5 + 30.0 / 1440.0);
    // A text of the right shape must still name a real day: 31/02/2024 throws and does not roll
    // over into March.
    for (const char* bad : {"31/02/2024", "2024", "aa/bb/cccc", ""})
        EXPECT_THROW(DateTimeFormatter::parseDate(QString::fromUtf8(bad), french), ScriptException) << bad;
}

class FormatScriptTest : public ScriptTest {};

TEST_F(FormatScriptTest, ScriptsSeeFrenchFormatsUntilTheHostChangesThem)
{
    // Twenty days after 14 July is 3 August. That 14 July is a Friday, which DayOfWeek numbers 6
    // because it counts from Sunday as 1. The final 1.5 + 1 shows that Print itself follows the
    // decimal separator, without a conversion call.
    const QString source = QStringLiteral(
        "var d: TDateTime; begin d := StrToDate('14/07/2023'); Print(DateToStr(IncDay(d, 20))); "
        "Print(FloatToStr(1.5)); "
        "Print(FormatFloat('0.0', 2.25)); Print(DayOfWeek(d)); Print(FormatDateTime('dddd', d)); Print(1.5 + 1) end.");
    EXPECT_EQ(run(source), QStringLiteral("03/08/2023|1,5|2,3|6|vendredi|2,5"));
    // These assignments change the live settings of the same engine, so the next run sees them
    // without a new engine being built.
    m_engine.formatSettings().decimalSeparator = QLatin1Char('.');
    m_engine.formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    m_engine.formatSettings().dateSeparator = QLatin1Char('-');
    EXPECT_EQ(
        run(QStringLiteral(
            "begin Print(FloatToStr(1.5)); Print(DateToStr(EncodeDate(2023, 7, 14))); Print(StrToFloat('2.5')) end.")),
        QStringLiteral("1.5|2023-07-14|2.5"));
}

// The number conventions the host gives decide every number text a script
// writes or reads: the French workstation's and the main application's (a
// point, the rest French).
TEST_F(FormatScriptTest, NumberTextsFollowTheSeparatorsTheHostGives)
{
    // Only the decimal separator differs from the French settings; thousands are still separated
    // by a no-break space.
    FormatSettings point = FormatSettings::french();
    point.decimalSeparator = QLatin1Char('.');
    struct Case {
        const char* expression;
        const char* french;
        const char* point;
    };
    // Reading is looser in one direction: French settings take both 2,5 and 2.5, while point
    // settings reject the comma. Outer spaces are ignored, but grouped digits are an error under
    // both. In FloatToStrF the first number limits the significant digits: 123456 with three of
    // them no longer fits a fixed layout and turns into 1,23E5, and Pi keeps 3,14 and is padded
    // with zeros to five decimals.
    const Case cases[] = {
        {"FloatToStr(3.5)", "3,5", "3.5"},
        {"FloatToStr(-0.125)", "-0,125", "-0.125"},
        {"FloatToStr(1e20)", "1E20", "1E20"},
        {"FloatToStr(1.5e-7)", "1,5E-7", "1.5E-7"},
        {"1.25", "1,25", "1.25"},
        {"'x' + FloatToStr(10 / 4)", "x2,5", "x2.5"},
        {"FormatFloat('# ##0.00', 1234.5)", "1 234,50", "1 234.50"},
        {"FormatFloat('#,##0.00', -1234.5)", "-1\u00A0234,50", "-1\u00A0234.50"},
        {"FormatFloat('0.00E+00', 12345)", "1,23E+04", "1.23E+04"},
        {"FormatFloat('#.##', 0.5)", ",5", ".5"},
        {"StrToFloat('2,5') * 2", "5", "erreur"},
        {"StrToFloat('2.5') * 2", "5", "5"},
        {"StrToFloat(' -7,25 ')", "-7,25", "erreur"},
        {"StrToFloat('1e3')", "1000", "1000"},
        {"StrToFloat('1 234,5')", "erreur", "erreur"},
        {"StrToFloat('1,234.5')", "erreur", "erreur"},
        {"StrToFloatDef('3.75', 0) * 2", "7,5", "7.5"},
        {"FloatToStrF(1234.567, ffFixed, 15, 2)", "1234,57", "1234.57"},
        {"FloatToStrF(1234.567, ffNumber, 15, 2)", "1\u00A0234,57", "1\u00A0234.57"},
        {"FloatToStrF(-1234.5, ffCurrency, 15, 2)", "-1\u00A0234,50 €", "-1\u00A0234.50 €"},
        {"FloatToStrF(1234.567, ffExponent, 4, 2)", "1,235E+03", "1.235E+03"},
        {"FloatToStrF(0.000123, ffExponent, 3, 0)", "1,23E-4", "1.23E-4"},
        {"FloatToStrF(1234.567, ffGeneral, 5, 0)", "1234,6", "1234.6"},
        {"FloatToStrF(123456, ffGeneral, 3, 2)", "1,23E05", "1.23E05"},
        {"FloatToStrF(Pi, ffFixed, 3, 5)", "3,14000", "3.14000"},
        {"FloatToStrF(123456, ffFixed, 3, 2)", "1,23E5", "1.23E5"},
        {"FloatToStrF(0, ffFixed, 15, 2)", "0,00", "0.00"},
    };
    for (const auto& [settings, label] : {std::pair{FormatSettings::french(), "french"}, std::pair{point, "point"}}) {
        m_engine.setFormatSettings(settings);
        for (const Case& testCase : cases) {
            // The script catches the conversion error itself and prints a marker, so a rejected
            // text can be compared like any other result.
            const QString source = QStringLiteral("begin try Print(%1) except Print('erreur') end end.")
                                       .arg(QString::fromUtf8(testCase.expression));
            // The expected column follows the separator in the settings; the label serves only the
            // failure message.
            const char* expected = settings.decimalSeparator == QLatin1Char('.') ? testCase.point : testCase.french;
            EXPECT_EQ(run(source), QString::fromUtf8(expected)) << label << ": " << testCase.expression;
        }
    }
}

TEST(FormatSettingsTest, TheProcessConventionsAreWhatNewEnginesAndConversionsOutsideScriptsUse)
{
    const FormatSettings saved = FormatSettings::processDefaults();
    FormatSettings point = saved;
    point.decimalSeparator = QLatin1Char('.');
    // The defaults must change before the engine is constructed, because it takes its settings at
    // that moment.
    FormatSettings::setProcessDefaults(point);
    Engine engine;
    engine.setText(QStringLiteral("var s: string; begin s := FloatToStr(3.5) end."));
    EXPECT_TRUE(engine.execute());
    EXPECT_EQ(engine.variable(QStringLiteral("s")).toString(), QStringLiteral("3.5"));
    // A Value converted outside a script has no engine to ask and uses the process defaults.
    EXPECT_EQ(Value(1.5).toString(), QStringLiteral("1.5"));
    // The checks above are EXPECT, not ASSERT, so a failing one does not return early and skip
    // this restore.
    FormatSettings::setProcessDefaults(saved);
    EXPECT_EQ(Value(1.5).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(engine.formatSettings().decimalSeparator, QLatin1Char('.')) << "an engine keeps what it was given";
}

} // namespace
} // namespace script::testing
