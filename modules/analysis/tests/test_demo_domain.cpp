// The demonstration database's analysis domain: every axis it ships opens
// through the axis guard and the first one lists the demonstration contacts.

#include "modules/analysis/AxisQuery.h"

#include "db/testing/embedded_test_database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

TEST(DemoAnalysisDomain, EveryAxisOfTheDemonstrationDomainOpensOnTheDemonstrationData)
{
    // The shared file is enough here, because this test only reads.
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath(DemoData::With));
    // The axes are copied out in a block of their own, so the statement and its transaction are
    // gone before the axis queries open on the same connection.
    QList<std::pair<QString, QString>> axes;
    {
        db::Transaction transaction(database.get());
        transaction.start();
        db::Statement read(database.get(), &transaction);
        read.prepare(QStringLiteral("select A.LIBELLE_AXE, A.SQL_AXE from STAT_CUBE_AXE A "
                                    "join STAT_CUBE_DOM D on D.NUM_DOM = A.NUM_DOM_AXE "
                                    "where D.LIBELLE_DOM = 'Contacts' order by A.ORDER_AXE"));
        read.execute();
        while (read.fetch())
            axes.append({read.value(0).toString(), read.value(1).toString()});
        transaction.commit();
    }
    ASSERT_EQ(axes.size(), 2);
    for (const auto& [label, sql] : axes) {
        analysis::AxisQuery axis(database.get());
        // A throw is recorded as a failure but does not end the loop, so the other axis is still
        // tried and the label tells which one was refused.
        EXPECT_NO_THROW(axis.open(sql)) << label.toStdString();
        if (label == QStringLiteral("Contacts par commune")) {
            // The content checks need an open query, so a closed one ends the test here.
            ASSERT_TRUE(axis.query()->active());
            EXPECT_FALSE(axis.query()->isEmpty());
            EXPECT_NE(axis.query()->findField(QStringLiteral("COMMUNE")), nullptr);
        }
    }
}

} // namespace
