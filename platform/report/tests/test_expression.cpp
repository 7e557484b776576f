// Expressions, memo texts and display formats against a small fixed context.

#include "platform/report/display_format.h"
#include "platform/report/expression.h"
#include "platform/report/memo_text.h"
#include "platform/report/report_error.h"
#include "platform/report/expression_value.h"

#include <QDate>

#include <gtest/gtest.h>

namespace report {
namespace {

// Stands in for a report's data. An expression asks it for fields, variables, functions and
// aggregates by name; the answers are fixed, so each result can be worked out by hand.
class FixedContext : public ExpressionContext {
public:
    // TOTAL_TTC needs the qualifier QFacture, both in any case. NOM is matched exactly and under
    // any qualifier. An unknown field throws, since this method has no other way to say that it
    // has no value.
    QVariant fieldValue(const ExpressionNode& field) override
    {
        if (field.qualifier.compare(QLatin1String("QFacture"), Qt::CaseInsensitive) == 0
            && field.name.compare(QLatin1String("TOTAL_TTC"), Qt::CaseInsensitive) == 0)
            return 1234.5;
        if (field.name == QLatin1String("NOM"))
            return QStringLiteral("Dupont");
        throw ReportError(QStringLiteral("Champ inconnu"));
    }
    // An empty optional says that the name is not known here, which differs from a known variable
    // whose value is null. The test of unknown names expects a ReportError to come of it.
    std::optional<QVariant> variableValue(const QString& name) override
    {
        if (name.compare(QLatin1String("V_NUM_FAC"), Qt::CaseInsensitive) == 0)
            return QVariant(qint64(42));
        if (name == QLatin1String("V_TEXTE")) // the application passes record keys as text
            return QVariant(QStringLiteral("42"));
        if (name == QLatin1String("Page#"))
            return QVariant(qint64(2));
        return std::nullopt;
    }
    // Function names arrive in capitals: Double(21) in a template is asked for as DOUBLE.
    std::optional<QVariant> functionValue(const QString& upperName, const QVariantList& arguments) override
    {
        // value(0) gives an invalid QVariant when there is no argument, where indexing would go
        // out of range.
        if (upperName == QLatin1String("DOUBLE"))
            return QVariant(ExpressionValue::toNumber(arguments.value(0)) * 2);
        return std::nullopt;
    }
    // A fixed zero is enough, because the aggregate test examines the parsed expression and never
    // evaluates it.
    QVariant aggregateValue(const ExpressionNode&) override { return 0; }
};

struct Case {
    const char* expression;
    const char* expected;
};

TEST(Expression, EvaluatesTheLanguageOfTemplates)
{
    // Several cases mark a choice. Plus adds <V_TEXTE> + 1 to 43, because the text reads as a
    // number beside a number, but joins two texts into 421 and 'abc' + 1 into abc1. IIF evaluates
    // the chosen branch only, so its 1 / 0 does no harm. Copy and Pos count from 1. Round takes
    // 2.5 to 3, and with Trunc(2.9) = 2 the joined text is 32.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"7 div 2", "3"},
        {"7 mod 2", "1"},
        {"-3 + 1", "-2"},
        {"'N° ' + <V_NUM_FAC>", "N° 42"},
        {"<V_NUM_FAC> + 1", "43"},
        {"V_NUM_FAC * 2", "84"},
        {"QFacture.\"TOTAL_TTC\"", "1234.5"},
        {"<qfacture.\"total_ttc\">", "1234.5"},
        {"IIF(<V_NUM_FAC> > 40, 'grand', 'petit')", "grand"},
        {"IIF(1 = 2, 1 / 0, 'sans division')", "sans division"},
        {"(1 < 2) and not (2 <= 1)", "True"},
        {"'abc' <> 'abd'", "True"},
        {"UpperCase('facture') + LowerCase('ABC')", "FACTUREabc"},
        {"Copy('Tamro 4', 1, 5)", "Tamro"},
        {"Pos('m', 'Tamro')", "3"},
        {"Length(Trim('  ab  '))", "2"},
        {"FormatFloat('0.00', 3.14159)", "3.14"},
        {"IntToStr(Round(2.5)) + IntToStr(Trunc(2.9))", "32"},
        {"FormatDateTime('dd/mm/yyyy', Date) = DateToStr(Date)", "True"},
        {"Double(21)", "42"},
        {"[Page#]", "2"},
        {"'l''apostrophe'", "l'apostrophe"},
        {"<V_TEXTE> + 1", "43"},
        {"<V_TEXTE> + '1'", "421"},
        {"<V_TEXTE> = 42", "True"},
        {"<V_TEXTE> * 2", "84"},
        {"'abc' + 1", "abc1"},
        {"DateToStr(Date + 1) = DateToStr(Date) ", "False"},
        {"(Date + 10) - Date", "10"},
        {"YearOf(Date) > 2000", "True"},
    };
    FixedContext context;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expression);
        const Expression expression(QString::fromUtf8(test.expression));
        // Results are compared as text, so one table can hold numbers, booleans and strings: 7 / 2
        // is expected as 3.5 and a true comparison as True.
        EXPECT_EQ(ExpressionValue::toText(expression.evaluate(context)), QString::fromUtf8(test.expected));
    }
}

TEST(Expression, ReportsSyntaxErrorsAndUnknownNames)
{
    // The constructor alone has to throw for these, without evaluation. IIF with two arguments
    // counts as a syntax error, and so does anything left after a complete expression, as in "1
    // 2".
    const char* badSyntax[] = {"1 +", "(1 + 2", "<V_NUM_FAC", "'open", "IIF(1, 2)", "1 2"};
    for (const char* text : badSyntax) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Expression(QString::fromUtf8(text)), ReportError);
    }
    FixedContext context;
    EXPECT_THROW(Expression(QStringLiteral("<INCONNUE>")).evaluate(context), ReportError);
    EXPECT_THROW(Expression(QStringLiteral("Inconnue(1)")).evaluate(context), ReportError);
    // Division by zero is found on evaluation, not on parsing: the IIF case above contains the
    // same 1 / 0 and is accepted.
    EXPECT_THROW(Expression(QStringLiteral("1 / 0")).evaluate(context), ReportError);
    try {
        Expression(QStringLiteral("2 * (3"));
        FAIL();
    } catch (const ReportError& error) {
        // The message quotes the expression, so that its place in a template can be found.
        EXPECT_TRUE(error.message().contains(QLatin1String("2 * (3")));
    }
}

TEST(Expression, RefusesExpressionsNestedTooDeeply)
{
    const auto repeated = [](const char* text, int count) { return QString::fromLatin1(text).repeated(count); };
    struct DeepCase {
        const char* what;
        QString text;
    };
    // Each text repeats one construct far past the limit, and the parser has to refuse it with an
    // error rather than exhaust the stack. The chain of +1 opens no bracket but is refused as too
    // deep as well.
    const DeepCase cases[] = {
        {"parentheses", repeated("(", 10000) + QStringLiteral("1") + repeated(")", 10000)},
        {"unary minuses", repeated("-", 200000) + QStringLiteral("1")},
        {"unary pluses", repeated("+", 200000) + QStringLiteral("1")},
        {"not", repeated("not ", 100000) + QStringLiteral("1")},
        {"function calls", repeated("Abs(", 20000) + QStringLiteral("1") + repeated(")", 20000)},
        {"brackets", repeated("[", 10000) + QStringLiteral("1") + repeated("]", 10000)},
        {"a long chain", QStringLiteral("1") + repeated("+1", 100000)},
    };
    for (const DeepCase& test : cases) {
        SCOPED_TRACE(test.what);
        try {
            Expression expression(test.text);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String("trop profonde"))) << error.message().toStdString();
            // The text with "not" is over 400,000 characters long, so a message quoting it whole
            // would be of no use.
            EXPECT_LT(error.message().size(), 300); // not the whole text
        }
    }
    // Where it happens, as a line and a column of the text.
    try {
        // The second line begins with two spaces, so the first parenthesis is in column 3 and
        // column 203 is the 201st of them.
        Expression(QStringLiteral("1 +\n  ") + repeated("(", 500) + QStringLiteral("1") + repeated(")", 500));
        ADD_FAILURE() << "accepted";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("ligne 2, colonne 203"))) << error.message().toStdString();
    }
    // In a memo, counted from the memo's own first line and column.
    try {
        MemoText(QStringLiteral("Madame,\nTotal : [") + repeated("-", 5000) + QStringLiteral("1]"));
        ADD_FAILURE() << "accepted";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("ligne 2, colonne 211"))) << error.message().toStdString();
    }

    // What real templates write stays well inside the limits.
    FixedContext context;
    EXPECT_EQ(Expression(repeated("(", 150) + QStringLiteral("2") + repeated(")", 150)).evaluate(context).toInt(), 2);
    // An even number of minuses cancels out, so the result is 3 again.
    EXPECT_EQ(Expression(repeated("- ", 100) + QStringLiteral("3")).evaluate(context).toInt(), 3);
    // A chain of 900 additions is accepted although 201 nested parentheses are not: the two have
    // different limits.
    EXPECT_EQ(Expression(QStringLiteral("0") + repeated("+1", 900)).evaluate(context).toInt(), 900);
    EXPECT_EQ(Expression(repeated("Abs(", 100) + QStringLiteral("-4") + repeated(")", 100)).evaluate(context).toInt(),
              4);
}

TEST(Expression, FindsAggregatesAndTheirBands)
{
    const Expression expression(QStringLiteral("SUM(<Q.\"A\">, MasterData1) + COUNT(DetailData1) + AVG(<Q.\"B\">)"));
    const auto aggregates = expression.aggregates();
    // The aggregates are listed in the order of the text. SUM has a value and a band, COUNT a band
    // alone, AVG a value alone.
    ASSERT_EQ(aggregates.size(), 3u);
    EXPECT_EQ(aggregates[0]->name, QStringLiteral("SUM"));
    EXPECT_EQ(aggregates[0]->bandName, QStringLiteral("MasterData1"));
    EXPECT_EQ(aggregates[1]->bandName, QStringLiteral("DetailData1"));
    // The single argument of COUNT is taken as the band name, so no child expression is left to
    // evaluate.
    EXPECT_TRUE(aggregates[1]->children.empty());
    EXPECT_TRUE(aggregates[2]->bandName.isEmpty());
}

TEST(MemoText, JoinsLiteralsAndExpressionParts)
{
    struct MemoCase {
        const char* text;
        const char* expected;
    };
    // The slash between two bracketed parts is plain text, not a division. A bracket inside a
    // quoted string does not end the expression, hence [crochets]. A bracket that is never closed
    // is printed as it stands instead of raising an error.
    const MemoCase cases[] = {
        {"Facture n° [V_NUM_FAC] de [QFacture.\"NOM\"]", "Facture n° 42 de Dupont"},
        {"Page [Page#]/[1+2]", "Page 2/3"},
        {"[IIF(1 = 1, '[crochets]', '')]", "[crochets]"},
        {"Sans fin [ouvert", "Sans fin [ouvert"},
        {"Texte seul", "Texte seul"},
        {"Ligne 1\nLigne [1+1]", "Ligne 1\nLigne 2"},
    };
    FixedContext context;
    for (const MemoCase& test : cases) {
        SCOPED_TRACE(test.text);
        const MemoText memo(QString::fromUtf8(test.text));
        // The function passed in turns the value of each bracketed part into text; the text around
        // the parts is kept as written, line breaks included.
        EXPECT_EQ(memo.evaluate(context, ExpressionValue::toText), QString::fromUtf8(test.expected));
    }
}

TEST(DisplayFormat, FormatsNumbersAndDatesTheFrenchWay)
{
    struct FormatCase {
        QVariant value;
        DisplayFormatKind kind;
        const char* format;
        const char* expected;
    };
    // With n the thousands are set apart, with f they are not, and the digit after the point gives
    // the decimals: %2.0n prints 1234567 without any. A Boolean format lists the word for false
    // first, so true gives Oui. A null value prints as nothing, not as 0,00.
    const FormatCase cases[] = {
        {1234.5, DisplayFormatKind::Numeric, "%2.2n", "1 234,50"},
        {1234.5, DisplayFormatKind::Numeric, "# ##0.00", "1 234,50"},
        {1234.5, DisplayFormatKind::Numeric, "%2.2f", "1234,50"},
        {qint64(1234567), DisplayFormatKind::Numeric, "%2.0n", "1 234 567"},
        {-0.5, DisplayFormatKind::Numeric, "%2.2n", "-0,50"},
        {QDate(2026, 3, 5), DisplayFormatKind::DateTime, "dd/mm/yyyy", "05/03/2026"},
        {true, DisplayFormatKind::Boolean, "Non,Oui", "Oui"},
        {QStringLiteral("texte"), DisplayFormatKind::Text, "", "texte"},
        {QVariant(), DisplayFormatKind::Numeric, "%2.2n", ""},
    };
    for (const FormatCase& test : cases) {
        SCOPED_TRACE(test.format);
        EXPECT_EQ(DisplayFormat::format(test.value, test.kind, QString::fromUtf8(test.format)),
                  QString::fromUtf8(test.expected));
    }
}

} // namespace
} // namespace report
