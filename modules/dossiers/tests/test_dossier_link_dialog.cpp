// The dossier link dialog on a real database: the list and link statements
// of each kind, a link that takes the dossier off the list and commits the
// calling record window, and a button that does nothing without a row.

#include "modules/dossiers/UAM024G.h"

#include "FormTestSupport.h"
#include "core/framework/UMainDetData.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Links existing dossiers to follow-ups through TFAM024G and checks the result on a real database.
// The fixture stores one contact, one follow-up type and the follow-ups 81 and 82, which the
// database tests use as link targets. The tests of the kinds compare the generated SQL and the
// menu without a database; the others fill the dialog with SetData(), press its button and read
// back the committed state through stored().
class DossierLinkTest : public ::testing::Test {
protected:
    DossierLinkTest()
    {
        formtest::ensureApplication();
        // The contact and the type go in before the follow-ups, whose rows refer to both by
        // number.
        database.exec(
            QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, NOM_INDIV, PNOM_INDIV) values (70, 0, "
                           "'Le Gall', 'Soizic')"));
        database.exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, "
                                     "900, 'Installation')"));
        for (int number : {81, 82})
            database.exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                                         "NUM_ACT_SUIV, NUM_INDIV_SUIV) values (%1, current_date, 1, 900001, 70)")
                              .arg(number));
    }

    // Opens a second connection for each read, so a change still pending in the dialog's or the
    // record window's transaction is not seen.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    formtest::FormTestDatabase database;
    // Declared after the database because it is built on that connection; members are destroyed in
    // reverse order, so it also goes first.
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

// The expected texts are written out in full, so a wrong table or column suffix shows for the kind
// concerned. Kind 7 is the irregular one: its table begins with PPP while its columns end in 3P.
// The labels are compared to the blank, and their spacing differs between kinds.
TEST(DossierLinkKinds, EachKindListsItsFreeDossiersAndLinksOneByItsNumber)
{
    struct Case {
        int kind;
        const char* list;
        const char* link;
        const char* labels;
    } cases[] = {
        {1,
         "select *|from JA_DOSSIER|inner join GEN_INDIV|on JA_DOSSIER.NUM_INDIV_JA=GEN_INDIV.NUM_INDIV|and "
         "JA_DOSSIER.SEQ_INDIV_JA=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_JA IS NULL|order by NUM_DOSSIER_JA",
         "update JA_DOSSIER set NUM_SUIVI_JA=:NUM_SUIV where NUM_DOSSIER_JA=:NUM_DOSSIER", "N°RUO/N°Administratif"},
        {2,
         "select *|from CAD_DOSSIER|inner join GEN_INDIV|on CAD_DOSSIER.NUM_INDIV_CAD=GEN_INDIV.NUM_INDIV|and "
         "CAD_DOSSIER.SEQ_INDIV_CAD=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_CAD IS NULL|order by NUM_DOSSIER_CAD",
         "update CAD_DOSSIER set NUM_SUIVI_CAD=:NUM_SUIV where NUM_DOSSIER_CAD=:NUM_DOSSIER", "N°RUO/N°Administratif"},
        {3,
         "select *|from RDI_DOSSIER_CED|inner join GEN_INDIV|on RDI_DOSSIER_CED.NUM_INDIV_CED=GEN_INDIV.NUM_INDIV|and "
         "RDI_DOSSIER_CED.SEQ_INDIV_CED=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_CED IS NULL|order by NUM_DOSSIER_CED",
         "update RDI_DOSSIER_CED set NUM_SUIVI_CED=:NUM_SUIV where NUM_DOSSIER_CED=:NUM_DOSSIER",
         "N° RUO/N° Administratif"},
        {4,
         "select *|from RDI_DOSSIER_CDT|inner join GEN_INDIV|on RDI_DOSSIER_CDT.NUM_INDIV_CDT=GEN_INDIV.NUM_INDIV|and "
         "RDI_DOSSIER_CDT.SEQ_INDIV_CDT=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_CDT IS NULL|order by NUM_DOSSIER_CDT",
         "update RDI_DOSSIER_CDT set NUM_SUIVI_CDT=:NUM_SUIV where NUM_DOSSIER_CDT=:NUM_DOSSIER",
         "N°RUO/N°Administratif"},
        {5,
         "select *|from ENT_DOSSIER|inner join GEN_INDIV|on ENT_DOSSIER.NUM_INDIV_ENT=GEN_INDIV.NUM_INDIV|and "
         "ENT_DOSSIER.SEQ_INDIV_ENT=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_ENT IS NULL|order by NUM_DOSSIER_ENT",
         "update ENT_DOSSIER set NUM_SUIVI_ENT=:NUM_SUIV where NUM_DOSSIER_ENT=:NUM_DOSSIER", "N°RUO/N°Administratif"},
        {6,
         "select *|from MAE_DOSSIER|inner join GEN_INDIV|on MAE_DOSSIER.NUM_INDIV_MAE=GEN_INDIV.NUM_INDIV|and "
         "MAE_DOSSIER.SEQ_INDIV_MAE=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_MAE IS NULL|order by NUM_DOSSIER_MAE",
         "update MAE_DOSSIER set NUM_SUIVI_MAE=:NUM_SUIV where NUM_DOSSIER_MAE=:NUM_DOSSIER", "N° RUO/N°Administratif"},
        {7,
         "select *|from PPP_DOSSIER|inner join GEN_INDIV|on PPP_DOSSIER.NUM_INDIV_3P=GEN_INDIV.NUM_INDIV|and "
         "PPP_DOSSIER.SEQ_INDIV_3P=GEN_INDIV.SEQ_INDIV|where NUM_SUIVI_3P IS NULL|order by NUM_DOSSIER_3P",
         "update PPP_DOSSIER set NUM_SUIVI_3P=:NUM_SUIV where NUM_DOSSIER_3P=:NUM_DOSSIER", "N° RUO/N° Administratif"},
    };
    for (const Case& c : cases) {
        const TFAM024G::DossierKind* kind = TFAM024G::kind(c.kind);
        // An ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(kind, nullptr);
        // listSql gives the query as a list of lines; joining them with '|' checks the line breaks
        // as well.
        EXPECT_EQ(TFAM024G::listSql(*kind).join(u'|'), QString::fromUtf8(c.list)) << c.kind;
        EXPECT_EQ(TFAM024G::linkSql(*kind), QString::fromUtf8(c.link)) << c.kind;
        EXPECT_EQ(QString::fromUtf8(kind->dossierLabel) + u'/' + QString::fromUtf8(kind->administrativeLabel),
                  QString::fromUtf8(c.labels))
            << c.kind;
    }
    // The kinds run from 1 to 7, and the numbers just outside give null rather than a neighbour.
    EXPECT_EQ(TFAM024G::kind(0), nullptr);
    EXPECT_EQ(TFAM024G::kind(8), nullptr);
}

// The order of the entries matters to users, and each entry must report its own kind number to the
// callback.
TEST(DossierLinkKinds, TheLinkButtonOffersTheSevenKindsInOrder)
{
    formtest::ensureApplication();
    QList<int> chosen;
    QWidget parent;
    QToolButton* button = TFAM024G::linkButton(&parent, [&](int kind) { chosen << kind; });
    EXPECT_EQ(button->text(), QStringLiteral("Lier un dossier"));
    const QList<QAction*> entries = button->menu()->actions();
    ASSERT_EQ(entries.size(), 7);
    QStringList texts;
    for (QAction* entry : entries)
        texts << entry->text();
    EXPECT_EQ(texts,
              QStringList({"Dossier JA", "Dossier CAD", "Dossier RDI CED", "Dossier RDI CDT", "Dossier ENT",
                           "Dossier MAE", "Dossier PPP"}));
    // Position 6 must report kind 7 and position 0 kind 1. Triggering the last entry first shows
    // that the number comes from the entry and not from the order of the clicks.
    entries.at(6)->trigger();
    entries.at(0)->trigger();
    EXPECT_EQ(chosen, QList<int>({7, 1}));
}

// Runs the list query of each kind on its real table, so a column name that the text comparison
// accepts but the schema lacks fails here.
TEST_F(DossierLinkTest, EveryKindListsItsFreeDossiersOnTheShippedTables)
{
    for (const TFAM024G::DossierKind& kind : TFAM024G::Kinds) {
        // Drops the ten characters of 'NUM_INDIV_', which leaves the suffix, 'JA' for example. It
        // serves only to label a failure.
        const QString s = QString::fromLatin1(kind.individualColumn).mid(10);
        // Dossier 501 has no follow-up and must be listed; 502, inserted next, is linked to
        // follow-up 81 and must be left out.
        database.exec(QStringLiteral("insert into %1 (%2, %3, %4, %5) values (501, 70, 0, 'A-501')")
                          .arg(QLatin1String(kind.table), QLatin1String(kind.dossierColumn),
                               QLatin1String(kind.individualColumn), QLatin1String(kind.sequenceColumn),
                               QLatin1String(kind.administrativeColumn)));
        database.exec(QStringLiteral("insert into %1 (%2, %3, %4, %5) values (502, 70, 0, 81)")
                          .arg(QLatin1String(kind.table), QLatin1String(kind.dossierColumn),
                               QLatin1String(kind.individualColumn), QLatin1String(kind.sequenceColumn),
                               QLatin1String(kind.linkColumn)));
        TFAM024G dialog;
        // Called without a record window: the list has to load when there is no parent to reload
        // later.
        dialog.SetData(nullptr, 82, kind.number);
        // The dossier already linked to a follow-up is not listed.
        EXPECT_EQ(dialog.QDossier->recordCount(), 1) << kind.table << s.toStdString();
        EXPECT_EQ(dialog.QDossier->fieldByName(QStringLiteral("NOM_INDIV"))->asString(), QStringLiteral("Le Gall"));
    }
}

// Follows two links in a row from the same dialog, with an unsaved change waiting in the record
// window.
TEST_F(DossierLinkTest, ALinkTakesTheDossierOffTheListAndTheRecordWindowReloadsItsSavedState)
{
    database.exec(
        QStringLiteral("insert into JA_DOSSIER (NUM_DOSSIER_JA, NUM_INDIV_JA, NUM_ADM_JA) values (11, 70, 'JA-1')"));
    database.exec(
        QStringLiteral("insert into JA_DOSSIER (NUM_DOSSIER_JA, NUM_INDIV_JA, NUM_ADM_JA) values (12, 70, 'JA-2')"));
    TFMainDetData parent;
    parent.QDetail->setSql(QStringLiteral("select * from GEN_SUIVI_INDIV where NUM_SUIV = 81"));
    parent.trDetail->ensureStarted();
    // The record is read before the update below, so finding the new value in QDetail later proves
    // that it was read again.
    parent.QDetail->open();
    {
        // What the record window holds unsaved in its transaction.
        db::Statement change(parent.trDetail->database(), parent.trDetail);
        // Runs in the record window's own transaction and isn't committed here, so other
        // connections can't see it until the link commits it.
        change.prepare(QStringLiteral("update GEN_SUIVI_INDIV set NUM_ADM_SUIV = 'ADM-81' where NUM_SUIV = 81"));
        change.execute();
    }

    TFAM024G dialog;
    dialog.SetData(&parent, 81, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("AM024G : Lier un dossier"));
    EXPECT_EQ(dialog.btLier->text(), QStringLiteral("&Lier  le dossier"));
    ASSERT_EQ(dialog.QDossier->recordCount(), 2);
    // Dossiers are listed by number, so the current row is 11, and that is the one to be linked.
    dialog.btLier->click();
    EXPECT_EQ(stored(QStringLiteral("select NUM_SUIVI_JA from JA_DOSSIER where NUM_DOSSIER_JA = 11")),
              QStringLiteral("81"));
    EXPECT_EQ(dialog.QDossier->recordCount(), 1);
    // The second connection sees 'ADM-81', so linking has also committed what the record window
    // was holding.
    EXPECT_EQ(stored(QStringLiteral("select NUM_ADM_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 81")),
              QStringLiteral("ADM-81"));
    // A commit can close an open dataset; the window must have its record open again after the
    // link.
    EXPECT_TRUE(parent.QDetail->active());
    EXPECT_EQ(parent.QDetail->fieldByName(QStringLiteral("NUM_ADM_SUIV"))->asString(), QStringLiteral("ADM-81"));
    // A second dossier of the kind links to the same follow-up; the dialog stays.
    dialog.btLier->click();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from JA_DOSSIER where NUM_SUIVI_JA = 81")), QStringLiteral("2"));
    EXPECT_EQ(dialog.QDossier->recordCount(), 0);
    // An empty list: the button is disabled, and does nothing if called.
    EXPECT_FALSE(dialog.btLier->isEnabled());
    // Calling the handler directly gets past the disabled button, so the handler itself must check
    // for a row. It is expected to return without a message.
    dialog.btLierClick();
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

// SetData() is never called here, so the query stays closed. The button must be disabled from the
// start, and its handler must neither open the query nor show a message.
TEST_F(DossierLinkTest, WithoutDataTheDialogOpensEmptyAndItsButtonDoesNothing)
{
    TFAM024G dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.btLier->isEnabled());
    dialog.btLierClick();
    EXPECT_FALSE(dialog.QDossier->active());
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

// The link is cleared by the database itself, as no dialog takes part and the delete names only
// the follow-up.
TEST_F(DossierLinkTest, AFollowUpThatGoesUnlinksItsDossiers)
{
    database.exec(
        QStringLiteral("insert into MAE_DOSSIER (NUM_DOSSIER_MAE, NUM_INDIV_MAE, NUM_SUIVI_MAE) values (5, 70, 82)"));
    database.exec(QStringLiteral("delete from GEN_SUIVI_INDIV where NUM_SUIV = 82"));
    // The 0 distinguishes a dossier kept without its link from one deleted along with the
    // follow-up, for which the query would find no row and the text would be empty.
    EXPECT_EQ(stored(QStringLiteral("select coalesce(NUM_SUIVI_MAE, 0) from MAE_DOSSIER where NUM_DOSSIER_MAE = 5")),
              QStringLiteral("0"));
}
