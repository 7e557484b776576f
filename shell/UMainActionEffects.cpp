/*
 * Connects the main window's actions to what they do. The constructor wires three groups: actions
 * that open a list window from a table, actions that open a modal dialog found by action name, and
 * actions with behaviour of their own. Windows are opened through the form factory or the main
 * window, and reports through the report runner. Choosing files, opening addresses and starting
 * programs go through function members that can be replaced, so those effects can run without
 * touching the desktop.
 */
#include "shell/UMainActionEffects.h"

#include "core/framework/Session.h"
#include "core/framework/UActivityCubeRole.h"
#include "core/framework/UAlertListRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UReportPreviewWindow.h"
#include "core/framework/UReportRunner.h"
#include "shell/UMainActions.h"
#include "shell/UMainRUO.h"

#include "platform/os/processes.h"
#include "platform/report/preview_widget.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

TFormFactory& factory()
{
    return TFormFactory::instance();
}

// Returns an empty string when the user cancels, which the callers take as a reason to stop.
QString chooseFile(const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, QString(), folder, filter);
}

// Without global data the answer is no, so the restricted dialogs stay shut.
bool adminAtLevel2()
{
    return GlobalData && GlobalData->AllowAccess(QStringLiteral("ADMIN"), 2);
}

} // namespace

// The actions must already exist, as they are looked up by name during construction. The connected
// effects capture this object, so it has to live as long as the actions can be triggered.
TMainActionEffects::TMainActionEffects(TFMainRUO& main, TMainActions& actions)
    : chooseTemplate(chooseFile),
      choosePreparedReport(chooseFile),
      openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      startProgram([](const QString& program, const QStringList& arguments) {
          os::Processes::startDetached(program, arguments);
      }),
      m_main(main),
      m_actions(actions)
{
    connectListWindows();
    connectDialogs();
    connectOwnBehaviour();
}

void TMainActionEffects::on(const char* action, std::function<void()> effect)
{
    QAction* target = m_actions.action(QString::fromLatin1(action));
    // The main window is the context object, so the connections end when it is destroyed. The
    // wrapper also drops the checked flag that triggered() carries, which the effects do not take.
    QObject::connect(target, &QAction::triggered, &m_main, [effect = std::move(effect)] { effect(); });
}

void TMainActionEffects::connectListWindows()
{
    // The effect keeps a reference to the table entry, not a copy, so listWindows() must hand out
    // a table that outlives the connections.
    for (const TMainActions::ListWindow& window : TMainActions::listWindows()) {
        const QString name = QString::fromLatin1(window.action);
        // Skipped here and connected after the loop; without this, one click would also open the
        // list through the factory.
        if (name == QLatin1String("acJournalCons"))
            continue; // the main window's own handler
        on(window.action, [this, &window, name] {
            if (name == QLatin1String("acAlertes"))
                m_main.setTrayIconVisible(false);
            TFMainMDI* opened =
                factory().CreateLstData(QString::fromLatin1(window.className), QString::fromLatin1(window.windowName),
                                        QString::fromUtf8(window.caption), window.image, true, window.refresh, false);
            if (name == QLatin1String("acTimeCube")) {
                // The cast yields null when no window was opened or it has another type, and the
                // cube is then left alone. The company-wide mode is set before the run so that the
                // run uses it.
                if (auto* cube = dynamic_cast<TActivityCubeRole*>(opened)) {
                    cube->setEntrepriseCube(true);
                    cube->RunCube();
                }
            } else if (name == QLatin1String("acPlanningListeAll") && opened) {
                // One list window serves both entries: this one always shows
                // the whole planning, whichever entry opened the window.
                QMetaObject::invokeMethod(opened, "showWholePlanning");
            } else if (name == QLatin1String("acAlertes")) {
                // The alerts are loaded again even if no window was opened; the list, if there is
                // one, is refreshed after that.
                m_main.LoadAlertesEx(false);
                if (auto* alerts = dynamic_cast<TAlertListRole*>(opened))
                    alerts->RefreshListAlertes();
            }
        });
    }
    on("acJournalCons", [this] { m_main.acJournalConsExecute(); });
}

void TMainActionEffects::openModal(const QString& action)
{
    // These two dialogs need ADMIN at level 2. Without it the click has no effect and no message
    // appears.
    const bool adminOnly = action == QLatin1String("acSuiviModele") || action == QLatin1String("acSuiviVueRegion");
    if (adminOnly && !adminAtLevel2())
        return;
    const int result = factory().CreateModal(TMainActions::modalClass(action));
    // The backup starts only once its dialog has been closed with Accepted; for the other dialogs
    // the result is ignored.
    if (action == QLatin1String("acBackup") && result == QDialog::Accepted)
        m_main.BackupNow();
}

void TMainActionEffects::connectDialogs()
{
    // Goes by the object name of each action. One with no modal class is passed over, so giving an
    // action a class in TMainActions is enough to have it open a dialog.
    for (QAction* action : m_actions.actions()) {
        const QString name = action->objectName();
        if (TMainActions::modalClass(name).isEmpty())
            continue;
        // Has a modal class but is handled by the main window, so it must not reach the general
        // connection below, or two handlers would run.
        if (name == QLatin1String("acPropos")) {
            on("acPropos", [this] { m_main.acAboutExecute(); });
            continue;
        }
        QObject::connect(action, &QAction::triggered, &m_main, [this, name] { openModal(name); });
    }
}

void TMainActionEffects::connectOwnBehaviour()
{
    // The names must be spelled exactly as in the action list, including the capital in
    // AcEditFR3EC and the bare Quitter.
    on("acPlanning", [this] { m_main.CreateUAM030A(); });
    on("acSuivListe", [this] { m_main.CreateUAM024E(QString(), 0); });
    on("acTimeOld", [this] { m_main.CreateUAM022A(); });
    on("acCons", [this] { acConsExecute(); });
    on("acEditFR3", [this] { m_main.CreateUAM001A(QString()); });
    on("AcEditFR3EC", [this] { AcEditFR3ECExecute(); });
    on("acDoc", [this] { acDocExecute(); });
    on("acOpenEtat3", [this] { acOpenEtat3Execute(); });
    on("acIBOConsole", [this] { acIBOConsoleExecute(); });
    on("acAide", [this] { acAideExecute(); });
    on("acGetNewVersion", [this] { m_main.DownloadNewVersion(); });
    on("acNavInternet", [] { factory().CreateUAM015A(true, QStringLiteral("HOME"), -1); });
    on("acPluginList", [this] { m_main.acPluginListExecute(); });
    on("Quitter", [this] { m_main.QuitterExecute(); });
}

void TMainActionEffects::acConsExecute()
{
    const int user = Session::current().userNumber;
    // The supervisor has no agent record of their own.
    if (user == 1)
        return;
    // Opens the logged-in user's own record, keyed by NUM_CONS. For user 7 the caption ends in
    // "Agent N°7". The second key is not used, hence 0 and an empty field name.
    factory().CreateDetData(QStringLiteral("TFAM012C"), user, QStringLiteral("NUM_CONS"), nullptr,
                            QStringLiteral("AM012C"), QStringLiteral("AM012-C:Agent N°") + QString::number(user), 17,
                            true, true, 0, QString());
}

void TMainActionEffects::AcEditFR3ECExecute()
{
    // There may be no active window, or one that is not a report preview. Each step is tested
    // before the next is used, and any gap leads to the same warning.
    QMdiSubWindow* active = m_main.MDIArea->activeSubWindow();
    auto* preview = active ? qobject_cast<TReportPreviewWindow*>(active->widget()) : nullptr;
    if (!preview || !preview->frxPreview || !preview->frxPreview->report()) {
        ui::messages().warning(NotAReportText);
        return;
    }
    // Passes on the report's file name, where acEditFR3 calls the same method with an empty one.
    m_main.CreateUAM001A(preview->frxPreview->report()->fileName());
}

void TMainActionEffects::acDocExecute()
{
    // The folder is joined without a separator, so resourcesFolder must end in a slash: "/data/"
    // gives "/data/Etats/".
    const QString file = chooseTemplate(Session::current().resourcesFolder + QStringLiteral("Etats/"), TemplateFilter);
    if (file.isEmpty())
        return;
    TReportRunner::instance().CreateReport(QStringLiteral("Doc_independant"), file, QStringLiteral("Document"), {}, {},
                                           {}, {}, {}, false, nullptr, false);
}

void TMainActionEffects::acOpenEtat3Execute()
{
    const QString file = choosePreparedReport(Session::current().resourcesFolder, PreparedReportFilter);
    if (file.isEmpty())
        return;
    // Only the last suffix counts, in upper case: "bilan.v2.fp3" gives ".FP3". A file without a
    // suffix gives "." and matches neither branch below, so the choice ends without a report.
    const QString extension = QLatin1Char('.') + QFileInfo(file).suffix().toUpper();
    const QString caption = QStringLiteral("Fichier d'état");
    // An FP3 file is opened directly. An FRP file goes through CreateReport() instead, with the
    // blank template as the report and the chosen file as a further argument.
    if (extension == QLatin1String(".FP3"))
        TReportRunner::instance().CreateReportFile(QStringLiteral("Etat"), file, caption);
    else if (extension == QLatin1String(".FRP"))
        TReportRunner::instance().CreateReport(QStringLiteral("Fichier_etat"),
                                               Session::current().resourcesFolder + QStringLiteral("_blank.frf"),
                                               caption, {}, {}, file, {}, {}, false, nullptr, false);
}

QString TMainActionEffects::databaseConsole()
{
    const QString configured = Session::current().installation.databaseConsole;
    // The installation's own setting wins; the copy under the resources folder is used only when
    // that setting is empty.
    return configured.isEmpty() ? Session::current().resourcesFolder + QStringLiteral("IBOConsole/IBOConsole")
                                : configured;
}

void TMainActionEffects::acIBOConsoleExecute()
{
    const QString program = databaseConsole();
    const QFileInfo info(program);
    // Checked beforehand because startProgram returns no result, so a failed start could not be
    // reported. The setting has to be a path: a bare command name is looked for in the working
    // directory, not in the search path.
    if (!info.isFile() || !info.isExecutable()) {
        ui::messages().information(ConsoleMissingText + program);
        return;
    }
    startProgram(program, {});
}

void TMainActionEffects::acAideExecute()
{
    const QString address = Session::current().installation.helpPage;
    // A setting of blanks alone counts as no help page.
    if (address.trimmed().isEmpty()) {
        ui::messages().information(NoHelpPageText);
        return;
    }
    // QUrl puts the scheme in lower case, so "HTTPS" passes the test below. An address without a
    // scheme, such as "help.html", has an empty one and is refused with a warning.
    const QUrl url(address);
    // Only a web page: the setting must not start any program.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        ui::messages().warning(HelpPageNotWebText.arg(address));
        return;
    }
    openUrl(url);
}
