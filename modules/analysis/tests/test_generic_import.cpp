// The generic import without its window, on a database made from the shipped
// schema and SQLite sources made by the test: the cleaning and conversion of
// values, the duplicate search (individuals with case, companies without,
// an empty birth date matching none), the four answers, and the follow-ups
// with their contact resolution, fixed values and attribute rows.

#include "modules/analysis/GenericImport.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UAttribTableGenerator.h"
#include "db/testing/committed_statement.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/extdb/connection_string.h"
#include "platform/extdb/source.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

// GoogleTest finds this overload through the namespace of QString, which is the global one, so it
// must stay outside the unnamed namespace below. With it a failed comparison prints readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

using Mapping = GenericImport::Mapping;

// Gives each test a new target database and an empty SQLite file to import from. A test fills the
// source, prepares the mapping rows and calls run, whose callbacks gather what the import reports
// in the lists below. It then compares those lists, and the rows read back through another
// connection.
class GenericImportTest : public ::testing::Test {
protected:
    GenericImportTest()
    {
        formtest::ensureApplication();
        // The import writes this name into CONS_MOD_INDIV of the contacts it adds. The session is
        // shared by the whole program, so the destructor puts both fields back.
        Session::current().userFullName = QStringLiteral("Paul MARTIN");
        Session::current().departmentCode = QStringLiteral("01");
        // Reference rows for the conversions: a commune, a legal form in category 201 and a
        // nationality in category 105.
        exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('01053', 'BOURG')"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (201099, 201, "
                            "'GAEC')"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (105099, 105, "
                            "'Française')"));
        // SQLite expects the path in UTF-8 and creates the file when it is not there.
        sqlite3_open(sourcePath().toUtf8().constData(), &m_sqlite);
    }
    ~GenericImportTest() override
    {
        // The destructor body runs before the members are destroyed, so the file is closed before
        // its temporary folder is deleted.
        sqlite3_close(m_sqlite);
        Session::current().userFullName.clear();
        Session::current().departmentCode = QStringLiteral("00");
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Reads the first value through a new connection, which sees committed data alone. A value
    // found here was therefore really committed, not just written.
    QString stored(const QString& sql)
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }
    // One call may hold several statements separated by semicolons. A failed ASSERT leaves this
    // helper and not the test that called it, but the test is still marked as failed.
    void source(const char* sql)
    {
        ASSERT_EQ(sqlite3_exec(m_sqlite, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    QString sourcePath() const { return m_folder.path() + QStringLiteral("/source.db"); }

    // Starts from the import's own list of rows and fills in a source column or a fixed value by
    // destination name. A destination that is not in the list is passed over without a word, so a
    // misspelt one shows up only in the results.
    static QList<Mapping> individuals(std::initializer_list<std::pair<const char*, const char*>> sources,
                                      std::initializer_list<std::pair<const char*, const char*>> values = {})
    {
        QList<Mapping> rows = GenericImport::individualRows();
        for (Mapping& row : rows) {
            for (const auto& [destination, column] : sources)
                if (row.destination == QLatin1String(destination))
                    row.source = QLatin1String(column);
            for (const auto& [destination, value] : values)
                if (row.destination == QLatin1String(destination))
                    row.value = QString::fromUtf8(value);
        }
        return rows;
    }

    // Runs an import in one transaction, committed at the end.
    void run(const std::function<void(GenericImport&, extdb::Source&)>& body)
    {
        // When the body throws, the commit below is not reached. The lookup transaction is not
        // started here and may never have been used, which is why it is committed only if active.
        db::Transaction transaction(database.connection.get());
        transaction.start();
        db::Transaction lookup(database.connection.get());
        GenericImport import(*database.connection, transaction, lookup,
                             {[this](const QString& line) { lines << line; },
                              [this](const QString& label, qint64 total) { stages << label + QString::number(total); },
                              [](qint64) {},
                              [this](const QString& question) {
                                  // The question is noted before it is answered. Answers are taken
                                  // in order, and once the list is empty each further question
                                  // gets No.
                                  questions << question;
                                  return answers.isEmpty() ? ui::MessageAnswer::No : answers.takeFirst();
                              },
                              [this](const QString& warning) { warnings << warning; }});
        extdb::Source outside(extdb::sqliteConnectionString(sourcePath()));
        body(import, outside);
        transaction.commit();
        if (lookup.active())
            lookup.commit();
    }

    formtest::FormTestDatabase database;
    QTemporaryDir m_folder;
    sqlite3* m_sqlite = nullptr;
    // These lists grow over every run of a test, so a test that runs several imports must clear
    // what it counts.
    QStringList lines;
    QStringList stages;
    QStringList questions;
    QStringList warnings;
    QList<ui::MessageAnswer> answers;
};

} // namespace

TEST_F(GenericImportTest, ValuesAreCleanedAndConvertedAsTheTablesSay)
{
    struct TrimCase {
        QVariant value;
        QVariant expected;
    };
    // Blanks at the end go, while a tab or leading blanks stay. Null and numbers come back as they
    // were.
    const TrimCase trims[] = {
        {QStringLiteral("MARTIN   "), QStringLiteral("MARTIN")},
        {QStringLiteral("MARTIN\t"), QStringLiteral("MARTIN\t")},
        {QStringLiteral("  MARTIN"), QStringLiteral("  MARTIN")},
        {QVariant(), QVariant()},
        {QString(), QString()},
        {QVariant(12), QVariant(12)},
    };
    for (const TrimCase& c : trims)
        EXPECT_EQ(GenericImport::TrimImportValue(c.value), c.expected) << c.value.toString().toStdString();

    struct ConvertCase {
        const char* destination;
        QVariant value;
        QVariant expected;
    };
    // A value that does not fit its column becomes null and raises no error. The reference 105099
    // shows that the category counts: it exists, so it is accepted as a nationality, but it is
    // refused as a legal form. The letter for the sex must be a capital.
    const ConvertCase converts[] = {
        {"SEXE_INDIV", QStringLiteral("M"), QStringLiteral("M")},
        {"SEXE_INDIV", QStringLiteral("F"), QStringLiteral("F")},
        {"SEXE_INDIV", QStringLiteral("m"), QVariant()},
        {"FORMJUR_INDIV", QStringLiteral("201099"), QStringLiteral("201099")},
        {"FORMJUR_INDIV", QStringLiteral("105099"), QVariant()}, // another category
        {"FORMJUR_INDIV", QStringLiteral("GAEC"), QVariant()}, // not a number
        {"NUM_NAT_INDIV", QStringLiteral("105099"), QStringLiteral("105099")},
        {"NUM_TITRE_INDIV", QStringLiteral("999"), QVariant()},
        {"NUM_INSEE_COMMUNE_INDIV", QStringLiteral("01053"), QStringLiteral("01053")},
        {"NUM_INSEE_COMMUNE_INDIV", QStringLiteral("99999"), QVariant()},
        {"RUE_INDIV", QStringLiteral("rue des Prés"), QStringLiteral("rue des Prés")},
    };
    db::Transaction transaction(database.connection.get());
    db::Transaction lookup(database.connection.get());
    // Conversion is called by itself here, so no callbacks are given.
    GenericImport import(*database.connection, transaction, lookup, {});
    for (const ConvertCase& c : converts)
        EXPECT_EQ(import.ConvertIndivValue(QLatin1String(c.destination), c.value), c.expected)
            << c.destination << " " << c.value.toString().toStdString();
}

TEST_F(GenericImportTest, ExistingContactsAreRecognisedIndividualsWithCaseCompaniesWithout)
{
    // Three known contacts: 10 has a birth date, 11 has none and 12 is a company.
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV, "
                        "DAT_NAISS_INDIV) values (10, 'A001', 0, 'MARTIN', 'Claire', '1980-05-01')"));
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV) "
                        "values (11, 'A001', 0, 'DURAND', 'Paul')"));
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) values (12, "
                        "'A001', 1, 'GAEC DU PRE')"));
    // Row 1 matches contact 10 once its trailing blank is gone, and row 2 does not because of its
    // case. Row 3 has no birth date and finds 11, which has none either. Row 4 finds the company
    // despite its case. Row 5 has a blank name and is skipped. Row 7 repeats row 6, so the search
    // must see contacts added earlier in the same run.
    source("create table \"Mes individus\" (ID integer, NOM text, PRENOM text, NAISS text, SOC integer);"
           "insert into \"Mes individus\" values (1, 'MARTIN ', 'Claire', '01/05/1980', 0);"
           "insert into \"Mes individus\" values (2, 'martin', 'Claire', '01/05/1980', 0);"
           "insert into \"Mes individus\" values (3, 'DURAND', 'Paul', null, 0);"
           "insert into \"Mes individus\" values (4, 'Gaec du Pre', null, null, 1);"
           "insert into \"Mes individus\" values (5, '   ', 'Vide', null, 0);"
           "insert into \"Mes individus\" values (6, 'NOUVEAU', 'Jean', '02/03/1990', 0);"
           "insert into \"Mes individus\" values (7, 'NOUVEAU', 'Jean', '02/03/1990', 0);");
    // The sex has no source column; the fixed value M goes to every contact added.
    const QList<Mapping> rows = individuals({{"ID_IMPORT_INDIV", "ID"},
                                             {"NOM_INDIV", "NOM"},
                                             {"PNOM_INDIV", "PRENOM"},
                                             {"DAT_NAISS_INDIV", "NAISS"},
                                             {"EST_SOC_INDIV", "SOC"}},
                                            {{"SEXE_INDIV", "M"}});
    // No answers are queued, so each duplicate is answered No, which updates the known contact
    // instead of adding another.
    run([&](GenericImport& import, extdb::Source& outside) {
        import.importIndividuals(&outside, QStringLiteral("Mes individus"), rows);
    });
    EXPECT_EQ(questions,
              (QStringList{GenericImport::duplicateQuestion(QStringLiteral("MARTIN")),
                           GenericImport::duplicateQuestion(QStringLiteral("DURAND")),
                           GenericImport::duplicateQuestion(QStringLiteral("Gaec du Pre")),
                           GenericImport::duplicateQuestion(QStringLiteral("NOUVEAU"))}));
    // The wording is spelled out once here, as the list above takes it from the same function that
    // the import may use.
    EXPECT_EQ(questions.first(), QStringLiteral("l'individu MARTIN existe déjà \nVoulez vous l'ajouter quand même ?"));
    // The total counts the rows of the source, including the one with a blank name that is skipped
    // later.
    EXPECT_EQ(stages, QStringList{GenericImport::IndividualsStage + QStringLiteral("7")});
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("#1: Mise à jour de MARTIN Claire réalisée."),
                           QStringLiteral("#2: Importation de martin Claire réalisée."),
                           QStringLiteral("#3: Mise à jour de DURAND Paul réalisée."),
                           QStringLiteral("#4: Mise à jour de Gaec du Pre  réalisée."),
                           QStringLiteral("#6: Importation de NOUVEAU Jean réalisée."),
                           QStringLiteral("#7: Mise à jour de NOUVEAU Jean réalisée.")}));
    // Kept contacts carry the source's identifier; new ones their defaults.
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_INDIV || '=' || ID_IMPORT_INDIV, ' ') from (select * from "
                                    "GEN_INDIV where NUM_INDIV in (10, 11, 12) order by NUM_INDIV)")),
              QStringLiteral("10=1 11=3 12=4"));
    // The inner select fixes the order in which the values are joined. Dates are read day first:
    // 02/03/1990 is stored as 1990-03-02. NOUVEAU appears once and with identifier 6, so row 7
    // neither added a contact nor replaced the identifier.
    EXPECT_EQ(stored(QStringLiteral("select list(NOM_INDIV || '/' || ID_IMPORT_INDIV || '/' || COD_SIT_INDIV || '/' || "
                                    "SEXE_INDIV || '/' || CONS_MOD_INDIV || '/' || ARCHIVE_INDIV || '/' || "
                                    "DAT_NAISS_INDIV, ' ') from (select * from GEN_INDIV where NUM_INDIV not in (10, "
                                    "11, 12) order by ID_IMPORT_INDIV)")),
              QStringLiteral("martin/2/A001/M/Paul MARTIN/0/1980-05-01 NOUVEAU/6/A001/M/Paul MARTIN/0/1990-03-02"));
}

TEST_F(GenericImportTest, TheFourAnswersAsScripts)
{
    // Neither this contact nor the source rows have a birth date, so all four rows match it.
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, NOM_INDIV, PNOM_INDIV) values (10, 'A001', "
                        "'MARTIN', 'Claire')"));
    source("create table T (ID integer, NOM text, PRENOM text, NAISS text);"
           "insert into T values (1, 'MARTIN', 'Claire', null);"
           "insert into T values (2, 'MARTIN', 'Claire', null);"
           "insert into T values (3, 'MARTIN', 'Claire', null);"
           "insert into T values (4, 'MARTIN', 'Claire', null);");
    // The answers to give, then how many questions they should lead to and how many contacts
    // should be added.
    struct Case {
        QList<ui::MessageAnswer> script;
        int questions;
        int added;
    };
    using A = ui::MessageAnswer;
    // An answer for all ends the questions. With Yes then NoToAll, row 1 is added and rows 2 to 4
    // are not: two questions, one contact. With No then YesToAll, row 1 is kept out and the other
    // three are added: two questions, three contacts.
    const Case cases[] = {
        {{A::YesToAll}, 1, 4},        {{A::NoToAll}, 1, 0},         {{A::No, A::No, A::No, A::No}, 4, 0},
        {{A::Yes, A::NoToAll}, 2, 1}, {{A::No, A::YesToAll}, 2, 3},
    };
    const QList<Mapping> rows = individuals(
        {{"ID_IMPORT_INDIV", "ID"}, {"NOM_INDIV", "NOM"}, {"PNOM_INDIV", "PRENOM"}, {"DAT_NAISS_INDIV", "NAISS"}});
    for (const Case& c : cases) {
        answers = c.script;
        questions.clear();
        // Every run makes a new import object, so an answer for all given in one case does not
        // carry over to the next.
        run([&](GenericImport& import, extdb::Source& outside) {
            import.importIndividuals(&outside, QStringLiteral("T"), rows);
        });
        EXPECT_EQ(questions.size(), c.questions);
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV <> 10")),
                  QString::number(c.added));
        // Returns to the single starting contact, so that the next case meets the same duplicates.
        exec(QStringLiteral("delete from GEN_INDIV where NUM_INDIV <> 10"));
        // A row answered No may have left its identifier on contact 10, so that is cleared as
        // well.
        exec(QStringLiteral("update GEN_INDIV set ID_IMPORT_INDIV = null"));
    }
}

TEST_F(GenericImportTest, ANonNumericIdentifierFailsOnItsFirstRowAndNoTableGivesItsLine)
{
    // The identifier column is text here, so SQLite hands over a value that is no number.
    source("create table T (ID text, NOM text, PRENOM text, NAISS text);"
           "insert into T values ('A12', 'MARTIN', 'Claire', null);");
    const QList<Mapping> rows = individuals(
        {{"ID_IMPORT_INDIV", "ID"}, {"NOM_INDIV", "NOM"}, {"PNOM_INDIV", "PRENOM"}, {"DAT_NAISS_INDIV", "NAISS"}});
    // The error passes out through run before its commit, so nothing of this import is committed.
    EXPECT_THROW(run([&](GenericImport& import, extdb::Source& outside) {
                     import.importIndividuals(&outside, QStringLiteral("T"), rows);
                 }),
                 db::DatabaseError);
    // Without a source each import writes its one line and returns; the null pointer must not be
    // followed.
    run([&](GenericImport& import, extdb::Source&) {
        import.importIndividuals(nullptr, QString(), rows);
        import.importFollowUps(nullptr, QString(), {}, 900050);
    });
    // The list holds these two lines and nothing else, so the failed run above reported no
    // imported row.
    EXPECT_EQ(lines, (QStringList{GenericImport::NoIndividualsLine, GenericImport::NoFollowUpsLine}));
}

TEST_F(GenericImportTest, FollowUpsFindTheirContactFixedValuesWinAndAttributesAreStored)
{
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900050, 900, "
                        "'Import')"));
    exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900050, 'IMP')"));
    // Each item becomes a column of the type's attribute table, named after its number: 501 gives
    // C_501 in ATTR_900050.
    exec(QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, "
                        "ORDER_MOD_DON) values (501, 900050, 'Date d''entrée', 'Date', 1)"));
    exec(QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, "
                        "ORDER_MOD_DON) values (502, 900050, 'Aidé', 'Oui/Non', 2)"));
    exec(QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, "
                        "ORDER_MOD_DON) values (503, 900050, 'Remarque', 'Texte', 3)"));
    // Creates the attribute table from the items, so it must come after them and before the import
    // that writes to it.
    TAttribTableGenerator::run(*database.connection, {QStringLiteral("USERPUBLIC"), QString()});
    // The two contacts are found in different ways. The source's 77 is the import identifier of
    // contact 20, while 5000 is a contact number itself.
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, NOM_INDIV, ID_IMPORT_INDIV) values (20, "
                        "'A001', 'MARTIN', '77')"));
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, NOM_INDIV) values (5000, 'A001', 'DURAND')"));
    // Row 3 has empty attributes throughout, row 4 names a contact that does not exist, and row 5
    // would be valid but comes after it.
    source("create table SUIVIS (INDIV integer, DEBUT text, ADM text, ENTREE text, AIDE text, REM text);"
           "insert into SUIVIS values (77, '07/03/2009', 'S1', '07/03/2009', 'Vrai', 'a');"
           "insert into SUIVIS values (5000, null, 'S2', null, 'Faux', null);"
           "insert into SUIVIS values (77, '01/01/2010', 'S3', null, null, '');"
           "insert into SUIVIS values (9999, '01/01/2010', 'S4', null, 'Vrai', null);"
           "insert into SUIVIS values (77, '01/01/2010', 'S5', null, 'Vrai', null);");

    // The mapping rows are read in a transaction of their own, finished before run opens another
    // on the same connection.
    db::Transaction read(database.connection.get());
    QList<Mapping> rows = GenericImport::followUpRows(*database.connection, read, 900050);
    read.commit();
    QStringList destinations;
    for (const Mapping& row : rows)
        destinations << row.destination + QLatin1Char('|') + row.comment;
    // The first seven rows describe the follow-up itself; those of the attributes come after them,
    // in the order of the items.
    EXPECT_EQ(destinations.mid(7),
              (QStringList{QStringLiteral("C_501|( Date ) Date d'entrée"), QStringLiteral("C_502|( Oui/Non ) Aidé"),
                           QStringLiteral("C_503|( Texte ) Remarque")}));
    // The type's number is already filled in as a fixed value. The index relies on the order in
    // which followUpRows builds its list.
    EXPECT_EQ(rows[3].value, QStringLiteral("900050"));
    for (Mapping& row : rows) {
        if (row.destination == QLatin1String("NUM_INDIV_SUIV"))
            row.source = QStringLiteral("INDIV");
        if (row.destination == QLatin1String("DATE_DEB_SUIV"))
            row.source = QStringLiteral("DEBUT");
        // A fixed value without a source column is given to every follow-up.
        if (row.destination == QLatin1String("NUM_CONS_SUIV"))
            row.value = QStringLiteral("1");
        // Both are set on purpose of the check below: the fixed value must win, so FIXE is stored
        // and S1 to S5 are not.
        if (row.destination == QLatin1String("NUM_ADM_SUIV")) {
            row.source = QStringLiteral("ADM");
            row.value = QStringLiteral("FIXE");
        }
        if (row.destination == QLatin1String("C_501"))
            row.source = QStringLiteral("ENTREE");
        if (row.destination == QLatin1String("C_502"))
            row.source = QStringLiteral("AIDE");
        if (row.destination == QLatin1String("C_503")) {
            row.source = QStringLiteral("REM");
            row.value = QStringLiteral("jamais"); // fixed values of attribute rows are not used
        }
    }
    run([&](GenericImport& import, extdb::Source& outside) {
        import.importFollowUps(&outside, QStringLiteral("SUIVIS"), rows, 900050);
    });
    // Contact 9999 stops the import with this warning, and row 5 is not read in its place.
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("Erreur sur l'importation de dossiers :\nl'individu n°9999 n'existe "
                                         "pas !\n\nImportation annulée !\n")});
    // The three follow-ups before the unknown contact remain, because the import returns normally
    // and run commits what it had written.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("#1: Importation du suivi N°")));
    // The contact numbers come out as 20, 5000 and 20: the first and third were resolved from 77,
    // the second taken as it stood.
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_INDIV_SUIV || '/' || NUM_ADM_SUIV || '/' || NUM_CONS_SUIV || "
                                    "'/' || NUM_ACT_SUIV || '/' || SEQ_INDIV_SUIV, ' ') from (select * from "
                                    "GEN_SUIVI_INDIV order by NUM_SUIV)")),
              QStringLiteral("20/FIXE/1/900050/0 5000/FIXE/1/900050/0 20/FIXE/1/900050/0"));
    // The earliest date is that of row 1, again read day first: 07/03/2009 is the 7th of March.
    EXPECT_EQ(stored(QStringLiteral("select min(DATE_DEB_SUIV) from GEN_SUIVI_INDIV")), QStringLiteral("2009-03-07"));
    // Two attribute rows for three follow-ups. Row 1 is stored with Vrai as 1, and row 2 keeps its
    // Faux as 0, which counts as a value. Row 3 had nothing but nulls and an empty text, so it has
    // no attribute row and the join leaves it out.
    EXPECT_EQ(stored(QStringLiteral("select list(coalesce(C_501, '-') || '/' || coalesce(C_502, '-') || '/' || "
                                    "coalesce(C_503, '-'), ' ') from (select a.* from ATTR_900050 a join "
                                    "GEN_SUIVI_INDIV s on s.NUM_SUIV = a.NUM_SUIV order by a.NUM_SUIV)")),
              QStringLiteral("2009-03-07/1/a -/0/-"));
}
