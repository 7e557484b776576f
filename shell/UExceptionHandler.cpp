/*
 * Sorts an uncaught exception by its type and shows it in the matching way. handle() rethrows the
 * pointer it is given so that ordinary catch clauses can choose: silence, a message box, or the
 * dialog through showOther(). The open-dialog flag, the close handler and the dialog shower are
 * shared by the whole process and have no locking.
 */
#include "shell/UExceptionHandler.h"

#include "shell/UDatabaseErrorMessage.h"
#include "shell/URuoExceptionDialog.h"

#include "platform/db/database_error.h"
#include "platform/ui/message_service.h"
#include "platform/os/type_name.h"

#include <QApplication>

#include <typeinfo>

namespace {

bool exceptionDialogOpen = false;
std::function<void()> closeOnErrorHandler;
TExceptionHandler::DialogShower dialogShower = &TExceptionHandler::ShowException;

// Clears the open-dialog flag however the dialog ends.
class DialogFlag {
public:
    DialogFlag() { exceptionDialogOpen = true; }
    ~DialogFlag() { exceptionDialogOpen = false; }
};

// An error raised while the dialog is open goes to the plain box, so dialogs do not pile up.
void showOther(const QString& message, const QString& exceptionClass)
{
    if (exceptionDialogOpen) {
        ui::messages().error(message);
        return;
    }
    DialogFlag flag;
    try {
        dialogShower(message, exceptionClass);
    } catch (const std::exception& failure) {
        // If the dialog itself fails, its failure is shown instead of the first message.
        ui::messages().error(QString::fromUtf8(failure.what()));
    }
}

} // namespace

void TExceptionHandler::setCloseOnError(std::function<void()> closeOnError)
{
    closeOnErrorHandler = std::move(closeOnError);
}

void TExceptionHandler::setDialogShower(DialogShower shower)
{
    // An empty function restores the default, so dialogShower can always be called.
    dialogShower = shower ? std::move(shower) : DialogShower(&TExceptionHandler::ShowException);
}

bool TExceptionHandler::dialogShowing()
{
    return exceptionDialogOpen;
}

void TExceptionHandler::handle(std::exception_ptr error)
{
    try {
        // The pointer must not be null. Clauses are tried in order, so the specific types stand
        // before std::exception.
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
    } catch (const db::DatabaseError& databaseError) {
        const QString text = TDatabaseErrorMessage::textFor(databaseError);
        const long code = databaseError.firebirdCode();
        if (code == TDatabaseErrorMessage::DuplicateKey || code == TDatabaseErrorMessage::ForeignKey
            || TDatabaseErrorMessage::isLostConnection(code))
            ui::messages().warning(text);
        else
            ui::messages().error(text);
        // Runs after the message call, and only if a handler was set.
        if (TDatabaseErrorMessage::isLostConnection(code) && closeOnErrorHandler)
            closeOnErrorHandler();
    } catch (const std::exception& other) {
        showOther(QString::fromUtf8(other.what()), os::readableTypeName(typeid(other)));
    } catch (...) {
        showOther(QStringLiteral("Erreur inconnue"), QStringLiteral("unknown"));
    }
}

void TExceptionHandler::ShowException(const QString& message, const QString& exceptionClass)
{
    TFRuoExceptionDialog dialog(QApplication::activeWindow());
    dialog.prepare(message, exceptionClass);
    dialog.exec();
}
