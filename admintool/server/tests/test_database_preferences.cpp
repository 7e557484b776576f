/*
 * Runs the preferences dialog against a real database and then reads the settings back through the
 * data module's attachment. Most tests go through one helper that fills in all four settings and
 * presses OK from inside the running dialog, so a test that means to change one setting must
 * repeat the current values of the others. The remaining checks cover what surrounds the change:
 * the release of other attachments, the reconnection afterwards, a failed conversion and Cancel.
 */
#include "admintool/server/dlg_db_prefs.h"
#include "admintool/server/tests/server_fixture.h"
#include "admintool/common/wyn_error.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace wyn;

namespace {

// Dialect and sweep are kept as text, which lets a test type something that is not a number.
struct Typed {
    QString dialect;
    QString sweep;
    bool forcedWrites;
    bool readOnly;
};

// Shows the dialog, types the values and presses OK, as a user would.
bool applyTyped(test::ServerFixture& fixture, const Typed& typed, bool* sawWorking = nullptr)
{
    return ShowDatabasePreferences(fixture.context(), nullptr, [&](TdlgDBPrefs& dialog) {
        // The zero timer fires once the dialog's event loop runs, after the call that shows it has
        // begun to block. The values are copied because the lambda runs after the callback has
        // returned.
        QTimer::singleShot(0, &dialog, [&dialog, typed, sawWorking] {
            dialog.edDialect->setText(typed.dialect);
            dialog.edSweep->setText(typed.sweep);
            dialog.cbForcedWrites->setChecked(typed.forcedWrites);
            dialog.cbReadOnly->setChecked(typed.readOnly);
            if (sawWorking) {
                // The original handler is kept and called after the look at the dialog, so the
                // flag records the state at the moment of applying and the change itself still
                // takes place. If applying is never reached, the flag keeps the caller's value.
                auto previous = dialog.onApply;
                dialog.onApply = [&dialog, previous, sawWorking] {
                    *sawWorking = dialog.lbWorking->isVisibleTo(&dialog) && !dialog.btnOK->isEnabled();
                    previous();
                };
            }
            dialog.btnOK->click();
        });
    });
}

db::DatabaseInfo infoOf(test::ServerFixture& fixture)
{
    return fixture.dataModule().IBDB->info();
}

} // namespace

TEST(DatabasePreferences, TheDialogShowsTheCurrentValues)
{
    // A newly created Firebird database has these values, and the other tests type them for
    // whatever they leave alone.
    test::ServerFixture fixture(false);
    TdlgDBPrefs dialog(infoOf(fixture));
    EXPECT_EQ(dialog.edDialect->text(), "3");
    EXPECT_EQ(dialog.edSweep->text(), "20000");
    EXPECT_TRUE(dialog.cbForcedWrites->isChecked());
    EXPECT_FALSE(dialog.cbReadOnly->isChecked());
}

TEST(DatabasePreferences, SweepIntervalIsSetAndReadBack)
{
    test::ServerFixture fixture(false);
    bool sawWorking = false;
    // An interval of 0 turns Firebird's automatic sweep off, so it must be accepted as a value and
    // not taken for a missing one.
    EXPECT_TRUE(applyTyped(fixture, {"3", "0", true, false}, &sawWorking));
    EXPECT_TRUE(sawWorking);
    EXPECT_EQ(infoOf(fixture).sweepInterval, 0);
    EXPECT_EQ(fixture.releases, 0); // the sweep does not need the database alone
    EXPECT_TRUE(applyTyped(fixture, {"3", "20000", true, false}));
    EXPECT_EQ(infoOf(fixture).sweepInterval, 20000);
}

TEST(DatabasePreferences, ForcedWritesGoOffAndOnAgain)
{
    test::ServerFixture fixture(false);
    EXPECT_TRUE(applyTyped(fixture, {"3", "20000", false, false}));
    EXPECT_FALSE(infoOf(fixture).forcedWrites);
    // Unlike the sweep, this change does ask for the other attachments to be released, once per
    // OK.
    EXPECT_EQ(fixture.releases, 1);
    EXPECT_TRUE(applyTyped(fixture, {"3", "20000", true, false}));
    EXPECT_TRUE(infoOf(fixture).forcedWrites);
    EXPECT_TRUE(fixture.dataModule().IBDB->connected());
}

TEST(DatabasePreferences, ASweepBlockedByReadOnlyModeAppliesOnceItIsSwitchedOff)
{
    test::ServerFixture fixture(false);
    EXPECT_TRUE(applyTyped(fixture, {"3", "20000", true, true}));
    EXPECT_TRUE(infoOf(fixture).readOnly);
    // One OK carries both changes. The sweep interval cannot be written while the database is
    // read-only, so 5000 arrives only if read-only mode is switched off first.
    EXPECT_TRUE(applyTyped(fixture, {"3", "5000", true, false}));
    const db::DatabaseInfo info = infoOf(fixture);
    EXPECT_FALSE(info.readOnly);
    EXPECT_EQ(info.sweepInterval, 5000);
}

TEST(DatabasePreferences, DialectGoesToOneAndBack)
{
    test::ServerFixture fixture(false);
    EXPECT_TRUE(applyTyped(fixture, {"1", "20000", true, false}));
    EXPECT_EQ(infoOf(fixture).sqlDialect, 1);
    EXPECT_TRUE(applyTyped(fixture, {"3", "20000", true, false}));
    EXPECT_EQ(infoOf(fixture).sqlDialect, 3);
}

TEST(DatabasePreferences, ANonNumberFailsAfterTheDatabaseIsBack)
{
    struct Case {
        Typed typed;
    };
    // The first case has a bad sweep with nothing else changed; the second has a bad dialect
    // together with a change of forced writes.
    const Case cases[] = {{{"3", "abc", true, false}}, {{"x", "20000", false, false}}};
    for (const Case& item : cases) {
        test::ServerFixture fixture(false);
        try {
            applyTyped(fixture, item.typed);
            ADD_FAILURE() << "no conversion error";
        } catch (const WynError& error) {
            EXPECT_TRUE(error.message().contains("is not a valid integer value")) << error.message().toStdString();
        }
        // The error must leave the dialog call only after the data module is connected again, or
        // the tool would go on without its database.
        EXPECT_TRUE(fixture.dataModule().IBDB->connected());
    }
}

TEST(DatabasePreferences, CancelChangesNothing)
{
    test::ServerFixture fixture(false);
    const bool accepted = ShowDatabasePreferences(fixture.context(), nullptr, [](TdlgDBPrefs& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            // The typed 1 differs from the stored 20000, so a Cancel that applied it would show
            // below.
            dialog.edSweep->setText("1");
            dialog.btnCancel->click();
        });
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(infoOf(fixture).sweepInterval, 20000);
}

TEST(DatabasePreferences, TheOtherAttachmentsAreReleasedBeforeTheDatabaseCloses)
{
    // Another attachment holding the database makes the read-only change fail with "object in use".
    test::ServerFixture fixture(false);
    std::unique_ptr<db::Database> editorAttachment = fixture.attachAs("SYSDBA");
    std::vector<QString> order;
    // Replaces the fixture's counter. The connection state is noted before the attachment is
    // dropped, and the comparison with a single entry also proves that the release was asked for
    // exactly once.
    fixture.context().releaseOtherAttachments = [&] {
        order.push_back(fixture.dataModule().IBDB->connected() ? "released while connected" : "released late");
        editorAttachment.reset();
    };
    EXPECT_TRUE(applyTyped(fixture, {"3", "20000", true, true}));
    EXPECT_EQ(order, std::vector<QString>{"released while connected"});
    EXPECT_TRUE(infoOf(fixture).readOnly);
}
