#include "admintool/shell/wyn_application.h"

#include "admintool/common/database_error_text.h"
#include "admintool/common/platform_error_text.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/wyn_error.h"
#include "platform/db/database_error.h"

#include <utility>

namespace wyn {

namespace {

WynApplication::ConnectionLossHandler& lossHandler()
{
    static WynApplication::ConnectionLossHandler handler;
    return handler;
}

} // namespace

WynApplication::WynApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void WynApplication::setConnectionLossHandler(ConnectionLossHandler handler)
{
    lossHandler() = std::move(handler);
}

bool WynApplication::reportConnectionLoss(const QString& reason)
{
    return lossHandler() && lossHandler()(reason, true);
}

void WynApplication::handleException(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const db::DatabaseError*>(&error); database && database->connectionLost()
        && database->kind() != db::DatabaseError::Kind::CommitInterrupted && lossHandler()
        && lossHandler()(database->message(), true))
        return;
    ErrorDlg(messageOf(error));
    // An interrupted commit is a lost connection too: the cleanup follows its own message.
    if (const auto* database = dynamic_cast<const db::DatabaseError*>(&error);
        database && database->kind() == db::DatabaseError::Kind::CommitInterrupted && lossHandler())
        lossHandler()(QString(), false);
}

QString WynApplication::messageOf(const std::exception& error)
{
    // A commit of unknown outcome has its own text; the database layer's own refusals are
    // told in WYN's English, the server's as it gave them.
    if (const auto* database = dynamic_cast<const db::DatabaseError*>(&error);
        database && database->kind() == db::DatabaseError::Kind::CommitInterrupted)
        return databaseErrorText(*database);
    return PlatformErrorText::of(error);
}

bool WynApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleException(error);
    }
    return false;
}

} // namespace wyn
