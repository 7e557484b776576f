// Reservations on the shipped schema: the resource and vehicle choosers and
// the conflict test with their inclusive overlap rule, and two attachments
// reserving one room for overlapping hours at once.

#include "modules/planning/UReservations.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Books rows in GEN_PLAN_RESSOURCE and checks how the reservation SQL and reservations::reserve
// judge them against one fixed two-hour period. The fixture seeds an adviser and four resources in
// a fresh database copy, and its helpers write rows before a new transaction reads them back. The
// last test opens a second attachment on the same path to play a second user. PrintTo lets
// GoogleTest show QString values as readable text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The case table's literal times are placed around these two bounds, so moving either constant
// means rewriting the table.
const QDateTime Start(QDate(2011, 3, 14), QTime(9, 0));
const QDateTime End(QDate(2011, 3, 14), QTime(11, 0));

// GoogleTest builds a new fixture for each test, so bookings do not leak between tests, but cases
// looped inside one test share the same rows.
class ReservationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = EmbeddedTestDatabase::freshCopy(DemoData::Without);
        database = EmbeddedTestDatabase::connect(path);
        // Adviser 2 is the one book() writes as a literal and the one the concurrent Booking
        // names.
        run(QStringLiteral(
            "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (2, 'MARTIN', 'Claire')"));
        // 1 a room of site 1, 2 a room of site 2, 3 a vehicle, 4 a withdrawn vehicle.
        for (auto [number, type, site, withdrawn] :
             {std::tuple{1, 927002, 1, false}, {2, 927002, 2, false}, {3, 927001, 1, false}, {4, 927001, 1, true}})
            run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, NUM_ANTENNE_RES, "
                               "DATE_FIN_RES) values (?, ?, ?, ?, ?)"),
                {number, QStringLiteral("R%1").arg(number), type, site,
                 withdrawn ? QVariant(QDate(2010, 1, 1)) : QVariant(QMetaType::fromType<QDate>())});
    }

    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    void book(int resource, const QString& start, const QString& end)
    {
        run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_GEN_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES, "
                           "NUM_CONS_RES) values (?, ?, ?, 2)"),
            {resource, start, end});
    }

    // "number:availability" of each row a chooser lists over the element's period.
    QString chooser(const QStringList& sql)
    {
        // A new transaction for each call sees what was booked since the previous one.
        db::Transaction transaction(database.get());
        transaction.start();
        db::Query query(database.get(), &transaction);
        query.setSql(sql);
        // Both bounds are bound here for whichever chooser is passed in, so its SQL has to name
        // them exactly this way.
        query.setParam(QStringLiteral("pDATE_DEB"), Start);
        query.setParam(QStringLiteral("pDATE_FIN"), End);
        query.open();
        QStringList rows;
        while (!query.eof()) {
            // Rows keep the order of the statement, so the expected strings also check its
            // sorting.
            rows << query.fieldByName(QStringLiteral("NUM_RES"))->asString() + u':'
                    + query.fieldByName(QStringLiteral("DISPO_RES"))->asString();
            query.next();
        }
        transaction.rollback();
        return rows.join(QLatin1Char(','));
    }

    // With nowait, a writer that meets another's uncommitted change fails at once. Both users run
    // in one thread here, so waiting would block the test for good. The caller must commit or roll
    // back.
    std::unique_ptr<db::Transaction> reservingTransaction(db::Database& on)
    {
        auto transaction = std::make_unique<db::Transaction>(&on);
        // Parameters are set before start(), since they describe the transaction about to begin.
        transaction->setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        transaction->start();
        return transaction;
    }

    QString path;
    std::unique_ptr<db::Database> database;
};

} // namespace

// Two periods overlap when each starts no later than the other ends. A booking from 08:00 to 09:00
// meets 09:00 to 11:00 because 09:00 >= 09:00; one ending at 08:59 does not.
TEST_F(ReservationsTest, AReservationTouchingThePeriodAtEitherBoundCountsAsInProgress)
{
    struct Case {
        const char* what;
        const char* start;
        const char* end;
        bool overlaps;
    } cases[] = {
        {"ending exactly at the start", "2011-03-14 08:00:00", "2011-03-14 09:00:00", true},
        {"starting exactly at the end", "2011-03-14 11:00:00", "2011-03-14 12:00:00", true},
        {"spanning it", "2011-03-14 08:00:00", "2011-03-14 12:00:00", true},
        {"inside it", "2011-03-14 09:30:00", "2011-03-14 10:00:00", true},
        {"ending a minute before", "2011-03-14 08:00:00", "2011-03-14 08:59:00", false},
        {"starting a minute after", "2011-03-14 11:01:00", "2011-03-14 12:00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, an earlier case's booking would still count and the two last cases would
        // fail.
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE"));
        book(1, QLatin1String(c.start), QLatin1String(c.end));
        // Site 1 with type 927002 leaves resource 1 alone. An occupied room stays listed and only
        // its label changes.
        EXPECT_EQ(chooser(reservations::resourceChooserSql(1, 927002)),
                  c.overlaps ? QStringLiteral("1:Réservation en cours") : QStringLiteral("1:Disponible"));
        db::Transaction transaction(database.get());
        db::Query conflicts(database.get(), &transaction);
        transaction.start();
        conflicts.setSql(reservations::conflictSql());
        conflicts.setParam(QStringLiteral("PNUM_RES"), 1);
        conflicts.setParam(QStringLiteral("pDATE_DEB"), Start);
        conflicts.setParam(QStringLiteral("pDATE_FIN"), End);
        conflicts.setParam(QStringLiteral("pNUM_CONS"), 0);
        conflicts.open();
        EXPECT_EQ(conflicts.isEmpty(), !c.overlaps);
        conflicts.close();
        // The count must agree with the conflict query, read in the same transaction: one booking
        // gives 1 or 0.
        EXPECT_EQ(reservations::overlapping(transaction, 1, Start, End), c.overlaps ? 1 : 0);
        transaction.rollback();
    }
}

TEST_F(ReservationsTest, AWithdrawnResourceIsInNeitherChooserAndTheFiltersKeepTheirSiteAndType)
{
    // -1 switches a filter off. Resource 4 is missing because of its end date of 2010.
    EXPECT_EQ(chooser(reservations::resourceChooserSql(-1, -1)),
              QStringLiteral("1:Disponible,2:Disponible,3:Disponible"));
    EXPECT_EQ(chooser(reservations::resourceChooserSql(2, -1)), QStringLiteral("2:Disponible"));
    // Resource 4 has this site and type too, so only its withdrawal keeps it out.
    EXPECT_EQ(chooser(reservations::resourceChooserSql(1, 927001)), QStringLiteral("3:Disponible"));
    EXPECT_EQ(chooser(reservations::vehicleChooserSql()), QStringLiteral("3:Disponible"));
}

TEST_F(ReservationsTest, TwoAttachmentsReservingOneRoomAtOnceGetOneReservationAndTheFrenchMessage)
{
    auto other = EmbeddedTestDatabase::connect(path);
    const reservations::Booking booking{1, Start, End, 2, 0, 0, 928001, QStringLiteral("Réunion")};

    // Both were told the room is free; the first writes and has not committed yet.
    auto first = reservingTransaction(*database);
    // The last argument is the number of overlapping reservations the user was told about, here
    // none.
    const int number = reservations::reserve(*first, booking, 0);
    auto second = reservingTransaction(*other);
    try {
        reservations::reserve(*second, booking, 0);
        ADD_FAILURE() << "the second reservation was written";
    } catch (const reservations::ReservationTaken& taken) {
        EXPECT_EQ(QString::fromStdString(taken.what()), reservations::TakenMessage);
    }
    // The refused transaction ends before the first commits, so the next attempt starts afresh and
    // meets a committed row.
    second->rollback();
    first->commit();

    // Once the first stands, a user told the room was free is refused too...
    second = reservingTransaction(*other);
    EXPECT_THROW(reservations::reserve(*second, booking, 0), reservations::ReservationTaken);
    second->rollback();
    // ...while one who was warned of it and reserves anyway may.
    second = reservingTransaction(*other);
    // Told of 1 and finding 1, so the overlap is accepted knowingly.
    const int anyway = reservations::reserve(*second, booking, 1);
    second->commit();

    // The inner select orders the rows before list() joins them. Exactly two entries also prove
    // that the refused attempts left nothing behind.
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select list(NUM_PLAN_RES || ':' || NUM_TYPE_RES || ':' || "
                                                "OBS_PLAN_RES) from (select * from GEN_PLAN_RESSOURCE "
                                                "order by NUM_PLAN_RES)"))
                  .toString(),
              QStringLiteral("%1:928001:Réunion,%2:928001:Réunion").arg(number).arg(anyway));
}
