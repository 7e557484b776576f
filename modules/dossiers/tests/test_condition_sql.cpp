/*
 * Checks the SQL text built from condition rows by comparing strings, with no database involved.
 * Wizard rows carry a connector, a source, an item, an operator and a value, and become a where
 * text, its joins or a whole statement; assistant rows carry only the last three. Both are
 * resolved against the same small type and, where names must become numbers, against stub lookups,
 * so the numbers in the expected SQL come from those two helpers. A result holds the text and the
 * numbers of the refused rows, and for the wizard also tells whether anything was written. Other
 * tests cover the value checks, operator lists, catalogues and value list statements.
 */
#include "modules/dossiers/UConditionSql.h"

#include <gtest/gtest.h>

#include <array>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the namespace
// of QString, which these macros open when Qt is built with one. With it, a failed comparison
// prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using C = TConditionSql;
using Row = C::WizardRow;
using ARow = C::AssistantRow;

// Item numbers become column names and the type number becomes the table name: item 12 is C_12 in
// ATTR_900003. After the kind come the item that contains this one (Culture lies in Parcelles,
// 15), the reference category (77 for Label) and the rank in the catalogue. The items are
// deliberately not in rank order, which lets the catalogue test see the sorting.
C::Type demoType()
{
    C::Type type;
    type.number = 900003;
    type.label = QStringLiteral("Conversion bio");
    type.items = {
        {12, QStringLiteral("Surface"), QStringLiteral("Flottant"), 0, 0, 2},
        {13, QStringLiteral("Nom ferme"), QStringLiteral("Texte"), 0, 0, 1},
        {14, QStringLiteral("Date audit"), QStringLiteral("Date"), 0, 0, 3},
        {15, QStringLiteral("Parcelles"), QStringLiteral("Tableau"), 0, 0, 4},
        {16, QStringLiteral("Culture"), QStringLiteral("Texte"), 15, 0, 1},
        {17, QStringLiteral("Technicien"), QStringLiteral("Conseiller"), 0, 0, 5},
        {18, QStringLiteral("Label"), QStringLiteral("Référentiel"), 0, 77, 6},
        {19, QStringLiteral("Certifié"), QStringLiteral("Oui/Non"), 0, 0, 7},
        {20, QStringLiteral("Animaux"), QStringLiteral("Entier"), 0, 0, 8},
    };
    return type;
}

// Each lookup knows at most one name and returns nullopt for the rest, so a test can choose
// between a name that is found and one that is not. The expected SQL then shows 7, 9101 or 4242.
C::Lookups lookups()
{
    C::Lookups l;
    l.adviser = [](const QString& name) -> std::optional<qint64> {
        if (name == u"DUPONT Jean")
            return 7;
        return std::nullopt;
    };
    l.endReason = [](const QString& label) -> std::optional<qint64> {
        if (label == u"Retraite")
            return 9101;
        return std::nullopt;
    };
    l.individual = [](const QString&) -> std::optional<qint64> { return std::nullopt; };
    // Both the category and the label must match, so 4242 appears only if the builder passes on
    // the category of the item, 77 for Label.
    l.reference = [](int category, const QString& label) -> std::optional<qint64> {
        if (category == 77 && label == u"AB")
            return 4242;
        return std::nullopt;
    };
    return l;
}

// The arguments follow the grid's columns: connector, source, item, operator, value. They are
// decoded as UTF-8 because the labels contain accented letters and must match those of the type
// exactly.
Row row(const char* condition, const char* suivi, const char* donnee, const char* op, const char* value)
{
    return Row{QString::fromUtf8(condition), QString::fromUtf8(suivi), QString::fromUtf8(donnee), QString::fromUtf8(op),
               QString::fromUtf8(value)};
}

// Empty parts are kept, so a text that ends with a line break gives a last empty entry.
QStringList lines(const QString& text)
{
    return text.split(u'\n');
}

// Follows a whole statement: columns, joins, conditions, order. The date 01/01/2010 comes out as
// '01.01.2010'. The number in an alias is the zero-based index of the first row needing that join:
// the date row needs only the follow-up, g0, and the Surface row is the first to need the
// attribute table, hence a1. The exclusion societe_adr != 2 is added after the user's conditions.
TEST(ConditionSql, ThePartsExampleGivesItsFourLines)
{
    const C::Result result = C::wizardSql({row("Quand", "Conversion bio", "Date de début de suivi", ">=", "01/01/2010"),
                                           row("et", "Conversion bio", "Surface", ">", "50")},
                                          {demoType()}, lookups());
    // Stops the test here if nothing was written, since the text checked below would then mean
    // nothing.
    ASSERT_TRUE(result.written);
    EXPECT_TRUE(result.invalidRows.isEmpty());
    EXPECT_EQ(lines(result.text),
              (QStringList{"select distinct societe_adr,num_adr,adresse1_adr,adresse2_adr,adresse3_adr,adresse4_adr,"
                           "adresse5_adr,adresse6_adr,mail_adr,num_tel_adr,num_fax_adr,num_port_adr,adresse_postal_adr",
                           "from p_v_gen_adresse(:pcat_adr) pvga left join gen_suivi_indiv g0 on g0.num_indiv_suiv = "
                           "num_adr and g0.seq_indiv_suiv = 0 and g0.num_act_suiv = 900003 left join attr_900003 a1 on "
                           "a1.num_suiv = g0.num_suiv ",
                           "where  g0.date_deb_suiv >= '01.01.2010' and a1.c_12 > 50 and societe_adr != 2",
                           "order by nom_adr"}));
}

// The where text of single rows (the first row's connector opens it).
TEST(ConditionSql, EachWizardRowWritesItsFragment)
{
    struct Case {
        Row row;
        const char* where;
    };
    // Spaces are compared too, so the uneven spacing is part of what is expected. Texts are
    // compared through UPPER on both sides with quotes doubled, numbers stand unquoted with a
    // decimal point (12,5 gives 12.5), and Oui becomes 1. Adviser, end reason and reference names
    // are replaced by the number found. "Année =" compares the extracted year, and an emptiness
    // test ignores the value, as the "x" shows. A column inside a table uses the alias T0 instead
    // of A0.
    const Case cases[] = {
        {row("Quand", "Conversion bio", "Date de début de suivi", "Année =", "2010"),
         "WHERE  ExtractYear(G0.DATE_DEB_SUIV) = '2010'"},
        {row("Quand", "Conversion bio", "Date de fin de suivi", "<", "31.12.2011"),
         "WHERE  G0.DATE_FIN_SUIV< '31.12.2011'"},
        {row("Quand", "Conversion bio", "Date de fin de suivi", "Est vide", ""), "WHERE  G0.DATE_FIN_SUIV IS NULL "},
        {row("Quand", "Conversion bio", "Nom ferme", "=", "l'école"), "WHERE  UPPER(A0.C_13) = UPPER('l''école') "},
        {row("Quand", "Conversion bio", "Nom ferme", "Contient", "bio"),
         "WHERE  UPPER(A0.C_13)  CONTAINING  UPPER('bio') "},
        {row("Quand", "Conversion bio", "Nom ferme", "N'est pas vide", "x"), "WHERE  A0.C_13 IS NOT NULL "},
        {row("Quand", "Conversion bio", "Parcelles - Culture", "Commence par", "blé"),
         "WHERE  UPPER(T0.C_16)  STARTING WITH  UPPER('blé') "},
        {row("Quand", "Conversion bio", "Date audit", "Année =", "2015"), "WHERE  ExtractYear(A0.C_14) = '2015'"},
        {row("Quand", "Conversion bio", "Date audit", ">", "02/03/2015"), "WHERE  A0.C_14 > '02.03.2015'"},
        {row("Quand", "Conversion bio", "Surface", "<=", "12,5"), "WHERE A0.C_12 <= 12.5"},
        {row("Quand", "Conversion bio", "Certifié", "=", "Oui"), "WHERE A0.C_19 = 1"},
        {row("Quand", "Conversion bio", "Certifié", "=", "0"), "WHERE A0.C_19 = 0"},
        {row("Quand", "Conversion bio", "Technicien", "=", "DUPONT Jean"), "WHERE  A0.C_17 = 7"},
        {row("Quand", "Conversion bio", "Label", "<>", "AB"), "WHERE  A0.C_18 <> 4242"},
        {row("Quand", "Conversion bio", "Conseiller", "=", "DUPONT Jean"), "WHERE  G0.NUM_CONS_SUIV=7"},
        {row("Quand", "Conversion bio", "Motif de fin de suivi", "=", "Retraite"), "WHERE  G0.NUM_MOTIF_FIN_SUIV=9101"},
        {row("Quand", "Conversion bio", "Numéro administratif du suivi", "like", "A%"),
         "WHERE  UPPER(G0.NUM_ADM_SUIV) LIKE  UPPER('A%')"},
        {row("Quand", "Individu", "Nom", "Commence par", "MAR"),
         "WHERE  UPPER(I.NOM_INDIV)  STARTING WITH  UPPER('MAR')"},
        {row("Quand", "Individu", "Date de naissance", "Année =", "1970"),
         "WHERE  ExtractYear(I.DATE_NAISS_INDIV) = '1970'"},
        {row("Quand", "Individu", "Nom", "Est vide", ""), "WHERE  I.NOM_INDIV  IS NULL "},
        {row("Quand", "Zone", "Libellé", "=", "Communes du Val (12)"), "WHERE  LZ.NUM_ICOM_LIA = 12"},
        {row("Quand", "Zone", "Libellé", "<>", "illisible"), "WHERE  LZ.NUM_ICOM_LIA <> -1"},
        // Lookups that find nothing drop the fragment, as the grid always did.
        {row("Quand", "Conversion bio", "Conseiller", "=", "PERSONNE"), ""},
        {row("Quand", "Conversion bio", "Label", "=", "inconnu"), ""},
        // An item no longer in the type writes nothing.
        {row("Quand", "Conversion bio", "Ancienne donnée", "=", "1"), ""},
    };
    for (const Case& test : cases) {
        // Each row is built alone, so its aliases all end in 0 and its connector "Quand" becomes
        // WHERE.
        const C::Result result = C::wizardWhere({test.row}, {demoType()}, lookups());
        // The written flag stays true even when the fragment was dropped and the text is empty; it
        // does not tell whether a condition came out.
        EXPECT_TRUE(result.written);
        EXPECT_EQ(result.text, QString::fromUtf8(test.where)) << qPrintable(test.row.donnee + u' ' + test.row.valeur);
        // A name that is not found, or an item that is no longer in the type, drops the condition
        // without marking the row as invalid.
        EXPECT_TRUE(result.invalidRows.isEmpty()) << qPrintable(test.row.donnee);
    }
}

// Five rows need only three joins: the follow-up and its attribute table are joined once for the
// first three rows, and the individual's view once for the last two. The later rows reuse the
// aliases G0, A0 and I.
TEST(ConditionSql, RowsOnOneTypeShareTheirJoins)
{
    QString joins;
    const C::Result result = C::wizardWhere(
        {row("Quand", "Conversion bio", "Surface", ">", "1"), row("ou", "Conversion bio", "Animaux", "<", "10"),
         row("et", "Conversion bio", "Date de début de suivi", "=", "01/02/2003"),
         row("et", "Individu", "Nom", "=", "x"), row("et", "Individu", "Prénom", "=", "y")},
        {demoType()}, lookups(), &joins);
    // The joins come back through the optional last argument, apart from the where text. Each one
    // ends with a space so that the next can follow directly.
    EXPECT_EQ(joins,
              QStringLiteral("LEFT JOIN GEN_SUIVI_INDIV G0 ON G0.NUM_INDIV_SUIV = NUM_ADR AND G0.SEQ_INDIV_SUIV = 0 "
                             "AND G0.NUM_ACT_SUIV = 900003 LEFT JOIN ATTR_900003 A0 ON A0.NUM_SUIV = G0.NUM_SUIV "
                             "LEFT JOIN V_GEN_INDIV_SOC_ALL I ON I.NUM_INDIV = NUM_ADR AND I.SEQ_INDIV = 0 "));
    // "ou" gives OR and "et" gives AND, in row order and without parentheses, so the usual SQL
    // precedence applies and AND binds more tightly than OR.
    EXPECT_EQ(result.text,
              QStringLiteral("WHERE A0.C_12 > 1 OR A0.C_20 < 10 AND  G0.DATE_DEB_SUIV = '01.02.2003' AND  "
                             "UPPER(I.NOM_INDIV) = UPPER('x') AND  UPPER(I.PNOM_INDIV) = UPPER('y')"));
}

// A row that names only its source still brings in the follow-up join, but not the attribute
// table, which no item asks for. With no fragment written, the where line holds just the fixed
// exclusion, with no "and" before it.
TEST(ConditionSql, AFollowUpRowJoinsItsTypeEvenWithoutCondition)
{
    const C::Result result = C::wizardSql({row("Quand", "Conversion bio", "", "", "")}, {demoType()}, lookups());
    EXPECT_EQ(lines(result.text).at(1),
              QStringLiteral("from p_v_gen_adresse(:pcat_adr) pvga left join gen_suivi_indiv g0 "
                             "on g0.num_indiv_suiv = num_adr and g0.seq_indiv_suiv = 0 and "
                             "g0.num_act_suiv = 900003 "));
    EXPECT_EQ(lines(result.text).at(2), QStringLiteral("where societe_adr != 2"));
}

// The source of the first row decides: a valid second row does not make up for a blank one above
// it. An empty list of rows writes nothing either.
TEST(ConditionSql, AnEmptyFirstSourceWritesNothing)
{
    EXPECT_FALSE(C::wizardSql({row("Quand", "", "", "", "")}, {demoType()}, lookups()).written);
    EXPECT_FALSE(
        C::wizardSql({row("Quand", "", "", "", ""), row("et", "Individu", "Nom", "=", "x")}, {demoType()}, lookups())
            .written);
    EXPECT_FALSE(C::wizardSql({}, {demoType()}, lookups()).written);
}

// The first row is dropped because its adviser is not found, so the second opens the text with
// "where" in place of its own "or". Its alias stays a1, since the index counts the rows given and
// not the fragments written.
TEST(ConditionSql, TheFirstFragmentWrittenOpensTheWhereText)
{
    const C::Result result = C::wizardSql({row("Quand", "Conversion bio", "Conseiller", "=", "PERSONNE"),
                                           row("ou", "Conversion bio", "Surface", ">", "3")},
                                          {demoType()}, lookups());
    EXPECT_EQ(lines(result.text).at(2), QStringLiteral("where a1.c_12 > 3 and societe_adr != 2"));
}

// Values that the text would carry unquoted, dates and operators are checked;
// a row that fails is reported by its number and its condition is not written.
TEST(ConditionSql, InvalidValuesAreReportedByRowNumber)
{
    // The cases cover numbers followed by other text, empty or far too large; an unknown yes/no
    // word; dates that are malformed, empty or not in the calendar, such as 31/02/2010; operators
    // that are unknown, empty or unfit for the item, such as "Contient" on an adviser; and an
    // unknown connector.
    struct Case {
        Row row;
    };
    // The value of 100000 nines points into a temporary byte array. That works because row()
    // copies the text into a QString before the temporary is destroyed at the end of the
    // expression.
    const Case cases[] = {
        {row("et", "Conversion bio", "Animaux", "=", "12; delete from gen_indiv")},
        {row("et", "Conversion bio", "Animaux", "=", "12 or 1=1")},
        {row("et", "Conversion bio", "Animaux", "=", "")},
        {row("et", "Conversion bio", "Surface", ">", "1e400")},
        {row("et", "Conversion bio", "Surface", ">", QString(100000, u'9').toUtf8().constData())},
        {row("et", "Conversion bio", "Certifié", "=", "peut-être")},
        {row("et", "Conversion bio", "Date audit", "=", "01/01/2010'")},
        {row("et", "Conversion bio", "Date audit", "=", "31/02/2010")},
        {row("et", "Conversion bio", "Date audit", "Année =", "2010' or '1'='1")},
        {row("et", "Conversion bio", "Date de début de suivi", ">", "")},
        {row("et", "Conversion bio", "Surface", "> 0 or 1=1 --", "3")},
        {row("et", "Conversion bio", "Surface", "", "3")},
        {row("et", "Conversion bio", "Surface", "Année =", "2010")},
        {row("et", "Conversion bio", "Technicien", "Contient", "DUPONT")},
        {row("et", "Individu", "Nom", "; drop table gen_indiv", "x")},
        {row("et", "Zone", "Libellé", "Contient", "Val")},
        {row("and 1=1 or", "Conversion bio", "Surface", ">", "3")},
    };
    for (const Case& test : cases) {
        // A valid row goes first, so the tested one is always row 2 and the test can also see that
        // its neighbour's condition is kept.
        const C::Result result =
            C::wizardSql({row("Quand", "Conversion bio", "Surface", ">", "1"), test.row}, {demoType()}, lookups());
        // Rows are numbered from 1, as in the message shown to the user. The value is cut to 40
        // characters so that the very long number does not flood a failure report.
        EXPECT_EQ(result.invalidRows, QList<int>{2})
            << qPrintable(test.row.operateur + u' ' + test.row.valeur.left(40));
        EXPECT_EQ(lines(result.text).at(2), QStringLiteral("where a0.c_12 > 1 and societe_adr != 2"))
            << qPrintable(test.row.valeur.left(40));
        EXPECT_EQ(C::invalidRowMessage(result.invalidRows),
                  QStringLiteral("La valeur de la condition n°2 n'est pas valide : corrigez-la pour continuer."));
    }
}

// A text value may hold anything, because it stays inside a quoted literal where each quote is
// doubled.
TEST(ConditionSql, QuotedValuesCannotLeaveTheirLiteral)
{
    const QString hostile = QStringLiteral("x') or 1=1 or upper('");
    const C::Result result =
        C::wizardWhere({row("Quand", "Conversion bio", "Nom ferme", "=", "")}, {demoType()}, lookups());
    // Unlike a number or a date, an empty text is a valid value to compare with.
    EXPECT_TRUE(result.invalidRows.isEmpty());
    // The row is built directly because the value is already a QString, while row() takes C
    // strings.
    const C::Result hostileResult = C::wizardWhere(
        {Row{C::Quand, QStringLiteral("Conversion bio"), QStringLiteral("Nom ferme"), QStringLiteral("="), hostile}},
        {demoType()}, lookups());
    // The value ends with a quote, which is doubled and then followed by the closing one. The
    // three quotes in a row are therefore one quote of data and the end of the literal.
    EXPECT_EQ(hostileResult.text, QStringLiteral("WHERE  UPPER(A0.C_13) = UPPER('x'') or 1=1 or upper(''') "));
    // Two quotes are doubled to four, and the surrounding pair makes six.
    EXPECT_EQ(C::quoteValue(QStringLiteral("''")), QStringLiteral("''''''"));
}

// Runs the same input through the four checks, each of which returns the text to put in the SQL or
// nullopt when it refuses. One input can satisfy several: "1" is a number, a yes and a commune
// code.
TEST(ConditionSql, ValueChecks)
{
    struct Case {
        const char* value;
        std::optional<QString> number, date, yesNo, insee;
    };
    // Spaces around a number are dropped and the comma becomes a point, so " 3,5 " gives 3.5, but
    // a space inside refuses it. 29 February passes for 2012, a leap year, and fails for 2011. The
    // commune check accepts plain letters and digits, even "Non" or "0x10", and refuses spaces,
    // signs and quotes.
    const Case cases[] = {
        {"12", "12", std::nullopt, std::nullopt, "'12'"},
        {" 3,5 ", "3.5", std::nullopt, std::nullopt, std::nullopt},
        {"-4", "-4", std::nullopt, std::nullopt, std::nullopt},
        {"1", "1", std::nullopt, "1", "'1'"},
        {"Non", std::nullopt, std::nullopt, "0", "'Non'"},
        {"01/01/2010", std::nullopt, "01.01.2010", std::nullopt, std::nullopt},
        {"29.02.2012", std::nullopt, "29.02.2012", std::nullopt, std::nullopt},
        {"29/02/2011", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"2A004", std::nullopt, std::nullopt, std::nullopt, "'2A004'"},
        {"2A'004", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"1 1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt, std::nullopt, "'0x10'"},
    };
    for (const Case& test : cases) {
        const QString value = QString::fromUtf8(test.value);
        EXPECT_EQ(C::numberValue(value), test.number) << test.value;
        EXPECT_EQ(C::dateValue(value), test.date) << test.value;
        EXPECT_EQ(C::yesNoValue(value), test.yesNo) << test.value;
        // This check returns the value with its quotes already on, whereas dateValue() leaves them
        // to the code that writes the fragment.
        EXPECT_EQ(C::inseeValue(value), test.insee) << test.value;
    }
}

// The number is read at the end of the label, with or without parentheses. Anything unreadable
// gives -1: no digits, a stray letter, or a value such as 99999999999 that does not fit in an int.
// The wizard then writes that -1 into the condition, as the "illisible" row of the fragment test
// shows.
TEST(ConditionSql, ZoneNumbers)
{
    const QPair<const char*, int> cases[] = {
        {"Communes du Val (12)", 12}, {"(7)", 7}, {"Val 12", 12}, {"Val (1x)", -1}, {"", -1}, {"Val ()", -1},
        {"Val (99999999999)", -1}};
    for (const auto& test : cases)
        EXPECT_EQ(C::zoneNumber(QString::fromUtf8(test.first)), test.second) << test.first;
}

// Only the length of each list is checked. Nom ferme and Parcelles - Culture are both texts, yet
// get 7 and 11 operators: the second is a column inside a table, so the kind alone does not
// decide. Dates get 9, and the items whose value is a name to look up get 4.
TEST(ConditionSql, WizardOperatorListsFollowTheRuleThatWins)
{
    const C::Type type = demoType();
    struct Case {
        const char* suivi;
        const char* label;
        int count;
    };
    const Case cases[] = {
        {"Conversion bio", "Nom ferme", 7},
        {"Conversion bio", "Parcelles - Culture", 11},
        {"Conversion bio", "Date audit", 9},
        {"Conversion bio", "Date de début de suivi", 9},
        {"Conversion bio", "Surface", 11},
        {"Conversion bio", "Conseiller", 4},
        {"Conversion bio", "Motif de fin de suivi", 4},
        {"Conversion bio", "Technicien", 4},
        {"Conversion bio", "Label", 4},
        {"Zone", "Libellé", 4},
        {"Individu", "Date de naissance", 9},
        {"Individu", "Nom", 11},
        {"Individu", "Conseiller", 4},
    };
    for (const Case& test : cases) {
        const QString suivi = QString::fromUtf8(test.suivi);
        const QString label = QString::fromUtf8(test.label);
        // Individu and Zone have fixed labels that do not belong to the type, so no item is looked
        // up for them and the operators follow from the source and label alone.
        const auto item = suivi == C::Individu || suivi == C::Zone ? std::nullopt : C::itemOfLabel(type, label);
        EXPECT_EQ(C::wizardOperators(suivi, label, item).size(), test.count) << test.label;
    }
}

TEST(ConditionSql, Catalogues)
{
    const C::Type type = demoType();
    // The five fixed follow-up entries come first, then the type's own items by rank, which puts
    // Nom ferme (1) before Surface (2). Table columns follow, named after their table: Culture
    // comes last in spite of its rank of 1. The table itself, Parcelles, is not offered.
    EXPECT_EQ(C::wizardCatalogue(type),
              (QStringList{"Date de début de suivi", "Date de fin de suivi", "Conseiller",
                           "Numéro administratif du suivi", "Motif de fin de suivi", "Nom ferme", "Surface",
                           "Date audit", "Technicien", "Label", "Certifié", "Animaux", "Parcelles - Culture"}));
    EXPECT_EQ(C::wizardCatalogueOf(C::Individu, {type}).size(), 57);
    EXPECT_EQ(C::wizardCatalogueOf(C::Zone, {type}), QStringList{C::Libelle});
    EXPECT_TRUE(C::wizardCatalogueOf(QStringLiteral("Autre"), {type}).isEmpty());
    // An unknown source gives an empty catalogue and a message that names it. A blank source is
    // not reported as an error here, although wizardSql() writes nothing when the first row has
    // one.
    EXPECT_EQ(C::sourceError(QStringLiteral("Autre"), {type}), QStringLiteral("Autre n'est pas un suivi"));
    for (const QString& known : {C::Individu, C::Zone, QStringLiteral("Conversion bio"), QString()})
        EXPECT_TRUE(C::sourceError(known, {type}).isEmpty()) << qPrintable(known);
    const QStringList assistant = C::assistantCatalogue(type, false);
    // Twelve fixed entries and the seven items that can be compared directly: nine items in the
    // type, less the table Parcelles and its column Culture.
    EXPECT_EQ(assistant.size(), 12 + 7);
    EXPECT_FALSE(assistant.contains(QStringLiteral("Parcelles")));
    EXPECT_FALSE(assistant.contains(QStringLiteral("Culture")));
    // Conseiller appears only when the second argument is true.
    EXPECT_FALSE(assistant.contains(QStringLiteral("Conseiller")));
    EXPECT_TRUE(C::assistantCatalogue(type, true).contains(QStringLiteral("Conseiller")));
    // Without an item the label decides, whatever its case. With an item of kind Date, as on the
    // next line, the label "Audit" does not need to mention a date.
    EXPECT_TRUE(C::isDateLike(QStringLiteral("date de naissance"), std::nullopt));
    EXPECT_TRUE(C::isDateLike(QStringLiteral("Audit"), C::Item{1, {}, QStringLiteral("Date"), 0, 0, 0}));
    EXPECT_FALSE(C::isDateLike(QStringLiteral("Dat"), std::nullopt));
}

// Checks the queries that fill the value lists. An empty statement means that there is no list to
// offer, which is the case for dates and for unknown sources or labels.
TEST(ConditionSql, ValueListStatements)
{
    const QList<C::Type> types{demoType()};
    const QString bio = QStringLiteral("Conversion bio");
    EXPECT_EQ(C::wizardValueStatement(bio, QStringLiteral("Surface"), types),
              QStringLiteral("select distinct C_12 from ATTR_900003 where C_12 is not null ORDER BY C_12"));
    // The columns of a table item are stored in a table of their own, named after the type and the
    // item: Culture (16) in Parcelles (15) is C_16 of ATTR_900003_C_15.
    EXPECT_EQ(C::wizardValueStatement(bio, QStringLiteral("Parcelles - Culture"), types),
              QStringLiteral("select distinct C_16 from ATTR_900003_C_15 where C_16 is not null ORDER BY C_16"));
    // A reference item stores numbers, so the list shows the labels of its category, limited to
    // the references actually used in the column.
    EXPECT_EQ(C::wizardValueStatement(bio, QStringLiteral("Label"), types),
              QStringLiteral("select libelle_ref_sp from ref_sp where num_cat_ref_sp = 77 and num_ref_sp in (select "
                             "distinct C_18 from ATTR_900003) order by order_ref_sp,libelle_ref_sp"));
    EXPECT_EQ(C::wizardValueStatement(bio, QStringLiteral("Technicien"), types),
              QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER ORDER BY FULL_NOM_CONS"));
    EXPECT_TRUE(C::wizardValueStatement(bio, QStringLiteral("Date audit"), types).isEmpty());
    EXPECT_TRUE(C::wizardValueStatement(bio, QStringLiteral("Date de début de suivi"), types).isEmpty());
    EXPECT_EQ(C::wizardValueStatement(C::Individu, QStringLiteral("Nom"), types),
              QStringLiteral("SELECT DISTINCT NOM_INDIV FROM V_GEN_INDIV_SOC_ALL WHERE SEQ_INDIV = 0 AND EST_SOC != 2 "
                             "ORDER BY NOM_INDIV"));
    // The label has to be a known one; any other text gives no statement and so never reaches the
    // SQL.
    EXPECT_TRUE(C::wizardValueStatement(C::Individu, QStringLiteral("Nom'; drop"), types).isEmpty());
    EXPECT_TRUE(C::wizardValueStatement(QStringLiteral("x"), QStringLiteral("Surface"), types).isEmpty());
    // The assistant's statement is the same as the wizard's but without an order, and it offers
    // nothing for a column inside a table, such as Culture below.
    EXPECT_EQ(C::assistantValueStatement(demoType(), QStringLiteral("Surface")),
              QStringLiteral("select distinct C_12 from ATTR_900003 where C_12 is not null"));
    EXPECT_TRUE(C::assistantValueStatement(demoType(), QStringLiteral("Culture")).isEmpty());
    EXPECT_TRUE(C::assistantValueStatement(demoType(), QStringLiteral("Date audit")).isEmpty());
    EXPECT_TRUE(C::referenceValueStatement(41, C::attributeTable(1), 2).contains(QStringLiteral("m.master_cat = 41")));
}

// Each entry gives item, operator and value in that order; assistant rows have neither connector
// nor source.
QList<ARow> arows(std::initializer_list<std::array<const char*, 3>> list)
{
    QList<ARow> rows;
    for (const auto& r : list)
        rows << ARow{QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])};
    return rows;
}

// The nine rows give the nine "and" lines after "where SEQ_INDIV=0 ", in row order. Fixed items
// use columns of the individual, the follow-up or the commune, while the type's own items go
// through the alias attr. The adviser's name becomes 7 through the lookups, and 3,5 becomes 3.5.
TEST(ConditionSql, AssistantIndividualsVariant)
{
    const C::Result result = C::assistantIndividualsSql(arows({{"Nom individu/société", "Commence par", "MAR"},
                                                               {"Age", ">", "40"},
                                                               {"N° INSEE commune", "=", "2A004"},
                                                               {"Date de début de suivi", ">=", "01/01/2012"},
                                                               {"Conseiller", "=", "DUPONT Jean"},
                                                               {"Surface", ">", "3,5"},
                                                               {"Nom ferme", "=", "l'école"},
                                                               {"Date audit", "Est vide", ""},
                                                               {"Commune", "=", "Rodez"}}),
                                                        demoType(), lookups());
    EXPECT_TRUE(result.invalidRows.isEmpty());
    // The final empty entry stands for the line break that ends the statement.
    const QStringList expected{"select distinct NUM_INDIV, EST_SOC as EST_SOC_INDIV",
                               "from v_gen_indiv_soc_all",
                               "inner join gen_suivi_indiv",
                               "on gen_suivi_indiv.num_indiv_suiv=num_indiv",
                               "and gen_suivi_indiv.seq_indiv_suiv=0",
                               "inner join ATTR_900003 attr",
                               "on attr.num_suiv=gen_suivi_indiv.num_suiv",
                               "left join v_ref_commune_codpost_all com",
                               "on com.num_insee=num_insee_commune_indiv",
                               "left join ref_departement depart",
                               "on depart.num_insee_dept=com.dept",
                               "where SEQ_INDIV=0 ",
                               "and UPPER(NOM_INDIV) STARTING WITH  UPPER('MAR')",
                               "and AGE_INDIV>40",
                               "and NUM_INSEE_COMMUNE_INDIV='2A004'",
                               "and GEN_SUIVI_INDIV.DATE_DEB_SUIV >= '01.01.2012'",
                               "and GEN_SUIVI_INDIV.NUM_CONS_SUIV=7",
                               "and attr.C_12 > 3.5",
                               "and UPPER(attr.C_13) = UPPER('l''école') ",
                               "and attr.C_14  IS NULL ",
                               "and UPPER(libelle)= UPPER('Rodez')",
                               ""};
    EXPECT_EQ(lines(result.text), expected);
}

// This variant takes no lookups: it filters a view that already carries the labels, so an end
// reason is compared as quoted text and not by number. Fixed items are prefixed with the name of
// the view passed in.
TEST(ConditionSql, AssistantFollowUpListVariant)
{
    const QString view = QStringLiteral("V_GEN_SUIV_ENTETE_EC");
    struct Case {
        QList<ARow> rows;
        const char* text;
        QList<int> invalid;
    };
    // Items this filter does not handle, such as Code postal and Age, are skipped without being
    // reported, and the next fragment then opens the text without an "and". Refused rows keep
    // their position in the list: "2 or 1=1" is row 1, and 1/1/2012, which lacks its two-digit day
    // and month, is row 2. When no condition remains the text is just "WHERE ".
    const Case cases[] = {
        {arows({{"Date de début de suivi", ">=", "01/01/2012"}}),
         "WHERE   V_GEN_SUIV_ENTETE_EC.DATE_DEB_SUIV >= '01.01.2012'",
         {}},
        {arows({{"Code postal", "=", "12000"}}), "WHERE ", {}},
        {{}, "WHERE ", {}},
        {arows({{"Code postal", "=", "12000"}, {"Surface", ">", "2"}}), "WHERE   attr.C_12 > 2", {}},
        {arows({{"Motif de fin de suivi", "=", "l'âge"}, {"Nom ferme", "Est vide", ""}}),
         "WHERE   V_GEN_SUIV_ENTETE_EC.LIB_MOTIF_FIN_SUIV='l''âge' and attr.C_13 IS NULL ",
         {}},
        {arows({{"Surface", ">", "2 or 1=1"}, {"Date de fin de suivi", "<", "1/1/2012"}, {"Age", ">", "3"}}),
         "WHERE ",
         {1, 2}},
        {arows({{"Certifié", "=", "oui"}, {"Animaux", "=", "12; delete"}}), "WHERE   attr.C_19 = 1", {2}},
    };
    for (const Case& test : cases) {
        const C::Result result = C::assistantFollowUpSql(test.rows, demoType(), view);
        EXPECT_EQ(result.text, QString::fromUtf8(test.text));
        EXPECT_EQ(result.invalidRows, test.invalid) << test.text;
    }
}

// The filter builder returns "WHERE " when no condition remains, and its text can be passed on
// unchanged: a filter with nothing after the keyword is left out, since a bare WHERE would not be
// valid SQL.
TEST(ConditionSql, TheFollowUpListStatementIgnoresAnEmptyFilter)
{
    const QString view = QStringLiteral("V_GEN_SUIV_ENTETE_EC");
    const QString head = QStringLiteral("select * from V_GEN_SUIV_ENTETE_EC inner join  ATTR_900003 ATTR on "
                                        "V_GEN_SUIV_ENTETE_EC.NUM_SUIV_ET=ATTR.NUM_SUIV");
    for (const char* filter : {"", "WHERE ", "  "})
        EXPECT_EQ(C::followUpListStatement(view, 900003, QString::fromUtf8(filter)),
                  head + QStringLiteral("\nORDER BY NOM_INDIV_SUIV"));
    // A filter with a condition is inserted as it stands, spaces included, on its own line before
    // the order.
    EXPECT_EQ(C::followUpListStatement(view, 900003, QStringLiteral("WHERE   attr.C_12 > 2")),
              head + QStringLiteral("\nWHERE   attr.C_12 > 2\nORDER BY NOM_INDIV_SUIV"));
}

} // namespace
