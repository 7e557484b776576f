/*
 * Checks how search conditions become SQL text and how the same conditions are kept in a comment
 * block inside that text. A row of label, operator and value is resolved to a typed column by a
 * finder, turned into a where or and line, and then written again between the definition markers
 * so that it can be read back. The tables cover the quoting for each column type, the refusals
 * raised as EMainLstSearch, the operators offered by type, and the round trip of the block.
 * Everything is plain text in and out, so no database is opened.
 */
#include "core/framework/UMainLstSearchBlock.h"
#include "core/framework/UMainLstSearchError.h"
#include "core/framework/UMainLstSearchSql.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using db::FieldType;

// Columns of a list as the builder sees them: display label to field.
TMainLstSearchSql::ColumnFinder columns()
{
    // The hash is static, so it is built once and outlives the call. The returned lambda captures
    // nothing and goes on reading it after columns() has returned, which a local hash would not
    // allow.
    static const QHash<QString, TSearchColumn> byLabel{
        {QStringLiteral("Nom"), {QStringLiteral("NOM_ADR"), FieldType::String}},
        {QStringLiteral("Ville"), {QStringLiteral("VILLE"), FieldType::FixedChar}},
        {QStringLiteral("Numéro"), {QStringLiteral("NUM_INDIV"), FieldType::Integer}},
        {QStringLiteral("Montant"), {QStringLiteral("MONTANT"), FieldType::Decimal}},
        {QStringLiteral("Création"), {QStringLiteral("DATE_CRE_REF_SP"), FieldType::Date}},
        {QStringLiteral("Heure"), {QStringLiteral("HEURE"), FieldType::Time}},
    };
    return [](const QString& label) -> std::optional<TSearchColumn> {
        // value() would give a default-built column for a label it does not know. Testing first
        // turns that case into nullopt, which the builder can tell from a real column.
        if (!byLabel.contains(label))
            return std::nullopt;
        return byLabel.value(label);
    };
}

QString line(const TSearchCondition& row, bool first)
{
    // The optional is dereferenced without a test, so the row must use one of the labels in
    // columns(). An unknown label has to go through EcritSQL, as the refusal test does, and not
    // through this helper.
    return TMainLstSearchSql::conditionLine(row, *columns()(row.DONNEE), first);
}

QString refusal(const TSearchCondition& row)
{
    // An empty result means that the line was accepted. Just EMainLstSearch is turned into text;
    // another exception type passes through and fails the test that called.
    try {
        line(row, true);
    } catch (const EMainLstSearch& error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(MainLstSearchSql, ConditionLinesFollowTheColumnType)
{
    struct Case {
        TSearchCondition row;
        bool first;
        QString expected;
    };
    // String and FixedChar columns are compared through UPPER on both sides, so "dup" finds "DUP".
    // Numbers stay bare, dates are quoted with points, and an apostrophe is doubled: O'Neil gives
    // 'O''Neil'. The emptiness tests drop both UPPER and the value, which is why "ignored" does
    // not appear in its line.
    const Case cases[] = {
        {{"Nom", "Commence par", "DUP"}, true, R"(where UPPER("NOM_ADR") STARTING WITH UPPER('DUP'))"},
        {{"Numéro", ">=", "100"}, false, R"(and ("NUM_INDIV")>=(100))"},
        {{"Création", "<", "01/02/2010"}, false, R"(and ("DATE_CRE_REF_SP")<('01.02.2010'))"},
        {{"Création", "=", "05/03/2011"}, true, R"(where ("DATE_CRE_REF_SP")=('05.03.2011'))"},
        {{"Nom", "Contient", "dup"}, true, R"(where UPPER("NOM_ADR") CONTAINING UPPER('dup'))"},
        {{"Ville", "like", "L%"}, true, R"(where UPPER("VILLE") LIKE UPPER('L%'))"},
        {{"Nom", "=", "O'Neil"}, true, R"(where UPPER("NOM_ADR")=UPPER('O''Neil'))"},
        {{"Nom", "Est vide", ""}, false, R"(and "NOM_ADR" IS NULL)"},
        {{"Numéro", "N'est pas vide", "ignored"}, true, R"(where "NUM_INDIV" IS NOT NULL)"},
        // A decimal comma is what French users type; the server reads a point.
        {{"Montant", ">", " 12,50 "}, true, R"(where ("MONTANT")>(12.50))"},
        {{"Numéro", "=", "-3"}, true, R"(where ("NUM_INDIV")=(-3))"},
        // Any other type gets a quoted text, which the server converts.
        {{"Heure", ">", "10:30"}, true, R"(where ("HEURE")>('10:30'))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(c.row, c.first), c.expected) << c.expected.toStdString();
}

TEST(MainLstSearchSql, TwoConditionsAndTheirDefinitionBlock)
{
    const QList<TSearchCondition> rows{{"Nom", "Contient", "dup"}, {"Ville", "Est vide", ""}};
    const QStringList expected{R"(where UPPER("NOM_ADR") CONTAINING UPPER('dup'))",
                               R"(and "VILLE" IS NULL)",
                               "/* FILTER_DEFINITION",
                               "Nom;Contient;dup",
                               "Ville;Est vide;",
                               "END_FILTER_DEFINITION */"};
    // The conditions come first and the block after them. The row with no value still ends with
    // its separator, "Ville;Est vide;", so that reading it back gives three fields.
    EXPECT_EQ(TMainLstSearchSql::EcritSQL(rows, columns(), false), expected);
    // Lists whose columns are aliases get no block.
    EXPECT_EQ(TMainLstSearchSql::EcritSQL(rows, columns(), true), expected.mid(0, 2));
    // The query assistant's statement comes first.
    EXPECT_EQ(TMainLstSearchSql::EcritSQL(rows, columns(), true, {"select *", "from T"}).mid(0, 3),
              (QStringList{"select *", "from T", expected.first()}));
}

TEST(MainLstSearchSql, TheBlockKeepsAQuotedValueAsTyped)
{
    const QStringList lines = TMainLstSearchSql::EcritSQL({{"Nom", "=", "O'Neil"}}, columns(), false);
    EXPECT_EQ(lines.first(), R"(where UPPER("NOM_ADR")=UPPER('O''Neil'))");
    // Index 0 is the condition and index 1 the opening marker, so index 2 is the first stored row.
    // The apostrophe is doubled for the SQL line alone; a doubled one here would grow at each
    // reload.
    EXPECT_EQ(lines.at(2), QStringLiteral("Nom;=;O'Neil"));
}

TEST(MainLstSearchSql, ValuesTheColumnOrTheBlockCannotTakeAreRefused)
{
    const QString blockRule = TFilterDefinitionBlock::refusalMessage();
    EXPECT_EQ(blockRule, QStringLiteral("Une condition ne peut contenir ni \";\", ni \"*/\", ni retour à la ligne."));
    struct Case {
        TSearchCondition row;
        QString message;
    };
    // Numbers are checked because they enter the statement without quotes: "1 or 1=1" would
    // otherwise become part of the condition. 31/02/2011 has the right form but is no day of the
    // calendar. The block's rule also covers the operator, as "=;" shows.
    const Case cases[] = {
        {{"Numéro", "=", "abc"}, QStringLiteral("Valeur numérique attendue pour \"Numéro\" : abc")},
        {{"Numéro", "=", "1 or 1=1"}, QStringLiteral("Valeur numérique attendue pour \"Numéro\" : 1 or 1=1")},
        {{"Montant", "<", ""}, QStringLiteral("Valeur numérique attendue pour \"Montant\" : ")},
        {{"Création", "=", "31/02/2011"}, TMainLstSearchSql::dateExpectedMessage({"Création", "=", "31/02/2011"})},
        {{"Nom", "=", "a;b"}, blockRule},
        {{"Nom", "=", "a*/ drop"}, blockRule},
        {{"Nom", "=", "a\nb"}, blockRule},
        {{"Nom", "=", "a\rb"}, blockRule},
        {{"Nom", "=;", "a"}, blockRule},
        // Emptiness tests need no value, but the block still carries it.
        {{"Numéro", "Est vide", "x*/"}, blockRule},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.row), c.message) << c.row.VALEUR.toStdString();
    // The same "abc" that an equality on this column refuses is accepted here, since the value
    // never reaches the condition.
    EXPECT_TRUE(refusal({"Numéro", "Est vide", "abc"}).isEmpty());
    EXPECT_THROW(TMainLstSearchSql::EcritSQL({{"Inconnu", "=", "1"}}, columns(), false), EMainLstSearch);
}

TEST(MainLstSearchSql, OperatorsOfferedByColumnType)
{
    const QStringList text{"=", "<>", "Commence par", "Contient", "like", "Est vide", "N'est pas vide"};
    const QStringList ordered{"=", "<", ">", "<=", ">=", "<>", "Est vide", "N'est pas vide"};
    const QStringList any{
        "=", "<", ">", "<=", ">=", "<>", "Commence par", "Contient", "like", "Est vide", "N'est pas vide"};
    // Text types have no ordering operators, while the numbers and dates listed as ordered have no
    // text operators. The remaining types get the union of both lists, eleven entries, and the
    // order within each list is part of what is compared.
    const QPair<FieldType, QStringList> cases[] = {
        {FieldType::String, text},      {FieldType::FixedChar, text}, {FieldType::SmallInt, ordered},
        {FieldType::Integer, ordered},  {FieldType::Float, ordered},  {FieldType::Date, ordered},
        {FieldType::DateTime, ordered}, {FieldType::Decimal, any},    {FieldType::BigInt, any},
        {FieldType::Boolean, any},      {FieldType::Memo, any},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMainLstSearchSql::operatorsFor(c.first), c.second) << int(c.first);
}

TEST(FilterDefinitionBlock, StoredBlocksComeBackUnchanged)
{
    const QString stored = QStringLiteral("where UPPER(\"NOM\") CONTAINING UPPER('dup')\r\n"
                                          "/* FILTER_DEFINITION\r\n"
                                          "Nom;Contient;dup\r\n"
                                          "Ville;Est vide;\r\n"
                                          "\r\n"
                                          "Nom;=;O'Neil;extra\r\n"
                                          "END_FILTER_DEFINITION */\r\n"
                                          "order by NOM");
    // An empty line inside the block comes back as a row with one empty field, and a fourth field
    // is kept. Code that uses these rows therefore cannot count on three fields.
    const QList<QStringList> expected{
        {"Nom", "Contient", "dup"}, {"Ville", "Est vide", ""}, {""}, {"Nom", "=", "O'Neil", "extra"}};
    EXPECT_EQ(TFilterDefinitionBlock::read(stored), expected);
    // Only lines reading exactly the markers open and close the block.
    EXPECT_TRUE(TFilterDefinitionBlock::read(QStringLiteral(" /* FILTER_DEFINITION\nNom;=;x\n")).isEmpty());
    EXPECT_TRUE(TFilterDefinitionBlock::read(QString()).isEmpty());
    const QList<QStringList> rows{{"Nom", "Contient", "dup"}, {"Ville", "Est vide", ""}};
    // write() puts in the markers itself, and read() accepts plain line feeds here as it accepted
    // carriage returns with line feeds above.
    EXPECT_EQ(TFilterDefinitionBlock::read(TFilterDefinitionBlock::write(rows).join(u'\n')), rows);
    EXPECT_THROW(TFilterDefinitionBlock::write({{"a;b"}}), EMainLstSearch);
}
