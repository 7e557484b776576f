/*
 * Decides at start-up whether the first-launch wizard is shown for a database. run() looks first
 * at a flag in the server ini file, then asks the database through wizardOpen(), and shows the
 * wizard only if both leave it due. The flag is written when the database needs no wizard or after
 * a completed one. An abandoned wizard leaves it unset, so the next start asks again.
 */
#include "shell/UFirstLaunchStep.h"

#include "core/framework/UGlobalFunction.h"
#include "shell/UFirstLaunch.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/ui/message_service.h"

namespace {

const char* const WizardOpenSql = "select O_OPEN from P_APP_FIRST_LAUNCH_OPEN";
const char* const UpdatesSql = "execute procedure P_APP_FIRST_LAUNCH_UPDATES(:NUM_CONS, :PASS, :VALUE)";

// The number keeps one flag per database in the same ini file: database 3 gives AL3.
QString launchedKey(int databaseNumber)
{
    return QStringLiteral("AL%1").arg(databaseNumber);
}

// OPT_MAJ_AUTO, written as the new supervisor: the pre-login account may
// not write the parameters itself.
void storeUpdatesAnswer(db::Database& database, const TFFirstLaunch& wizard, bool yes)
{
    db::Transaction transaction(&database);
    // A call that fails before commit() must leave no half-stored answer, hence rollback as the
    // default ending.
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    db::Statement call(&database, &transaction);
    call.prepare(QLatin1String(UpdatesSql));
    call.setParam(QStringLiteral("NUM_CONS"), wizard.newUser());
    call.setParam(QStringLiteral("PASS"), wizard.storedPassword());
    call.setParam(QStringLiteral("VALUE"), yes ? QStringLiteral("OUI") : QStringLiteral("NON"));
    call.execute();
    transaction.commit();
}

} // namespace

bool TFirstLaunchStep::wizardOpen(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    db::Statement select(&database, &transaction);
    select.prepare(QLatin1String(WizardOpenSql));
    select.execute();
    // No row counts as closed, like any value other than 1; the column is read only after a
    // successful fetch.
    const bool open = select.fetch() && select.value(0).toInt() == 1;
    select.close();
    transaction.commit();
    return open;
}

TFirstLaunchStep::Outcome TFirstLaunchStep::run(TGlobalFunction& functions, os::IniFile& serverIni, int databaseNumber,
                                                QWidget* owner, const WizardRunner& runner)
{
    if (serverIni.readBool(QStringLiteral("SERVER"), launchedKey(databaseNumber), false))
        return Outcome::Continue;
    if (!wizardOpen(*functions.DBBrelac)) {
        serverIni.writeBool(QStringLiteral("SERVER"), launchedKey(databaseNumber), true);
        return Outcome::Continue;
    }
    TFFirstLaunch wizard(functions, serverIni, databaseNumber, owner);
    wizard.FModeWizard = true;
    const int result = runner ? runner(wizard) : wizard.exec();
    // All three signs of completion must agree, otherwise start-up ends with the flag still unset.
    if (wizard.abandoned() || result != QDialog::Accepted || !wizard.FComplete)
        return Outcome::EndApplication;
    // Written before the question, so failing to store the answer does not bring the wizard back.
    serverIni.writeBool(QStringLiteral("SERVER"), launchedKey(databaseNumber), true);
    const bool yes = ui::messages().confirm(QString::fromUtf8(UpdatesQuestionText));
    storeUpdatesAnswer(*functions.DBBrelac, wizard, yes);
    return Outcome::Continue;
}
