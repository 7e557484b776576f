// The invitation page's rules on the shipped schema: a status as text and
// colour, and whom "Ajouter" invites from a group.

#include "modules/planning/UInvitations.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// GoogleTest looks for PrintTo in the namespace of the type it prints. QString is in the global
// one, so this must stay outside any other namespace. A failed comparison then shows quoted UTF-8
// text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

TEST(InvitationStatus, ReadsAndPaintsAsTheGridShowsIt)
{
    // Two cases go beyond the three known statuses. The unknown 7 has no text but takes the colour
    // of status 0. The null integer must give no text either, so it may not be read as a plain 0,
    // which would say "En cours".
    struct Case {
        QVariant accept;
        const char* text;
        QColor colour;
    } cases[] = {
        {0, "En cours", QColor(176, 204, 219)},
        {1, "Acceptée", QColor(171, 220, 186)},
        {2, "Réfusée", QColor(233, 139, 141)},
        {7, "", QColor(176, 204, 219)},
        {QVariant(QMetaType::fromType<int>()), "", QColor(176, 204, 219)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept.toString().toStdString());
        EXPECT_EQ(invitations::statusText(c.accept), QString::fromUtf8(c.text));
        EXPECT_EQ(invitations::statusColor(c.accept), c.colour);
    }
}

TEST(InvitationGroup, AddingAGroupSkipsTheInvitedTheSupervisorTheUserAndThoseOffThePlanning)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::Without));
    for (auto [adviser, name, shown] : {std::tuple{1, "SUPERVISEUR", 1},
                                        {2, "MARTIN", 1},
                                        {3, "LE BRETON", 1},
                                        {4, "GUILLOU", 1},
                                        {5, "PRIGENT", 0},
                                        {6, "ABGRALL", 1}})
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                                       "values (?, ?, 'P', ?)"),
                        {adviser, QString::fromUtf8(name), shown});
    testdb::execute(*database, QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (9, 'Tous')"));
    // All six advisers join group 9, so whoever is left out below is left out by a rule and not
    // for want of a membership.
    for (int adviser : {1, 2, 3, 4, 5, 6})
        testdb::execute(*database, QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, 9)"),
                        {adviser});
    // Of the six, 1 is the supervisor, 2 the user, 4 already invited and 5 has VISU_PLAN_CONS 0.
    // That leaves 6 and 3, in this order because ABGRALL sorts before LE BRETON by name.
    db::Transaction transaction(database.get());
    // User 2 invites the group where 4 is invited already.
    EXPECT_EQ(invitations::membersToInvite(transaction, 9, 2, {4}), (QList<int>{6, 3}));
    // No membership has group 0, so the answer is an empty list and not an error.
    EXPECT_EQ(invitations::membersToInvite(transaction, 0, 2, {}), QList<int>());
    transaction.rollback();
}
