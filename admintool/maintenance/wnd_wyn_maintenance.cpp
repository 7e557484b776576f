/*
 * Runs one of four database operations through the services interface and shows its output as
 * lines on a result page. nextClicked reads the choice page, stores the validation choices in the
 * shared MaintenanceSettings, asks for a login and passes a job to run. Each job attaches its own
 * db::Services and works on values copied beforehand instead of reading the widgets. Statistics
 * and validation stream their output and stay on the choice page if they fail, while shutdown and
 * online write success or failure as a result line and move on either way.
 */
#include "admintool/maintenance/wnd_wyn_maintenance.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/maintenance/maintenance_settings.h"
#include "admintool/maintenance/service_login.h"
#include "admintool/maintenance/service_target.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/job/progress.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace wyn {

namespace {

// The position is the Operation value: it becomes the radio button's id, which in turn selects the
// page in m_panels. Captions, enum and panels must keep one order.
const char* const kOperationCaptions[] = {"Statistics", "Validation", "Shutdown", "Online"};
// The same order is assumed by the ticked array in buildValidationPanel and by the item numbers in
// keepSettings; a new check has to be added in all three places.
const char* const kValidationChecks[] = {"Read Only Validation", "Ignore all checksum errors",
                                         "Validate record fragments"};
// The position in this list is what MaintenanceSettings keeps as globalAction, so reordering the
// texts would change the meaning of a kept choice.
const char* const kGlobalActions[] = {"Commit the transactions", "Roll back the transactions",
                                      "Perform automated two-phase commit recovery on the transactions",
                                      "Take no action"};
const char* const kShutdownModes[] = {"Forced", "Deny Transaction", "Deny Attachment"};
// Parallel to kShutdownModes: the id of the checked button indexes this table, so id 1, "Deny
// Transaction", gives DenyNewTransactions.
const db::Services::ShutdownMode kShutdownServiceModes[] = {db::Services::ShutdownMode::Forced,
                                                            db::Services::ShutdownMode::DenyNewTransactions,
                                                            db::Services::ShutdownMode::DenyNewAttachments};

QString elapsedText(const QElapsedTimer& timer)
{
    // The timer counts milliseconds and the text takes seconds, so 1530 is passed on as 1.53.
    return formatMessage(lc("lc_Time"), double(timer.elapsed()) / 1000.0);
}

QString messageOf(const std::exception& error)
{
    // The two known error types are tried first because they carry their own message text; any
    // other exception has just the bytes of what(), read in the local 8-bit encoding.
    if (const auto* database = dynamic_cast<const db::DatabaseError*>(&error))
        return database->message();
    if (const auto* own = dynamic_cast<const WynError*>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

Twnd_wyn_Maintenance::Twnd_wyn_Maintenance(const MaintenanceContext& context, QWidget* parent)
    : ServiceWizard(QStringLiteral("Database Maintenance Wizard"), parent),
      m_context(context)
{
    setObjectName(QStringLiteral("wnd_wyn_Maintenance"));
    setChoicePage(buildChoicePage());
    // Next stays disabled until the file box receives some text; the textChanged handler set up in
    // buildChoicePage enables it.
    setNextEnabled(false);
}

QWidget* Twnd_wyn_Maintenance::buildChoicePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("Database &file"), page);
    m_file = new QLineEdit(page);
    m_file->setObjectName(QStringLiteral("eFile"));
    fileLabel->setBuddy(m_file);
    auto* browse = new QToolButton(page);
    browse->setText(QStringLiteral("..."));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    // textChanged is also emitted for setText, so a name from setFileName or from the browse
    // button enables Next just as typing does. Blanks alone do not.
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Enabled as soon as the box holds something; clearing it does not disable it again.
        if (!text.trimmed().isEmpty())
            setNextEnabled(true);
    });
    connect(browse, &QToolButton::clicked, this, [this] {
        // The dialog starts from the name already in the box. Cancelling returns an empty string,
        // and the box then keeps its text.
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), m_file->text(), QStringLiteral("Interbase/Firebird files (*.gdb *.fdb);;All files (*)"));
        if (!chosen.isEmpty())
            m_file->setText(chosen);
    });
    auto* radios = new QHBoxLayout;
    m_operations = new QButtonGroup(page);
    for (int index = 0; index < int(std::size(kOperationCaptions)); ++index) {
        auto* button = new QRadioButton(QString::fromLatin1(kOperationCaptions[index]), page);
        m_operations->addButton(button, index);
        radios->addWidget(button);
    }
    layout->addLayout(radios);
    m_panels = new QStackedWidget(page);
    // Statistics and Online have no options, but their empty pages are needed: without this one
    // Validation would show the shutdown panel, since the button id is used directly as page
    // index.
    m_panels->addWidget(new QWidget(page));
    m_panels->addWidget(buildValidationPanel());
    m_panels->addWidget(buildShutdownPanel());
    m_panels->addWidget(new QWidget(page));
    layout->addWidget(m_panels, 1);
    connect(m_operations, &QButtonGroup::idClicked, m_panels, &QStackedWidget::setCurrentIndex);
    // setChecked does not emit idClicked, so no page switch happens here; none is needed, because
    // the first page added is already the current one.
    m_operations->button(Statistics)->setChecked(true);
    return page;
}

QWidget* Twnd_wyn_Maintenance::buildValidationPanel()
{
    const MaintenanceSettings& settings = MaintenanceSettings::current();
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    m_validationChecks = new QListWidget(panel);
    m_validationChecks->setObjectName(QStringLiteral("clbValidation"));
    // The panel starts from the shared settings, so choices kept by an earlier Next reappear in a
    // newly built wizard.
    const bool ticked[] = {settings.readOnlyValidation, settings.ignoreChecksum, settings.validateFull};
    for (int index = 0; index < int(std::size(kValidationChecks)); ++index) {
        auto* item = new QListWidgetItem(QString::fromLatin1(kValidationChecks[index]), m_validationChecks);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked[index] ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_validationChecks);
    auto* actionLabel = new QLabel(QStringLiteral("&Global transaction action"), panel);
    m_globalAction = new QComboBox(panel);
    m_globalAction->setObjectName(QStringLiteral("cbGlobalAction"));
    for (const char* action : kGlobalActions)
        m_globalAction->addItem(QString::fromLatin1(action));
    // Set after the items are added, as an empty combo box has no index to select.
    m_globalAction->setCurrentIndex(settings.globalAction);
    actionLabel->setBuddy(m_globalAction);
    layout->addWidget(actionLabel);
    layout->addWidget(m_globalAction);
    return panel;
}

QWidget* Twnd_wyn_Maintenance::buildShutdownPanel()
{
    auto* panel = new QGroupBox(QStringLiteral(" Options "), this);
    auto* layout = new QVBoxLayout(panel);
    m_shutdownModes = new QButtonGroup(panel);
    for (int index = 0; index < int(std::size(kShutdownModes)); ++index) {
        auto* button = new QRadioButton(QString::fromLatin1(kShutdownModes[index]), panel);
        m_shutdownModes->addButton(button, index);
        layout->addWidget(button);
    }
    m_shutdownModes->button(0)->setChecked(true);
    auto* waitRow = new QHBoxLayout;
    waitRow->addWidget(new QLabel(QStringLiteral("Wait [sec]: "), panel));
    // Free text with no validator; it is converted to a number in runConfiguration, where a bad
    // value becomes an error line in the result.
    m_wait = new QLineEdit(QStringLiteral("0"), panel);
    m_wait->setObjectName(QStringLiteral("eWait"));
    waitRow->addWidget(m_wait);
    layout->addLayout(waitRow);
    return panel;
}

void Twnd_wyn_Maintenance::setFileName(const QString& name)
{
    m_file->setText(name);
}

void Twnd_wyn_Maintenance::chooseOperation(Operation operation)
{
    // A real click rather than setChecked, because idClicked is what brings up the matching
    // options panel.
    m_operations->button(operation)->click();
}

void Twnd_wyn_Maintenance::setShutdownMode(int mode)
{
    m_shutdownModes->button(mode)->setChecked(true);
}

void Twnd_wyn_Maintenance::setWait(const QString& text)
{
    m_wait->setText(text);
}

// Copies the validation panel into the shared settings. It is const because it changes nothing in
// the wizard itself, yet it does change what MaintenanceSettings::current() returns everywhere
// else.
void Twnd_wyn_Maintenance::keepSettings() const
{
    MaintenanceSettings& settings = MaintenanceSettings::current();
    settings.readOnlyValidation = m_validationChecks->item(0)->checkState() == Qt::Checked;
    settings.ignoreChecksum = m_validationChecks->item(1)->checkState() == Qt::Checked;
    settings.validateFull = m_validationChecks->item(2)->checkState() == Qt::Checked;
    settings.globalAction = m_globalAction->currentIndex();
}

void Twnd_wyn_Maintenance::nextClicked()
{
    clearBuffer();
    // checkedId is -1 when no button is checked; that is raised to 0, which is Statistics.
    const auto operation = Operation(std::max(m_operations->checkedId(), 0));
    // Has to come before the job is set up, since runStatisticsOrValidation takes its options from
    // the settings and not from the panel. The choices are kept for every operation, even if the
    // login is then cancelled.
    keepSettings();
    const ServiceTarget target =
        ServiceTarget::forDatabase(m_file->text(), m_context.localComputerName, m_context.embeddedOpenFile);
    ServiceLogin login;
    // Only a live connection offers its user and password as the starting values for the login
    // question.
    if (m_context.connected) {
        login.user = m_context.user;
        login.password = m_context.password;
    }
    // A cancelled login ends here, before the status changes to working; the old output has
    // already been cleared.
    if (!ServiceLogin::ask(login, this))
        return;
    setStatus(lc("lc_Working"));
    if (operation == Statistics || operation == Validation)
        runStatisticsOrValidation(operation, target, login);
    else
        runConfiguration(operation, target, login);
}

void Twnd_wyn_Maintenance::runStatisticsOrValidation(Operation operation, const ServiceTarget& target,
                                                     const ServiceLogin& login)
{
    const int options = MaintenanceSettings::current().validationOptions();
    // Shared so that the completion callback keeps the timer alive after this function's local
    // variable is gone.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    run(
        [operation, target, params = login.params(), options](job::Progress& progress,
                                                              const std::function<void(const QString&)>& addLine) {
            db::Services services;
            target.attach(services, params);
            auto onLine = [&progress, &addLine](const QString& line) {
                // Checked before each line is passed on, so a long report can be cancelled while
                // it streams.
                progress.checkCancelled();
                addLine(line);
            };
            if (operation == Statistics)
                services.streamDatabaseStatistics(target.path,
                                                  db::Services::DataPages | db::Services::IndexPages
                                                      | db::Services::SystemRelations | db::Services::RecordVersions,
                                                  onLine);
            else
                services.streamValidate(target.path, options, onLine);
            services.detach();
        },
        [this, operation, timer](const QString& error) {
            // The time is shown for a failed run too, ahead of the error message.
            setStatus(elapsedText(*timer));
            if (!error.isEmpty()) {
                // A refused login, a missing file or no server: shown, and the wizard stays on the choice page.
                ErrorDlg(error);
                return;
            }
            // Only validation gets a closing line, so that a run with no findings does not leave
            // an empty result page.
            if (operation == Validation)
                appendLine(lc("lc_ValidationFinished"));
            showPage(ResultPage);
        });
}

// Failures are caught inside the job and written as a line of the result, so the completion
// callback can ignore its error argument and show the result page in either case.
void Twnd_wyn_Maintenance::runConfiguration(Operation operation, const ServiceTarget& target, const ServiceLogin& login)
{
    // With no mode checked, -1 is raised to 0, the Forced entry, which also keeps the table index
    // in range.
    const int mode = std::max(m_shutdownModes->checkedId(), 0);
    const QString waitText = m_wait->text();
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    run(
        [operation, target, params = login.params(), mode,
         waitText](job::Progress&, const std::function<void(const QString&)>& addLine) {
            try {
                db::Services services;
                target.attach(services, params);
                if (operation == Shutdown) {
                    bool whole = false;
                    // Surrounding blanks are accepted, so " 30 " gives 30. An empty box, "1.5" or
                    // "30s" fails, and the message quotes the text as typed. The conversion comes
                    // after the attach, so a refused login is reported first.
                    const int wait = waitText.trimmed().toInt(&whole);
                    if (!whole)
                        throw WynError(QStringLiteral("'%1' is not a valid integer value").arg(waitText));
                    services.shutdown(target.path, kShutdownServiceModes[mode], wait,
                                      db::Services::ShutdownState::Multi);
                } else {
                    services.bringOnline(target.path);
                }
                services.detach();
                addLine(lc("lc_OpCompleted"));
            } catch (const std::exception& error) {
                addLine(lc("lc_Error") + QStringLiteral(": ") + messageOf(error));
            }
        },
        [this, timer](const QString&) {
            setStatus(elapsedText(*timer));
            showPage(ResultPage);
        });
}

} // namespace wyn
