/*
 * Runs the merger against a fresh copy of an embedded database. Documents are turned into file
 * bytes by AnalysisDomainFile::write, so each merge also passes through the reader. The datasets
 * and the pending counts share one transaction, while committed counts come through a second
 * connection; comparing the two shows that merging posts rows but leaves the commit to the caller.
 * The expected counts derive from sample(): one domain, two axes, two cube definitions.
 */
#include "modules/analysis/domainfile/AnalysisDomainDatasets.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "modules/analysis/domainfile/AnalysisDomainMerger.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using analysis::AnalysisDomainDatasets;
using analysis::AnalysisDomainFile;
using analysis::AnalysisDomainMerger;
using analysis::AxisEntry;
using Outcome = AnalysisDomainMerger::Outcome;

class DomainMergerTest : public ::testing::Test {
protected:
    // The initialisers depend on one another, and members are built in the order of their
    // declaration: path, database, transaction, datasets. The datasets have to be open before a
    // merge, which locates in them at once.
    DomainMergerTest()
        : path(testdb::EmbeddedTestDatabase::freshCopy()),
          database(testdb::EmbeddedTestDatabase::connect(path)),
          transaction(database.get()),
          datasets(database.get(), &transaction)
    {
        datasets.open();
    }

    // A new merger for each call, so that a second merge finds the earlier rows through the
    // datasets and not through state kept in the merger.
    Outcome merge(const analysis::AnalysisDomainDocument& domain)
    {
        AnalysisDomainMerger merger(datasets);
        return merger.merge(AnalysisDomainFile::write(domain, QStringLiteral("35")));
    }

    // Read through an attachment of its own: only what is committed.
    int committedCount(const QString& table)
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, QStringLiteral("select count(*) from ") + table).toInt();
    }
    // Read in the merge's transaction: what is pending too.
    QVariant pendingValue(const QString& sql)
    {
        db::Statement statement(database.get(), &transaction);
        statement.prepare(sql);
        statement.execute();
        // No row gives an invalid QVariant, which reads as 0 or as an empty string in the callers.
        return statement.fetch() ? statement.value(0) : QVariant();
    }
    // The text is appended after "from", so callers may add a join or a where clause to the table
    // name.
    int pendingCount(const QString& table)
    {
        return pendingValue(QStringLiteral("select count(*) from ") + table).toInt();
    }

    static analysis::AnalysisDomainDocument sample()
    {
        return {QStringLiteral("Suivi PAC"),
                QStringLiteral("SUIV_3"),
                {AxisEntry{QStringLiteral("Données principales"),
                           QStringLiteral("select 1 from rdb$database"),
                           {{QStringLiteral("Par agent"), QStringLiteral("s1")},
                            {QStringLiteral("Par mois"), QStringLiteral("s2")}}},
                 AxisEntry{QStringLiteral("Tableau Parcelles"), QStringLiteral("select 2 from rdb$database"), {}}}};
    }

    // Destroyed in reverse order: the datasets go before the transaction they use, and the
    // transaction before its connection.
    QString path;
    std::unique_ptr<db::Database> database;
    db::Transaction transaction;
    AnalysisDomainDatasets datasets;
};

TEST_F(DomainMergerTest, InsertsEverythingPendingWithOrderZero)
{
    EXPECT_EQ(merge(sample()), Outcome::Merged);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DOM")), 1);
    // The subselect has to give a single row, which holds because the fresh copy ends up with
    // exactly one domain, as checked just above.
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE where NUM_DOM_AXE = (select NUM_DOM from STAT_CUBE_DOM) "
                                          "and ORDER_AXE = 0")),
              2);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DEF d join STAT_CUBE_AXE a on a.NUM_AXE = d.NUM_CUBE_AXE_DEF "
                                          "where a.LIBELLE_AXE = 'Données principales'")),
              2);
    EXPECT_EQ(pendingValue(QStringLiteral("select DROIT_DOM || '/' || ORDER_DOM from STAT_CUBE_DOM")).toString(),
              QStringLiteral("SUIV_3/0"));
    // The rows counted above are still invisible to another connection; after the commit it sees
    // both cube definitions.
    EXPECT_EQ(committedCount(QStringLiteral("STAT_CUBE_DOM")), 0);
    transaction.commit();
    EXPECT_EQ(committedCount(QStringLiteral("STAT_CUBE_DEF")), 2);
}

// The second pass locates each label and inserts nothing, so the counts stay at 1, 2 and 2.
TEST_F(DomainMergerTest, MergingTheSameFileTwiceAddsNothing)
{
    ASSERT_EQ(merge(sample()), Outcome::Merged);
    ASSERT_EQ(merge(sample()), Outcome::Merged);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DOM")), 1);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE")), 2);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DEF")), 2);
}

TEST_F(DomainMergerTest, AnAxisDifferingInCaseKeepsItsSqlAndReceivesNewCubeDefinitions)
{
    ASSERT_EQ(merge(sample()), Outcome::Merged);
    auto changed = sample();
    changed.label = QStringLiteral("SUIVI pac");
    // Of the two cube definitions, "par AGENT" matches "Par agent" and is skipped, while "Nouveau"
    // is inserted: 2 + 1 = 3. The É against é also needs a comparison that folds accented letters.
    // The second axis of the sample is absent here and yet stays in the table, since merging
    // removes nothing.
    changed.axes = {AxisEntry{
        QStringLiteral("DONNÉES PRINCIPALES"),
        QStringLiteral("select 99 from rdb$database"),
        {{QStringLiteral("par AGENT"), QStringLiteral("other")}, {QStringLiteral("Nouveau"), QStringLiteral("s3")}}}};
    ASSERT_EQ(merge(changed), Outcome::Merged);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DOM")), 1);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE")), 2);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE where cast(SQL_AXE as varchar(100)) like '%99%'")), 0);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DEF")), 3);
}

TEST_F(DomainMergerTest, AxesAreMatchedWithinTheirDomainOnly)
{
    // The same labels under a second domain are no match, so everything is inserted again: 2 x 2
    // axes and 2 x 2 cube definitions.
    ASSERT_EQ(merge(sample()), Outcome::Merged);
    auto other = sample();
    other.label = QStringLiteral("Autre domaine");
    ASSERT_EQ(merge(other), Outcome::Merged);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE")), 4);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DEF")), 4);
}

TEST_F(DomainMergerTest, ALowerCaseMarkerChangesNothing)
{
    AnalysisDomainMerger merger(datasets);
    QByteArray bytes = AnalysisDomainFile::write(sample(), QStringLiteral("35"));
    // Changes nothing but the marker's case, so the refusal cannot come from the rest of the file.
    bytes.replace("DOM_ANALYSE_XML", "dom_analyse_xml");
    EXPECT_EQ(merger.merge(bytes), Outcome::NotADomainFile);
    EXPECT_EQ(AnalysisDomainMerger::messageFor(Outcome::NotADomainFile),
              QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de domaine d'analyse !"));
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DOM")), 0);
}

TEST_F(DomainMergerTest, ARefusedPostFailsAndKeepsWhatWasMergedBefore)
{
    auto tooLong = sample();
    // The second axis is the one made too long, so the first axis and its two cube definitions are
    // already posted when the server refuses: 1 axis and 2 cube definitions remain pending.
    tooLong.axes[1].label = QString(60, u'x'); // LIBELLE_AXE holds 50
    AnalysisDomainMerger merger(datasets);
    EXPECT_EQ(merger.merge(AnalysisDomainFile::write(tooLong, QStringLiteral("35"))), Outcome::Failed);
    EXPECT_EQ(AnalysisDomainMerger::messageFor(Outcome::Failed), QStringLiteral("Erreur de chargement du domaine"));
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE")), 1);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DEF")), 2);
}

TEST_F(DomainMergerTest, TheWrapperRunsAroundEachCubeInsertOnly)
{
    int wrapped = 0;
    AnalysisDomainMerger merger(datasets);
    merger.setCubeInsertWrapper([&](const std::function<void()>& insert) {
        ++wrapped;
        insert();
    });
    ASSERT_EQ(merger.merge(AnalysisDomainFile::write(sample(), QStringLiteral("35"))), Outcome::Merged);
    // One call for each cube definition; the domain and the two axes are posted without the
    // wrapper, otherwise the count would be 5.
    EXPECT_EQ(wrapped, 2);
}

TEST_F(DomainMergerTest, DeletingADomainCascadesToItsAxesAndCubeDefinitions)
{
    ASSERT_EQ(merge(sample()), Outcome::Merged);
    // The removal acts on the current row, so the cursor is first put on the single domain. The
    // counts are read in the same transaction and see the deletion before any commit.
    datasets.domains()->first();
    datasets.domains()->remove();
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_AXE")), 0);
    EXPECT_EQ(pendingCount(QStringLiteral("STAT_CUBE_DEF")), 0);
}

} // namespace
