// The change log of a contact version: what the triggers record of a
// change, the frame that reads it by version, and the card's "Maintenance"
// page showing a change saved through the card.

#include "modules/contacts/UAM009C.h"
#include "CardOpeningWindow.h"
#include "modules/contacts/UfrmLogTable.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "shell/UModuleOpeners.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace beside QString and not in the anonymous one below. With it, a failed comparison of row
// lists prints quoted text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The database member is declared before the environment because the environment is built from its
// connection; members are destroyed in reverse, so the connection also outlives the environment.
class FrmLogTableTest : public ::testing::Test {
protected:
    FrmLogTableTest()
    {
        environment.main->hide();
        addContact(10, 0);
        addContact(10, 5);
        // Adding the contacts may itself have written log rows. Emptying the table afterwards is
        // what lets a test expect a count of 0 before its first change.
        exec(QStringLiteral("delete from APP_LOG_TABLE"));
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Number and sequence together name a version: 10/0 and 10/5 are two versions of one contact.
    // MARTIN and 106001 set here come back as the old values in the expected log rows.
    void addContact(int number, int sequence)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "PNOM_INDIV, NUM_TITRE_INDIV, SEXE_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) "
                            "values (?, ?, 'A029', 0, 'MARTIN', 'Jean', 106001, 'M', 0, 0)"),
             {number, sequence});
    }

    // The log rows the frame shows, newest first, as "field:old>new[oldref>newref]".
    static QStringList rows(TfrmLogTable& frame)
    {
        QStringList shown;
        db::Query& log = *frame.QLog;
        for (log.first(); !log.eof(); log.next()) {
            QString line = log.fieldByName(QStringLiteral("LIB_OPERATION_LOG"))->asString() + u' '
                + log.fieldByName(QStringLiteral("FIELD_NAME_LOG"))->asString() + u':'
                + log.fieldByName(QStringLiteral("OLD_VALUE_LOG"))->asString() + u'>'
                + log.fieldByName(QStringLiteral("NEW_VALUE_LONG"))->asString();
            // The bracket is added when at least one side has a reference text. A title change
            // reads "106001>106002[Monsieur>Madame]", while a plain name change ends after the new
            // value.
            const QString oldRef = log.fieldByName(QStringLiteral("OLD_REF_VALUE_LOG"))->asString();
            const QString newRef = log.fieldByName(QStringLiteral("NEW_REF_VALUE_LOG"))->asString();
            if (!oldRef.isEmpty() || !newRef.isEmpty())
                line += u'[' + oldRef + u'>' + newRef + u']';
            shown << line;
        }
        // Sorting by text frees the expected lists from the order in which the query delivers the
        // rows.
        shown.sort();
        return shown;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(FrmLogTableTest, EachChangedColumnIsLoggedForItsVersionOnly)
{
    TfrmLogTable frame(nullptr, database.connection.get());
    frame.SetLog(10, 0);
    EXPECT_EQ(frame.QLog->recordCount(), 0);

    // Committed by another user after the frame's first reading.
    exec(QStringLiteral("update GEN_INDIV set NOM_INDIV = 'DURAND', NUM_TITRE_INDIV = 106002, PNOM_INDIV = 'Jean' "
                        "where NUM_INDIV = 10 and SEQ_INDIV = 0"));
    // The address insert is expected to give a single "Création" row, for the category. Its text
    // 'BP 4' first appears in the log as the old value of the update that follows.
    exec(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, NUM_ET_RUE_ADR) "
                        "values (108001, 10, 0, 'BP 4')"));
    exec(QStringLiteral("update GEN_INDIV_ADRESSE set NUM_ET_RUE_ADR = 'BP 12' where NUM_INDIV_ADR = 10"));
    // The same version is asked for again so that the frame rereads the log; the expected list has
    // no PNOM_INDIV row, since that column was written with the value it already held.
    frame.SetLog(10, 0);
    EXPECT_EQ(rows(frame),
              QStringList({"Création NUM_CAT_ADR:>108001[>Facturation]", "Modification NOM_INDIV:MARTIN>DURAND",
                           "Modification NUM_ET_RUE_ADR:BP 4>BP 12",
                           "Modification NUM_TITRE_INDIV:106001>106002[Monsieur>Madame]"}));
    EXPECT_EQ(frame.QLog->fieldByName(QStringLiteral("TABLE_NAME_LOG"))->asString().isEmpty(), false);

    // Sequence 5 shares contact number 10 with the changed version, so a filter on the number
    // alone would show rows here.
    frame.SetLog(10, 5);
    EXPECT_EQ(frame.QLog->recordCount(), 0);
}

TEST_F(FrmLogTableTest, TheCardsMaintenancePageShowsAChangeSavedThroughTheCard)
{
    TClassRegistry::instance().RegisterWidgetClass<TFAM009C>(QStringLiteral("TFAM009C"));
    environment.services.allowAll = true;
    CardOpeningWindow main;
    main.setLockDatabase(database.connection.get(), 1);
    // The environment now points to a local window. It has to be given back the fixture's window
    // before this function ends, or the pointer would outlive its target.
    TFormEnvironment::current().mainWindow = &main;
    Session::current().departmentCode = QStringLiteral("29");
    {
        auto* card = qobject_cast<TFAM009C*>(main.CreateUAM009C(10, 0, nullptr, QStringLiteral("AM009-C:MARTIN"), 0));
        ASSERT_NE(card, nullptr);
        QCoreApplication::processEvents();
        // The change takes the user's path: edit the detail query, then click the save button. The
        // log row must come from that save, as the test writes no SQL.
        card->QDetail->edit();
        card->QDetail->fieldByName(QStringLiteral("NOM_INDIV"))->setValue(QStringLiteral("DURAND"));
        card->btEnregDet->click();
        // The maintenance page lies inside the detail page, so the outer tab is chosen before the
        // inner one, and the frame is looked up after both.
        card->pgIndiv->setCurrentWidget(card->tsDetail);
        card->pgProp->setCurrentWidget(card->tsMaintenance);
        auto* frame = card->panLog->findChild<TfrmLogTable*>();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(rows(*frame).contains(QStringLiteral("Modification NOM_INDIV:MARTIN>DURAND")));
    }
    TFormFactory::instance().CloseAllMDIForm();
    // No event loop runs here, so deletions requested with deleteLater would stay queued. Sending
    // them now destroys such objects while the local main window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFormEnvironment::current().mainWindow = environment.main.get();
    Session::current().departmentCode = QStringLiteral("00");
}

} // namespace
