/*
 * Checks how a report obtains its template folder, its key variables, the current user's data and
 * its word functions. A window's class name is first turned into a folder plus up to two pairs of
 * variable and field names. A second object then answers a template's requests from such key
 * names, their values and the user. Finally, helper functions are registered in a report and
 * called there by name, and their results are compared with the application's own converters. The
 * tests share no fixture, so nothing carries over from one to the next.
 */
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UReportFolder.h"
#include "core/framework/UReportFunctions.h"
#include "core/framework/UReportVariables.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

// A class without report templates gets the bare resources folder and four empty names, not an
// error. The table also fixes how names are matched: "tfam002b" is found in lower case, while
// "TFAM030NX" is refused although it begins with the known "TFAM030N".
TEST(ReportFolder, WindowClassesChooseTheirFolderAndKeyVariables)
{
    // The trailing slash matters because the expected path is a plain concatenation:
    // "Etats/Appel/" gives "/srv/Ressources-0/Etats/Appel/".
    const QString res = QStringLiteral("/srv/Ressources-0/");
    struct Case {
        const char* className;
        const char* folder; // appended to the resources folder
        const char* paramName;
        const char* paramFieldName;
        const char* paramName2;
        const char* paramFieldName2;
    } const cases[] = {
        {"TFAM031A", "Etats/NotesDeFrais/", "V_NUM_NOTE_FRAIS", "NUM_NFR", "", ""},
        {"TFAM009C", "Etats/Individu/", "V_NUM_INDIV", "NUM_INDIV", "", ""},
        {"TFAM009A", "Etats/Individu/", "V_NUM_INDIV", "NUM_INDIV", "", ""},
        {"TFAM016B", "Etats/Appel/", "V_NUM_APPEL", "NUM_APPEL_TEL", "", ""},
        {"TFAM006B", "Etats/Courrier/", "V_NUM_COU", "NUM_COU", "V_NUM_INDIV", "NUM_INDIV_COU"},
        {"TFAM012E", "Etats/Groupes/", "V_NUM_GROUP", "NUM_GRP", "", ""},
        {"TFAM012F", "Etats/Groupes/", "V_NUM_GROUP", "NUM_GRP", "", ""},
        {"TFAM012A", "", "", "", "", ""},
        {"tfam002b", "Etats/Factures/", "V_NUM_FAC", "NUM_COM", "", ""},
        {"TFAM038A", "Etats/Ressources/", "V_NUM_RESSOURCE", "NUM_RES", "", ""},
        {"TFAM030N", "Etats/Tâches/", "V_NUM_TACHE", "NUM_TAC", "", ""},
        {"TFAM030A", "", "", "", "", ""},
        {"TFAM030NX", "", "", "", "", ""},
        {"TFAM040A", "Etats/Previsionnel/", "V_NUM_PREVI", "NUM_PREVI", "", ""},
        {"TFAM040C", "Etats/Previsionnel/", "V_NUM_PREVI", "NUM_PREVI", "", ""},
        {"TFAM040B", "", "", "", "", ""},
        {"TFStart", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const TMainWindowInterface::EtatPath path = TReportFolder::getEtatPath(res, QString::fromLatin1(c.className));
        // The folder is decoded as UTF-8 because "Etats/Tâches/" is not ASCII; the names compared
        // below are, so Latin-1 is enough for them.
        EXPECT_EQ(path.ReportPath, res + QString::fromUtf8(c.folder));
        EXPECT_EQ(path.ParamName, QString::fromLatin1(c.paramName));
        EXPECT_EQ(path.ParamFieldName, QString::fromLatin1(c.paramFieldName));
        EXPECT_EQ(path.ParamName2, QString::fromLatin1(c.paramName2));
        EXPECT_EQ(path.ParamFieldName2, QString::fromLatin1(c.paramFieldName2));
    }
}

TEST(ReportVariables, TemplatesReadTheKeysAndTheUserWithOrWithoutBrackets)
{
    TReportVariables variables;
    variables.mParamName = QStringLiteral("V_NUM_COU");
    variables.mParamValue = QStringLiteral("17");
    variables.mParamName2 = QStringLiteral("V_NUM_INDIV");
    variables.mParamValue2 = QStringLiteral("4021");
    variables.userNumber = 3;
    variables.userName = QStringLiteral("Paul MARTIN");
    struct Case {
        const char* name;
        QVariant expected; // invalid: not the application's
    } const cases[] = {
        {"V_NUM_COU", QStringLiteral("17")},
        {"<V_NUM_COU>", QStringLiteral("17")},
        {"v_num_cou", QStringLiteral("17")},
        {"<V_NUM_INDIV>", QStringLiteral("4021")},
        {"V_NUM_CONS_ACTIF", 3},
        {"<V_LIB_CONS_ACTIF>", QStringLiteral("Paul MARTIN")},
        {"V_NUM_PLAN", QVariant()},
        {"", QVariant()},
        {"<>", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QVariant> value = variables.value(QString::fromLatin1(c.name));
        // An unknown name must give an empty optional, not an optional holding an invalid
        // QVariant, so that the caller can tell "not ours" from a value.
        ASSERT_EQ(value.has_value(), c.expected.isValid());
        if (value) {
            EXPECT_EQ(*value, c.expected);
        }
    }
}

// Fixes the precedence when two sources carry the same name: the second key beats the first, and
// the user's data beats both.
TEST(ReportVariables, LaterRulesWinWhenNamesCoincide)
{
    TReportVariables variables;
    variables.mParamName = QStringLiteral("V_NUM_INDIV");
    variables.mParamValue = QStringLiteral("1");
    // The stored name has brackets and the requested one has none, yet they must match, so
    // brackets are ignored on both sides. Both keys now fit V_NUM_INDIV and the answer is "2", the
    // second one's value.
    variables.mParamName2 = QStringLiteral("<V_NUM_INDIV>");
    variables.mParamValue2 = QStringLiteral("2");
    EXPECT_EQ(variables.value(QStringLiteral("V_NUM_INDIV")), QVariant(QStringLiteral("2")));
    variables.mParamName2 = QStringLiteral("V_NUM_CONS_ACTIF");
    variables.userNumber = 9;
    // The second key still holds "2" under this name, but the user number 9 is returned.
    EXPECT_EQ(variables.value(QStringLiteral("<V_NUM_CONS_ACTIF>")), QVariant(9));
}

TEST(ReportFunctions, MonthNamesInFrench)
{
    // The index is the month number, so entries 0 and 13 stand for the values just outside the
    // year and must give an empty name. "aout" is expected without its circumflex.
    const char* const expected[] = {"",        "janvier", "février",   "mars",    "avril",    "mai",      "juin",
                                    "juillet", "aout",    "septembre", "octobre", "novembre", "décembre", ""};
    for (int month = 0; month <= 13; ++month)
        EXPECT_EQ(TReportFunctions::NameOfTheMonth(month), QString::fromUtf8(expected[month])) << month;
    // -1 cannot index the table, so it is checked apart. Qt compares a null and an empty QString
    // as equal.
    EXPECT_EQ(TReportFunctions::NameOfTheMonth(-1), QString());
}

TEST(ReportFunctions, AmountsInWordsAreRegisteredOnceInSupplement)
{
    report::Report report;
    TReportFunctions::LoadReportFunction(report);
    // Loading a second time into the same report must not add duplicates: two entries are
    // expected, not four.
    TReportFunctions::LoadReportFunction(report);
    ASSERT_EQ(report.functions().entries().size(), 2u);
    const report::UserFunctions::Entry* words = report.functions().find(QStringLiteral("EnLettre"));
    const report::UserFunctions::Entry* euros = report.functions().find(QStringLiteral("EnLettreEUR"));
    ASSERT_NE(words, nullptr);
    ASSERT_NE(euros, nullptr);
    EXPECT_EQ(words->category, QStringLiteral("Supplément"));
    EXPECT_EQ(euros->category, QStringLiteral("Supplément"));
    EXPECT_EQ(words->declaration, QStringLiteral("function EnLettre(N : double;digits : integer=2) : string"));
    EXPECT_EQ(words->description, QStringLiteral("Convertit une valeur numérique en toutes lettres"));
    EXPECT_EQ(euros->declaration, QStringLiteral("function EnLettreEUR(N : double) : string"));
    EXPECT_EQ(euros->description, QStringLiteral("Convertit une valeur numérique en Euros en toutes lettres"));

    // The names differ in case from the registered ones on purpose, as lookup ignores case. The
    // first row leaves out the digits, so the declared default of 2 applies.
    struct Case {
        const char* name;
        QVariantList arguments;
        QString expected;
    } const cases[] = {
        {"ENLETTRE", {1234.5}, TGlobalFunction::FloatToLetter(1234.5, 2)},
        {"EnLettre", {1234.5, 0}, TGlobalFunction::FloatToLetter(1234.5, 0)},
        {"enlettreeur", {21.75}, TGlobalFunction::CurrencyToLetter(21.75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QVariant> value = report.functions().call(QString::fromLatin1(c.name), c.arguments);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toString(), c.expected);
        // Without this check, two empty strings would count as a match.
        EXPECT_FALSE(c.expected.isEmpty());
    }
}
