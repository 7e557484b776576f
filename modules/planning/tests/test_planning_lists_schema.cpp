// The two lists of planning elements on the shipped schema: the current
// user's own elements that are not private, and the whole planning with the
// colleagues' private elements left out.

#include "core/framework/UCurrentUser.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Runs the two planning views on a fresh database without demo data, once as adviser 2 and once as
// adviser 3, and compares the element numbers they return. The test inserts both advisers and
// three elements for each, then switches the user of the one shared connection with
// CurrentUser::attach, which decides what the views return next. The printer at the top lets a
// failed comparison show a QString as quoted text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

TEST(PlanningListsSchema, EachListShowsWhatItsUserMaySee)
{
    const QString path = EmbeddedTestDatabase::freshCopy(DemoData::Without);
    auto database = EmbeddedTestDatabase::connect(path);
    for (int adviser : {2, 3})
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                                       "values (?, ?, 'Prénom', 1)"),
                        {adviser, QStringLiteral("NOM%1").arg(adviser)});
    // Number: adviser * 10 + (1 public, 2 private, 3 private flag empty).
    for (int adviser : {2, 3})
        for (int kind : {1, 2, 3})
            testdb::execute(*database,
                            QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, PRIVEE_PLAN) "
                                           "values (?, ?, '2027-01-04 09:00', '2027-01-04 10:00', 920001, 'X', ?)"),
                            {adviser * 10 + kind, adviser,
                             kind == 2       ? QVariant(1)
                                 : kind == 1 ? QVariant(0)
                                             : QVariant()});
    // Folds the view's element numbers into one string, sorted by the inner select, so that a
    // single comparison catches missing, extra and wrongly shown elements.
    const auto rows = [&](const char* view) {
        return testdb::firstValue(*database,
                                  QStringLiteral("select list(NUM_PLAN, ' ') from (select NUM_PLAN from %1 "
                                                 "order by NUM_PLAN)")
                                      .arg(QLatin1String(view)))
            .toString();
    };
    CurrentUser::attach(*database, 2);
    // 22 is left out as private, while 23 stays: an empty flag counts as not private.
    EXPECT_EQ(rows("V_GEN_PLANNING_PUBLIC"), QStringLiteral("21 23"));
    // The user's own private 22 is listed here; of the colleague's elements, 32 is missing.
    EXPECT_EQ(rows("V_GEN_PLANNING_PUBLIC_ALL"), QStringLiteral("21 22 23 31 33"));
    // The rows stay as they are and the roles swap: 22 is now the colleague's private element and
    // 32 the user's own.
    CurrentUser::attach(*database, 3);
    EXPECT_EQ(rows("V_GEN_PLANNING_PUBLIC"), QStringLiteral("31 33"));
    EXPECT_EQ(rows("V_GEN_PLANNING_PUBLIC_ALL"), QStringLiteral("21 23 31 32 33"));
    // The list reads the element view's columns.
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select LIB_ACTION_PLAN || '|' || TPS_PLAN || '|' || "
                                                "FULL_NOM_CONS_PLAN from V_GEN_PLANNING_PUBLIC "
                                                "where NUM_PLAN = 31"))
                  .toString(),
              QStringLiteral("Rendez-vous|1.000000000000000|NOM3 Prénom"));
}
