// The quick import window with a source of its own in place of the
// outside-data layer: a cancelled source dialog changes nothing, the import
// runs off the GUI thread with its lines arriving as they come and a cancel
// between rows, "Annuler" leaves the database unchanged and "Ok" commits.

#include "modules/analysis/UAM021E.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "db/testing/committed_statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Lets GoogleTest print a QString as quoted text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Replaces the window's global source access with three functions that read this fixture's
// members: one answers the dialog, one lists a single table and one hands out the prepared rows at
// a chosen pace. A test fills the members, clicks through the window and pumps events until the
// import ends. What was kept is then read over a second connection.
class QuickImportWindowTest : public ::testing::Test {
protected:
    QuickImportWindowTest()
    {
        formtest::ensureApplication();
        environment.services.allowAll = true;
        Session::current().resourcesFolder = QStringLiteral("/tamro/Ressources-0/");
        for (const char* insee : {"01053", "01004"})
            exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values (?, 'C')"),
                 {QLatin1String(insee)});
        // Inserted first but with order 2, so a type box that starts with "Communauté de communes"
        // cannot owe that to the order of insertion.
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) values "
                            "(260002, 260, 'Syndicat', 2)"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) values "
                            "(260001, 260, 'Communauté de communes', 1)"));
        TFAM021E::SourceAccess& access = TFAM021E::sourceAccess();
        access.choose = [this](QWidget*, const QString& initial) -> std::optional<QString> {
            offered << initial;
            return chosen;
        };
        access.tables = [](const QString&) { return QStringList{QStringLiteral("INTERCOM")}; };
        // Returns a function that yields one row per call and then nullopt, which marks the end of
        // the source.
        access.rows = [this](const QString&, const QString& table) -> TIntercomImport::Source {
            EXPECT_EQ(table, QStringLiteral("INTERCOM"));
            // Shared so that copies of the returned function advance one common position, and so
            // that a lambda not marked mutable can still move it.
            auto next = std::make_shared<int>(0);
            // Rows and delay are copied because the returned function is called on the import's
            // thread, where it should not touch the fixture's members.
            const QList<QStringList> source = rows;
            const int delay = rowDelay;
            return [source, next, delay]() -> std::optional<QStringList> {
                QThread::msleep(delay);
                if (*next >= source.size())
                    return std::nullopt;
                return source[(*next)++];
            };
        };
    }
    // The access functions hold a pointer to this fixture and live in a static object, so they
    // must be cleared before it is destroyed.
    ~QuickImportWindowTest() override
    {
        TFAM021E::sourceAccess() = {};
        Session::current().resourcesFolder.clear();
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // A separate connection sees only what has been committed, which is how the tests tell "Ok"
    // from "Annuler".
    QString stored(const QString& sql)
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }
    // Pumps events so that lines, timers and the end of the import are delivered. It also returns
    // after 30 seconds without reporting it, so the checks that follow have to notice an
    // unfinished import.
    static void wait(TFAM021E& window)
    {
        QElapsedTimer waited;
        waited.start();
        while (window.importRunning() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    // While this is empty, the source dialog counts as cancelled.
    std::optional<QString> chosen;
    QStringList offered;
    QList<QStringList> rows;
    // Milliseconds slept before each row; only the long import needs more than zero.
    int rowDelay = 0;
};

} // namespace

TEST_F(QuickImportWindowTest, TheCancelAndOkButtonsShowTheirPictures)
{
    TFAM021E window;
    EXPECT_EQ(formtest::pictureFaults(window, {{"btAnnuler", 121}, {"btOk", 120}}), QStringList());
}

TEST_F(QuickImportWindowTest, ACancelledSourceDialogLeavesTheFieldAndTheSourceAsTheyWere)
{
    TFAM021E window;
    EXPECT_EQ(window.edSource->text(), QStringLiteral("/tamro/Ressources-0/"));
    EXPECT_EQ(window.cbType->itemText(0), QStringLiteral("Communauté de communes"));
    EXPECT_FALSE(window.btImporter->isEnabled());
    window.btSource->click();
    EXPECT_EQ(offered, QStringList{QStringLiteral("/tamro/Ressources-0/")});
    EXPECT_EQ(window.edSource->text(), QStringLiteral("/tamro/Ressources-0/"));
    EXPECT_FALSE(window.btImporter->isEnabled());
    chosen = QStringLiteral("/data/intercom.sqlite");
    window.btSource->click();
    EXPECT_EQ(window.cbTable->currentText(), QStringLiteral("INTERCOM"));
    EXPECT_TRUE(window.btImporter->isEnabled());
    // Cancelling is tried again, now with a source already chosen: the earlier path must stay, and
    // the single table must be neither dropped nor listed twice.
    chosen.reset();
    window.btSource->click();
    EXPECT_EQ(window.edSource->text(), QStringLiteral("/data/intercom.sqlite"));
    EXPECT_EQ(window.cbTable->count(), 1);
}

TEST_F(QuickImportWindowTest, TheLinesComeAsTheImportRunsAndAnnulerLeavesTheDatabaseUnchanged)
{
    chosen = QStringLiteral("/data/intercom.sqlite");
    // The commune 99999 is not in the reference table, so its link has to fail. One creation line
    // and three commune lines make the four expected below, with the failure in the last, row 3.
    rows = {{"200", "Pays de Bourg", "01053"}, {"200", "Pays de Bourg", "01004"}, {"200", "Pays de Bourg", "99999"}};
    {
        // The window lives in an inner block, so it is gone before the database is read again.
        TFAM021E window;
        window.btSource->click();
        window.btImporter->click();
        EXPECT_EQ(window.pgImport->currentIndex(), 1);
        wait(window);
        ASSERT_EQ(window.gridResult->rowCount(), 4);
        EXPECT_EQ(window.gridResult->item(0, 0)->text(),
                  QStringLiteral("Création de l'intercommunalité Pays de Bourg"));
        EXPECT_EQ(window.gridResult->item(2, 1)->text(), QStringLiteral("Succés"));
        EXPECT_TRUE(window.gridResult->item(3, 1)->text().startsWith(QStringLiteral("Echec : ")));
        EXPECT_EQ(environment.messages.lastText(), TIntercomImport::finishedText());
        window.btAnnuler->click();
    }
    // Intercommunalities and links are counted together; "0:0" means that not even the lines
    // reported as successful were kept.
    EXPECT_EQ(stored(QStringLiteral("select count(*) || ':' || (select count(*) from LIA_COM_INTER) from "
                                    "REF_COM_INTER")),
              QStringLiteral("0:0"));
}

TEST_F(QuickImportWindowTest, ALongImportKeepsTheWindowResponsiveStopsOnCancelAndOkCommits)
{
    chosen = QStringLiteral("/data/intercom.sqlite");
    // All 500 rows share one number and one commune but alternate between the names "Longue 0" and
    // "Longue 1", so at most two intercommunalities can come out.
    for (int i = 0; i < 500; ++i)
        rows << QStringList{QStringLiteral("300"), QStringLiteral("Longue %1").arg(i % 2), QStringLiteral("01053")};
    // 500 rows at 2 ms take at least a second, while the stop comes after 25 ticks of 5 ms, about
    // 125 ms, so the cancel lands well before the end.
    rowDelay = 2;
    TFAM021E window;
    window.btSource->click();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The equality makes the click happen once, although the timer goes on ticking until the
        // import has ended.
        if (++ticks == 25)
            window.btStop->click();
    });
    tick.start(5);
    window.btImporter->click();
    EXPECT_FALSE(window.btOk->isEnabled());
    wait(window);
    tick.stop();
    // Ticks are delivered only while the GUI thread handles events, so reaching 25 shows that the
    // import did not block it.
    EXPECT_GE(ticks, 25);
    const int lines = window.gridResult->rowCount();
    EXPECT_GT(lines, 0);
    // Fewer lines than source rows shows that the import stopped early.
    EXPECT_LT(lines, 500);
    EXPECT_TRUE(window.btOk->isEnabled());
    window.btOk->click();
    // A new name gives a creation line and a commune line, so the first row accounts for two lines
    // and the second brings four. With more than three lines both names are stored, otherwise only
    // the first.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_COM_INTER where LIBELLE_ICOM starting with 'Longue'")),
              lines > 3 ? QStringLiteral("2") : QStringLiteral("1"));
}
