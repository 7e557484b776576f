// The two favourites dialogs and the view of the favourites a user may open,
// on a demonstration database (users 2 and 3 in the group "Conseillers",
// users 4 and 5 in "Secrétariat").

#include "WebTestFixture.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "grid/BMDBGrid.h"
#include "modules/web/UAM015C.h"
#include "modules/web/UAM015D.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QLabel>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// Edits favourites through the two dialogs and then reads the tables with separate statements, so
// that what a dialog kept can be told from what it dropped. Rows come in either through a dialog's
// own dataset, QFavoris, or straight into the tables before a dialog opens. A dialog holds its
// changes in a transaction of its own: OK keeps them, while cancelling or closing undoes even a
// posted row. The logged-in user is number 2 and shared favourites belong to number 1. The last
// test leaves the dialogs aside and queries the view that gives a user his favourites.
class FavoritesDialogsTest : public webtest::WebFixture {
protected:
    // Leaves the new row unposted: a test either posts it, to see what that does, or lets the OK
    // button do it.
    static void addRow(TWebFavoritesDialog& dialog, const QString& name, const QString& address)
    {
        dialog.QFavoris->append();
        dialog.QFavoris->fieldByName(QStringLiteral("NOM_FAV"))->setAsString(name);
        dialog.QFavoris->fieldByName(QStringLiteral("ADR_FAV"))->setAsString(address);
    }

    // The condition is pasted into the statement as it stands, so it must be valid SQL; the
    // default holds for each row and counts the whole table.
    int count(const QString& where = QStringLiteral("1 = 1")) const
    {
        return value(QStringLiteral("select count(*) from REF_WEB_FAV where ") + where).toInt();
    }

    // What V_WEB_FAV gives a user: "name/ADMIN_FAV" in the web window's order.
    QStringList visibleTo(int user) const
    {
        db::Transaction transaction(functions->DBBrelac);
        db::Query query(functions->DBBrelac, &transaction);
        query.setSql(QStringLiteral("select NOM_FAV, ADMIN_FAV, FULL_NOM_CONS_FAV from V_WEB_FAV "
                                    "where NUM_CONS_FAV = :pNUM_CONS order by ADMIN_FAV desc, NOM_FAV"));
        query.setParam(QStringLiteral("pNUM_CONS"), user);
        query.open();
        QStringList rows;
        for (; !query.eof(); query.next())
            rows << query.fieldByName(QStringLiteral("NOM_FAV"))->asString() + u'/'
                    + query.fieldByName(QStringLiteral("ADMIN_FAV"))->asString();
        query.close();
        transaction.commit();
        return rows;
    }
};

TEST_F(FavoritesDialogsTest, OwnFavouriteConfirmedBelongsToTheUserAndIsKeptOnlyByOk)
{
    {
        // The block ends the dialog's life before the table is read. The apostrophes must come
        // back as typed, in the name and in the address.
        TFAM015C dialog;
        addRow(dialog, QStringLiteral("Météo d'aujourd'hui"), QStringLiteral("https://meteo.exemple.fr/?v='Caen'"));
        // The row is still being edited here, so OK has to post it as well as commit.
        dialog.btOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(count(QStringLiteral("NUM_CONS = 2")), 1);
    EXPECT_EQ(value(QStringLiteral("select NOM_FAV from REF_WEB_FAV")).toString(),
              QStringLiteral("Météo d'aujourd'hui"));
    EXPECT_EQ(value(QStringLiteral("select ADR_FAV from REF_WEB_FAV")).toString(),
              QStringLiteral("https://meteo.exemple.fr/?v='Caen'"));

    {
        TFAM015C dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Organiser les favoris"));
        EXPECT_EQ(dialog.QFavoris->recordCount(), 1);
        addRow(dialog, QStringLiteral("Annulé"), QStringLiteral("https://annule.exemple.fr/"));
        dialog.QFavoris->post(); // written at once in the dialog's transaction...
        dialog.btAnnuler->click(); // ...and rolled back
    }
    {
        TFAM015C dialog;
        // QDialog turns a close into a rejection only while it is visible, so the dialog has to be
        // shown first.
        dialog.show();
        addRow(dialog, QStringLiteral("Fermé"), QStringLiteral("https://ferme.exemple.fr/"));
        dialog.QFavoris->post();
        dialog.close(); // the close box
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(FavoritesDialogsTest, AFavouriteBeyondItsColumnsIsRefusedInFrenchAndStaysToBeMended)
{
    const QString address = QStringLiteral("https://exemple.fr/");
    // Each refused case is one character past a single limit, so its refusal can come from that
    // column alone. The address prefix has 19 characters: 481 more make 500, which is stored, and
    // 482 make 501, which is not.
    const struct {
        const char* name;
        QString favoriteName;
        QString favoriteAddress;
        bool stored;
    } cases[] = {
        {"at both limits", QString(50, u'n'), address + QString(500 - address.size(), u'a'), true},
        {"a name of fifty-one characters", QString(51, u'n'), address, false},
        {"an address of five hundred and one characters", QStringLiteral("Exemple"),
         address + QString(501 - address.size(), u'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a row behind, which would spoil the zero expected of the next
        // ones.
        execute(QStringLiteral("delete from REF_WEB_FAV"));
        environment->messages.shown.clear();
        TFAM015C dialog;
        addRow(dialog, c.favoriteName, c.favoriteAddress);
        if (c.stored) {
            EXPECT_NO_THROW(dialog.QFavoris->post());
        } else {
            EXPECT_THROW(dialog.QFavoris->post(), db::Abort);
            EXPECT_TRUE(environment->messages.lastText().contains(QStringLiteral("caractères")))
                << environment->messages.lastText().toStdString();
            EXPECT_TRUE(dialog.QFavoris->isEditing());
            // The refused row is dropped here; left in editing, it would be posted again by OK.
            dialog.QFavoris->cancel();
        }
        dialog.btOk->click();
        EXPECT_EQ(count(), c.stored ? 1 : 0);
    }
}

TEST_F(FavoritesDialogsTest, DeletedOwnFavouriteGoesWithOk)
{
    addFavorite(11, QStringLiteral("A"), QStringLiteral("https://a.exemple.fr/"), 2);
    addFavorite(12, QStringLiteral("B"), QStringLiteral("https://b.exemple.fr/"), 2);
    addFavorite(13, QStringLiteral("Autre"), QStringLiteral("https://c.exemple.fr/"), 3);
    TFAM015C dialog;
    ASSERT_EQ(dialog.QFavoris->recordCount(), 2);
    // A is the first of the user's two rows, so the count falls from three to two, with B and the
    // other user's row left.
    dialog.QFavoris->first();
    dialog.QFavoris->remove();
    dialog.btOk->click();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(QStringLiteral("NOM_FAV = 'A'")), 0);
}

TEST_F(FavoritesDialogsTest, SharedFavouriteBelongsToTheSupervisorWhoeverAddsIt)
{
    TFAM015D dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gérer les favoris"));
    addRow(dialog, QStringLiteral("Extranet GIE"), QStringLiteral("https://extranet.gie.fr/?l=:NOM_EXTRANET"));
    dialog.btOk->click();
    EXPECT_EQ(count(QStringLiteral("NUM_CONS = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("NUM_CONS = 2")), 0);
    // addRow gives no number, so a positive one has to be supplied when the row is stored.
    EXPECT_GT(value(QStringLiteral("select NUM_FAV from REF_WEB_FAV")).toInt(), 0);
}

TEST_F(FavoritesDialogsTest, GroupsFollowTheSelectedSharedFavourite)
{
    addFavorite(21, QStringLiteral("Donné"), QStringLiteral("https://donne.exemple.fr/"), 1);
    addFavorite(22, QStringLiteral("Gardé"), QStringLiteral("https://garde.exemple.fr/"), 1);
    // Favourite 21 goes to groups 3 and 4, favourite 22 to none, so moving between them must
    // change the list.
    execute(QStringLiteral("insert into LIA_FAV_GRP (NUM_GRP, NUM_FAV) values (3, 21)"));
    execute(QStringLiteral("insert into LIA_FAV_GRP (NUM_GRP, NUM_FAV) values (4, 21)"));

    TFAM015D dialog;
    ASSERT_TRUE(dialog.QFavoris->locate(QStringLiteral("NUM_FAV"), 21));
    QStringList groups;
    for (dialog.QGroupes->first(); !dialog.QGroupes->eof(); dialog.QGroupes->next())
        groups << dialog.QGroupes->fieldByName(QStringLiteral("LIBELLE_GRP"))->asString();
    EXPECT_EQ(groups, QStringList({QStringLiteral("Conseillers"), QStringLiteral("Secrétariat")}));
    // The test moves the favourites' cursor and nothing else: the groups must follow by
    // themselves, and an empty result shows that those of 21 are not left over.
    ASSERT_TRUE(dialog.QFavoris->locate(QStringLiteral("NUM_FAV"), 22));
    EXPECT_TRUE(dialog.QGroupes->isEmpty());
    dialog.btAnnuler->click();
}

TEST_F(FavoritesDialogsTest, SharedDialogShowsItsTextsAndPlaceholders)
{
    TFAM015D dialog;
    EXPECT_EQ(dialog.lbEntete->text(),
              QStringLiteral("  Cette fiche vous permet de définir les URL favorites que vous pourrez \r\n"
                             "  ensuite attribuer aux différents groupes d'utilisateurs.\r\n"
                             "  Utilisez les variables systèmes proposées pour accéder à un extranet particulier."));
    EXPECT_EQ(dialog.lbGroupes->text(), QStringLiteral("Groupes actuels disposants du favoris sélectionné :"));
    EXPECT_TRUE(dialog.dbgFavoris->Options().contains(dgConfirmDelete));
    QStringList shown;
    for (int row = 0; row < dialog.lstVariables->count(); ++row)
        shown << dialog.lstVariables->item(row)->text();
    EXPECT_EQ(shown,
              QStringList({":NOM_AGENT", ":NUM_AGENT", ":NOM_USER", ":PASS_USER", ":NOM_EXTRANET", ":PASS_EXTRANET",
                           ":PASS_EXTRANET_MD5"}));
}

TEST_F(FavoritesDialogsTest, DialogsOpenModallyByClassName)
{
    for (const char* className : {"TFAM015C", "TFAM015D"}) {
        // CreateModal does not return until the dialog closes, so the click is arranged
        // beforehand; the timer fires in the dialog's own event loop, when it is the active modal
        // widget.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<TWebFavoritesDialog*>(QApplication::activeModalWidget()))
                dialog->btAnnuler->click();
        });
        EXPECT_EQ(TFormFactory::instance().CreateModal(QLatin1String(className)), QDialog::Rejected) << className;
    }
}

TEST_F(FavoritesDialogsTest, ViewGivesAUserHisOwnAndHisGroupsSharedFavourites)
{
    addFavorite(31, QStringLiteral("Partagé conseillers"), QStringLiteral("https://c.exemple.fr/"), 1);
    addFavorite(32, QStringLiteral("Partagé secrétariat"), QStringLiteral("https://s.exemple.fr/"), 1);
    addFavorite(33, QStringLiteral("Le mien"), QStringLiteral("https://m.exemple.fr/"), 2);
    addFavorite(34, QStringLiteral("Du superviseur"), QStringLiteral("https://x.exemple.fr/"), 1);
    execute(QStringLiteral("insert into LIA_FAV_GRP (NUM_GRP, NUM_FAV) values (3, 31)"));
    execute(QStringLiteral("insert into LIA_FAV_GRP (NUM_GRP, NUM_FAV) values (4, 32)"));
    // User 2 is in groups 2 and 3: a favourite given to both comes once.
    execute(QStringLiteral("insert into LIA_FAV_GRP (NUM_GRP, NUM_FAV) values (2, 31)"));

    // Favourite 31 comes with flag 1, as given by a group, and sorts ahead of the user's own 33,
    // whose flag is 0.
    EXPECT_EQ(visibleTo(2), QStringList({"Partagé conseillers/1", "Le mien/0"}));
    EXPECT_EQ(visibleTo(3), QStringList({"Partagé conseillers/1"}));
    EXPECT_EQ(visibleTo(4), QStringList({"Partagé secrétariat/1"}));
    // For their owner the shared ones carry flag 0 like his other row, so the names alone set the
    // order. Favourite 34 has no group and shows up in this list only.
    EXPECT_EQ(visibleTo(1), QStringList({"Du superviseur/0", "Partagé conseillers/0", "Partagé secrétariat/0"}));
    // The full name is that of the user who sees the favourite, number 3, and not that of its
    // owner, number 1.
    EXPECT_EQ(
        value(QStringLiteral("select FULL_NOM_CONS_FAV from V_WEB_FAV where NUM_CONS_FAV = 3")).toString(),
        value(QStringLiteral("select NOM_CONS || ' ' || PNOM_CONS from GEN_CONSEILLER where NUM_CONS = 3")).toString());

    // A link goes with its favourite and with its group.
    execute(QStringLiteral("delete from REF_WEB_FAV where NUM_FAV = 32"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_FAV_GRP where NUM_FAV = 32")).toInt(), 0);
    execute(QStringLiteral("delete from GEN_CONS_GROUP where NUM_GRP = 3"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_FAV_GRP where NUM_GRP = 3")).toInt(), 0);
    // Deleting the group takes the links and leaves the favourite itself; user 3, who had it
    // through that group, no longer sees it.
    EXPECT_EQ(count(QStringLiteral("NUM_FAV = 31")), 1);
    EXPECT_TRUE(visibleTo(3).isEmpty());
}

} // namespace
