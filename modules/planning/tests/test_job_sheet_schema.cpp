// Job sheets and expense notes on the shipped schema: the planned against
// actual hours of a sheet and of a group, what a sheet's deletion takes with
// it, the one-note-per-element rule and who sees which notes.

#include "core/framework/UCurrentUser.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Must remain inline: other test sources define the same function, and if they are linked into one
// program, identical definitions may coexist only when they are inline.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Books an element with a fixed action and not private. The two levels are programme items, and an
// empty QVariant is stored as null, so a booking can count for one item, for two or for none. The
// arguments follow the order of the question marks.
void element(db::Database& database, int number, int adviser, const char* start, const char* end, QVariant level1,
             QVariant level2 = {})
{
    testdb::execute(
        database,
        QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                       "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, PRIVEE_PLAN, "
                       "NUM_ACTION_PRG_PLAN, NUM_ACTION_PRG2_PLAN) values (?, ?, ?, ?, 920001, 'X', 0, ?, ?)"),
        {number, adviser, QString::fromLatin1(start), QString::fromLatin1(end), level1, level2});
}

// An empty type is passed on as null, which leaves the choice to the database: sheet 9001 is
// created that way and reads back as 970001.
void sheet(db::Database& database, int number, int adviser, const char* start, const char* end, QVariant type)
{
    testdb::execute(database,
                    QStringLiteral("insert into GEN_CONS_PREVI (NUM_PREVI, NUM_CONS_PREVI, DATE_DEB_PREVI, "
                                   "DATE_FIN_PREVI, LIBELLE_PREVI, NUM_TYPE_PREVI) values (?, ?, ?, ?, 'F', ?)"),
                    {number, adviser, QString::fromLatin1(start), QString::fromLatin1(end), type});
}

// The hours may be null: the item is then on the sheet without time of its own, and the views show
// 0.00 for it, as with item 10 of sheet 9001.
void planned(db::Database& database, int sheetNumber, int item, QVariant hours)
{
    testdb::execute(database,
                    QStringLiteral("insert into GEN_CONS_PREVI_DETAIL (NUM_PREVI_PRD, NUM_ACTION_PRD, "
                                   "TEMPS_ACTION_PRD) values (?, ?, ?)"),
                    {sheetNumber, item, hours});
}

// "item:planned/cumul/actual/cumul actual/percent" per analysis row, by item.
QString analysis(db::Database& database, const char* view, int sheetNumber)
{
    // The view's name is put in with arg because an identifier cannot be bound as a parameter. The
    // casts fix two decimals. A missing percentage is replaced by '-' since a null would make the
    // whole concatenated row null and drop it from the list. With no row at all the result is an
    // empty string.
    return testdb::firstValue(database,
                              QStringLiteral("select list(R, ' ') from (select NUM_ACTION_PRD || ':' || "
                                             "cast(TEMPS_ACTION_PRD as numeric(9,2)) || '/' || "
                                             "cast(TEMPS_CUMUL_ACTION_PRD as numeric(9,2)) || '/' || "
                                             "cast(TEMPS_ACTION_REAL_PRD as numeric(9,2)) || '/' || "
                                             "cast(TEMPS_CUMUL_ACTION_REAL_PRD as numeric(9,2)) || '/' || "
                                             "coalesce(cast(PERCENT_REAL_PRD as numeric(9,2)), '-') as R "
                                             "from %1 where NUM_PREVI_PRD = ? order by NUM_ACTION_PRD)")
                                  .arg(QLatin1String(view)),
                              {sheetNumber})
        .toString();
}

} // namespace

TEST(JobSheetSchema, ActualHoursAreTheAdvisersBookingsInsideThePeriodCumulatedUpTheTree)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    // User 2 owns neither the sheet nor its bookings; the number comes back below as the last part
    // of the row, CONS_MODIF_PREVI.
    CurrentUser::attach(*database, 2);
    // Demo items: 10 programme > 11 action > 12 task (level I); 30 (level II).
    sheet(*database, 9001, 3, "2030-01-01", "2030-01-31", QVariant());
    // Planned hours add up towards the root: item 12 keeps its 10, item 11 has 4 of its own and 10
    // + 4 = 14 cumulated, and item 10, without hours of its own, also cumulates 14.
    planned(*database, 9001, 12, 10.0);
    planned(*database, 9001, 11, 4.0);
    planned(*database, 9001, 10, QVariant());
    element(*database, 90001, 3, "2030-01-05 09:00", "2030-01-05 11:00", 12);
    // One booking on two items: its three hours count for item 11 and again, in full, for item 30
    // of the second level. They are not shared out between the two.
    element(*database, 90002, 3, "2030-01-10 14:00", "2030-01-10 17:00", 11, 30);
    element(*database, 90003, 3, "2030-02-01 08:00", "2030-02-01 09:00", 12); // after the period
    element(*database, 90004, 4, "2030-01-06 08:00", "2030-01-06 12:00", 12); // another adviser
    // This hour still counts, although its end is dated the day after the period: item 12 has the
    // 2 hours of 5 January plus this one, 3.00 in all. Leaving it out would give 2.00.
    element(*database, 90005, 3, "2030-01-31 23:00", "2030-02-01 00:00", 12); // ends at midnight after the end

    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select NUM_TYPE_PREVI || '|' || LIBELLE_TYPE_PREVI || '|' || "
                                                "FULL_NOM_CONS_PREVI || '|' || CONS_MODIF_PREVI from V_GEN_CONS_PREVI "
                                                "where NUM_PREVI = 9001"))
                  .toString(),
              QStringLiteral("970001|Fiche individuelle|LE BRETON Yann|2"));
    // The percentage is cumulated actual over cumulated planned: 3 of 10 gives 30.00 for item 12,
    // and 6 of 14 gives 42.86 for items 11 and 10. Item 30 was booked but never planned, so there
    // is nothing to divide by and it shows a dash.
    EXPECT_EQ(analysis(*database, "V_GEN_CONS_PREVI_ANALYSE", 9001),
              QStringLiteral("10:0.00/14.00/0.00/6.00/42.86 11:4.00/14.00/3.00/6.00/42.86 "
                             "12:10.00/10.00/3.00/3.00/30.00 30:0.00/0.00/3.00/3.00/-"));
    // The detail view starts from what was planned, so item 30, which exists through a booking
    // alone, is missing here although the analysis view lists it.
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select list(NUM_ACTION_PRD || ':' || cast(TEMPS_ACTION_PRD as "
                                                "numeric(9,2)) || '/' || cast(TEMPS_CUMUL_ACTION_PRD as numeric(9,2)) "
                                                "|| '/' || NIVEAU_PRD, ' ') from (select * from "
                                                "V_GEN_CONS_PREVI_DETAIL where NUM_PREVI_PRD = 9001 "
                                                "order by NUM_ACTION_PRD)"))
                  .toString(),
              QStringLiteral("10:0.00/14.00/1 11:4.00/14.00/1 12:10.00/10.00/1"));

    // A group of two members sums them; its own adviser's bookings are not its.
    sheet(*database, 9002, 4, "2030-01-01", "2030-01-31", 970001);
    // Adviser 4's sheet brings 6 planned hours to the group. The four hours booked on 6 January,
    // ignored for sheet 9001, become its actual hours.
    planned(*database, 9002, 12, 6.0);
    // The group sheet covers the whole year on purpose, while its members stop on 31 January.
    // Adviser 3's hour of 1 February lies inside the group's period but outside the member's, and
    // the totals below leave it out: the members' periods decide.
    sheet(*database, 9003, 2, "2030-01-01", "2030-12-31", 970002);
    // A membership row names the group sheet first and the member sheet second. Both columns are
    // checked after the deletes further down, since a sheet can be removed from either side.
    for (int member : {9001, 9002})
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_CONS_PREVI_REGROUP (NUM_PREVI_MAITRE_GRP, "
                                       "NUM_PREVI_POSTE_GRP) values (9003, ?)"),
                        {member});
    element(*database, 90006, 2, "2030-01-07 08:00", "2030-01-07 18:00", 12);
    // Item 12 has 10 + 6 = 16 planned and 3 + 4 = 7 actual hours, 43.75 percent. Item 11 adds its
    // 4 planned and 3 actual hours, giving 20 and 10, or 50.00. The ten hours booked by adviser 2
    // would have shown as 17 on item 12.
    EXPECT_EQ(analysis(*database, "V_GEN_CONS_PREVI_ANALYSE_GROUP", 9003),
              QStringLiteral("10:0.00/20.00/0.00/10.00/50.00 11:4.00/20.00/3.00/10.00/50.00 "
                             "12:16.00/16.00/7.00/7.00/43.75 30:0.00/0.00/3.00/3.00/-"));
    // The view for single sheets has no row for a group sheet, so the list is null and turns into
    // an empty string. A caller has to pick the view by the sheet's type.
    EXPECT_EQ(analysis(*database, "V_GEN_CONS_PREVI_ANALYSE", 9003), QString());
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select list(NUM_ACTION_PRD || ':' || cast(TEMPS_ACTION_PRD as "
                                                "numeric(9,2)) || '/' || cast(TEMPS_CUMUL_ACTION_PRD as numeric(9,2)), "
                                                "' ') from (select * from V_GEN_CONS_PREVI_DETAIL_GROUP "
                                                "where NUM_PREVI_PRD = 9003 order by NUM_ACTION_PRD)"))
                  .toString(),
              QStringLiteral("10:0.00/20.00 11:4.00/20.00 12:16.00/16.00"));

    // Deleting a sheet takes its planned hours and its memberships with it.
    testdb::execute(*database, QStringLiteral("delete from GEN_CONS_PREVI where NUM_PREVI = 9001"));
    // Three counts in one row: no planned hours left, no membership of the deleted sheet, and one
    // membership still in the group, that of 9002. RDB$DATABASE is Firebird's own one-row table,
    // used to select values that belong to no table.
    EXPECT_EQ(testdb::firstValue(
                  *database,
                  QStringLiteral("select (select count(*) from GEN_CONS_PREVI_DETAIL where "
                                 "NUM_PREVI_PRD = 9001) || '|' || (select count(*) from "
                                 "GEN_CONS_PREVI_REGROUP where NUM_PREVI_POSTE_GRP = 9001) || '|' || "
                                 "(select count(*) from GEN_CONS_PREVI_REGROUP where NUM_PREVI_MAITRE_GRP = 9003) "
                                 "from RDB$DATABASE"))
                  .toString(),
              QStringLiteral("0|0|1"));
    // Now the group side: deleting the master sheet removes the remaining membership as well, so
    // the links disappear whichever end is deleted.
    testdb::execute(*database, QStringLiteral("delete from GEN_CONS_PREVI where NUM_PREVI = 9003"));
    EXPECT_EQ(
        testdb::firstValue(
            *database, QStringLiteral("select count(*) from GEN_CONS_PREVI_REGROUP where NUM_PREVI_MAITRE_GRP = 9003"))
            .toInt(),
        0);
}

TEST(JobSheetSchema, ASavedSheetKeepsItsTypeAndTheDatabaseStampsIt)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    CurrentUser::attach(*database, 3);
    sheet(*database, 9010, 3, "2030-01-01", "2030-12-31", 970002);
    // The update tries to change the type and to backdate the creation. It must go through without
    // an error and yet leave both values as they were.
    testdb::execute(*database,
                    QStringLiteral("update GEN_CONS_PREVI set NUM_TYPE_PREVI = 970001, "
                                   "DATE_CREATE_PREVI = '2000-01-01' where NUM_PREVI = 9010"));
    // The date is compared with a fixed day in 2020, so the test does not depend on the clock
    // beyond that. trim is there because the two texts differ in length, and the shorter 'stamped'
    // may come back padded to the length of 'overwritten'.
    EXPECT_EQ(testdb::firstValue(
                  *database,
                  QStringLiteral("select NUM_TYPE_PREVI || '|' || trim(iif(DATE_CREATE_PREVI > "
                                 "'2020-01-01', 'stamped', 'overwritten')) from GEN_CONS_PREVI where NUM_PREVI = 9010"))
                  .toString(),
              QStringLiteral("970002|stamped"));
    EXPECT_EQ(
        testdb::firstValue(*database, QStringLiteral("select list(NUM_CONS, ' ') from P_GEN_CONS_RESP(2)")).toString(),
        QStringLiteral("3 4 5"));
    // Nobody answers to user 3 in the demo data, so the procedure returns no row at all, and
    // firstValue then gives an invalid value, not a zero.
    EXPECT_FALSE(testdb::firstValue(*database, QStringLiteral("select NUM_CONS from P_GEN_CONS_RESP(3)")).isValid());
}

TEST(ExpenseNoteSchema, AnElementIsOnOneNoteAtMostAndItsLinksGoWithTheNote)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    CurrentUser::attach(*database, 3);
    element(*database, 90101, 3, "2030-01-05 09:00", "2030-01-05 11:00", QVariant());
    // The notes are inserted without adviser, creator or creation date, which leaves the three for
    // the database to fill in. The next check expects user 3, the attached user, in both number
    // columns.
    for (int note : {801, 802})
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, LIBELLE_NFR) "
                                       "values (?, 'N')"),
                        {note});
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select NUM_CONS_NFR || '|' || NUM_CONS_CREATION_NFR || '|' || "
                                                "iif(DATE_CREATION_NFR is null, 'none', 'stamped') from "
                                                "GEN_PLANNING_FRAIS_NOTES where NUM_NFR = 801"))
                  .toString(),
              QStringLiteral("3|3|stamped"));
    testdb::execute(
        *database,
        QStringLiteral("insert into LIA_PLAN_FRAIS_NOTE (NUM_PLAN_FRAIS, NUM_NOTE_FRAIS) values (90101, 801)"));
    // The element is already on note 801, so linking it to 802 must be refused by the database
    // itself. The check after it shows that the refused insert left the first link in place.
    EXPECT_THROW(testdb::execute(*database,
                                 QStringLiteral("insert into LIA_PLAN_FRAIS_NOTE (NUM_PLAN_FRAIS, "
                                                "NUM_NOTE_FRAIS) values (90101, 802)")),
                 db::DatabaseError);
    EXPECT_EQ(testdb::firstValue(
                  *database, QStringLiteral("select NUM_FRAIS_NOTE_PLAN from V_GEN_PLANNING where NUM_PLAN = 90101"))
                  .toInt(),
              801);
    // Only the note is deleted here. The link has to go with it; if it stayed, the element could
    // not be put on another note.
    testdb::execute(*database, QStringLiteral("delete from GEN_PLANNING_FRAIS_NOTES where NUM_NFR = 801"));
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select count(*) from LIA_PLAN_FRAIS_NOTE "
                                                "where NUM_PLAN_FRAIS = 90101"))
                  .toInt(),
              0);
}

TEST(ExpenseNoteSchema, EachListShowsTheNotesItsUserFilesValidatesOrAnswersFor)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    // Users 3 to 5 answer to user 2; users 4 and 5 hold the validation right at level 2.
    testdb::execute(*database, QStringLiteral("update GEN_CONSEILLER set RESPONSABLE_CONS = 3 where NUM_CONS = 5"));
    // Creates notes 812, 813 and 815, with user 2 as approver of each. The inserts come before the
    // first attach in this test, so the creator column stays empty, which the last check relies
    // on.
    for (int adviser : {2, 3, 5})
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, NUM_CONS_NFR, LIBELLE_NFR, "
                                       "APPROB_NUM_CONS_NFR) values (?, ?, 'N', 2)"),
                        {810 + adviser, adviser});
    // Attaches the user before each query, since the views take their user from the connection and
    // not from a parameter. The limit at 800 keeps other notes out, and the inner order by fixes
    // the order of the joined numbers.
    const auto rows = [&](int user, const char* view) {
        CurrentUser::attach(*database, user);
        return testdb::firstValue(*database,
                                  QStringLiteral("select list(NUM_NFR, ' ') from (select NUM_NFR from "
                                                 "%1 where NUM_NFR > 800 order by NUM_NFR)")
                                      .arg(QLatin1String(view)))
            .toString();
    };
    struct Case {
        int user;
        const char* own;
        const char* all;
        const char* resp;
    };
    // Responsibility reaches one step: user 2 answers for 3, who now answers for 5, yet 815 is not
    // in user 2's lists. Being the approver of the three notes does not add them either. User 4
    // and user 1 see the full set in the ALL view but have nothing of their own.
    for (const Case& c : {Case{2, "812", "813", "813"}, Case{3, "813", "815", "815"}, Case{4, "", "812 813 815", ""},
                          Case{1, "", "812 813 815", ""}}) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(rows(c.user, "V_GEN_PLANNING_FRAIS_NOTES"), QString::fromLatin1(c.own));
        EXPECT_EQ(rows(c.user, "V_GEN_PLANNING_FRAIS_NOTES_ALL"), QString::fromLatin1(c.all));
        EXPECT_EQ(rows(c.user, "V_GEN_PLANNING_FRAIS_NOTES_RESP"), QString::fromLatin1(c.resp));
    }
    // Inserted without an attached user: nobody stands as creator.
    CurrentUser::attach(*database, 3);
    // Concatenating a null would make the whole text null, so the trailing bar proves that the
    // view gives an empty name, not a null one, for a missing creator.
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select FULL_NOM_CONS_NFR || '|' || APPROB_FULL_NOM_CONS_NFR || '|' || "
                                                "FULL_NOM_CONS_CREATION_NFR from V_GEN_PLANNING_FRAIS_NOTES"))
                  .toString(),
              QStringLiteral("LE BRETON Yann|MARTIN Claire|"));
}
