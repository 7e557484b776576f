/*
 * Wraps a generator run for the main window with a status text, a wait cursor and an
 * administrator's connection. Cleanup rests on the destructors of local objects, so it also
 * happens when the run throws.
 */
#include "core/framework/UAttribTableGenerator.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainWindowInterface.h"

#include "platform/db/database.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Status text and wait cursor for the run, put back however it ends.
class RunIndicator {
public:
    explicit RunIndicator(TMainWindowInterface& mainWindow) : m_mainWindow(mainWindow)
    {
        m_mainWindow.SetStatusPanel3(TAttribTableGenerator::StatusText);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunIndicator()
    {
        // Qt keeps override cursors on a stack, so each one set needs exactly one restore; this is
        // also why copying is disabled.
        QGuiApplication::restoreOverrideCursor();
        m_mainWindow.SetStatusPanel3(QString());
    }
    RunIndicator(const RunIndicator&) = delete;
    RunIndicator& operator=(const RunIndicator&) = delete;

private:
    TMainWindowInterface& m_mainWindow;
};

// Closes the administrator's attachment however the run ends.
struct AttachmentCloser {
    db::Database& database;
    ~AttachmentCloser() { database.disconnect(); }
};

} // namespace

bool TAttribTableGenerator::AlterAttrib(TMainWindowInterface& mainWindow, TGlobalFunction& functions)
{
    RunIndicator indicator(mainWindow);
    const Session& session = Session::current();
    const std::unique_ptr<db::Database> administrator = functions.connectAsAdministrator(true);
    // Declared after the pointer that owns the connection, so it disconnects before that object is
    // destroyed; the indicator, declared first, is undone last.
    AttachmentCloser closer{*administrator};
    return run(*administrator, Options{session.installation.preLoginUser, session.resourcesFolder}).changed;
}
