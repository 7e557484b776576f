// The connection journal is read-only: it offers no button that would do
// nothing, and its narrow columns keep their titles readable.
#include "modules/admin/UAM012D.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A new fixture object is built for each test, so each one opens the journal on its own database
// and main window.
class ConnectionJournalTest : public ::testing::Test {
protected:
    ConnectionJournalTest()
    {
        formtest::ensureApplication();
        // CreateLstData below asks for the form by its class name, so the class must first be
        // registered under that same string.
        TClassRegistry::instance().RegisterWidgetClass<TFAM012D>(QStringLiteral("TFAM012D"));
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO APP_SESSION (ID_SES, ID_LOG_SES, DATE_SES, NUM_CONS_SES, "
                                              "NOM_CONS_SES, TYPE_SES, LIBELLE_SES) VALUES (1, 'Tamro', "
                                              "CURRENT_TIMESTAMP, 1, 'MARTIN Paul', 'O', 'Connexion Tamro')"),
                               {});
    }

    // Yields null when the factory gives back nothing or a form of another class, hence the
    // ASSERT_NE after each call. The main window is shown here because isVisible() is false for a
    // widget whose parents are hidden.
    TFAM012D* openJournal()
    {
        auto* journal = qobject_cast<TFAM012D*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM012D"), QStringLiteral("FAM012D"), QStringLiteral("AM012-D:Journal des connexions"), 15,
            true, true, false));
        environment.main->resize(1024, 700);
        environment.main->show();
        QCoreApplication::processEvents();
        return journal;
    }

    // Declared first because environment is built from its connection; members are destroyed in
    // reverse order, so the database outlives environment.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(ConnectionJournalTest, OffersNoButtonThatWouldDoNothing)
{
    TFAM012D* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    for (QToolButton* button : {journal->btAdd, journal->btDel, journal->btDetail}) {
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_FALSE(journal->isToolVisible(button)) << button->objectName().toStdString();
    }
    // The menu is brought up to date by hand, since no right click opens it here.
    journal->syncContextMenu();
    for (const char* entry : {"popAdd", "popDel", "popDetail"})
        EXPECT_FALSE(journal->menuAction(QString::fromLatin1(entry))->isVisible()) << entry;
    // Shows that the window really is on screen; without it the hidden buttons above could pass
    // for the wrong reason.
    EXPECT_TRUE(journal->btRefresh->isVisible());
    EXPECT_FALSE(journal->btAvancee->isEnabled()) << "no advanced search builder yet";
    environment.main->hide();
}

TEST_F(ConnectionJournalTest, NarrowColumnsKeepTheirTitles)
{
    TFAM012D* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    TDBGGridColumns& columns = journal->gridData->Columns();
    int checked = 0;
    for (int i = 0; i < columns.Count(); ++i) {
        TDBGColumn* column = columns[i];
        db::Field* field = column->Field();
        ASSERT_NE(field, nullptr);
        const QString title = field->displayLabel();
        EXPECT_GT(column->Width(), journal->gridData->fontMetrics().horizontalAdvance(title)) << title.toStdString();
        ++checked;
    }
    // Guards the loop: with no columns, the width checks would never have run.
    EXPECT_EQ(checked, 9);
    environment.main->hide();
}

} // namespace
