// The communes and intercommunalities on a database made from the shipped
// schema: the views the lists read, the INSEE numbers that travel as text,
// the deletions with their memberships, the region rule and the rows the
// record pages add.

#include "modules/analysis/UAM021A.h"
#include "modules/analysis/UAM021B.h"
#include "modules/analysis/UAM021C.h"
#include "modules/analysis/UAM021D.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString in a failed comparison as quoted UTF-8 text. GoogleTest finds it
// by argument-dependent lookup, which searches QString's own namespace, the global one. Moved into
// the unnamed namespace below, it would no longer be found.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture for each test, so every test starts from the rows seeded here
// and may change or delete them freely. The rows are uneven on purpose of coverage: commune 01053
// has a region and a membership, while 2A004 has neither, and intercommunality 10 has a visible
// type while 11 has a hidden one.
class CommunesTest : public ::testing::Test {
protected:
    // The members database and environment are already constructed when this body runs, so exec
    // can use the connection at once.
    CommunesTest()
    {
        formtest::ensureApplication();
        // The tests ask the form factory for a window by class name given as text, so each
        // registered name must keep the exact spelling passed to openList.
        TClassRegistry::instance().RegisterWidgetClass<TFAM021A>(QStringLiteral("TFAM021A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM021B>(QStringLiteral("TFAM021B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM021C>(QStringLiteral("TFAM021C"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM021D>(QStringLiteral("TFAM021D"));
        environment.services.allowAll = true;
        // The session is reached through a static accessor and outlives the fixture, so the
        // destructor sets the number back to 0.
        Session::current().userNumber = 1;
        // Puts the organisation in department 01, which decides what the first tab of the communes
        // list shows. This is an update, so it counts on the schema having already put a row in
        // the table.
        exec(QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '01000'"));
        exec(QStringLiteral("insert into REF_DEPARTEMENT (NUM_INSEE_DEPT, LIBELLE_DEPT) values ('01', 'Ain')"));
        // The code 2A cannot be held as a number, which is why department, canton and INSEE codes
        // are text throughout these rows.
        exec(
            QStringLiteral("insert into REF_DEPARTEMENT (NUM_INSEE_DEPT, LIBELLE_DEPT) values ('2A', 'Corse-du-Sud')"));
        exec(QStringLiteral("insert into REF_CANTON (NUM_INSEE_DEPT_CAN, NUM_INSEE_CAN, LIBELLE_CAN) "
                            "values ('01', '0105', 'Bourg-1')"));
        exec(QStringLiteral("insert into REF_CANTON (NUM_INSEE_DEPT_CAN, NUM_INSEE_CAN, LIBELLE_CAN) "
                            "values ('2A', '2A01', 'Ajaccio-1')"));
        exec(QStringLiteral("insert into REF_PRA (NUM_PRA, LIBELLE_PRA) values (1, 'Bresse')"));
        exec(QStringLiteral("insert into REF_PRA (NUM_PRA, LIBELLE_PRA) values (2, 'Dombes')"));
        // Postal codes are stored as integers, so 01000 goes in as 1000. The view has to give the
        // zero back in CODE_POSTAL_CHAR.
        for (const auto& [insee, name, dept, canton, postal] :
             {std::tuple{"01053", "BOURG-EN-BRESSE", "01", "0105", 1000},
              std::tuple{"2A004", "AJACCIO", "2A", "2A01", 20000}}) {
            exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM, "
                                "NUM_INSEE_CANT_COM) values (?, ?, ?, ?)"),
                 {QLatin1String(insee), QLatin1String(name), QLatin1String(dept), QLatin1String(canton)});
            exec(QStringLiteral("insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP, CEDEX_CP) "
                                "values (?, ?, 0)"),
                 {QLatin1String(insee), postal});
        }
        // Only 01053 gets a region. 2A004 is left without one so that a test can follow the first
        // choice of a region as well as a later change.
        exec(QStringLiteral("insert into REF_COM_PRA (NUM_INSEE_COM_PRA, NUM_COM_PRA) values ('01053', 1)"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP, "
                            "VUE_REF_SP) values (260001, 260, 'Communauté de communes', 1, 1)"));
        // The last value, VUE_REF_SP, is 0 here and for 260003, which makes both types hidden.
        // 260002 is used by intercommunality 11, while 260003 is used by none and should never be
        // offered.
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP, "
                            "VUE_REF_SP) values (260002, 260, 'Syndicat', 2, 0)"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP, "
                            "VUE_REF_SP) values (260003, 260, 'Pays', 3, 0)"));
        exec(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_ADM_ICOM, NUM_TYPE_ICOM, LIBELLE_ICOM) "
                            "values (10, '240100883', 260001, 'Grand Bourg')"));
        exec(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_ADM_ICOM, NUM_TYPE_ICOM, LIBELLE_ICOM) "
                            "values (11, '200000000', 260002, 'Syndicat des eaux')"));
        // This is the only membership at the start, so a test that removes it can expect the whole
        // table to be empty.
        exec(QStringLiteral("insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values ('01053', 10)"));
    }
    // The body runs before the members are destroyed, so the windows go while the connection they
    // work on still exists.
    ~CommunesTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        // An object released with deleteLater is normally destroyed only when control returns to
        // an event loop, and none runs here. Sending the deferred deletions now, for all
        // receivers, keeps old windows from reaching the next test, where window() could find
        // them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
    }

    // Runs a statement on the connection the forms also use. Its effect is committed, since
    // value() reads these rows from another connection.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Reads the first value through a second connection. Firebird never shows one connection the
    // uncommitted work of another, so a value found here proves that the form committed its change
    // and did not just post it.
    QString value(const QString& sql, const QVariantList& params = {})
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql, params).toString();
    }
    // Opens a list through the factory, as the application would. The cast gives null when
    // className names a class other than List, so the two must agree.
    template <class List>
    List* openList(const QString& className, const QString& name, const QString& caption)
    {
        auto* list = qobject_cast<List*>(
            TFormFactory::instance().CreateLstData(className, name, caption, 49, true, true, false));
        QCoreApplication::processEvents();
        return list;
    }
    // Searches all widgets of the application, hidden ones included, and returns the first that
    // matches both name and class, or null. An empty name matches any window of the class, so use
    // it only when a single one is open.
    template <class Window>
    static Window* window(const QString& name)
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (name.isEmpty() || widget->objectName() == name)
                if (auto* found = qobject_cast<Window*>(widget))
                    return found;
        return nullptr;
    }
    // Leaves the query on the matching row, and the tests rely on that because the list buttons
    // act on the current row. Values are compared as text, so the integer 11 matches a field that
    // reads "11". When nothing matches, the query is left at its end.
    static bool locate(db::Query* query, const QString& field, const QVariant& value)
    {
        for (query->first(); !query->eof(); query->next())
            if (query->fieldByName(field)->asString() == value.toString())
                return true;
        return false;
    }
    // Opens a commune's record by way of the list and returns its window, or null if none
    // appeared. The window is found by its object name, which is a prefix followed by the key,
    // such as AM021B2A004.
    TFAM021B* openCommune(const QString& insee)
    {
        auto* list = openList<TFAM021A>(QStringLiteral("TFAM021A"), QStringLiteral("FAM021A"),
                                        QStringLiteral("AM021-A:Communes"));
        // The second tab holds the communes of all departments. On the first one 2A004 would not
        // be found, as the organisation is in department 01.
        list->tabCommune->setCurrentIndex(1);
        EXPECT_TRUE(locate(list->QData, QStringLiteral("NUM_INSEE"), insee));
        list->btDetailClick();
        QCoreApplication::processEvents();
        return window<TFAM021B>(QStringLiteral("AM021B") + insee);
    }

    // Declared before environment, which takes its connection. Members are destroyed in reverse
    // order, so the database also outlives the environment.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

// The Firebird function list() joins the rows' values with commas, so a result without a comma
// means a single row. The region view therefore gives 01053 alone and leaves out 2A004, with the
// postal code both as 1000 and as the five-character 01000.
TEST_F(CommunesTest, TheViewsGiveTheTypeLabelAndTheDepartmentsPostalCodes)
{
    EXPECT_EQ(
        value(QStringLiteral("select NUM_ICOM || ':' || NUM_ADM_ICOM || ':' || NUM_TYPE_ICOM || ':' || "
                             "LIBELLE_TYPE_ICOM || ':' || LIBELLE_ICOM from V_REF_COM_INTER where NUM_ICOM = 10")),
        QStringLiteral("10:240100883:260001:Communauté de communes:Grand Bourg"));
    // The organisation of department 01 sees its communes under "Région".
    EXPECT_EQ(value(QStringLiteral("select list(NUM_INSEE || '/' || CODE_POSTAL || '/' || CODE_POSTAL_CHAR || '/' || "
                                   "LIBELLE || '/' || CANTON || '/' || P_REGION_AGR) from V_REF_COMMUNE_CODPOST")),
              QStringLiteral("01053/1000/01000/BOURG-EN-BRESSE/Bourg-1/Bresse"));
    auto* list =
        openList<TFAM021A>(QStringLiteral("TFAM021A"), QStringLiteral("FAM021A"), QStringLiteral("AM021-A:Communes"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->cbActiviteAction->isVisible());
    // One commune on the first tab, 01053, and two once the second tab is chosen: the tab change
    // alone has to reopen the query.
    EXPECT_EQ(list->QData->recordCount(), 1);
    list->tabCommune->setCurrentIndex(1);
    EXPECT_EQ(list->QData->recordCount(), 2);
    // A membership names a known commune.
    EXPECT_THROW(
        exec(QStringLiteral("insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values ('99999', 10)")),
        db::DatabaseError);
}

TEST_F(CommunesTest, AnInseeNumberKeepsOrRegainsItsLeadingZero)
{
    // Length alone does not decide: "1053" gains a zero, but "-1" and the empty key are also
    // shorter than five characters and must come back unchanged, as must a Corsican number with
    // its letter.
    const std::pair<const char*, const char*> cases[] = {{"1053", "01053"},  {"01053", "01053"}, {"2A004", "2A004"},
                                                         {"35238", "35238"}, {"-1", "-1"},       {"", ""}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(TFAM021B::inseeNumber(QLatin1String(key)), QLatin1String(expected)) << key;
}

TEST_F(CommunesTest, CommunesOfDepartment01AndOfCorsicaOpenFromTheList)
{
    // The two communes cover both forms of number: one with a leading zero that is lost if it is
    // ever read as an integer, and one with a letter that cannot be read as an integer at all.
    for (const auto& [insee, name, canton] :
         {std::tuple{"01053", "BOURG-EN-BRESSE", "Bourg-1"}, std::tuple{"2A004", "AJACCIO", "Ajaccio-1"}}) {
        SCOPED_TRACE(insee);
        TFAM021B* record = openCommune(QLatin1String(insee));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->QDetail->fieldByName(QStringLiteral("LIBELLE_COM"))->asString(), QLatin1String(name));
        EXPECT_EQ(record->windowTitle().trimmed(), QLatin1String(name));
        EXPECT_EQ(record->cbCanton->text(), QLatin1String(canton));
        EXPECT_EQ(record->QCodPostal->recordCount(), 1);
    }
    // A number that reached the record as an integer finds it too.
    TFAM021B record;
    // Taken as plain text the key would be 1053, which matches no row, since the table holds
    // 01053. The record has to restore the zero before it searches.
    record.SetData(ruEdit, QVariant(1053), QStringLiteral("NUM_INSEE_COM"), nullptr, 0, QString());
    EXPECT_EQ(record.QDetail->fieldByName(QStringLiteral("LIBELLE_COM"))->asString(),
              QStringLiteral("BOURG-EN-BRESSE"));
}

TEST_F(CommunesTest, DeletingACommuneRemovesItsRowsAndItsMemberships)
{
    auto* list =
        openList<TFAM021A>(QStringLiteral("TFAM021A"), QStringLiteral("FAM021A"), QStringLiteral("AM021-A:Communes"));
    // The delete button works on the current row, so the test stops if the commune was not
    // reached.
    ASSERT_TRUE(locate(list->QData, QStringLiteral("NUM_INSEE"), QStringLiteral("01053")));
    // The answer is laid down before the click because the question is asked and answered inside
    // btDelClick.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Supprimer l'enregistrement ?"));
    // Joins five counts into one text, using the one-row table RDB$DATABASE. The four zeros are
    // the commune, its postal codes, its region and the memberships; the closing 1 is 2A004, which
    // must survive.
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from REF_COMMUNE where NUM_INSEE_COM = '01053') || "
                                   "(select count(*) from REF_COD_POSTAL where NUM_INSEE_COM_CP = '01053') || "
                                   "(select count(*) from REF_COM_PRA where NUM_INSEE_COM_PRA = '01053') || "
                                   "(select count(*) from LIA_COM_INTER) || "
                                   "(select count(*) from REF_COMMUNE) from RDB$DATABASE")),
              QStringLiteral("00001"));
    // The first tab showed only the deleted commune, so zero rows means the list was read again
    // after the deletion.
    EXPECT_EQ(list->QData->recordCount(), 0);
}

TEST_F(CommunesTest, TheRegionChoiceAddsThenChangesTheCommunesRegionRow)
{
    TFAM021B* record = openCommune(QStringLiteral("2A004"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->cbPra->text(), QString());
    // 2A004 has no region row yet, so this choice has to insert one. The choice of 1 further down
    // has to change that same row.
    record->chooseRegion(2);
    record->btEnregDetClick();
    // With list(), a second row would show as "1,2" or "2,1". A single number in both checks
    // proves that the commune keeps one region row.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_COM_PRA) from REF_COM_PRA where NUM_INSEE_COM_PRA = '2A004'")),
              QStringLiteral("2"));
    EXPECT_EQ(record->cbPra->text(), QStringLiteral("Dombes"));
    record->chooseRegion(1);
    record->btOkClick();
    EXPECT_EQ(value(QStringLiteral("select list(NUM_COM_PRA) from REF_COM_PRA where NUM_INSEE_COM_PRA = '2A004'")),
              QStringLiteral("1"));
}

TEST_F(CommunesTest, ANewPostalCodeAndANewMembershipGetTheCommunesNumber)
{
    TFAM021B* record = openCommune(QStringLiteral("01053"));
    ASSERT_NE(record, nullptr);
    record->pcCommune->setCurrentIndex(1);
    // Only the postal code is filled in by hand. The commune's number and the CEDEX value must be
    // supplied by the record, which the text 01053/1001/0 checks after saving.
    record->QCodPostal->append();
    record->QCodPostal->fieldByName(QStringLiteral("CODE_POSTAL_CP"))->setValue(1001);
    record->QCodPostal->post();
    record->pcCommune->setCurrentIndex(2);
    // The membership row stores just the intercommunality's number, 10, and the label comes from a
    // lookup.
    EXPECT_EQ(record->QLiaInter->fieldByName(QStringLiteral("LIB_ICOM_LIA"))->asString(),
              QStringLiteral("Grand Bourg"));
    record->QLiaInter->append();
    record->QLiaInter->fieldByName(QStringLiteral("NUM_ICOM_LIA"))->setValue(11);
    record->QLiaInter->post();
    // Fixes the size of the picture saved next. The picture goes beside the test program, and
    // save() returns false when it cannot be written, which fails the test.
    record->resize(640, 360);
    EXPECT_TRUE(record->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("commune-intercommunalities.png"))));
    record->btOkClick();
    // The inner select sorts the rows before list() joins them, so that the expected text does not
    // depend on the order in which they are stored.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_INSEE_COM_CP || '/' || CODE_POSTAL_CP || '/' || CEDEX_CP) from "
                                   "(select * from REF_COD_POSTAL where NUM_INSEE_COM_CP = '01053' order by 2)")),
              QStringLiteral("01053/1000/0,01053/1001/0"));
    EXPECT_EQ(value(QStringLiteral("select list(NUM_ICOM_LIA) from (select * from LIA_COM_INTER where "
                                   "NUM_INSEE_COM_LIA = '01053' order by 2)")),
              QStringLiteral("10,11"));
}

TEST_F(CommunesTest, TheIntercommunalitiesListOpensRecordsAndDeletesWithTheMemberships)
{
    auto* list = openList<TFAM021C>(QStringLiteral("TFAM021C"), QStringLiteral("FAM021C"),
                                    QStringLiteral("AM021-C:InterCommunalités"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->btImport->isEnabled());
    EXPECT_EQ(list->QData->fieldByName(QStringLiteral("LIBELLE_ICOM"))->asString(), QStringLiteral("Grand Bourg"));
    // No row is searched for first: the check above has just shown that the list stands on
    // intercommunality 10.
    list->btDetailClick();
    QCoreApplication::processEvents();
    auto* record = window<TFAM021D>(QStringLiteral("AM021D10"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->windowTitle().trimmed(), QStringLiteral("Grand Bourg"));
    EXPECT_EQ(record->QCommunes->fieldByName(QStringLiteral("LIBELLE_COM"))->asString(),
              QStringLiteral("BOURG-EN-BRESSE"));
    // The hidden types are offered only to the intercommunality of that type.
    EXPECT_EQ(record->QType->recordCount(), 1);
    record->pcInter->setCurrentIndex(1);
    record->QCommunes->append();
    // Only the commune's number is entered. The record supplies its own number, 10, and the label
    // AJACCIO must be readable as soon as the row is posted.
    record->QCommunes->fieldByName(QStringLiteral("NUM_INSEE_COM_LIA"))->setValue(QStringLiteral("2A004"));
    record->QCommunes->post();
    EXPECT_EQ(record->QCommunes->fieldByName(QStringLiteral("LIBELLE_COM"))->asString(), QStringLiteral("AJACCIO"));
    record->btOkClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("select list(NUM_INSEE_COM_LIA) from (select * from LIA_COM_INTER where "
                                   "NUM_ICOM_LIA = 10 order by 1)")),
              QStringLiteral("01053,2A004"));

    ASSERT_TRUE(locate(list->QData, QStringLiteral("NUM_ICOM"), 11));
    list->btDetailClick();
    QCoreApplication::processEvents();
    auto* hidden = window<TFAM021D>(QStringLiteral("AM021D11"));
    ASSERT_NE(hidden, nullptr);
    // Two types are offered here: the visible 260001 and this intercommunality's own hidden
    // 260002. Without its own type in the list, cbType could not show "Syndicat". 260003 stays
    // out.
    EXPECT_EQ(hidden->QType->recordCount(), 2);
    EXPECT_EQ(hidden->cbType->text(), QStringLiteral("Syndicat"));
    hidden->closeWindow();

    // The list was last placed on 11, so it must be brought back to 10 before the deletion.
    ASSERT_TRUE(locate(list->QData, QStringLiteral("NUM_ICOM"), 10));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    // Intercommunality 10 had two memberships by now, 01053 and 2A004. Both must go with it, while
    // 11 remains, hence 1:0.
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from REF_COM_INTER) || ':' || "
                                   "(select count(*) from LIA_COM_INTER) from RDB$DATABASE")),
              QStringLiteral("1:0"));
}

TEST_F(CommunesTest, ANewIntercommunalityTakesItsNumberAndTooLongTextsAreRefusedInFrench)
{
    auto* list = openList<TFAM021C>(QStringLiteral("TFAM021C"), QStringLiteral("FAM021C"),
                                    QStringLiteral("AM021-C:InterCommunalités"));
    list->btAddClick();
    QCoreApplication::processEvents();
    auto* record = window<TFAM021D>(QString()); // the only one open
    ASSERT_NE(record, nullptr);
    // One character more than the 100 the field accepts, the smallest length that must be refused.
    record->QDetail->fieldByName(QStringLiteral("LIBELLE_ICOM"))->setValue(QString(101, u'x'));
    // EXPECT_THROW checks only the type of the exception. The inner try reads the message first
    // and then throws the same exception again for the outer check.
    EXPECT_THROW(
        {
            try {
                record->btEnregDetClick();
            } catch (const db::DatabaseError& error) {
                EXPECT_EQ(
                    QString::fromUtf8(error.what()),
                    QStringLiteral("Le champ « Nom de l'InterCommunalité » ne peut pas dépasser 100 caractères."));
                throw;
            }
        },
        db::DatabaseError);
    // The refused text is still in the field, so the user can correct it and save again in the
    // same window, as the next lines do.
    EXPECT_EQ(record->QDetail->fieldByName(QStringLiteral("LIBELLE_ICOM"))->asString(), QString(101, u'x'));
    record->QDetail->fieldByName(QStringLiteral("LIBELLE_ICOM"))->setValue(QStringLiteral("Nouvelle"));
    record->QDetail->fieldByName(QStringLiteral("NUM_TYPE_ICOM"))->setValue(260001);
    record->btOkClick();
    // The new number is not known in advance, so the test asks only that it is neither 10 nor 11.
    // A null number would fail too, because a null compared with "not in" does not count as true.
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_COM_INTER where LIBELLE_ICOM = 'Nouvelle' and "
                                   "NUM_ICOM not in (10, 11)")),
              QStringLiteral("1"));
}

TEST_F(CommunesTest, ANewCommuneIsSavedWithItsRegionAndThenTakesPostalCodes)
{
    auto* list =
        openList<TFAM021A>(QStringLiteral("TFAM021A"), QStringLiteral("FAM021A"), QStringLiteral("AM021-A:Communes"));
    list->btAddClick();
    QCoreApplication::processEvents();
    // The name of a new record's window is not known here, so the search goes by class alone.
    auto* record = window<TFAM021B>(QString());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->windowTitle().trimmed(), QStringLiteral("Nouvelle Commune"));
    record->QDetail->fieldByName(QStringLiteral("NUM_INSEE_COM"))->setValue(QStringLiteral("01004"));
    record->QDetail->fieldByName(QStringLiteral("LIBELLE_COM"))->setValue(QStringLiteral("AMBERIEU-EN-BUGEY"));
    record->QDetail->fieldByName(QStringLiteral("NUM_INSEE_DEPT_COM"))->setValue(QStringLiteral("01"));
    // The cantons offered depend on the department just set. With 01 chosen, one of the two seeded
    // cantons remains.
    record->reopenCantons();
    EXPECT_EQ(record->QCanton->recordCount(), 1);
    // The region is chosen while the commune has no row in the database yet, so the record must
    // hold the choice until the commune is saved.
    record->chooseRegion(2);
    // Leaving the first page saves the new commune, so that the other pages' rows can name it.
    record->pcCommune->setCurrentIndex(1);
    EXPECT_EQ(record->pcCommune->currentIndex(), 1);
    // Read from another connection before OK is pressed, so the change of page by itself must have
    // committed the commune.
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_COM from REF_COMMUNE where NUM_INSEE_COM = '01004'")),
              QStringLiteral("AMBERIEU-EN-BUGEY"));
    record->QCodPostal->append();
    record->QCodPostal->fieldByName(QStringLiteral("CODE_POSTAL_CP"))->setValue(1500);
    record->QCodPostal->post();
    record->btOkClick();
    EXPECT_EQ(value(QStringLiteral("select list(NUM_COM_PRA) from REF_COM_PRA where NUM_INSEE_COM_PRA = '01004'")),
              QStringLiteral("2"));
    // Checks the saved rows together through the view: 1500 becomes 01500, and region 2 reads as
    // Dombes.
    EXPECT_EQ(value(QStringLiteral("select CODE_POSTAL || '/' || CODE_POSTAL_CHAR || '/' || P_REGION_AGR from "
                                   "V_REF_COMMUNE_CODPOST where NUM_INSEE = '01004'")),
              QStringLiteral("1500/01500/Dombes"));
}

// Unlike the test before, no change of page saves the commune first. One press of OK must store
// both the commune and the region chosen for it.
TEST_F(CommunesTest, ANewCommuneSavedAtOnceKeepsItsRegion)
{
    // Built directly, without the list or the factory, so SetData does the work of putting it in
    // append mode.
    TFAM021B record;
    record.SetData(ruAppend, TRecordKey::newRecord(QStringLiteral("NUM_INSEE_COM")), nullptr);
    record.QDetail->fieldByName(QStringLiteral("NUM_INSEE_COM"))->setValue(QStringLiteral("01005"));
    record.QDetail->fieldByName(QStringLiteral("LIBELLE_COM"))->setValue(QStringLiteral("AMBERIEUX-EN-DOMBES"));
    record.chooseRegion(1);
    record.btOkClick();
    EXPECT_EQ(value(QStringLiteral("select list(NUM_COM_PRA) from REF_COM_PRA where NUM_INSEE_COM_PRA = '01005'")),
              QStringLiteral("1"));
}
