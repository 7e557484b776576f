/*
 * Fetches either the server's log or its properties through the services interface and lists them
 * on a result page. nextClicked settles the server name and login, then gives run a job that
 * attaches, collects the lines and detaches. The log is streamed line by line, while the
 * properties come as three blocks that can fail independently. A failed attach is different: it
 * reaches the completion callback as an error, and the wizard stays on the choice page.
 */
#include "admintool/maintenance/wnd_wyn_server_info.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/string_helpers.h"
#include "admintool/maintenance/server_properties_text.h"
#include "admintool/maintenance/service_login.h"
#include "admintool/maintenance/service_target.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/job/progress.h"

#include <QElapsedTimer>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace wyn {

namespace {

// Each block in its own guard: a failure gives its message as one line, and the next block still runs.
void addBlock(const std::function<QStringList()>& block, const std::function<void(const QString&)>& addLine)
{
    // Collected completely before anything is output, so a block that fails halfway shows its
    // message and no partial lines. Only DatabaseError is caught; any other exception leaves the
    // job.
    QStringList lines;
    try {
        lines = block();
    } catch (const db::DatabaseError& error) {
        lines = QStringList{error.message()};
    }
    for (const QString& line : lines)
        addLine(line);
}

} // namespace

Twnd_wyn_ServerInfo::Twnd_wyn_ServerInfo(const MaintenanceContext& context, QWidget* parent)
    : ServiceWizard(QStringLiteral("Server Information Wizard"), parent),
      m_context(context)
{
    setObjectName(QStringLiteral("wnd_wyn_ServerInfo"));
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    m_server = new QLineEdit(QStringLiteral("localhost"), page);
    m_server->setObjectName(QStringLiteral("eServer"));
    form->addRow(QStringLiteral("Server name:"), m_server);
    layout->addLayout(form);
    m_log = new QRadioButton(QStringLiteral("Server Log"), page);
    m_properties = new QRadioButton(QStringLiteral("Server Properties"), page);
    // Both radio buttons share the parent page, which makes them exclusive: checking one clears
    // the other, also in chooseLog.
    m_properties->setChecked(true);
    layout->addWidget(m_log);
    layout->addWidget(m_properties);
    layout->addStretch();
    setChoicePage(page);
}

void Twnd_wyn_ServerInfo::setServerName(const QString& name)
{
    m_server->setText(name);
}

void Twnd_wyn_ServerInfo::chooseLog(bool log)
{
    (log ? m_log : m_properties)->setChecked(true);
}

void Twnd_wyn_ServerInfo::nextClicked()
{
    // Without a server name the click does nothing, and earlier output stays in the buffer.
    if (StringHelpers::IsEmptyStr(m_server->text()))
        return;
    clearBuffer();
    const bool log = m_log->isChecked();
    ServiceLogin login;
    // The log service carries "SYSDBA"; the properties the active connection's user.
    login.user = log ? QStringLiteral("SYSDBA") : m_context.user;
    // The connection's password belongs to the user offered for the properties, so it is not
    // offered along with the log's fixed user name.
    if (!log && m_context.connected)
        login.password = m_context.password;
    if (!ServiceLogin::ask(login, this))
        return;
    ServiceTarget target;
    // Trimmed before the comparison, which ignores case: with a local name of "OFFICE1", typing "
    // office1 " leaves the server empty, while "localhost" is passed on as a name.
    const QString name = m_server->text().trimmed();
    // This computer's own name: the local protocol, which here is the embedded engine's service manager.
    target.server = name.compare(m_context.localComputerName, Qt::CaseInsensitive) == 0 ? QString() : name;
    setStatus(lc("lc_Working"));
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    run(
        [log, target, params = login.params()](job::Progress& progress,
                                               const std::function<void(const QString&)>& addLine) {
            db::Services services;
            target.attach(services, params);
            if (log) {
                services.streamServerLog([&](const QString& line) {
                    // Checked before each line, so a long log can be cancelled while it streams.
                    progress.checkCancelled();
                    addLine(line);
                });
            } else {
                addBlock(
                    [&] {
                        return ServerPropertiesText::versionBlock(services.serverVersion(), services.implementation(),
                                                                  services.serviceVersion());
                    },
                    addLine);
                addBlock([&] { return ServerPropertiesText::configurationBlock(services.serverConfiguration()); },
                         addLine);
                addBlock([&] { return ServerPropertiesText::databasesBlock(services.serverDatabases()); }, addLine);
            }
            // Still reached when all three blocks failed with a DatabaseError, so the result page
            // then shows their messages.
            services.detach();
        },
        [this, timer](const QString& error) {
            setStatus(formatMessage(lc("lc_Time"), double(timer->elapsed()) / 1000.0));
            if (!error.isEmpty()) {
                ErrorDlg(error);
                return;
            }
            showPage(ResultPage);
        });
}

} // namespace wyn
