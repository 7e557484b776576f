// The windows whose grids write each post at once, over a change the server
// refuses: the refusal reaches the user, the change is dropped so that the
// next one is stored, and "Ok" never closes as a success over a change that
// was not stored.

#include "modules/admin/UAM011A.h"
#include "modules/admin/UAM012C.h"
#include "modules/admin/UAM012F.h"
#include "modules/analysis/UAM022D.h"
#include "modules/web/UAM015C.h"
#include "modules/web/UAM015D.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One window: how it opens, the grid that writes each post, a change the
// server refuses or stores, and its "Ok".
struct RefusedChangeCase {
    const char* window;
    // Whoever opens the window decides its ownership: dialogs are kept by the test, while a record
    // window frees itself on "Ok". The query returned by rows belongs to the window and must not
    // be used once that is gone.
    std::function<QWidget*()> open;
    std::function<db::Query*(QWidget*)> rows;
    // Leaves the row in edit or insert state without posting it, so that the caller can send it
    // either by post() or through "Ok". With stored false it enters the change to be refused.
    std::function<void(db::Query&, bool stored)> enter;
    std::function<void(QWidget*)> ok;
    QString storedCount; // what the stored change leaves committed: 1 row
    QString refusedCount; // what the refused one would: 0 rows
};

class RefusedChangesTest : public ::testing::Test {
protected:
    // Prepares what the cases share: the record classes, user 2 as the current user, two expense
    // types, a coefficient already in force and group 2.
    RefusedChangesTest()
    {
        formtest::ensureApplication();
        // openRecord asks the factory for a window by class name, so both record classes are
        // registered before a case opens one.
        TClassRegistry::instance().RegisterWidgetClass<TFAM012C>(QStringLiteral("TFAM012C"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM012F>(QStringLiteral("TFAM012F"));
        environment.main->setLockDatabase(database.connection.get(), 1);
        // The expected counts depend on this number: the user's own favourites must be stored
        // under NUM_CONS 2.
        Session::current().userNumber = 2;
        database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET NICKNAME_CONS = 'TAM_0_' || NUM_CONS"));
        database.exec(QStringLiteral("INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                                     "VALUES (923000, 923, 'Kilomètres', 1)"));
        database.exec(QStringLiteral("INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                                     "VALUES (923001, 923, 'Repas', 2)"));
        // This row takes the key that the refused coefficient repeats: expense 923000, user 1, 1
        // January 2026. Expense 923001 has no coefficient yet, so it is free for the stored one.
        database.exec(QStringLiteral("INSERT INTO REF_PLAN_FRAIS_CONS (DATE_DEB_PFC, NUM_CONS_PFC, NUM_FRAIS_PFC, "
                                     "DEFAULT_PFC) VALUES ('2026-01-01', 1, 923000, 0.412)"));
        database.exec(QStringLiteral("UPDATE OR INSERT INTO GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) VALUES (2, "
                                     "'Conseillers') MATCHING (NUM_GRP)"));
    }
    // The session outlives the fixture, so the user number is reset for the tests that follow.
    ~RefusedChangesTest() override { Session::current().userNumber = 0; }

    // A separate connection sees committed rows only. Asking through the window's own connection
    // could count a change that was written but never committed.
    int committed(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toInt();
    }

    // A record window is closed (and freed) by its "Ok"; a dialog is accepted.
    static bool closedAsSuccess(const QPointer<QWidget>& window)
    {
        // A window released with deleteLater() exists until its deferred deletion is processed.
        // Forcing that here lets the QPointer turn null; without it a closed record window would
        // still look open. A window that still exists counts as closed only if it is an accepted
        // dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!window)
            return true;
        auto* dialog = qobject_cast<QDialog*>(window.data());
        return dialog && dialog->result() == QDialog::Accepted;
    }

    // The class name serves both to find the class and, without its first letter, as another
    // argument: "TFAM012C" gives "FAM012C". If the factory makes nothing or another type, the
    // result is null and the test stops at its check on the window.
    template <class Record>
    static Record* openRecord(const char* className, int number, const char* keyField)
    {
        return qobject_cast<Record*>(TFormFactory::instance().CreateDetData(
            QLatin1String(className), number, QLatin1String(keyField), nullptr, QLatin1String(className).mid(1),
            QStringLiteral("Fiche"), 15, true, true, 0, QString()));
    }

    // The address is the same both times, so the name alone decides: the refused one adds "€", a
    // character outside Latin-1.
    static void setFavourite(db::Query& rows, bool stored)
    {
        rows.append();
        rows.fieldByName(QStringLiteral("NOM_FAV"))
            ->setValue(stored ? QStringLiteral("Intranet") : QStringLiteral("Intranet €"));
        rows.fieldByName(QStringLiteral("ADR_FAV"))->setValue(QStringLiteral("https://intranet.exemple.fr/"));
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions = frameworktest::connectedFunctions(database.path);
    TGlobalData data{functions.get()};
};

TEST_F(RefusedChangesTest, ARefusedChangeIsDroppedTheNextOneStoredAndOkNeverHidesIt)
{
    // Owns the dialogs until the test ends, so an accepted one still exists when its result is
    // read. Record windows must stay out of this list, because they are freed by their "Ok" and
    // would be deleted twice.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    const auto dialog = [&](QWidget* made) {
        dialogs.emplace_back(made);
        made->show();
        return made;
    };
    const RefusedChangeCase cases[] = {
        {"the reference window's expense coefficients",
         [&] {
             auto* window = static_cast<TFAM011A*>(dialog(new TFAM011A));
             window->pgRef->setCurrentWidget(window->tsPlanning);
             return window;
         },
         [](QWidget* window) { return static_cast<TFAM011A*>(window)->QFrais; },
         [](db::Query& rows, bool stored) {
             // The refused one repeats the key of the coefficient in force.
             rows.append();
             // The values 15.25 and 9 also mark the rows, so the two counts can tell them apart.
             // For the stored row neither date nor user is entered here, yet the count expects
             // user 1, which the window has to fill in.
             rows.fieldByName(QStringLiteral("NUM_FRAIS_PFC"))->setValue(stored ? 923001 : 923000);
             if (!stored)
                 rows.fieldByName(QStringLiteral("DATE_DEB_PFC"))->setValue(QDateTime(QDate(2026, 1, 1), QTime()));
             rows.fieldByName(QStringLiteral("DEFAULT_PFC"))->setValue(stored ? 15.25 : 9.0);
         },
         [](QWidget* window) { static_cast<TFAM011A*>(window)->btOKClick(); },
         QStringLiteral("select count(*) from REF_PLAN_FRAIS_CONS where NUM_FRAIS_PFC = 923001 and DEFAULT_PFC = "
                        "15.25 and NUM_CONS_PFC = 1"),
         QStringLiteral("select count(*) from REF_PLAN_FRAIS_CONS where DEFAULT_PFC = 9")},
        {"the user record's planning links", [] { return openRecord<TFAM012C>("TFAM012C", 2, "NUM_CONS"); },
         [](QWidget* window) { return static_cast<TFAM012C*>(window)->QPlan; },
         [](db::Query& rows, bool stored) {
             // The refused one names a user who does not exist.
             rows.append();
             // User 1 exists and 999 does not. The other end of the link, user 2, is the record
             // opened and is not entered here.
             rows.fieldByName(QStringLiteral("NUM_CONS1_PLAN"))->setValue(stored ? 1 : 999);
         },
         [](QWidget* window) { static_cast<TFAM012C*>(window)->btOkClick(); },
         QStringLiteral("select count(*) from LIA_CONS_PLAN where NUM_CONS1_PLAN = 1 and NUM_CONS2_PLAN = 2"),
         QStringLiteral("select count(*) from LIA_CONS_PLAN where NUM_CONS1_PLAN = 999")},
        {"the user record's alert forwarding, whose deletions wait for the save",
         [] { return openRecord<TFAM012C>("TFAM012C", 2, "NUM_CONS"); },
         [](QWidget* window) { return static_cast<TFAM012C*>(window)->QEch; },
         [](db::Query& rows, bool stored) {
             rows.append();
             // The same pair of users as for the planning links, now on the query whose deletions
             // are held back; an inserted row must still be refused at its post.
             rows.fieldByName(QStringLiteral("NUM_CONS1_ECH"))->setValue(stored ? 1 : 999);
         },
         [](QWidget* window) { static_cast<TFAM012C*>(window)->btOkClick(); },
         QStringLiteral("select count(*) from LIA_CONS_ECH where NUM_CONS1_ECH = 1 and NUM_CONS2_ECH = 2"),
         QStringLiteral("select count(*) from LIA_CONS_ECH where NUM_CONS1_ECH = 999")},
        {"the group's rights",
         [this] {
             // The order matters: the window loads the rights first and the row is deleted
             // afterwards, so the grid still shows a right that the server no longer has.
             auto* group = openRecord<TFAM012F>("TFAM012F", 2, "NUM_GRP");
             // Another workstation removes the right the refused change is made on.
             database.exec(QStringLiteral("DELETE FROM GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = 2 AND ID_GROUP_DR = "
                                          "(SELECT FIRST 1 ID_DR FROM REF_DROITS ORDER BY ID_DR)"));
             return group;
         },
         [](QWidget* window) { return static_cast<TFAM012F*>(window)->QDroits; },
         [](db::Query& rows, bool stored) {
             // The first row is the right with the lowest ID_DR, the one just deleted; the last
             // has the highest and still exists. The two counts look for the same lowest and
             // highest numbers.
             stored ? rows.last() : rows.first();
             rows.edit();
             rows.fieldByName(QStringLiteral("VOIR_GROUP_DR"))->setValue(stored ? 1 : 0);
             rows.fieldByName(QStringLiteral("SUPP_GROUP_DR"))->setValue(1);
         },
         [](QWidget* window) { static_cast<TFAM012F*>(window)->btOkClick(); },
         QStringLiteral("select count(*) from GEN_CONS_GRP_DROITS where NUM_GROUP_DR = 2 and SUPP_GROUP_DR = 1 and "
                        "ID_GROUP_DR = (select max(ID_DR) from REF_DROITS)"),
         QStringLiteral("select count(*) from GEN_CONS_GRP_DROITS where NUM_GROUP_DR = 2 and ID_GROUP_DR = "
                        "(select min(ID_DR) from REF_DROITS)")},
        {"the user's web favourites", [&] { return dialog(new TFAM015C); },
         [](QWidget* window) { return static_cast<TFAM015C*>(window)->QFavoris; }, setFavourite,
         [](QWidget* window) { static_cast<TFAM015C*>(window)->btOkClick(); },
         QStringLiteral("select count(*) from REF_WEB_FAV where NOM_FAV = 'Intranet' and NUM_CONS = 2"),
         QStringLiteral("select count(*) from REF_WEB_FAV where NOM_FAV <> 'Intranet'")},
        {"the shared web favourites", [&] { return dialog(new TFAM015D); },
         [](QWidget* window) { return static_cast<TFAM015D*>(window)->QFavoris; }, setFavourite,
         [](QWidget* window) { static_cast<TFAM015D*>(window)->btOkClick(); },
         QStringLiteral("select count(*) from REF_WEB_FAV where NOM_FAV = 'Intranet' and NUM_CONS = 1"),
         QStringLiteral("select count(*) from REF_WEB_FAV where NOM_FAV <> 'Intranet'")},
        {"the analysis domains", [&] { return dialog(new TFAM022D); },
         [](QWidget* window) { return static_cast<TFAM022D*>(window)->QDomaine; },
         [](db::Query& rows, bool stored) {
             rows.append();
             // "Œ" also lies outside Latin-1, as "€" does in the favourites. The refused count
             // takes in any label other than "Ventes", so it relies on the table holding no other
             // domain.
             rows.fieldByName(QStringLiteral("LIBELLE_DOM"))
                 ->setValue(stored ? QStringLiteral("Ventes") : QStringLiteral("Œuvres sociales"));
         },
         [](QWidget* window) { static_cast<TFAM022D*>(window)->btOKClick(); },
         QStringLiteral("select count(*) from STAT_CUBE_DOM where LIBELLE_DOM = 'Ventes'"),
         QStringLiteral("select count(*) from STAT_CUBE_DOM where LIBELLE_DOM <> 'Ventes'")},
    };
    for (const RefusedChangeCase& c : cases) {
        SCOPED_TRACE(c.window);
        // The QPointer turns null when the window is deleted, which is how a record window freed
        // by its own "Ok" is recognised.
        const QPointer<QWidget> window = c.open();
        ASSERT_TRUE(window);
        db::Query* rows = c.rows(window);
        ASSERT_TRUE(rows->active());

        c.enter(*rows, false);
        EXPECT_ANY_THROW(rows->post()) << "the refusal reaches the user";
        // A refused change left pending would go out again with the next post and make the valid
        // one fail as well.
        EXPECT_FALSE(rows->updatesPending()) << "the refused change is dropped";
        EXPECT_FALSE(rows->isEditing());

        c.enter(*rows, true);
        EXPECT_NO_THROW(rows->post()) << "the refused change is not sent again";

        // "Ok" over a refused change being typed: refused, the window stays.
        c.enter(*rows, false);
        // The change is still unposted, so "Ok" has to send it and meet the refusal itself. The
        // valid change stored before it must not make the window close as a success.
        EXPECT_ANY_THROW(c.ok(window));
        EXPECT_FALSE(closedAsSuccess(window));
        ASSERT_TRUE(window);

        // The refused row was dropped by the failed attempt, so the second "Ok" has nothing left
        // to refuse and closes the window.
        EXPECT_NO_THROW(c.ok(window));
        EXPECT_TRUE(closedAsSuccess(window));
        // Exactly one row: the valid change survived the refusal that came after it and was not
        // written twice.
        EXPECT_EQ(committed(c.storedCount), 1);
        EXPECT_EQ(committed(c.refusedCount), 0);
    }
}

} // namespace
