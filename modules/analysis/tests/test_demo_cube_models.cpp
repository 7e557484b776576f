// The saved analyses of the demonstration database open without a message:
// every cube definition in the data analyser, the common time layout in the
// activity cube.
#include "modules/analysis/UAM022B.h"
#include "modules/analysis/UAM022C.h"

#include "FormTestSupport.h"
#include "db/testing/embedded_test_database.h"
#include "modules/analysis/AnalysisModule.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/db/connection_job.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one works on its own fresh copy of the
// demonstration database. The constructor makes the application object before the environment,
// because no widget can exist without one, and the destructor drops the environment while the
// connection it was given is still open.
class DemoCubeModelsTest : public ::testing::Test {
protected:
    DemoCubeModelsTest()
        : database(
            testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With)))
    {
        formtest::ensureApplication();
        AnalysisModule::installListAnalysis();
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
    }
    ~DemoCubeModelsTest() override { environment.reset(); }

    // Reads the first two columns of each row as a number and a text. The values are copied into
    // the list before the commit, so the result outlives the statement and its transaction.
    QList<QPair<int, QString>> rows(const QString& sql) const
    {
        QList<QPair<int, QString>> found;
        db::Transaction transaction(database.get());
        transaction.start();
        db::Statement read(database.get(), &transaction);
        read.prepare(sql);
        read.execute();
        while (read.fetch())
            found.append({read.value(0).toInt(), read.value(1).toString()});
        transaction.commit();
        return found;
    }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

} // namespace

TEST_F(DemoCubeModelsTest, EveryCubeDefinitionOpensInTheAnalyser)
{
    const auto definitions = rows(QStringLiteral("select NUM_CUBE_DEF, LIB_CUBE_DEF from STAT_CUBE_DEF"));
    // An empty result would let the loop below pass without opening a window.
    ASSERT_GE(definitions.size(), 2);
    for (const auto& [number, label] : definitions) {
        auto window = std::make_unique<TFAM022C>();
        window->SetParam(QStringLiteral("FAM022CAXE1"), label, 158, true, true);
        window->show();
        window->BuildSchema(number);
        // Nothing clears the recorded messages between definitions, so one message also fails the
        // definitions after it; the first label reported is the one to look at.
        EXPECT_TRUE(environment->messages.shown.isEmpty())
            << label.toStdString() << ": " << environment->messages.lastText().toStdString();
        ASSERT_NE(window->cubeFrame(), nullptr);
        EXPECT_GT(window->cubeFrame()->CubeData->rowCount(), 0) << label.toStdString();
        EXPECT_EQ(window->cubeFrame()->CubeSlice->fields(cube::Axis::Rows).size(), 1) << label.toStdString();
        EXPECT_EQ(window->cubeFrame()->CubeSlice->measures().size(), 1u) << label.toStdString();
    }
}

TEST_F(DemoCubeModelsTest, TheCommonTimeLayoutLoadsInTheActivityCube)
{
    TFAM022B window;
    window.SetParam(QStringLiteral("FAM022B1"), QStringLiteral("AM022-B: Activité Entreprise"), 101, true, true);
    window.show();
    window.setEntrepriseCube(true);
    window.loadDomains();
    // The domain is found by its item data, so the test depends on neither its position nor its
    // wording. The count checked next guards the selection of index 1.
    window.cbDomaine->setCurrentIndex(window.cbDomaine->findData(TFAM022B::DomainTime));
    ASSERT_EQ(window.cbSchema->count(), 2);
    window.cbSchema->setCurrentIndex(1);
    window.dtDeb->setDate(QDate(2000, 1, 1));
    window.dtFin->setDate(QDate(2100, 12, 31));
    window.RunCube();
    // Waiting blocks this thread without running its event loop, so events posted to it meanwhile
    // are delivered only by processEvents. The checks must come after both steps.
    window.loadJob()->waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(environment->messages.shown.isEmpty()) << environment->messages.lastText().toStdString();
    EXPECT_GT(window.frmCube->CubeData->rowCount(), 0);
    EXPECT_EQ(window.frmCube->CubeSlice->fields(cube::Axis::Rows), QStringList{QStringLiteral("FULL_NOM_CONS_TPS")});
}
