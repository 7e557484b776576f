/*
 * Opens each wizard only after its statement or table has been described, and turns a failed
 * description into one warning. The export description comes from a direct call, the import one
 * from a job that fills a shared table. Both wizards live on the stack and block the caller until
 * they close.
 */
#include "admintool/transfer/transfer_windows.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "admintool/transfer/wnd_wyn_export.h"
#include "admintool/transfer/wnd_wyn_import.h"
#include "platform/db/connection_job.h"

#include <exception>
#include <memory>

namespace wyn {

void TransferWindows::ShowExportWizard(const TransferConnection& connection, const QString& title,
                                       const QString& statement, QWidget* parent)
{
    StatementDescription description;
    try {
        description = StatementDescription::describe(connection, statement);
    } catch (const std::exception&) {
        // Any failure to describe the statement is the one refusal the user sees.
        description.isSelect = false;
    }
    if (!description.isSelect) {
        WarningDlg(lc("lc_CannotExport"));
        return;
    }
    Twnd_wyn_Export wizard(connection, parent);
    // Has to come before prepare, which joins the loaded folder to the proposed name.
    wizard.loadInitialFolder();
    wizard.prepare(title, statement, description);
    wizard.exec();
    // Runs however the dialog was closed.
    wizard.saveInitialFolder();
}

void TransferWindows::ShowImportWizard(const TransferConnection& connection, const QString& tableName,
                                       const QString& keyFields, TEventLog& log, QWidget* parent)
{
    // Shared with the job's closure, so the result outlives whichever side ends first. It is read
    // only after exec has reported success.
    auto table = std::make_shared<ImportTable>();
    db::ConnectionJob describing(connection.databaseName, connection.params,
                                 [table, tableName, keyFields](db::Database& database, job::Progress&) {
                                     *table = ImportTable::describe(database, tableName, keyFields);
                                 });
    if (!describing.exec()) {
        WarningDlg(lc("lc_CannotImport"));
        return;
    }
    Twnd_wyn_Import wizard(connection, *table, log, parent);
    wizard.exec();
}

} // namespace wyn
