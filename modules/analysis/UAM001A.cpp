/*
 * Hosts the report designer in an MDI window and feeds it what it needs in a fixed order of calls.
 * The constructor creates the designer, its hooks and the empty menus; StartDesigner opens the
 * template, sets the connection and then fills the menus by looking up the commands of a static
 * table in the designer. FormShow hands over the report functions held by DesignReport. A preview
 * leaves through showPreview, which passes the prepared report to the shared runner, and closing
 * goes through closeEvent, which needs the designer's consent.
 */
#include "modules/analysis/UAM001A.h"

#include "core/framework/ProductIdentity.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UReportFunctions.h"
#include "core/framework/UReportPreviewWindow.h"
#include "core/framework/UReportRunner.h"
#include "platform/os/qt_settings_store.h"
#include "platform/report/designer/designer.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These captions are also lookup keys: menuOf compares them with the menu field of the entries in
// menuItems. A menu used there must be listed here, since bindMenu uses the menu it finds without
// a null test.
const char* const kMenus[] = {"Fichier", "Edition", "Etat", "Voir", "Aide"};

} // namespace

const std::vector<TFAM001A::MenuItem>& TFAM001A::menuItems()
{
    // The order here is the order in the menus, as bindMenu appends entry by entry. Item and
    // command can differ: "Options..." under "Etat" runs "Report Options...", while the same text
    // under "Voir" runs "Options...", so a lookup needs both menu and item.
    static const std::vector<MenuItem> items = {
        {"Fichier", "New...", "New..."},
        {"Fichier", "New Report", "New Report"},
        {"Fichier", "New Page", "New Page"},
        {"Fichier", "New Dialog", "New Dialog"},
        {"Fichier", "Open...", "Open..."},
        {"Fichier", "Save", "Save"},
        {"Fichier", "Save as...", "Save as..."},
        {"Fichier", "Preview", "Preview"},
        {"Fichier", "Page settings...", "Page settings..."},
        {"Fichier", "Exit", "Exit"},
        {"Edition", "Undo", "Undo"},
        {"Edition", "Redo", "Redo"},
        {"Edition", "Cut", "Cut"},
        {"Edition", "Copy", "Copy"},
        {"Edition", "Paste", "Paste"},
        {"Edition", "Delete", "Delete"},
        {"Edition", "Delete Page", "Delete Page"},
        {"Edition", "Select All", "Select All"},
        {"Edition", "Group", "Group"},
        {"Edition", "Ungroup", "Ungroup"},
        {"Edition", "Edit", "Edit"},
        {"Edition", "Find", "Find"},
        {"Edition", "Replace", "Replace"},
        {"Edition", "Find Next", "Find Next"},
        {"Edition", "Bring to Front", "Bring to Front"},
        {"Edition", "Send to Back", "Send to Back"},
        {"Etat", "Data...", "Data..."},
        {"Etat", "Variables...", "Variables..."},
        {"Etat", "Styles...", "Styles..."},
        {"Etat", "Options...", "Report Options..."},
        {"Voir", "Toolbars", "Toolbars"},
        {"Voir", "Rulers", "Rulers"},
        {"Voir", "Guides", "Guides"},
        {"Voir", "Delete Guides", "Delete Guides"},
        {"Voir", "Options...", "Options..."},
        {"Aide", "Help Contents...", "Help Contents..."},
        {"Aide", "About FastReport...", "About FastReport..."},
    };
    return items;
}

TFAM001A::TFAM001A(QWidget* parent) : TFMainMDI(parent), DesignReport(std::make_unique<report::Report>())
{
    setObjectName(QStringLiteral("FAM001A"));
    setWindowTitle(QStringLiteral("FRD-Nouveau"));
    // "Exit" closes the window; the bottom bar would say it twice.
    PanBottom->hide();
    ReportDesigner = own(new report::Designer(panForm));
    ReportDesigner->setObjectName(QStringLiteral("ReportDesigner"));
    ReportDesigner->setMessageHook([](ui::MessageKind kind, const QString& text, ui::MessageButtons buttons) {
        return ui::messages().show(kind, text, buttons);
    });
    ReportDesigner->setPreviewer(
        [this](std::unique_ptr<report::Report> prepared, report::ThreadPrepareJob* preparation) {
            showPreview(std::move(prepared), preparation);
        });
    // The window keeps the store in m_settings; the designer receives only a raw pointer to it.
    m_settings = ProductIdentity::userSettingsStore();
    ReportDesigner->setSettingsStore(m_settings.get());
    acExit = new QAction(QStringLiteral("Quitter"), this);
    // bindMenu recognises the window's own command by this object name, not by the visible caption
    // "Quitter". With another name, "Exit" would be looked up in the designer instead.
    acExit->setObjectName(QStringLiteral("Exit"));
    connect(acExit, &QAction::triggered, this, [this] { closeWindow(); });
    // Creates ToolBarMenu, so it has to run before the layout below takes that tool bar in. The
    // menus stay empty until StartDesigner binds them.
    buildMenu();

    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarMenu);
    layout->addWidget(ReportDesigner, 1);
    resize(1100, 780);
}

// Defined here because std::unique_ptr needs complete types to delete its objects, and the header
// only forward-declares them.
TFAM001A::~TFAM001A() = default;

void TFAM001A::buildMenu()
{
    ToolBarMenu = own(new QToolBar(panForm));
    ToolBarMenu->setObjectName(QStringLiteral("ToolBarMenu"));
    ToolBarMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* caption : kMenus) {
        auto* menu = new QMenu(QString::fromUtf8(caption), this);
        menu->setObjectName(QStringLiteral("mnu") + QString::fromUtf8(caption));
        auto* button = new QToolButton(ToolBarMenu);
        button->setObjectName(QStringLiteral("bt") + QString::fromUtf8(caption));
        button->setText(menu->title());
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        ToolBarMenu->addWidget(button);
        m_menus << menu;
    }
}

QMenu* TFAM001A::menuOf(const QString& menu) const
{
    for (QMenu* candidate : m_menus)
        if (candidate->title() == menu)
            return candidate;
    return nullptr;
}

// Searches by the "menuItem" property that bindMenu sets, not by the visible text: ("Fichier",
// "Exit") finds the action captioned "Quitter". Before binding the menus hold no actions, so the
// result is null.
QAction* TFAM001A::menuItem(const QString& menu, const QString& item) const
{
    QMenu* found = menuOf(menu);
    if (!found)
        return nullptr;
    for (QAction* candidate : found->actions())
        if (candidate->property("menuItem").toString() == item)
            return candidate;
    return nullptr;
}

// Each item is the designer's command itself: its caption, image, shortcut
// and state are the command's.
void TFAM001A::bindMenu()
{
    // Emptying first lets StartDesigner run again without doubling the entries. QMenu::clear
    // deletes only actions the menu itself owns, so acExit, a child of the window, survives.
    for (QMenu* menu : m_menus)
        menu->clear();
    for (const MenuItem& entry : menuItems()) {
        const QString command = QString::fromUtf8(entry.command);
        QAction* action = command == acExit->objectName() ? acExit : ReportDesigner->action(command);
        // A command the designer does not know is left out, and menuItem then returns null for it.
        if (!action)
            continue;
        action->setProperty("menuItem", QString::fromUtf8(entry.item));
        menuOf(QString::fromUtf8(entry.menu))->addAction(action);
    }
}

void TFAM001A::StartDesigner(const QString& mReportFile)
{
    TFormKit::CursorOverride wait;
    if (!mReportFile.isEmpty())
        ReportDesigner->open(mReportFile);
    ReportDesigner->setConnection(TReportRunner::instance().reportDatabase());
    ReportDesigner->show();
    bindMenu();
}

void TFAM001A::FormShow()
{
    // The functions must be loaded before the designer gets the pointer to them. That pointer
    // leads into DesignReport, which therefore has to stay alive while the designer uses it.
    TReportFunctions::LoadReportFunction(*DesignReport);
    ReportDesigner->setFunctions(&DesignReport->functions());
}

// The runner holds the report from now on and frees it once its preview is
// closed; a preparation that fails takes its empty preview with it (the
// designer has told the user why).
void TFAM001A::showPreview(std::unique_ptr<report::Report> prepared, report::ThreadPrepareJob* preparation)
{
    TReportRunner& runner = TReportRunner::instance();
    // After release no smart pointer guards the report, so the runner becomes its QObject parent
    // at once.
    report::Report* shown = prepared.release();
    shown->setParent(&runner);
    const QString fileName = QFileInfo(ReportDesigner->document().fileName()).fileName();
    TReportPreviewWindow* preview = runner.ShowReport(
        shown, QStringLiteral("FRD:Aperçu ") + (fileName.isEmpty() ? QStringLiteral("Nouveau") : fileName));
    if (!preview)
        return;
    preview->frxPreview->followPreparation(preparation);
    // With the preview as context object, Qt drops the connection when the preview is destroyed,
    // so the lambda cannot run on a dead window. A status other than Failed leaves the preview
    // open.
    connect(preparation, &job::Job::finished, preview, [preview](job::Job::Status status) {
        if (status == job::Job::Status::Failed)
            preview->closeWindow();
    });
}

void TFAM001A::closeEvent(QCloseEvent* event)
{
    // Consent is remembered, so a repeated close event does not ask twice. A refusal leaves the
    // flag false, and the next attempt asks again.
    if (!mCanClose)
        mCanClose = ReportDesigner->queryClose();
    if (!mCanClose) {
        event->ignore();
        return;
    }
    // Agreed: the designer must not ask again on the way out.
    ReportDesigner->document().markSaved();
    ReportDesigner->saveLayout();
    TFMainMDI::closeEvent(event);
}
