// The quick import of intercommunalities through the outside-data layer: an
// SQLite file made by the test, chosen in the data-source dialog (answered
// by the test), its tables listed without the system ones, its rows read on
// the import's thread, the password masked in the field; the
// intercommunalities list offers the import once the layer is installed.

#include "modules/analysis/OutsideDataAccess.h"
#include "modules/analysis/UAM021C.h"
#include "modules/analysis/UAM021E.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "platform/extdb/connection_string.h"
#include "platform/extdb/source_error.h"
#include "platform/ui/data_source_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace,
// where QString lives, and not move into the unnamed one below. It makes failed comparisons show
// the text; inline allows the same definition in other test files of one program.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Prepares both ends of an import: reference rows in the form database and an SQLite file holding
// the rows to bring in. The chooser, the source access and the resources folder are global, so the
// constructor sets them and the destructor puts them back. A test sets the answer, clicks the
// source button, picks a table, runs the import and then reads the result over a second
// connection.
class QuickImportSqliteTest : public ::testing::Test {
protected:
    QuickImportSqliteTest()
    {
        formtest::ensureApplication();
        environment.services.allowAll = true;
        // This folder is the window's initial source text and the value passed to the chooser; the
        // tests compare against it.
        Session::current().resourcesFolder = QStringLiteral("/tamro/Ressources-0/");
        // The same two commune codes as in the SQLite rows below, so both links can be made.
        for (const char* insee : {"01053", "01004"})
            testdb::execute(*database.connection,
                            QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values (?, 'C')"),
                            {QLatin1String(insee)});
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                                       "values (260001, 260, 'Communauté de communes', 1)"));
        const QString file = folder.path() + QStringLiteral("/intercom.db");
        sqlite3* handle = nullptr;
        sqlite3_open(file.toUtf8().constData(), &handle);
        // The table name contains a space, hence the quotes, and the import has to cope with it.
        // AUTOINCREMENT makes SQLite add its own sqlite_sequence table, which gives the listing a
        // system table to leave out.
        sqlite3_exec(handle,
                     "create table \"Intercom 2009\" (ADM text, LIBELLE text, INSEE text);"
                     "insert into \"Intercom 2009\" values ('240100883', 'Bassin de Bourg-en-Bresse', '01053');"
                     "insert into \"Intercom 2009\" values ('240100883', 'Bassin de Bourg-en-Bresse', '01004');"
                     "create table AUTRE (A integer primary key autoincrement);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(handle);
        // The password is there only so that the masking in the field can be checked.
        connection = extdb::sqliteConnectionString(file) + QStringLiteral("PWD=secret;");
        OutsideDataAccess::install();
        // Stands in for the user: it notes what the dialog was opened with and returns the
        // prepared answer. It captures the fixture, so it must be removed before the fixture goes.
        ui::DataSourceDialog::setChooser([this](QWidget*, const QString& initial) -> std::optional<QString> {
            offered << initial;
            return answer;
        });
    }
    ~QuickImportSqliteTest() override
    {
        ui::DataSourceDialog::setChooser(nullptr);
        TFAM021E::sourceAccess() = {};
        Session::current().resourcesFolder.clear();
    }
    // Reads over a connection of its own, so work the window has not yet committed does not show
    // up.
    QString stored(const QString& sql)
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    QTemporaryDir folder;
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    QString connection;
    // Empty means that the dialog is cancelled, which is the state each test starts in.
    std::optional<QString> answer;
    QStringList offered;
};

} // namespace

TEST_F(QuickImportSqliteTest, ImportsTheRowsOfAnSqliteTableChosenInTheDialog)
{
    ASSERT_TRUE(TFAM021E::available());
    TFAM021E window;
    ASSERT_TRUE(window.btSource->isEnabled());
    window.btSource->click(); // cancelled
    EXPECT_EQ(offered, QStringList{QStringLiteral("/tamro/Ressources-0/")});
    EXPECT_EQ(window.edSource->text(), QStringLiteral("/tamro/Ressources-0/"));
    EXPECT_EQ(window.cbTable->count(), 0);

    answer = connection;
    window.btSource->click();
    // The mask has eight asterisks for a password of six letters, so it does not give away the
    // length.
    EXPECT_TRUE(window.edSource->text().endsWith(QStringLiteral("PWD=********;")))
        << window.edSource->text().toStdString();
    EXPECT_FALSE(window.edSource->text().contains(QStringLiteral("secret")));
    QStringList tables;
    for (int index = 0; index < window.cbTable->count(); ++index)
        tables << window.cbTable->itemText(index);
    // Sorted so that the check does not depend on the order in which the tables are listed.
    tables.sort();
    EXPECT_EQ(tables, (QStringList{QStringLiteral("AUTRE"), QStringLiteral("Intercom 2009")}));
    window.cbTable->setCurrentText(QStringLiteral("Intercom 2009"));
    ASSERT_TRUE(window.btImporter->isEnabled());
    window.btImporter->click();
    QElapsedTimer waited;
    waited.start();
    // No event loop runs in a test, so events are pumped here for the import's lines to reach the
    // grid. The 30 second limit keeps a stuck import from hanging the run.
    while (window.importRunning() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Two source rows share one number: one line for creating the intercommunality and one for
    // each commune, 1 + 2 = 3.
    ASSERT_EQ(window.gridResult->rowCount(), 3);
    EXPECT_EQ(window.gridResult->item(0, 0)->text(),
              QStringLiteral("Création de l'intercommunalité Bassin de Bourg-en-Bresse"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(window.gridResult->item(row, 1)->text(), TIntercomImport::Success) << row;
    // Ok commits; without it the second connection would find nothing.
    window.btOk->click();
    // Packs two checks into one text: the number of intercommunalities, a colon, then the linked
    // communes. The inner select sorts them, so 01004 comes first although 01053 was imported
    // first.
    EXPECT_EQ(stored(QStringLiteral("select count(*) || ':' || (select list(NUM_INSEE_COM_LIA) from (select * from "
                                    "LIA_COM_INTER order by 1)) from REF_COM_INTER where NUM_ADM_ICOM = '240100883'")),
              QStringLiteral("1:01004,01053"));
}

TEST_F(QuickImportSqliteTest, AFileThatIsNoDatabaseReachesTheErrorPathAndChangesNothing)
{
    const QString text = folder.path() + QStringLiteral("/notes.db");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // SQLite accepts an empty file as an empty database, so the file needs real content: 18 bytes
    // repeated 100 times make 1800, well past the 100-byte header that SQLite examines.
    notes.write(QByteArray("ADM;LIBELLE;INSEE\n").repeated(100));
    notes.close();
    answer = extdb::sqliteConnectionString(text);
    TFAM021E window;
    // Called directly instead of through a click, because Qt does not support exceptions passing
    // through signal delivery.
    EXPECT_THROW(window.btSourceClick(), extdb::SourceError);
    // The failed source has not replaced the earlier text, so the field never shows a source that
    // could not be opened.
    EXPECT_EQ(window.edSource->text(), QStringLiteral("/tamro/Ressources-0/"));
    EXPECT_FALSE(window.btImporter->isEnabled());
}

TEST_F(QuickImportSqliteTest, TheIntercommunalitiesListOffersTheImport)
{
    // The factory is given the class by name, so the name has to be registered first.
    TClassRegistry::instance().RegisterWidgetClass<TFAM021C>(QStringLiteral("TFAM021C"));
    auto* list = qobject_cast<TFAM021C*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM021C"), QStringLiteral("FAM021C"),
                                               QStringLiteral("AM021-C:InterCommunalités"), 49, true, true, false));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->btImport->isEnabled());
    list->close();
    // Lets events queued by the closing be handled before the fixture clears the session state.
    QCoreApplication::processEvents();
}
