/*
 * Builds the report designer's widget around one DesignDocument and turns every command into calls
 * on that document. Pages are drawn by one DesignPageScene each, shown in turn in a single view; a
 * tab bar picks the page, and one more tab at its end shows the script. Changes travel one way: a
 * command alters the document, the document signals, and the slots here refresh the scenes, the
 * tabs, the code editor and the selection. Leaving the Code tab or starting a preview first takes
 * the typed script into the document and compiles it, and an error holds the user on the code.
 * Messages, file choices and data set choices can be supplied by the host through hooks, while the
 * settings store is optional.
 */
#include "platform/report/designer/designer.h"

#include "platform/ui/code_editor.h"
#include "platform/ui/find_replace_dialog.h"

#include "platform/os/settings_store.h"
#include "platform/report/designer/data_tree.h"
#include "platform/report/designer/design_band_item.h"
#include "platform/report/designer/design_clipboard.h"
#include "platform/report/designer/design_object_item.h"
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/design_ruler.h"
#include "platform/report/designer/design_view.h"
#include "platform/report/designer/designer_about_dialog.h"
#include "platform/report/designer/designer_actions.h"
#include "platform/report/designer/designer_find.h"
#include "platform/report/designer/designer_options_dialog.h"
#include "platform/report/designer/designer_tool_bars.h"
#include "platform/report/designer/memo_editor.h"
#include "platform/report/designer/report_settings_editors.h"
#include "platform/report/designer/styles_editor.h"
#include "platform/report/designer/data_editor.h"
#include "platform/report/page_setup_dialog.h"
#include "platform/report/designer/picture_editor.h"
#include "platform/report/designer/rich_text_editor.h"
#include "platform/report/designer/object_inspector.h"
#include "platform/report/designer/report_tree.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_script.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/report/user_functions.h"
#include "platform/report/designer/designer_captions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMainWindow>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QStackedWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <map>

namespace report {

namespace {

// Keys of the values that setSettingsStore reads back and that saveLayout and the setters write. A
// renamed key no longer finds what was saved under the old one.
const QString kGridSizeSetting = QStringLiteral("ReportDesigner/GridSize");
const QString kSnapSetting = QStringLiteral("ReportDesigner/SnapToGrid");
const QString kLayoutSetting = QStringLiteral("ReportDesigner/Layout");
const QString kUnitsSetting = QStringLiteral("ReportDesigner/Units");

// One entry of the band menu. The caption is a UTF-8 literal, hence the fromUtf8 where the menu is
// built.
struct BandChoice {
    BandKind kind;
    const char* caption;
};
// The menu lists the bands in this order; a kind absent from here can still be given to insertBand
// by a caller.
const BandChoice kBandChoices[] = {
    {BandKind::ReportTitle, "Titre de l'état"},  {BandKind::PageHeader, "En-tête de page"},
    {BandKind::Header, "En-tête de colonnes"},   {BandKind::MasterData, "Données principales"},
    {BandKind::DetailData, "Données de détail"}, {BandKind::GroupHeader, "En-tête de groupe"},
    {BandKind::GroupFooter, "Pied de groupe"},   {BandKind::Footer, "Pied de données"},
    {BandKind::PageFooter, "Pied de page"},      {BandKind::ReportSummary, "Résumé de l'état"},
    {BandKind::Child, "Bande enfant"},
};

// One insert button of the palette; its kind travels in the action's data as an int and is cast
// back when the button is toggled.
struct ObjectChoice {
    ObjectKind kind;
    const char* caption;
};
const ObjectChoice kObjectChoices[] = {
    {ObjectKind::Memo, "Texte"},           {ObjectKind::SystemMemo, "Texte système"},
    {ObjectKind::Picture, "Image"},        {ObjectKind::Line, "Ligne"},
    {ObjectKind::Shape, "Forme"},          {ObjectKind::CheckBox, "Case à cocher"},
    {ObjectKind::RichText, "Texte riche"}, {ObjectKind::CrossTab, "Tableau croisé"},
    {ObjectKind::Chart, "Graphique"},      {ObjectKind::Barcode, "Code-barres"},
};

// One page is the least a template needs here: rebuildScenes ends by showing the scene of a valid
// page, and pasteTarget indexes the page list without a check.
ReportTemplate blankTemplate()
{
    ReportTemplate blank;
    blank.pages.push_back(ReportPage{});
    blank.pages.back().name = QStringLiteral("Page1");
    return blank;
}

} // namespace

// The order of the body matters. The widgets come first, since the palette, docks, actions and
// finder refer to them; the connections follow; the blank template is set last, so that its
// signals already reach rebuildScenes and the first page gets its scene and its tab.
Designer::Designer(QWidget* parent)
    : QWidget(parent),
      m_document(new DesignDocument(this)),
      m_window(new QMainWindow(this)),
      m_inspector(new ObjectInspector(*m_document)),
      m_reportTree(new ReportTree(*m_document)),
      m_dataTree(new DataTree(*m_document))
{
    // A main window inside, for the docks.
    m_window->setWindowFlags(Qt::Widget);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_window);
    auto* central = new QWidget(m_window);
    m_window->setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_palette = new QToolBar(this);
    m_palette->setObjectName(QStringLiteral("DesignerPalette"));
    layout->addWidget(m_palette);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_view = new DesignView(this);
    m_topRuler = new DesignRuler(Qt::Horizontal, m_view, this);
    m_leftRuler = new DesignRuler(Qt::Vertical, m_view, this);
    m_rulerCorner = new QWidget(this);
    // Fills the square where the two rulers meet, so it has their thickness both ways and is
    // hidden along with them.
    m_rulerCorner->setFixedSize(DesignRuler::thickness, DesignRuler::thickness);
    auto* canvas = new QGridLayout;
    canvas->setSpacing(0);
    canvas->addWidget(m_rulerCorner, 0, 0);
    canvas->addWidget(m_topRuler, 0, 1);
    canvas->addWidget(m_leftRuler, 1, 0);
    canvas->addWidget(m_view, 1, 1);
    auto* canvasPage = new QWidget(this);
    canvasPage->setLayout(canvas);
    m_codeEditor = new ui::CodeEditor(this);
    m_codeEditor->setObjectName(QStringLiteral("Code"));
    m_codeEditor->setLanguage(ui::CodeEditor::Language::Pascal);
    // The indexes count: 0 is the canvas and 1 the code editor, and the tab handler and
    // rebuildScenes use these numbers directly.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(canvasPage);
    m_stack->addWidget(m_codeEditor);
    m_status = new QLabel(this);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_tabs);
    layout->addWidget(m_status);
    buildPalette();
    buildDocks();
    m_actions = new DesignerActions(*this);
    m_toolBars = new DesignerToolBars(*this, *m_actions, *m_window);
    for (QToolBar* bar : m_toolBars->all())
        m_actions->toolbarsMenu()->addAction(bar->toggleViewAction());
    // These names must match those given in buildDocks, which has to run before this loop: dock()
    // returns null for a name it does not find, and the result is used at once.
    for (const char* name : {"Object Inspector", "Data Tree", "Report Tree"}) {
        QAction* shown = dock(QString::fromUtf8(name))->toggleViewAction();
        shown->setObjectName(QString::fromUtf8(name));
        m_actions->toolbarsMenu()->addAction(shown);
    }
    // The finder gets two functions instead of the widgets: one lists the object names in the
    // order of the report tree, read afresh at each call and leaving out nodes without a name, the
    // other shows a hit.
    m_finder = std::make_unique<DesignerFind>(
        *m_document,
        [this] {
            QStringList order;
            for (QTreeWidgetItemIterator it(m_reportTree); *it; ++it)
                if (const QString name = (*it)->data(0, ReportTree::nameRole).toString(); !name.isEmpty())
                    order << name;
            return order;
        },
        [this](const QString& name) { reveal(name); });

    // Reacts to the user's clicks and to setCurrentIndex alike. While rebuildScenes empties and
    // refills the bar, the changes of tab it causes are ignored, since the scenes are then
    // incomplete; a negative index means a bar without tabs.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_rebuilding || tab < 0)
            return;
        if (tab == codeTab()) {
            m_stack->setCurrentIndex(1);
            return;
        }
        // With two pages the tabs are 0, 1 and Code at 2. A click on 0 with an error in the script
        // puts the canvas up, fails to compile and sets tab 2, which enters this handler again and
        // brings the editor back. m_shownPage is not touched on that path, so the current page
        // stays what it was.
        if (m_stack->currentIndex() == 1) { // leaving the Code page
            m_stack->setCurrentIndex(0);
            if (!compileScript()) {
                m_tabs->setCurrentIndex(codeTab()); // back to the caret on the error
                return;
            }
        }
        if (tab >= int(m_scenes.size()))
            return;
        // Set before the scene is shown and the signal sent, because currentPage() reads this
        // member and a slot may ask for it.
        m_shownPage = tab;
        showScene(tab);
        emit currentPageChanged(tab);
    });
    connect(m_document, &DesignDocument::scriptChanged, this, &Designer::showScript);
    connect(m_view, &DesignView::zoomChanged, this, &Designer::zoomChanged);
    connect(m_view, &DesignView::arrowPressed, this, &Designer::moveSelection);
    connect(m_view, &DesignView::deletePressed, this, &Designer::deleteSelection);
    for (DesignRuler* ruler : {m_topRuler, m_leftRuler})
        connect(ruler, &DesignRuler::guideDropped, this, &Designer::addGuide);

    connect(m_document, &DesignDocument::templateReset, this, &Designer::rebuildScenes);
    connect(m_document, &DesignDocument::pageAdded, this, &Designer::rebuildScenes);
    connect(m_document, &DesignDocument::pageRemoved, this, &Designer::rebuildScenes);
    // A changed page keeps its scene, which is only refreshed. The tab follows the page's name,
    // and rebuildScenes later relies on that text to find the page's guides again.
    connect(m_document, &DesignDocument::pageChanged, this, [this](int page) {
        if (DesignPageScene* changed = scene(page))
            changed->refresh();
        if (page < int(m_scenes.size()))
            m_tabs->setTabText(page, m_document->reportTemplate().pages[size_t(page)].name);
    });
    connect(m_document, &DesignDocument::selectionChanged, this, &Designer::showSelectionEverywhere);
    m_document->setTemplate(blankTemplate());
}

// The scenes go first: their items refer to the document.
Designer::~Designer()
{
    // The document dies with the designer's other children and its undo
    // stack still signals while it goes: nothing may answer by then.
    document().undoStack().disconnect();
    // Drops the connections made from the document's signals, rebuildScenes and
    // showSelectionEverywhere among them, before the scenes they work on are deleted.
    document().disconnect();
    m_view->setScene(nullptr);
    for (DesignPageScene* scene : m_scenes)
        delete scene;
    // Deleted here and not left to the base class, which destroys the remaining children after
    // this body, when the document could go before the docks. The canvas, the rulers and the code
    // editor were laid out inside this window and go with it.
    delete m_window; // the docks, which also refer to the document
}

// Fills the strip above the canvas with a menu that inserts a band at once and with checkable
// buttons that arm an insert tool, which then waits for the user to place the object on the page.
void Designer::buildPalette()
{
    auto* bands = new QToolButton(m_palette);
    bands->setText(tr("Bandes"));
    bands->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(bands);
    for (const BandChoice& choice : kBandChoices) {
        const BandKind kind = choice.kind;
        menu->addAction(QString::fromUtf8(choice.caption), this, [this, kind] { insertBand(kind); });
    }
    bands->setMenu(menu);
    m_palette->addWidget(bands);
    m_palette->addSeparator();
    m_objectTools = new QActionGroup(this);
    // At most one tool is checked, and a click on the checked one releases it, which is how the
    // user gets back to plain selection.
    m_objectTools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ObjectChoice& choice : kObjectChoices) {
        QAction* action = m_palette->addAction(QString::fromUtf8(choice.caption));
        action->setCheckable(true);
        action->setData(int(choice.kind));
        m_objectTools->addAction(action);
        // Going from one button to another toggles both. The tool is cleared only if no button is
        // checked any more, so the switch ends with the new button's tool whichever of the two
        // signals comes first.
        connect(action, &QAction::toggled, this, [this, action](bool on) {
            if (on)
                setInsertTool(ObjectKind(action->data().toInt()));
            else if (!m_objectTools->checkedAction())
                setInsertTool(std::nullopt);
        });
    }
}

// The name does two jobs as the object name: dock() searches by it, and the main window's saved
// state recognises the dock by it. The user sees the caption made from it instead, so a caption
// may change without losing saved layouts.
QDockWidget* Designer::addDock(const QString& name, QWidget* content, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(designerCaption(name), m_window);
    dock->setObjectName(name);
    dock->setWidget(content);
    m_window->addDockWidget(area, dock);
    return dock;
}

void Designer::buildDocks()
{
    addDock(QStringLiteral("Object Inspector"), m_inspector, Qt::LeftDockWidgetArea);
    addDock(QStringLiteral("Data Tree"), m_dataTree, Qt::RightDockWidgetArea);
    addDock(QStringLiteral("Report Tree"), m_reportTree, Qt::RightDockWidgetArea);
    // The inspector asks for a data set's fields when it needs them, so it gets what the data tree
    // knows at that moment and not a list copied at the start.
    m_inspector->setFieldProvider([this](const QString& dataSet) { return m_dataTree->fieldsOf(dataSet); });
    connect(m_view, &DesignView::expressionDropped, this, &Designer::dropExpression);
    // The hook is looked up when the error occurs, as the host sets it after construction. Without
    // a hook the message is dropped.
    m_inspector->setErrorHandler([this](const QString& message) {
        if (m_messageHook)
            m_messageHook(ui::MessageKind::Warning, message, ui::MessageButtons::Ok);
    });
    // showPage is called even though currentPageChanged leads to it too: choosing the page already
    // shown changes no tab and sends no signal, yet the inspector may be on a band and has to
    // return to the page.
    connect(m_reportTree, &ReportTree::pageChosen, this, [this](int page) {
        setCurrentPage(page);
        m_inspector->showPage(page);
    });
    // The page comes first and the band second. A change of page makes the inspector show the
    // page, which would replace the band if the calls were swapped.
    connect(m_reportTree, &ReportTree::bandChosen, this, [this](int page, int band) {
        setCurrentPage(page);
        m_inspector->showBand(page, band);
    });
    connect(this, &Designer::currentPageChanged, m_inspector, &ObjectInspector::showPage);
}

// The pointer is kept as given: the data tree uses it now and preview() hands it to the report it
// makes, so the database must live as long as either may use it.
void Designer::setConnection(db::Database* database)
{
    m_connection = database;
    m_dataTree->setConnection(database);
}

void Designer::publishDataSet(const QString& name, const QStringList& fields)
{
    m_dataTree->publishDataSet(name, fields);
}

// The pointer is kept, not the functions: compileScript reads through it at each check and
// preview() copies from it, so the object must stay alive while set here. Null means that scripts
// are checked without user functions.
void Designer::setFunctions(const UserFunctions* functions)
{
    m_functions = functions;
    m_dataTree->setFunctions(functions);
}

// Returns whether the drop was used. Over a text object the expression is added to its text; over
// a free place of a band a new memo is made there; over another kind of object, or outside the
// bands, nothing happens.
bool Designer::dropExpression(QPointF scenePosition, const QString& expression, double width)
{
    DesignPageScene* shown = scene(currentPage());
    if (!shown || expression.isEmpty())
        return false;
    // The scene lists the items under the point from the topmost down, so the first design object
    // met decides alone. A picture lying over a memo therefore refuses the drop and does not let
    // it through to the memo.
    for (QGraphicsItem* item : shown->items(scenePosition)) {
        if (item->type() != DesignObjectItem::Type)
            continue;
        const QString name = static_cast<DesignObjectItem*>(item)->name();
        const ReportObject* memo = m_document->object(name);
        if (!memo || (memo->kind != ObjectKind::Memo && memo->kind != ObjectKind::SystemMemo))
            return false;
        m_document->changeObjects(
            {name}, [&](ReportObject& object) { object.text += expression; }, tr("Insérer %1").arg(expression));
        return true;
    }
    // Band indexes are tried from 0 until the scene has no item for one. Top and bottom edges both
    // count as inside, so where two bands touch the one with the lower index takes the drop. There
    // is no limit on the right, only on the left.
    for (int band = 0; DesignBandItem* item = shown->bandItem(band); ++band) {
        const QPointF at = item->mapFromScene(scenePosition);
        if (at.y() < 0 || at.y() > item->height() || at.x() < 0)
            continue;
        ReportObject memo;
        memo.kind = ObjectKind::Memo;
        memo.text = expression;
        // Only the horizontal place follows the drop, moved to the grid by the scene's own rules;
        // the memo starts at the band's top and takes its full height. A width of 0 or less from
        // the drag gives way to the default width of a memo. The name is left empty, and
        // insertObject returns the one to select.
        memo.left = shown->snapRules().snapToGridValue(at.x());
        memo.top = 0;
        memo.width = width > 0 ? width : DesignPageScene::defaultSize(ObjectKind::Memo).width();
        memo.height = item->height();
        m_document->setSelection({m_document->insertObject({currentPage(), band}, memo)});
        return true;
    }
    return false;
}

// Hands over the editor without running it; edit() does that, and the editor goes when the
// returned pointer does. The other create methods work the same way.
std::unique_ptr<MemoEditor> Designer::createMemoEditor(const QString& memoName)
{
    return std::make_unique<MemoEditor>(*m_document, memoName, *m_dataTree, this);
}

// Opens the editor that suits the first selected object; the rest of the selection is ignored.
// Names that are not report objects, and kinds without an editor of their own, do nothing. Each
// editor is a temporary that lives until its exec() returns.
void Designer::edit()
{
    const QStringList selection = m_document->selection();
    if (selection.isEmpty())
        return;
    const ReportObject* object = m_document->object(selection.front());
    if (!object)
        return;
    switch (object->kind) {
    case ObjectKind::Memo:
    case ObjectKind::SystemMemo: createMemoEditor(object->name)->exec(); break;
    case ObjectKind::RichText: createRichTextEditor(object->name)->exec(); break;
    case ObjectKind::Picture: createPictureEditor(object->name)->exec(); break;
    default: break;
    }
}

std::unique_ptr<RichTextEditor> Designer::createRichTextEditor(const QString& objectName)
{
    return std::make_unique<RichTextEditor>(*m_document, objectName, this);
}

std::unique_ptr<PictureEditor> Designer::createPictureEditor(const QString& objectName)
{
    return std::make_unique<PictureEditor>(*m_document, objectName, *m_dataTree, this);
}

// Finds a dock by the object name from addDock, not by its caption; null if there is none.
QDockWidget* Designer::dock(const QString& name) const
{
    return m_window->findChild<QDockWidget*>(name, Qt::FindDirectChildrenOnly);
}

// The window's state is binary, so it is written as Base64 to fit a string setting;
// setSettingsStore decodes it. Without a store nothing is saved.
void Designer::saveLayout()
{
    if (m_settings)
        m_settings->writeString(kLayoutSetting, QString::fromLatin1(m_window->saveState().toBase64()));
}

// Null for an index outside the pages, which includes that of the Code tab.
DesignPageScene* Designer::scene(int page) const
{
    return page >= 0 && page < int(m_scenes.size()) ? m_scenes[size_t(page)] : nullptr;
}

// Makes all scenes and tabs anew after a reset or after a page was added or removed, since each
// scene is bound to a page index that may have shifted. Guides live in the scenes, so they are
// carried over by hand.
void Designer::rebuildScenes()
{
    const int current = currentPage();
    std::map<QString, SnapRules> guides; // by page name, so that they outlive the rebuild
    // The old names are read from the tabs, because the document already holds the new pages when
    // this runs. It must therefore come before the tabs are removed.
    for (DesignPageScene* old : m_scenes)
        if (old->page() < int(m_document->reportTemplate().pages.size()))
            guides[m_tabs->tabText(old->page())] = old->snapRules();
    // Holds back the handler of the tab bar: removing and adding tabs changes the current one, and
    // the handler would look for scenes that are gone or not yet made.
    m_rebuilding = true;
    m_view->setScene(nullptr);
    for (DesignPageScene* old : m_scenes)
        delete old;
    m_scenes.clear();
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    const auto& pages = m_document->reportTemplate().pages;
    for (int page = 0; page < int(pages.size()); ++page) {
        auto* scene = new DesignPageScene(*m_document, page, this);
        if (const auto kept = guides.find(pages[size_t(page)].name); kept != guides.end()) {
            for (double x : kept->second.verticalGuides)
                scene->addGuide(Qt::Vertical, x);
            for (double y : kept->second.horizontalGuides)
                scene->addGuide(Qt::Horizontal, y);
        }
        scene->setGuidesVisible(m_guidesVisible);
        // The double-clicked object becomes the whole selection first, as edit() takes its object
        // from there.
        connect(scene, &DesignPageScene::objectDoubleClicked, this, [this](const QString& name) {
            m_document->setSelection({name});
            edit();
        });
        // Unchecking the button is enough: its toggled signal runs setInsertTool with no kind,
        // which clears the tool in the scenes and brings the rubber band back.
        connect(scene, &DesignPageScene::insertFinished, this, [this] {
            if (QAction* checked = m_objectTools->checkedAction())
                checked->setChecked(false);
        });
        m_scenes.push_back(scene);
        m_tabs->addTab(pages[size_t(page)].name);
    }
    // Added after the pages, so that its index equals the number of scenes, which is what
    // codeTab() returns.
    m_tabs->addTab(tr("Code"));
    // New scenes know nothing of the designer's grid yet, nor does the editor of a new template's
    // script.
    applyGrid();
    showScript();
    m_stack->setCurrentIndex(0);
    m_rebuilding = false;
    // Stays on the same index where it still exists, else goes to the last page: with page 2
    // current and two pages left, min(2, 1) gives 1.
    const int shown = qMin(current, int(m_scenes.size()) - 1);
    m_shownPage = shown;
    m_tabs->setCurrentIndex(shown);
    // Done here and not left to the tab handler: the first tab added is already current, so
    // setting index 0 sends no signal and the view would stay empty.
    showScene(shown);
    emit currentPageChanged(shown);
}

// A page shows from its top-left corner.
void Designer::showScene(int page)
{
    // The index is not checked, so callers pass that of an existing scene.
    m_view->setScene(m_scenes[size_t(page)]);
    m_view->setZoom(m_view->zoom());
    // The minimum and not 0, because a scene that starts at a negative coordinate gives the scroll
    // bar a negative minimum.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
}

// Every scene gets the full list of names, so the scenes that hold none of them clear their marks.
// The designer then goes to the page of the first selected name. While the Code tab is up,
// currentPage() is still the last page shown, so a selection on that page does not leave the code.
void Designer::showSelectionEverywhere()
{
    const QStringList selection = m_document->selection();
    for (DesignPageScene* scene : m_scenes)
        scene->showSelection(selection);
    if (selection.isEmpty())
        return;
    if (const auto location = m_document->find(selection.front());
        location && location->container.page != currentPage())
        setCurrentPage(location->container.page);
}

// Takes the saved values into the members directly, since the setters would write them straight
// back. A null store ends the saving and leaves the present values as they are.
void Designer::setSettingsStore(os::SettingsStore* store)
{
    m_settings = store;
    if (!store)
        return;
    bool ok = false;
    // A size that is not a number, or not above 0, becomes 0.25: both "abc" and "-1" end there.
    // Snapping is on unless the setting is exactly "0".
    const double size = store->readString(kGridSizeSetting, QStringLiteral("0.25")).toDouble(&ok);
    m_gridSize = ok && size > 0 ? size : 0.25;
    m_snapToGrid = store->readString(kSnapSetting, QStringLiteral("1")) != QLatin1String("0");
    applyGrid();
    m_units = unitsNamed(store->readString(kUnitsSetting));
    m_topRuler->setUnits(m_units);
    m_leftRuler->setUnits(m_units);
    const QString layout = store->readString(kLayoutSetting);
    // Works by object names, so the docks and tool bars must exist by now; the constructor has
    // made them.
    if (!layout.isEmpty())
        m_window->restoreState(QByteArray::fromBase64(layout.toLatin1()));
}

void Designer::applyGrid()
{
    for (DesignPageScene* scene : m_scenes)
        scene->setGrid(gridUnits(), m_snapToGrid);
}

// A size of 0 or less is ignored. This also keeps paste() from looping without end, as it looks
// for a free place in steps of the grid.
void Designer::setGridSize(double centimetres)
{
    if (centimetres <= 0)
        return;
    m_gridSize = centimetres;
    if (m_settings)
        m_settings->writeString(kGridSizeSetting, QString::number(centimetres));
    applyGrid();
}

void Designer::setSnapToGrid(bool snap)
{
    m_snapToGrid = snap;
    if (m_settings)
        m_settings->writeString(kSnapSetting, snap ? QStringLiteral("1") : QStringLiteral("0"));
    applyGrid();
}

// Goes through the host's hook; without one the message is lost, and the caller's false result is
// the only sign of the failure.
void Designer::showError(const QString& message)
{
    if (m_messageHook)
        m_messageHook(ui::MessageKind::Error, message, ui::MessageButtons::Ok);
}

// A ReportError becomes a message and a false result; any other exception passes through to the
// caller. save and saveAs report failure in the same way.
bool Designer::open(const QString& path)
{
    try {
        m_document->load(path);
        return true;
    } catch (const ReportError& error) {
        showError(error.message());
        return false;
    }
}

bool Designer::save()
{
    const QString path = m_document->fileName();
    if (path.isEmpty())
        return saveAsWithDialog();
    return saveAs(path);
}

// Returns an empty path if the user gave up. A hook, if set, takes the place of the dialog.
QString Designer::chooseSaveFile()
{
    QString path;
    if (m_fileChooser) {
        path = m_fileChooser();
    } else {
        QFileDialog dialog(this, tr("Enregistrer l'état"), QFileInfo(m_document->fileName()).path(), fileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("fr3"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    // The dialog adds the suffix by itself, but a path from the hook may lack one: "facture"
    // becomes "facture.fr3", while "facture.xml" stays as it is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    return path;
}

bool Designer::saveAsWithDialog()
{
    const QString path = chooseSaveFile();
    return !path.isEmpty() && saveAs(path);
}

// The template under edit is asked about first, as closing does.
bool Designer::openWithDialog()
{
    if (!queryClose())
        return false;
    const QString path = m_openFileChooser
        ? m_openFileChooser()
        : QFileDialog::getOpenFileName(this, tr("Ouvrir un état"), QFileInfo(m_document->fileName()).path(),
                                       fileFilter());
    return !path.isEmpty() && open(path);
}

bool Designer::saveAs(const QString& path)
{
    try {
        m_document->save(path);
        return true;
    } catch (const ReportError& error) {
        showError(error.message());
        return false;
    }
}

// True means that the caller may discard the template under edit. That is so when nothing was
// modified, when there is no hook to ask through, or when the user answers No.
bool Designer::queryClose()
{
    if (!m_document->isModified() || !m_messageHook)
        return true;
    switch (m_messageHook(ui::MessageKind::Confirmation, modifiedQuestion(), ui::MessageButtons::YesNoCancel)) {
    // The answer is that of the save: a cancelled file dialog or a failed write gives false, and
    // the changes stay open.
    case ui::MessageAnswer::Yes: return save();
    case ui::MessageAnswer::No: return true;
    default: return false;
    }
}

void Designer::newReport()
{
    if (!queryClose())
        return;
    m_document->setTemplate(blankTemplate());
    // Without a file name the next save asks for one and does not write the blank report over the
    // file that was open.
    m_document->clearFileName();
}

void Designer::newPage()
{
    // The document's signal has already run rebuildScenes when addPage returns, so the new page
    // has its tab. The rebuild kept the former page current, hence the explicit move.
    const int page = m_document->addPage();
    setCurrentPage(page);
}

void Designer::deletePage()
{
    m_document->deletePage(currentPage());
}

void Designer::selectAll()
{
    m_document->setSelection(m_document->objectNames(currentPage()));
}

void Designer::deleteSelection()
{
    m_document->deleteObjects(m_document->selection());
}

void Designer::group()
{
    // A group needs at least two members; a smaller selection is left alone.
    if (m_document->selection().size() > 1)
        m_document->group(m_document->selection());
}

void Designer::ungroup()
{
    m_document->ungroup(m_document->selection());
}

void Designer::bringToFront()
{
    m_document->bringToFront(m_document->selection());
}

void Designer::sendToBack()
{
    m_document->sendToBack(m_document->selection());
}

void Designer::align(Alignment alignment)
{
    m_document->align(alignment, m_document->selection());
}

// Shift is tested first and so wins over Ctrl. With a grid step of 10 units, the right arrow (1,
// 0) moves the selection by 10, Ctrl moves it by 1 unit for fine placing, and Shift widens it by
// 10.
void Designer::moveSelection(int dx, int dy, Qt::KeyboardModifiers modifiers)
{
    const QStringList selection = m_document->selection();
    if (selection.isEmpty())
        return;
    if (modifiers & Qt::ShiftModifier)
        m_document->resizeObjects(selection, QSizeF(dx * gridUnits(), dy * gridUnits()));
    else if (modifiers & Qt::ControlModifier)
        m_document->moveObjects(selection, QPointF(dx, dy), tr("Déplacer"));
    else
        m_document->moveObjects(selection, QPointF(dx * gridUnits(), dy * gridUnits()), tr("Déplacer"));
}

// Takes copies of the selected objects, and of the elements the document keeps as opaque, so later
// edits do not alter what was copied. If nothing was found the clipboard keeps its content. The
// clipboard takes ownership of the data, hence the release().
void Designer::copy()
{
    DesignFragment fragment;
    for (const QString& name : m_document->selection()) {
        if (const ReportObject* object = m_document->object(name))
            fragment.objects.push_back(*object);
        else if (const OpaqueElement* element = m_document->opaqueElement(name))
            fragment.opaque.push_back(*element);
    }
    if (fragment.objects.empty() && fragment.opaque.empty())
        return;
    QApplication::clipboard()->setMimeData(DesignClipboard::toMimeData(fragment).release());
}

void Designer::cut()
{
    copy();
    deleteSelection();
}

// The band of the selection on the current page, else its first band.
DesignContainer Designer::pasteTarget() const
{
    const int page = currentPage();
    for (const QString& name : m_document->selection())
        if (const auto location = m_document->find(name); location && location->container.page == page)
            return location->container;
    const bool hasBands = !m_document->reportTemplate().pages[size_t(page)].bands.empty();
    // Band -1 stands for a page without bands, where the objects belong to the page itself.
    return DesignContainer{page, hasBands ? 0 : -1};
}

// Pasted objects keep their places, a grid step further for each copy
// already lying there, and take new names where theirs are taken.
void Designer::paste()
{
    auto fragment = DesignClipboard::fromMimeData(QApplication::clipboard()->mimeData());
    if (!fragment)
        return;
    const DesignContainer target = pasteTarget();
    const ContainerContent present = m_document->content(target);
    const auto occupied = [&](QPointF at) {
        // qFuzzyCompare compares relative to the size of its values and is of no use near 0, a
        // common coordinate here; adding 1 to both sides avoids that.
        for (const ReportObject& object : present.objects)
            if (qFuzzyCompare(object.left + 1, at.x() + 1) && qFuzzyCompare(object.top + 1, at.y() + 1))
                return true;
        for (const OpaqueElement& element : present.opaque.elements)
            if (qFuzzyCompare(element.left + 1, at.x() + 1) && qFuzzyCompare(element.top + 1, at.y() + 1))
                return true;
        return false;
    };
    // Looks for the smallest number of steps at which no pasted item lands on the corner of a
    // present one. With a step of 10 and a copy of an object at (50, 20), step 0 clashes and step
    // 1 gives (60, 30); a second paste finds both taken and ends at (70, 40). The break skips the
    // increment, so steps is the count that fitted. All items share one shift and keep their
    // arrangement.
    int steps = 0;
    for (bool clash = true; clash; ++steps) {
        clash = false;
        const QPointF shift(steps * gridUnits(), steps * gridUnits());
        for (const ReportObject& object : fragment->objects)
            clash = clash || occupied(QPointF(object.left, object.top) + shift);
        for (const OpaqueElement& element : fragment->opaque)
            clash = clash || occupied(QPointF(element.left, element.top) + shift);
        if (!clash)
            break;
    }
    const double shift = steps * gridUnits();
    QStringList names;
    // Maps the group numbers of the fragment to new ones, so that a pasted group does not join the
    // one it was copied from. With a next number of 8, members of groups 3, 3 and 5 get 8, 8 and
    // 9; group 0 means no group and is left out.
    std::map<int, int> groups;
    int nextGroup = m_document->nextGroup();
    for (ReportObject& object : fragment->objects) {
        object.left += shift;
        object.top += shift;
        // names holds what this paste has already given out. The document does not know these
        // names until insertObjects runs, so both have to be asked.
        if (object.name.isEmpty() || m_document->isNameUsed(object.name) || names.contains(object.name))
            object.name = m_document->uniqueName(DesignDocument::baseName(object.kind), names);
        names << object.name;
        if (const int group = DesignDocument::groupOf(object); group != 0) {
            if (!groups.count(group))
                groups[group] = nextGroup++;
            object.opaque.setAttribute(QStringLiteral("GroupIndex"), QString::number(groups[group]));
        }
    }
    for (OpaqueElement& element : fragment->opaque) {
        element.left += shift;
        element.top += shift;
        if (element.name.isEmpty() || m_document->isNameUsed(element.name) || names.contains(element.name))
            element.name = m_document->uniqueName(element.element.startsWith(QLatin1String("Tfrx"))
                                                      ? element.element.mid(4).remove(QLatin1String("View"))
                                                      : element.element,
                                                  names);
        names << element.name;
    }
    m_document->insertObjects(target, std::move(fragment->objects), std::move(fragment->opaque), tr("Coller"));
    // Selected after the insertion, as the names mean nothing to the document before it.
    m_document->setSelection(names);
}

// Asks for a data set only for the data bands, and only if the report has queries to offer;
// otherwise the band goes in with an empty one. Returns an empty name, with nothing inserted, if
// the user cancels the choice.
QString Designer::insertBand(BandKind kind)
{
    QString dataSet;
    const bool isData = kind == BandKind::MasterData || kind == BandKind::DetailData || kind == BandKind::SubDetailData;
    if (isData) {
        QStringList dataSets;
        for (const ReportQueryDefinition& query : m_document->reportTemplate().queries)
            dataSets << query.publishedName();
        if (!dataSets.isEmpty()) {
            std::optional<QString> chosen;
            if (m_dataSetChooser) {
                chosen = m_dataSetChooser(dataSets);
            } else {
                bool ok = false;
                const QString item =
                    QInputDialog::getItem(this, tr("Données"), tr("Jeu de données :"), dataSets, 0, false, &ok);
                if (ok)
                    chosen = item;
            }
            if (!chosen)
                return {};
            dataSet = *chosen;
        }
    }
    return m_document->insertBand(currentPage(), kind, dataSet);
}

// Arms every scene, so the tool stays ready when the user changes page. The rubber band is off
// meanwhile, so that a drag on the page is free for placing the object and does not select.
void Designer::setInsertTool(std::optional<ObjectKind> kind)
{
    for (DesignPageScene* scene : m_scenes)
        scene->setInsertTool(kind);
    m_view->setDragMode(kind ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
    // Unchecking calls this method once more through the toggled signal; by then no button is
    // checked, so the second call stops here.
    if (!kind && m_objectTools->checkedAction())
        m_objectTools->checkedAction()->setChecked(false);
}

int Designer::currentPage() const
{
    // The last page shown, not the index of the tab: with the Code tab up, commands still work on
    // that page.
    return qMax(0, m_shownPage);
}

int Designer::codeTab() const
{
    return int(m_scenes.size());
}

// Loads the editor only if the text differs. compileScript stores the typed lines, which can
// signal back to here while the user is typing; an equal text is then left alone.
void Designer::showScript()
{
    const QString text = m_document->reportTemplate().script.join(QLatin1Char('\n'));
    if (m_codeEditor->text() != text)
        m_codeEditor->loadText(text);
}

void Designer::showCode()
{
    m_tabs->setCurrentIndex(codeTab());
}

// The text is kept as typed, errors included; the error's place gets the caret.
bool Designer::compileScript()
{
    const QString typed = m_codeEditor->text();
    // Splitting an empty text would give one empty line, which differs from the empty list of a
    // report without a script and would count as a change. Lines are stored only when they differ,
    // so a mere look at the code does not touch the document.
    const QStringList lines = typed.isEmpty() ? QStringList() : typed.split(QLatin1Char('\n'));
    if (lines != m_document->reportTemplate().script)
        m_document->setScript(lines);
    // Declared before the script object, so it outlives it. The two functions given to the script
    // do nothing, as the code is compiled here and not run.
    const UserFunctions none;
    ReportScript script(
        lines, m_document->reportTemplate(), [](const QString&, const QVariant&) {},
        [](const QString&) { return QVariant(); }, m_functions ? *m_functions : none);
    const std::optional<script::CompileError> error = script.compileOnly();
    if (!error) {
        m_status->clear();
        return true;
    }
    m_status->setText(
        tr("Erreur ligne %1, colonne %2 : %3").arg(error->line()).arg(error->column()).arg(error->message()));
    m_codeEditor->setCursorPosition(qMax(0, error->line() - 1), qMax(0, error->column() - 1));
    return false;
}

QString Designer::statusText() const
{
    return m_status->text();
}

// Goes through the tab bar, so leaving the Code tab this way compiles the script too, and an error
// brings the user back to the code. Callers cannot take it for granted that the page is shown
// afterwards. An index outside the pages is ignored.
void Designer::setCurrentPage(int page)
{
    if (page >= 0 && page < int(m_scenes.size()))
        m_tabs->setCurrentIndex(page);
}

double Designer::zoom() const
{
    return m_view->zoom();
}

void Designer::setZoom(double zoom)
{
    m_view->setZoom(zoom);
}

bool Designer::rulersVisible() const
{
    // isHidden and not isVisible, which would say false for as long as the designer's window has
    // not been shown.
    return !m_topRuler->isHidden();
}

void Designer::setRulersVisible(bool visible)
{
    m_topRuler->setVisible(visible);
    m_leftRuler->setVisible(visible);
    m_rulerCorner->setVisible(visible);
}

void Designer::setGuidesVisible(bool visible)
{
    // Remembered for the scenes that rebuildScenes makes later.
    m_guidesVisible = visible;
    for (DesignPageScene* scene : m_scenes)
        scene->setGuidesVisible(visible);
}

void Designer::deleteGuides()
{
    if (DesignPageScene* shown = scene(currentPage()))
        shown->clearGuides();
}

// Receives the drops from both rulers. The guide goes to the scene of the current page and not
// into the document, so it is no part of the saved template.
void Designer::addGuide(Qt::Orientation orientation, double position)
{
    if (DesignPageScene* shown = scene(currentPage()))
        shown->addGuide(orientation, position);
}

// Changes the scale of the rulers and the saved choice; the grid size stays in centimetres
// whatever the units.
void Designer::setUnits(DesignUnits units)
{
    m_units = units;
    m_topRuler->setUnits(units);
    m_leftRuler->setUnits(units);
    if (m_settings)
        m_settings->writeString(kUnitsSetting, unitsName(units));
}

QAction* Designer::action(const QString& name) const
{
    return m_actions->action(name);
}

QToolBar* Designer::toolBar(const QString& name) const
{
    return m_toolBars->toolBar(name);
}

void Designer::setColorChooser(std::function<std::optional<QColor>(const QColor&, const QString&)> chooser)
{
    m_toolBars->setColorChooser(std::move(chooser));
}

void Designer::setPreviewer(Previewer previewer)
{
    m_previewer = std::move(previewer);
    // Whether a preview can run has just changed, since preview() refuses without a previewer; the
    // actions are brought in line.
    m_actions->updateStates();
}

// Compiling first also takes over text still being typed in the editor, so the report runs the
// current script. On an error the code is shown with the caret already in place. True means that
// the preparation was started, not that it succeeded; a later failure arrives through the job's
// finished signal.
bool Designer::preview()
{
    if (!m_previewer)
        return false;
    if (!compileScript()) {
        showCode();
        return false;
    }
    // The report gets its own template and its own copy of the functions, set before the job that
    // will use them is started.
    auto made = std::make_unique<Report>();
    made->setTemplate(m_document->reportTemplate(), m_document->fileName());
    if (m_functions)
        made->functions() = *m_functions;
    made->setConnection(m_connection);
    // Belongs to the report, which cancels it and waits for it when it goes.
    auto* preparation = new ThreadPrepareJob(*made);
    connect(preparation, &job::Job::finished, this, [this](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Failed)
            showError(message);
    });
    // made is empty after this call, so the job is reached through the raw pointer. The previewer
    // must keep the report alive at least until it returns, because the job belongs to the report
    // and is started next.
    m_previewer(std::move(made), preparation);
    preparation->start();
    return true;
}

// The dialog is made at the first search and kept, which lets findNext go on with the text last
// entered.
void Designer::find()
{
    if (!m_findDialog) {
        m_findDialog = new ui::FindReplaceDialog(m_finder.get(), this);
        m_findDialog->setNotFoundText(tr("Texte introuvable."));
    }
    m_findDialog->showFor(ui::FindReplaceDialog::Mode::Find, {});
}

void Designer::replace()
{
    // Called for the dialog it creates when there is none yet; the next line then switches it to
    // replacing.
    find();
    m_findDialog->showFor(ui::FindReplaceDialog::Mode::Replace, {});
}

void Designer::findNext()
{
    // With nothing to search for yet, the dialog is opened and the search waits for the user.
    if (!m_findDialog || m_findDialog->searchEdit()->text().isEmpty()) {
        find();
        return;
    }
    m_findDialog->findNext();
}

void Designer::reveal(const QString& name)
{
    m_document->setSelection({name});
    const auto location = m_document->find(name);
    if (!location)
        return;
    // The selection alone would not leave the Code tab for an object on the page last shown, so
    // the page is asked for explicitly. A name without an item in the scene is selected but not
    // scrolled to.
    setCurrentPage(location->container.page);
    if (DesignPageScene* shown = scene(location->container.page))
        if (DesignObjectItem* item = shown->itemNamed(name))
            m_view->ensureVisible(item);
}

// The columns are handed over apart, since PageSettings is not where this dialog's column count
// comes from; applyPageSettings reads them apart as well.
std::unique_ptr<PageSetupDialog> Designer::createPageSettingsEditor()
{
    const ReportPage& page = m_document->reportTemplate().pages.at(size_t(currentPage()));
    auto editor = std::make_unique<PageSetupDialog>(PageSettings::of(page), this);
    editor->showColumns(page.columns);
    return editor;
}

// Works on the page current at the time of the call, so the page must not change between making
// the editor and applying it. The dialog's values are read first, and the page is then altered in
// a single change of the report.
void Designer::applyPageSettings(const PageSetupDialog& editor)
{
    const size_t index = size_t(currentPage());
    const PageSettings settings = editor.settings();
    const int columns = editor.columns();
    m_document->changeReport(
        [&](ReportTemplate& reportTemplate) {
            ReportPage& page = reportTemplate.pages.at(index);
            settings.applyTo(page);
            // Tested before anything is cleared: going from 2 columns to 3 resets width and
            // places, while an unchanged count keeps those set by hand.
            if (page.columns != columns) {
                // The old widths and places were for another count of columns.
                page.columns = columns;
                page.columnWidth = 0;
                page.columnPositions.clear();
            }
        },
        tr("Mise en page"));
}

void Designer::pageSettings()
{
    const auto editor = createPageSettingsEditor();
    if (editor->exec() == QDialog::Accepted)
        applyPageSettings(*editor);
}

std::unique_ptr<ReportOptionsDialog> Designer::createReportOptionsEditor()
{
    return std::make_unique<ReportOptionsDialog>(*m_document, this);
}

void Designer::reportOptions()
{
    createReportOptionsEditor()->exec();
}

std::unique_ptr<VariablesEditor> Designer::createVariablesEditor()
{
    return std::make_unique<VariablesEditor>(*m_document, this);
}

void Designer::variables()
{
    createVariablesEditor()->exec();
}

std::unique_ptr<DataEditor> Designer::createDataEditor()
{
    return std::make_unique<DataEditor>(*m_document, *m_dataTree, this);
}

void Designer::data()
{
    createDataEditor()->exec();
}

std::unique_ptr<StylesEditor> Designer::createStylesEditor()
{
    return std::make_unique<StylesEditor>(*m_document, this);
}

void Designer::styles()
{
    createStylesEditor()->exec();
}

void Designer::showOptions()
{
    DesignerOptionsDialog dialog(this);
    dialog.setValues(m_gridSize, m_snapToGrid, m_units);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Each setter applies its value and saves it at once, so nothing is left to do here. A
    // cancelled dialog has changed nothing.
    setGridSize(dialog.gridSize());
    setSnapToGrid(dialog.snapToGrid());
    setUnits(dialog.units());
}

void Designer::about()
{
    DesignerAboutDialog(this).exec();
}

// A designer shortcut goes no further than the designer: a host's action
// bound to the same key never sees it, and a child that takes the key for
// itself (a text being edited) keeps it.
QAction* Designer::shortcutAction(const QKeyEvent& key) const
{
    // Only an exact match counts, so the first key of a shortcut made of several does not trigger
    // it. If two actions share a key, the first in the list wins.
    const QKeySequence pressed(key.keyCombination());
    for (QAction* candidate : m_actions->all())
        for (const QKeySequence& shortcut : candidate->shortcuts())
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                return candidate;
    return nullptr;
}

bool Designer::event(QEvent* event)
{
    // Qt sends this event before it looks for shortcuts; accepting it makes the key arrive as an
    // ordinary key press, which keyPressEvent then handles. The type is tested first, as the cast
    // holds only for key events.
    if (event->type() == QEvent::ShortcutOverride && shortcutAction(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void Designer::keyPressEvent(QKeyEvent* event)
{
    if (QAction* command = shortcutAction(*event)) {
        // A disabled command does not run, but its key is still accepted and so does not travel on
        // to the host.
        if (command->isEnabled())
            command->trigger();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace report
