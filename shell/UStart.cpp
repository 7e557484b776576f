/*
 * Builds and runs the start page: a column of tabs, each with a chart and shortcut buttons or with
 * buttons made from a menu. The constructor creates the widgets; Load, reached through SetParam,
 * gives them the database, the menus, the user's settings and the visibility rules. After that, a
 * change of tab, year, type or date range goes to ShowTab or showActivities, which redraw the
 * current page's chart alone. Chart reads share trRead, settings use trSettings, and FormClose
 * writes the settings back.
 */
#include "shell/UStart.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainData.h"
#include "core/framework/UReportDispatch.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/action_link.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"
#include "shell/UMainActions.h"
#include "shell/UMainMenus.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScatterSeries>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// What one tab needs: its caption, the number of its picture in MenuImages and the heading printed
// above its page.
struct PageInfo {
    const char* caption;
    int icon;
    const char* title;
};
// The position in this table is the page number, used as tab row, as index in PagerPages and as
// index in the per-page lists. A new page must therefore take the same place here and in the order
// in which the constructor adds pages. The help page has no heading label, so its title is empty.
const PageInfo kPages[TFStart::PageCount] = {
    {"Interlocuteurs", 145, " interventions sur les interlocuteurs"},
    {"Suivis", 41, " Dossiers d'affaires et suivis"},
    {"Activités", 182, " gestion des activités et tâches"},
    {"Ventes", 180, " intervention sur les ventes"},
    {"Etats", 68, " Tableaux de bord"},
    {"Analyses", 158, " Analyse des données"},
    {"Aide", 140, ""},
};

// This note and the next are each used on two pages, so a change here shows in both places.
const char* const kIndivNote = "Recherchez des clients, propects, partenaires existants ou créez en de nouveaux";
const char* const kTelNote = "Gérez vos appels en absences ou créez une nouvelle fiche à destination d'un collègue";
const char* const kFollowUpNote = "Accédez aux dossiers ";
constexpr int kReportIcon = 77;
constexpr int kAnalysisIcon = 158;
constexpr int kDataIcon = 67;
constexpr int kFollowUpIcon = 41;
constexpr int kHelpIcon = 140;
constexpr int kShortcutWidth = 280;
constexpr int kShortcutHeight = 64;

// The chart colours: one palette for every chart of the page.
const QList<QColor>& chartColours()
{
    static const QList<QColor> colours = {QColor(0x2f, 0x6f, 0xb3), QColor(0xe0, 0x8a, 0x1e), QColor(0x4c, 0x9a, 0x2a),
                                          QColor(0xc0, 0x39, 0x2b), QColor(0x8e, 0x44, 0xad), QColor(0x16, 0xa0, 0x85),
                                          QColor(0xd3, 0x54, 0x00), QColor(0x7f, 0x8c, 0x8d), QColor(0xf1, 0xc4, 0x0f),
                                          QColor(0x2c, 0x3e, 0x50)};
    return colours;
}

QColor chartColour(int index)
{
    // Wraps round after the tenth colour, so index 10 gives the first blue again. The index must
    // not be negative.
    return chartColours().at(index % chartColours().size());
}

// Removes the marks for keyboard access but keeps a real ampersand, which menus write doubled. The
// \x01 holds the place of the pair while single marks are removed: "&Ventes && achats" becomes
// "Ventes & achats".
QString plainCaption(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// A large button: its picture on the left, the caption in bold and, for the
// shortcuts, the note below it.
class TStartButton : public QToolButton {
public:
    // An empty note selects the compact form used for menu entries, with a 24 pixel picture and no
    // second line. With a note, as on the shortcuts, the picture is 32 pixels.
    TStartButton(const QString& caption, const QString& note, const QIcon& icon, QWidget* parent)
        : QToolButton(parent),
          m_caption(new QLabel(this)),
          m_note(new QLabel(this)),
          m_picture(new QLabel(this))
    {
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(8);
        m_picture->setPixmap(icon.pixmap(note.isEmpty() ? 24 : 32));
        m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        m_picture->setFixedWidth(note.isEmpty() ? 26 : 34);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QFont bold = font();
        bold.setBold(true);
        m_caption->setFont(bold);
        m_caption->setWordWrap(true);
        texts->addWidget(m_caption);
        m_note->setWordWrap(true);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_note->setFont(small);
        m_note->setText(note);
        m_note->setVisible(!note.isEmpty());
        texts->addWidget(m_note, 1);
        layout->addWidget(m_picture, 0, Qt::AlignVCenter);
        layout->addLayout(texts, 1);
        // The labels cover the button; being transparent to the mouse, they leave presses and
        // hovering to the button itself.
        for (QLabel* label : {m_caption, m_note, m_picture})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCaption(caption);
    }
    // The caption sits in a child label and not in the button's own text, so the accessible name
    // is set along with it for screen readers.
    void setCaption(const QString& caption)
    {
        m_caption->setText(caption);
        setAccessibleName(caption);
    }
    QString caption() const { return m_caption->text(); }
    QString note() const { return m_note->text(); }

private:
    QLabel* m_caption;
    QLabel* m_note;
    QLabel* m_picture;
};

// The view owns the chart it is given, so deleting the view is enough to free both.
QChartView* newChartView(QWidget* parent, const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(160);
    return view;
}

void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAllSeries deletes the series, but removeAxis merely detaches an axis and hands its
        // ownership back, hence the delete. Without this loop each redraw would put new axes
        // beside the old ones.
        chart->removeAxis(axis);
        delete axis;
    }
}

} // namespace

TStartPager::TStartPager(QWidget* parent) : QListWidget(parent)
{
    setIconSize(QSize(24, 24));
    setSpacing(2);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Giving the list as parent appends the row at once, so the order of the calls decides the index
// of each tab.
void TStartPager::addTab(const QIcon& icon, const QString& caption)
{
    auto* item = new QListWidgetItem(icon, caption, this);
    item->setSizeHint(QSize(0, 40));
    QFont bold = font();
    bold.setBold(true);
    item->setFont(bold);
}

QString TStartPager::tabText(int index) const
{
    // An index outside the list gives a null item, and from that an empty text.
    const QListWidgetItem* row = item(index);
    return row ? row->text() : QString();
}

void TStartPager::setTabVisible(int index, bool visible)
{
    setRowHidden(index, !visible);
}

// An index outside the list counts as hidden, so callers may pass a page number without checking
// it first.
bool TStartPager::isTabVisible(int index) const
{
    return index >= 0 && index < count() && !isRowHidden(index);
}

QSize TStartPager::sizeHint() const
{
    int width = 0;
    for (int row = 0; row < count(); ++row)
        width = std::max(width, fontMetrics().horizontalAdvance(item(row)->text()));
    // Bold captions are wider than the font measures them.
    return QSize(width * 11 / 10 + iconSize().width() + 36, 7 * 44);
}

TFStart::TFStart(QWidget* parent) : TFMainMDI(parent)
{
    PanBottom->hide();
    resourcesFolder = Session::current().resourcesFolder;
    // Has no database yet; Load supplies it. The settings make it read-only: it sees what other
    // users have committed and reports a lock conflict instead of waiting for it.
    trRead = new db::Transaction(nullptr, this);
    trRead->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                       QStringLiteral("nowait")});
    // Separate from trRead because it has to write. It is opened for one load or save of the
    // settings and ended straight after.
    trSettings = new db::Transaction(nullptr, this);
    trSettings->setParams({QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                           QStringLiteral("nowait")});
    menuEtats = new QMenu(this);
    menuEtats->setObjectName(QStringLiteral("MenuEtats"));
    menuAnalyses = new QMenu(this);
    menuAnalyses->setObjectName(QStringLiteral("MenuAnalyses"));
    menuAide = new QMenu(this);
    menuAide->setObjectName(QStringLiteral("MenuAide"));

    auto* outer = new QHBoxLayout(panForm);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(4, 4, 0, 4);
    Pager = new TStartPager(panForm);
    Pager->setObjectName(QStringLiteral("Pager"));
    for (const PageInfo& page : kPages)
        Pager->addTab(ui::MenuImages::instance().icon(page.icon), QString::fromUtf8(page.caption));
    Pager->setCurrentIndex(0);
    left->addWidget(Pager, 1);
    btQuitter = new QToolButton(panForm);
    btQuitter->setObjectName(QStringLiteral("btQuitter"));
    btQuitter->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btQuitter->setIconSize(QSize(24, 24));
    btQuitter->setIcon(ui::MenuImages::instance().icon(124));
    btQuitter->setText(QStringLiteral("Quitter"));
    btQuitter->setAutoRaise(true);
    btQuitter->setEnabled(false); // until the main window's action is linked
    left->addWidget(btQuitter, 0, Qt::AlignHCenter);
    outer->addLayout(left);

    PagerPages = new QStackedWidget(panForm);
    PagerPages->setObjectName(QStringLiteral("PagerPages"));
    outer->addWidget(PagerPages, 1);

    // Activities: the series buttons and the range.
    tbActivites = new QToolBar(QStringLiteral("Année"), this);
    tbActivites->setObjectName(QStringLiteral("tbActivites"));
    activityButtons = new QButtonGroup(this);
    activityButtons->setExclusive(true);
    // Also makes the N-1 button of the sales toolbar. That one is not added to activityButtons, so
    // it switches on and off independently of the three series.
    auto makeToggle = [this](QToolBar* bar, const QString& name, const QString& caption) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(caption);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
        return button;
    };
    btRdv = makeToggle(tbActivites, QStringLiteral("btRdv"), QStringLiteral("Rendez-vous"));
    btAct = makeToggle(tbActivites, QStringLiteral("btAct"), QStringLiteral("Actions"));
    btProg = makeToggle(tbActivites, QStringLiteral("btProg"), QStringLiteral("Programes"));
    for (QToolButton* button : {btRdv, btAct, btProg})
        activityButtons->addButton(button);
    btRdv->setChecked(true);
    tbActivites->addSeparator();
    auto makeDate = [this](const QString& name) {
        auto* edit = new QDateEdit(tbActivites);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The lowest date shows as an empty picker: that side of the range is open.
        edit->setMinimumDate(QDate(1900, 1, 1));
        edit->setSpecialValueText(QStringLiteral(" "));
        // The blank text of an open date is much narrower than a date, so the width is measured on
        // a pattern one digit longer than a full date, plus 40 pixels.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
        return edit;
    };
    tbActivites->addWidget(new QLabel(QStringLiteral(" Du "), tbActivites));
    dtDebut = makeDate(QStringLiteral("dtDebut"));
    tbActivites->addWidget(dtDebut);
    tbActivites->addWidget(new QLabel(QStringLiteral(" au "), tbActivites));
    dtFin = makeDate(QStringLiteral("dtFin"));
    tbActivites->addWidget(dtFin);

    // Sales: year, previous year, document type.
    tbVentes = new QToolBar(QStringLiteral("Année"), this);
    tbVentes->setObjectName(QStringLiteral("tbVentes"));
    tbVentes->addWidget(new QLabel(QStringLiteral(" Année "), tbVentes));
    cbAnnee = new QComboBox(tbVentes);
    cbAnnee->setObjectName(QStringLiteral("cbAnnee"));
    cbAnnee->setMaxVisibleItems(21);
    tbVentes->addWidget(cbAnnee);
    btAnneeN1 = makeToggle(tbVentes, QStringLiteral("btAnneeN1"), QStringLiteral("Année N-1"));
    tbVentes->addSeparator();
    tbVentes->addWidget(new QLabel(QStringLiteral(" Type "), tbVentes));
    cbType = new QComboBox(tbVentes);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tbVentes->addWidget(cbType);

    // The calls fill the chart and box members through their reference parameters. The titles and
    // shortcuts below use those members, so the pages have to be built first.
    PagerPages->addWidget(buildChartPage(PageIndiv, chartIndiv, boxIndiv, nullptr));
    PagerPages->addWidget(buildChartPage(PageSuivis, chartSuivis, boxSuivis, nullptr));
    PagerPages->addWidget(buildChartPage(PageActivites, chartActivites, boxActivites, tbActivites));
    PagerPages->addWidget(buildChartPage(PageVentes, chartVentes, boxVentes, tbVentes));
    PagerPages->addWidget(buildMenuPage(PageEtats, tabEtats, boxEtats));
    PagerPages->addWidget(buildMenuPage(PageAnalyses, tabAnalyses, boxAnalyses));
    {
        auto* page = new QWidget(PagerPages);
        auto* layout = new QVBoxLayout(page);
        panDocumentation = new QGroupBox(QStringLiteral("Documentation"), page);
        panDocumentation->setObjectName(QStringLiteral("panDocumentation"));
        auto* inner = new QVBoxLayout(panDocumentation);
        auto* scroll = new QScrollArea(panDocumentation);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // This box gets no layout: layoutEntries places its labels and buttons by coordinates.
        boxAide = new QWidget;
        boxAide->setObjectName(QStringLiteral("boxAide"));
        scroll->setWidget(boxAide);
        inner->addWidget(scroll);
        layout->addWidget(panDocumentation, 1);
        PagerPages->addWidget(page);
    }
    chartIndiv->chart()->setTitle(QStringLiteral("Interlocuteurs"));
    chartSuivis->chart()->setTitle(QStringLiteral("Dossiers d'affaires et suivis en cours"));
    chartActivites->chart()->setTitle(QStringLiteral("Temps (en heures)"));
    chartVentes->chart()->setTitle(QStringLiteral("Ventes"));

    // The shortcuts of each page, in the order users know them.
    addShortcut(boxIndiv, "acIndiv", 145, QString::fromUtf8(kIndivNote));
    addShortcut(boxIndiv, "acCourrier", 27,
                QStringLiteral("Créez et assurez la tracabilité de vos bordereaux de courriers entrant et sortant"));
    addShortcut(boxIndiv, "acTel", 95, QString::fromUtf8(kTelNote));
    addShortcut(boxIndiv, "acPubli", 33, QStringLiteral("Créez et utilisez des listes de publipostages dynamiques "));
    // Remembered, like mParamAct further down, because applyVisibility takes this button away when
    // the administration page is not shown.
    mSuiviModele =
        addShortcut(boxSuivis, "acSuiviModele", 128,
                    QStringLiteral("Créez et paramétrez vos types de dossiers d'affaires liés à vos interlocuteurs"));
    addShortcut(boxActivites, "acPlanning", 80, QStringLiteral("Accédez au planning de votre entreprise"));
    addShortcut(boxActivites, "acTaches", 60, QStringLiteral("Consultez et enregistez des tâches à executer"));
    addShortcut(boxActivites, "acTel", 95, QString::fromUtf8(kTelNote));
    addShortcut(boxActivites, "acAlertes", 78, QStringLiteral("Accédez au gestionnaires d'alertes"));
    addShortcut(boxActivites, "acPrevisionnel", 182,
                QStringLiteral("Etablissez des fiches prévisionnelles d'activité et consultez l'encours réalisé"));
    mParamAct = addShortcut(boxActivites, "acParamAct", 101,
                            QStringLiteral("Paramètrez le référentiel permettant d'enregistrer les temps de travaux"));
    addShortcut(boxActivites, "acRessources", 81, QStringLiteral("Gérez les ressources disponibles de l'entreprise"));
    addShortcut(boxVentes, "acFactures", 146,
                QStringLiteral("Créez et consultez vos pièces de ventes, bons de commandes et livraisons."));
    addShortcut(boxVentes, "acStock", 150,
                QStringLiteral("Ajoutez ou modfiez vos articles de vente et vos prestations"));
    addShortcut(boxVentes, "acInventaire", 147, QStringLiteral("Gérez et réalisez vos inventaires"));
    addShortcut(boxVentes, "acRefFacture", 188, QStringLiteral("Réalisez le paramètrage global de votre facturation"));
    addShortcut(boxVentes, "acIndiv", 145, QString::fromUtf8(kIndivNote));
    // boxSuivis is missing on purpose: loadFollowUpButtons lays it out once the buttons read from
    // the database are known, as they stand before the fixed one.
    for (QWidget* box : {boxIndiv, boxActivites, boxVentes})
        layoutShortcuts(box);

    // A row of -1 means that no tab is current, and the page on view then stays.
    connect(Pager, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            PagerPages->setCurrentIndex(row);
        ShowTab();
    });
    // The activity controls go straight to showActivities, which checks for itself that its page
    // is current. Unlike ShowTab it keeps the open read transaction instead of committing it
    // first.
    connect(activityButtons, &QButtonGroup::buttonClicked, this, [this] { showActivities(); });
    connect(dtDebut, &QDateEdit::dateChanged, this, [this] { showActivities(); });
    connect(dtFin, &QDateEdit::dateChanged, this, [this] { showActivities(); });
    connect(cbAnnee, &QComboBox::currentIndexChanged, this, [this] { ShowTab(); });
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { ShowTab(); });
    connect(btAnneeN1, &QToolButton::toggled, this, [this] { ShowTab(); });
    connect(tabEtats, &QTabBar::currentChanged, this, [this] { showMenuTab(PageEtats); });
    connect(tabAnalyses, &QTabBar::currentChanged, this, [this] { showMenuTab(PageAnalyses); });
}

TFStart::~TFStart() = default;

// Builds heading, optional toolbar, chart and a scrolling box for the shortcuts, and hands chart
// and box back through the references. The stretch factors of 3 and 2 give the chart the larger
// part of the height.
QWidget* TFStart::buildChartPage(int page, QChartView*& chart, QWidget*& box, QToolBar* toolbar)
{
    auto* widget = new QWidget(PagerPages);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(6, 4, 6, 4);
    lbTitles[page] = new QLabel(QString::fromUtf8(kPages[page].title), widget);
    QFont title = lbTitles[page]->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    lbTitles[page]->setFont(title);
    layout->addWidget(lbTitles[page]);
    if (toolbar) {
        // The toolbar was made with the form as parent, so it has to move into the page before the
        // page's layout can manage it.
        toolbar->setParent(widget);
        layout->addWidget(toolbar);
    }
    chart = newChartView(widget, QString());
    layout->addWidget(chart, 3);
    auto* scroll = new QScrollArea(widget);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    box = new QWidget;
    scroll->setWidget(box);
    scroll->setMinimumHeight(kShortcutHeight + 2 * Gap);
    // The filter sits on the viewport because its width, without the scroll bar, decides how many
    // columns fit. eventFilter lays the box out again when that number changes.
    scroll->viewport()->installEventFilter(this);
    layout->addWidget(scroll, 2);
    return widget;
}

// The counterpart of buildChartPage for pages filled from a menu: a tab bar takes the place of the
// chart. The box stays without a layout, since layoutEntries sets the geometry of its children
// itself.
QWidget* TFStart::buildMenuPage(int page, QTabBar*& tabs, QWidget*& box)
{
    auto* widget = new QWidget(PagerPages);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(6, 4, 6, 4);
    lbTitles[page] = new QLabel(QString::fromUtf8(kPages[page].title), widget);
    QFont title = lbTitles[page]->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    lbTitles[page]->setFont(title);
    layout->addWidget(lbTitles[page]);
    tabs = new QTabBar(widget);
    tabs->setExpanding(false);
    layout->addWidget(tabs);
    auto* scroll = new QScrollArea(widget);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    box = new QWidget;
    scroll->setWidget(box);
    layout->addWidget(scroll, 1);
    return widget;
}

// Ties a button to the main window's action of the given name. With an action, the button runs it
// and follows its caption; without one it is still created, disabled, so that the page keeps its
// form. The button is also entered in the list of its page, which layoutShortcuts reads.
QAbstractButton* TFStart::addShortcut(QWidget* box, const char* name, int icon, const QString& note)
{
    const QString actionName = QString::fromLatin1(name);
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QAction* action = main ? main->actionByName(actionName) : nullptr;
    QString caption = actionName;
    if (action) {
        caption = plainCaption(action->text());
    } else {
        // Without the main window the button is greyed but says what it would run.
        static const QHash<QString, QString> captions = [] {
            QHash<QString, QString> texts;
            // Runs once, at the first shortcut without an action: a complete set of actions is
            // made just to read the captions and is dropped again. A name it does not know serves
            // as its own caption.
            const TMainActions actions;
            for (QAction* known : actions.actions())
                texts.insert(known->objectName(), plainCaption(known->text()));
            return texts;
        }();
        caption = captions.value(actionName, actionName);
    }
    auto* button = new TStartButton(caption, note, ui::MenuImages::instance().icon(icon), box);
    button->setObjectName(QStringLiteral("bt") + actionName);
    button->setFixedSize(kShortcutWidth, kShortcutHeight);
    if (action) {
        ui::ActionLink::link(button, action);
        // The button is the context object, so the connection ends with it. The caption has to be
        // copied by hand because it lives in a child label.
        connect(action, &QAction::changed, button,
                [button, action] { button->setCaption(plainCaption(action->text())); });
    } else {
        // Nothing to run without the main window's action.
        button->setEnabled(false);
    }
    // Finds the page number from the box the button was put in. A shortcut wanted on two pages,
    // such as acTel, is two buttons, one in each page's list.
    for (int page = 0; page < PageCount; ++page)
        if ((box == boxIndiv && page == PageIndiv) || (box == boxSuivis && page == PageSuivis)
            || (box == boxActivites && page == PageActivites) || (box == boxVentes && page == PageVentes))
            mShortcuts[page].append(button);
    return button;
}

void TFStart::layoutShortcuts(QWidget* box)
{
    // Deleting the layout leaves the buttons alive as children of the box. The old one must go
    // first, because a widget accepts a new layout only when it has none.
    delete box->layout();
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(Gap, Gap, Gap, Gap);
    grid->setSpacing(Gap);
    QList<QAbstractButton*> buttons;
    for (int page = 0; page < PageCount; ++page)
        for (QAbstractButton* button : mShortcuts[page])
            if (button->parentWidget() == box)
                buttons.append(button);
    // The buttons for the follow-up types are kept in mFollowUps, apart from the fixed shortcuts,
    // and come before them.
    if (box == boxSuivis) {
        buttons = mFollowUps + buttons;
    }
    // Three per row when they fit, fewer in a narrow window rather than a
    // button cut at the edge.
    const QWidget* viewport = box->parentWidget();
    // The parent of the box is the viewport of its scroll area. If there is no usable width, the
    // value for exactly three columns is taken.
    const int width = viewport && viewport->width() > 0 ? viewport->width() : 3 * (kShortcutWidth + Gap) + Gap;
    // A width of 3 * (kShortcutWidth + Gap) + Gap gives three columns and one pixel less gives
    // two. However narrow the window, one column remains, which also keeps the divisions below
    // valid.
    const int columns = std::clamp((width - Gap) / (kShortcutWidth + Gap), 1, 3);
    int index = 0;
    for (QAbstractButton* button : buttons) {
        grid->addWidget(button, index / columns, index % columns);
        ++index;
    }
    // The empty column and row after the last button take up the spare room, which holds the
    // buttons together at the top left.
    grid->setColumnStretch(columns, 1);
    grid->setRowStretch(index / columns + 1, 1);
    // eventFilter compares this with the number that fits after a resize, to tell whether a new
    // layout is needed.
    box->setProperty("columns", columns);
}

QList<QAbstractButton*> TFStart::shortcutButtons(int page) const
{
    return page >= 0 && page < PageCount ? mShortcuts[page] : QList<QAbstractButton*>();
}

QList<QAbstractButton*> TFStart::followUpButtons() const
{
    return mFollowUps;
}

// mCreated holds the headings as well as the buttons of a page, so the labels are filtered out
// here. An unknown page gives an empty list.
QList<QAbstractButton*> TFStart::menuButtons(int page) const
{
    QList<QAbstractButton*> buttons;
    if (page < 0 || page >= PageCount)
        return buttons;
    for (QWidget* widget : mCreated[page])
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            buttons.append(button);
    return buttons;
}

db::Database* TFStart::database() const
{
    return GlobalFunction ? GlobalFunction->DBBrelac : nullptr;
}

// The point where the form comes to life: the base class takes the parameters first, then Load
// does the rest.
void TFStart::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                       bool DoRefreshData)
{
    TFMainMDI::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    Load();
    if (QMdiSubWindow* sub = subWindow())
        if (QMdiArea* area = sub->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activated) {
                // The signal comes for every window of the area, and with null when none is active
                // any more. Coming back to this window draws the current page from fresh figures.
                if (activated && activated == subWindow())
                    ShowTab();
            });
}

// Works once, and in a fixed order. The transactions get their database before anything reads, the
// menus are filled before the tabs made from them, and the lists before restoreSettings selects in
// them. applyVisibility follows the restored tab because it may have to replace it, and ShowTab
// draws the result last.
void TFStart::Load()
{
    if (mLoaded)
        return;
    // Set before the work starts, so a call that comes back here meanwhile returns at once.
    // ShowTab also needs it to be true at the end.
    mLoaded = true;
    trRead->setDatabase(database());
    trSettings->setDatabase(database());
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        if (QAction* quit = main->actionByName(QStringLiteral("Quitter"))) {
            ui::ActionLink::link(btQuitter, quit);
            btQuitter->setText(plainCaption(quit->text()));
        }
    // Null when the main window is absent or of another class. The dossier lists and the analysis
    // menu then work only through hooks set beforehand.
    auto* mainWindow = dynamic_cast<TFMainRUO*>(TFormEnvironment::current().mainWindow);
    // The dossier lists belong to their module: without it the buttons stay greyed.
    if (!openDossiers && mainWindow && TClassRegistry::instance().IsRegistered(QStringLiteral("TFAM024E")))
        openDossiers = [mainWindow](const QString& caption, int number) { mainWindow->CreateUAM024E(caption, number); };
    // A hook that is already set is kept; the main window's own menu builder fills in only where
    // there is none.
    if (!buildAnalyses && mainWindow)
        buildAnalyses = [mainWindow](QMenu* menu) { mainWindow->menus().BuildMenuAnalyseur(menu); };

    loadFollowUpButtons();
    // The dashboards and help folders, read as the report menus read them.
    if (!resourcesFolder.isEmpty()) {
        // The folder name is appended directly, so resourcesFolder has to end with a separator.
        TReportDispatch::instance().LoadTreeReport(menuEtats, resourcesFolder + QStringLiteral("Tableaux de bord"),
                                                   false, 0, kReportIcon);
    }
    fillTabs(tabEtats, menuEtats);
    if (buildAnalyses)
        buildAnalyses(menuAnalyses);
    fillTabs(tabAnalyses, menuAnalyses);
    if (!resourcesFolder.isEmpty())
        TReportDispatch::instance().LoadTreeReport(menuAide, resourcesFolder + QStringLiteral("Aide"), false, 0,
                                                   kReportIcon);
    // The help page has no tab bar, so the whole menu is laid out at once, two buttons to a row,
    // with its folders as headings.
    layoutEntries(boxAide, menuAide->actions(), 2, PageAide);
    fillLists();
    restoreSettings();
    applyVisibility();
    ShowTab();
}

// Makes one button for each follow-up type whose VUE_REF_SP is 1. The types come from the data
// module's query when that has a database, otherwise from a local query in a transaction of its
// own. With neither, the list stays empty.
void TFStart::loadFollowUpButtons()
{
    QList<QPair<int, QString>> types;
    const int user = Session::current().userNumber;
    if (MainData && MainData->QSuiv && MainData->QSuiv->database()) {
        // The selection the follow-up menus use, read fresh for this user.
        db::Transaction* transaction = MainData->trSuiv;
        if (transaction && transaction->active())
            transaction->commit();
        MainData->openQSuiv();
        db::Query* query = MainData->QSuiv;
        for (query->first(); !query->eof(); query->next())
            if (query->fieldByName(QStringLiteral("VUE_REF_SP"))->asInteger() == 1)
                types.append({query->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger(),
                              query->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString()});
        // Ends the read as soon as the types are copied, so that no transaction stays open behind
        // the buttons.
        if (transaction && transaction->active())
            transaction->commit();
    } else if (database() && database()->connected()) {
        db::Transaction transaction(database());
        transaction.start();
        db::Query query(database(), &transaction);
        query.setSql(QString::fromLatin1(TGlobalFunction::SuiviTypesSql));
        query.setParam(QStringLiteral("PNUM_CONS"), user);
        query.open();
        for (query.first(); !query.eof(); query.next())
            if (query.fieldByName(QStringLiteral("VUE_REF_SP"))->asInteger() == 1)
                types.append({query.fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger(),
                              query.fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString()});
        query.close();
        transaction.commit();
    }
    // The buttons are built from the copied list, after the query is finished with.
    for (const auto& [number, label] : types) {
        auto* button = new TStartButton(label, QString::fromUtf8(kFollowUpNote),
                                        ui::MenuImages::instance().icon(kFollowUpIcon), boxSuivis);
        button->setObjectName(QStringLiteral("SV_") + QString::number(number));
        button->setProperty("tag", number);
        button->setFixedSize(kShortcutWidth, kShortcutHeight);
        button->setToolTip(label);
        const QString caption = QString(label).remove(QLatin1Char('&'));
        // Reflects whether the hook exists at this moment, so Load sets openDossiers before
        // calling this method. The click handler tests the hook again because it reads the member
        // when clicked.
        button->setEnabled(bool(openDossiers));
        connect(button, &QToolButton::clicked, this, [this, caption] {
            if (openDossiers)
                openDossiers(caption, 0);
        });
        mFollowUps.append(button);
    }
    // Needed even when no type was found, because it also places the fixed shortcut of this page.
    layoutShortcuts(boxSuivis);
}

// Gives each visible top-level entry of the menu a tab. Separators get none, whether they are real
// ones or entries with the text "-".
void TFStart::fillTabs(QTabBar* tabs, QMenu* menu)
{
    // Adding and removing tabs would otherwise report a new current tab along the way. With
    // signals blocked, showMenuTab is called once by hand at the end, and with no tab left it
    // empties the box.
    const QSignalBlocker blocker(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (QAction* entry : menu->actions())
        if (!entry->isSeparator() && entry->text() != QLatin1String("-") && entry->isVisible())
            tabs->addTab(entry->icon(), plainCaption(entry->text()));
    tabs->setVisible(tabs->count() > 0);
    // Filled after the page's layout was computed on an empty bar.
    tabs->setMinimumHeight(tabs->count() > 0 ? tabs->sizeHint().height() : 0);
    showMenuTab(tabs == tabEtats ? PageEtats : PageAnalyses);
}

// Looks the entry up by its caption and not by the tab's index, because separators and hidden
// entries have no tab and would shift the count. If two entries share a caption, the first one in
// the menu is shown.
void TFStart::showMenuTab(int page)
{
    QTabBar* tabs = page == PageEtats ? tabEtats : tabAnalyses;
    QMenu* menu = page == PageEtats ? menuEtats : menuAnalyses;
    QWidget* box = page == PageEtats ? boxEtats : boxAnalyses;
    QList<QAction*> entries;
    const QString caption = tabs->currentIndex() >= 0 ? tabs->tabText(tabs->currentIndex()) : QString();
    for (QAction* entry : menu->actions())
        if (!caption.isEmpty() && plainCaption(entry->text()) == caption) {
            // An entry with a submenu shows what is in it; a plain entry becomes the one button of
            // its tab.
            if (entry->menu())
                entries = entry->menu()->actions();
            else
                entries = {entry};
            break;
        }
    layoutEntries(box, entries, 3, page);
}

// Works out positions without making widgets; layoutEntries does that from the result. A submenu
// becomes a heading with its entries indented below it, to any depth. With perRow at 3, five plain
// entries fill one row of three and a second of two.
QList<TFStart::Placed> TFStart::layoutMenu(const QList<QAction*>& entries, int perRow)
{
    QList<Placed> placed;
    int y = Gap;
    // A std::function so that it can call itself for submenus. The height y is shared by all
    // levels and only grows, while column starts again at 0 on each level.
    std::function<void(const QList<QAction*>&, int)> place = [&](const QList<QAction*>& items, int x0) {
        int column = 0;
        for (QAction* entry : items) {
            if (entry->isSeparator() || entry->text() == QLatin1String("-") || !entry->isVisible())
                continue;
            if (entry->menu()) {
                // Ends a row that is partly filled, as the heading would otherwise lie on top of
                // its buttons.
                if (column > 0) {
                    y += ButtonHeight + Gap;
                    column = 0;
                }
                // The heading is as wide as a full row: perRow buttons with the gaps between them,
                // without the gap after the last.
                placed.append({entry, true, QRect(x0, y, perRow * (ButtonWidth + Gap) - Gap, LabelHeight)});
                y += LabelHeight + Gap;
                place(entry->menu()->actions(), x0 + Indent);
                continue;
            }
            placed.append({entry, false, QRect(x0 + column * (ButtonWidth + Gap), y, ButtonWidth, ButtonHeight)});
            // A full row moves y down at once, so the next entry or heading starts on a new line.
            if (++column == perRow) {
                column = 0;
                y += ButtonHeight + Gap;
            }
        }
        // Steps below a last row that is partly filled. A full one has already moved y, so no
        // empty row appears.
        if (column > 0)
            y += ButtonHeight + Gap;
    };
    place(entries, Gap);
    return placed;
}

void TFStart::layoutEntries(QWidget* box, const QList<QAction*>& entries, int perRow, int page)
{
    // The page's earlier widgets are deleted immediately and not with deleteLater, so this must
    // not be called from a signal of one of them.
    qDeleteAll(mCreated[page]);
    mCreated[page].clear();
    int bottom = 0;
    int right = 0;
    for (const Placed& item : layoutMenu(entries, perRow)) {
        QWidget* widget = nullptr;
        if (item.label) {
            auto* label = new QLabel(plainCaption(item.entry->text()), box);
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            label->setStyleSheet(QStringLiteral("border-bottom: 1px solid palette(mid);"));
            widget = label;
        } else {
            QIcon icon = item.entry->icon();
            // On the analysis page the caption decides the picture and the entry's own icon is
            // ignored. Elsewhere the entry's icon is used, with a page default when it has none.
            if (page == PageAnalyses)
                icon = ui::MenuImages::instance().icon(
                    plainCaption(item.entry->text()) == QLatin1String("Données") ? kDataIcon : kAnalysisIcon);
            else if (icon.isNull())
                icon = ui::MenuImages::instance().icon(page == PageAide ? kHelpIcon : kReportIcon);
            auto* button = new TStartButton(plainCaption(item.entry->text()), QString(), icon, box);
            // An action without a tooltip of its own returns its text instead. A tooltip equal to
            // the caption would add nothing, so the status tip is shown in that case.
            button->setToolTip(item.entry->toolTip() != plainCaption(item.entry->text()) ? item.entry->toolTip()
                                                                                         : item.entry->statusTip());
            QAction* entry = item.entry;
            // Copied once: if the action is enabled or disabled later, the button follows only
            // when the page is laid out again.
            button->setEnabled(entry->isEnabled());
            // The action is the context object, so the connection disappears with it if its menu
            // is emptied.
            connect(button, &QToolButton::clicked, entry, [entry] { entry->trigger(); });
            widget = button;
        }
        widget->setGeometry(item.geometry);
        // Needed because a child added to a parent that is already on screen stays hidden until it
        // is shown.
        widget->show();
        bottom = std::max(bottom, item.geometry.bottom());
        right = std::max(right, item.geometry.right());
        mCreated[page].append(widget);
    }
    // The box has no layout to report its size, so this minimum is what tells the scroll area how
    // far to scroll. With no entries it shrinks to one Gap each way.
    box->setMinimumSize(right + Gap, bottom + Gap);
}

void TFStart::fillLists()
{
    // Clearing and filling the combo boxes changes their current index, and each change would
    // otherwise call ShowTab.
    const QSignalBlocker yearBlocker(cbAnnee);
    const QSignalBlocker typeBlocker(cbType);
    cbAnnee->clear();
    const int current = QDate::currentDate().year();
    // The year is stored as item data beside its text, so that it can be found and read back as a
    // number.
    for (int year : TStartData::years(current))
        cbAnnee->addItem(QString::number(year), year);
    cbAnnee->setCurrentIndex(cbAnnee->findData(current));
    cbType->clear();
    if (database() && database()->connected()) {
        // Left open after the read; the next ShowTab commits it before drawing.
        trRead->ensureStarted();
        mTypes = TStartData::salesTypes(database(), trRead);
    }
    for (const TStartData::SalesType& type : mTypes)
        cbType->addItem(type.label, type.number);
    // Prefers the type with number 1, then the first type in the list. An empty list leaves
    // nothing selected.
    const int first = cbType->findData(1);
    cbType->setCurrentIndex(first >= 0 ? first : (cbType->count() > 0 ? 0 : -1));
}

// Brings the controls to the state saved for this user. Without a connection the memo stays empty
// and the settings are whatever parse makes of that. The lists must be filled already, because
// type and year are searched for in them.
void TFStart::restoreSettings()
{
    QString memo;
    if (database() && database()->connected()) {
        trSettings->ensureStarted();
        memo = TStartSettings::load(database(), trSettings, Session::current().userNumber);
        // Committed right after the read, so the writing transaction is not held while the form is
        // open.
        trSettings->commit();
    }
    mSettings = TStartSettings::parse(memo, QDate::currentDate());
    // Silences the controls set below, so that restoring draws no chart; Load does that once at
    // its end. As Pager is silent too, PagerPages has to be switched by hand beside it.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(Pager),  QSignalBlocker(dtDebut),   QSignalBlocker(dtFin),          QSignalBlocker(cbAnnee),
        QSignalBlocker(cbType), QSignalBlocker(btAnneeN1), QSignalBlocker(activityButtons)};
    if (mSettings.tab >= 0 && mSettings.tab < PageCount) {
        Pager->setCurrentIndex(mSettings.tab);
        PagerPages->setCurrentIndex(mSettings.tab);
    }
    // An invalid date stands for an open side of the range and is shown by the lowest date.
    // currentSettings translates it back the same way.
    dtDebut->setDate(mSettings.from.isValid() ? mSettings.from : dtDebut->minimumDate());
    dtFin->setDate(mSettings.to.isValid() ? mSettings.to : dtFin->minimumDate());
    // Any series other than actions or programmes selects the appointments button.
    const TStartData::Activity series = TStartData::activityOf(mSettings.activity);
    (series == TStartData::Activity::Actions          ? btAct
         : series == TStartData::Activity::Programmes ? btProg
                                                      : btRdv)
        ->setChecked(true);
    // The type is saved by its label. If no type has that label now, the default chosen by
    // fillLists stays.
    if (!mSettings.salesType.isEmpty()) {
        const int type = cbType->findText(mSettings.salesType);
        if (type >= 0)
            cbType->setCurrentIndex(type);
    }
    // A year that left the list gives the current one.
    const int year = cbAnnee->findData(mSettings.year);
    if (year >= 0)
        cbAnnee->setCurrentIndex(year);
    btAnneeN1->setChecked(mSettings.previousYear);
}

TFStart::Visibility TFStart::mainWindowVisibility() const
{
    Visibility shown;
    auto* mainWindow = dynamic_cast<TFMainRUO*>(TFormEnvironment::current().mainWindow);
    // Without a ribbon to ask, the default values of Visibility apply.
    if (!mainWindow)
        return shown;
    TMainRibbon& ribbon = mainWindow->ribbonParts();
    // A page that the ribbon does not contain counts as not shown.
    auto pageShown = [&ribbon](const char* name) {
        ui::RibbonPage* page = ribbon.page(QString::fromLatin1(name));
        return page && ribbon.ribbon()->isPageTabVisible(page);
    };
    shown.administration = pageShown("pgAdmin");
    shown.sales = pageShown("pgVentes");
    shown.agenda = pageShown("pgAgenda");
    ui::RibbonGroup* dossiers = ribbon.group(QStringLiteral("tbDossier"));
    // isHidden reports whether the group itself was hidden. isVisible would also be false while
    // its ribbon page is not in front or the window is not yet on screen.
    shown.dossiers = dossiers && !dossiers->isHidden();
    return shown;
}

// Removes what the user's main window does not offer and makes sure that the current tab is one
// that can be seen. Load calls it after restoreSettings, since the saved tab may be among the
// hidden ones.
void TFStart::applyVisibility()
{
    const Visibility shown = visibility ? visibility() : mainWindowVisibility();
    // Hidden by the rules here, on top of what the action itself says.
    for (QAbstractButton* button : {mSuiviModele, mParamAct})
        if (button && !shown.administration) {
            button->setProperty("hiddenByPage", true);
            button->hide();
            // The action no longer decides this button's visibility.
            button->setParent(nullptr);
            // The deletion waits for the event loop, and the lists and members that still point to
            // the button are cleared just below, before that can happen.
            button->deleteLater();
        }
    if (!shown.administration) {
        // removeAll searches by the pointer's value, so the lists are cleaned before the members
        // become null. The two boxes are then laid out again to close the gaps.
        mShortcuts[PageSuivis].removeAll(mSuiviModele);
        mShortcuts[PageActivites].removeAll(mParamAct);
        mSuiviModele = nullptr;
        mParamAct = nullptr;
        layoutShortcuts(boxSuivis);
        layoutShortcuts(boxActivites);
    }
    // Noted before any row is hidden. Pager is also silenced below, which is why each branch
    // switches PagerPages itself and no chart is drawn yet.
    const int wanted = Pager->currentIndex();
    const QSignalBlocker blocker(Pager);
    Pager->setTabVisible(PageVentes, shown.sales);
    Pager->setTabVisible(PageActivites, shown.agenda);
    Pager->setTabVisible(PageSuivis, shown.dossiers);
    // A tab that is hidden now opens on the first one shown (the tab bar
    // itself would move on to the next one).
    if (Pager->isTabVisible(wanted)) {
        Pager->setCurrentIndex(wanted);
        PagerPages->setCurrentIndex(wanted);
    } else {
        // If Ventes was the saved tab and is hidden now, the search from the start opens on
        // Interlocuteurs, which no rule here hides.
        for (int page = 0; page < PageCount; ++page)
            if (Pager->isTabVisible(page)) {
                Pager->setCurrentIndex(page);
                PagerPages->setCurrentIndex(page);
                break;
            }
    }
}

bool TFStart::pageVisible(int page) const
{
    return Pager->isTabVisible(page);
}

int TFStart::currentPage() const
{
    return Pager->currentIndex();
}

// The rest happens through Pager's signal, which switches the page and calls ShowTab. Selecting
// the page that is already current therefore redraws nothing.
void TFStart::SelectPage(int page)
{
    Pager->setCurrentIndex(page);
}

void TFStart::ShowAlerteMessage(const QString& mMessage)
{
    Q_UNUSED(mMessage);
}

// Redraws the chart of the current tab. It does nothing before Load or without a connection, and
// mShowing turns away a call that arrives while a chart is still being drawn.
void TFStart::ShowTab()
{
    if (!mLoaded || mShowing)
        return;
    mShowing = true;
    // Clears the flag on every way out, including an exception from a query. Otherwise later calls
    // would all be turned away and the charts would stand still.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mShowing};
    // Ends the previous read, so each drawing begins with a transaction of its own.
    if (trRead->active())
        trRead->commit();
    if (!database() || !database()->connected())
        return;
    // The menu and help pages have no chart, so they read nothing.
    switch (Pager->currentIndex()) {
    case PageIndiv: showContacts(); break;
    case PageSuivis: showFollowUps(); break;
    case PageActivites: showActivities(); break;
    case PageVentes: showSales(); break;
    default: break;
    }
}

void TFStart::showContacts()
{
    trRead->ensureStarted();
    const QList<TStartData::Bar> bars = TStartData::contactsByStatus(database(), trRead);
    QChart* chart = chartIndiv->chart();
    clearChart(chart);
    // One bar per status, each its own colour, the legend telling its count.
    auto* series = new QBarSeries;
    series->setName(QStringLiteral("Nb"));
    int index = 0;
    // Each status is a set of its own, because a set has one colour and one legend entry. A label
    // "Client" with the value 12 appears as "Client (12)".
    for (const TStartData::Bar& bar : bars) {
        auto* set = new QBarSet(QStringLiteral("%1 (%2)").arg(bar.label).arg(bar.value, 0, 'f', 0));
        set->append(bar.value);
        set->setColor(chartColour(index++));
        series->append(set);
    }
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    // A single category, over which the bars of all sets stand side by side.
    categories->append(QStringLiteral("Nb"));
    // An axis has to belong to the chart before a series can be attached to it, so this order
    // holds for both axes.
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // Rounds the range to even steps. It comes after attachAxis, when the axis has taken its range
    // from the bars.
    values->applyNiceNumbers();
    chart->legend()->setVisible(true);
}

void TFStart::showFollowUps()
{
    trRead->ensureStarted();
    const QList<TStartData::Bar> bars = TStartData::followUpsByType(database(), trRead);
    QChart* chart = chartSuivis->chart();
    clearChart(chart);
    auto* series = new QBarSeries;
    // The reverse of showContacts: one set in one colour, with a category per type. Values and
    // labels are appended together, because a bar finds its category by position.
    auto* set = new QBarSet(QStringLiteral("Nb"));
    set->setColor(chartColour(0));
    auto* categories = new QBarCategoryAxis;
    for (const TStartData::Bar& bar : bars) {
        set->append(bar.value);
        categories->append(bar.label);
    }
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    categories->setLabelsVisible(false);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->legend()->setVisible(true);
}

void TFStart::showActivities()
{
    // The activity controls call this directly, so it repeats the tests of ShowTab and adds one:
    // its page must be the current one.
    if (!mLoaded || Pager->currentIndex() != PageActivites || !database() || !database()->connected())
        return;
    TStartData::Activity series = TStartData::Activity::Appointments;
    QString name = QStringLiteral("Rendez-Vous");
    if (btAct->isChecked()) {
        series = TStartData::Activity::Actions;
        name = QStringLiteral("Actions");
    } else if (btProg->isChecked()) {
        series = TStartData::Activity::Programmes;
        name = QStringLiteral("Programmes");
    }
    // The lowest date means an open side, so a null date is passed on for it. The same holds for
    // the end of the range.
    const QDate from = dtDebut->date() == dtDebut->minimumDate() ? QDate() : dtDebut->date();
    const QDate to = dtFin->date() == dtFin->minimumDate() ? QDate() : dtFin->date();
    trRead->ensureStarted();
    const QList<TStartData::Bar> bars =
        TStartData::activityHours(database(), trRead, series, Session::current().userNumber, from, to);
    QChart* chart = chartActivites->chart();
    clearChart(chart);
    auto* bar = new QHorizontalBarSeries;
    auto* set = new QBarSet(name);
    // The colour depends on the series, so switching between the three buttons also changes the
    // colour of the bars.
    set->setColor(chartColour(int(series) + 1));
    auto* categories = new QBarCategoryAxis;
    for (const TStartData::Bar& row : bars) {
        set->append(row.value);
        categories->append(row.label);
    }
    bar->append(set);
    bar->setLabelsVisible(true);
    chart->addSeries(bar);
    // The bars lie flat, so the categories go on the left and the hours along the bottom.
    chart->addAxis(categories, Qt::AlignLeft);
    bar->attachAxis(categories);
    auto* values = new QValueAxis;
    chart->addAxis(values, Qt::AlignBottom);
    bar->attachAxis(values);
    chart->legend()->setVisible(true);
}

void TFStart::showSales()
{
    trRead->ensureStarted();
    // The type list is read again: another user may have renamed a type.
    const QString typeText = cbType->currentText();
    mTypes = TStartData::salesTypes(database(), trRead);
    // The number is looked up by label. It stays -1 when no type carries the selected label, and
    // the chart is then drawn without figures.
    int type = -1;
    for (const TStartData::SalesType& candidate : mTypes)
        if (candidate.label == typeText)
            type = candidate.number;
    const int year = cbAnnee->currentData().toInt();
    QChart* chart = chartVentes->chart();
    clearChart(chart);
    auto* bars = new QBarSeries;
    auto* categories = new QBarCategoryAxis;
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    // Twelve month names side by side: a smaller font keeps them whole.
    QFont months = categories->labelsFont();
    months.setPointSizeF(months.pointSizeF() * 0.85);
    categories->setLabelsFont(months);
    categories->setLabelsAngle(-30);
    categories->setTruncateLabels(false);
    // Both axes join the chart before any series, because addYear attaches its line and points to
    // them straight away.
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    double highest = 0;
    // Adds one year: its monthly amounts as a set in the shared bars, its running total as a line
    // with points. Only the call with an empty suffix adds the month names, so the year itself
    // must come first and the second year uses the same months. Line and points take the colour
    // after that of the bars.
    auto addYear = [&](int shownYear, const QString& suffix, QScatterSeries::MarkerShape shape, int colour) {
        const QList<TStartData::Month> months = type >= 0 && shownYear > 0
            ? TStartData::salesByMonth(database(), trRead, type, shownYear)
            : QList<TStartData::Month>();
        auto* amounts = new QBarSet(QStringLiteral("Montant HT") + suffix);
        amounts->setColor(chartColour(colour));
        // The value marks stand above the bars, on the chart's white.
        amounts->setLabelColor(Qt::black);
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("Cumul") + suffix);
        line->setColor(chartColour(colour + 1));
        auto* points = new QScatterSeries;
        points->setMarkerShape(shape);
        points->setMarkerSize(8);
        points->setColor(chartColour(colour + 1));
        for (const TStartData::Month& month : months) {
            if (suffix.isEmpty())
                categories->append(month.label);
            amounts->append(month.amount);
            // Categories lie at positions counted from 0, so month number 1 goes to 0 and number
            // 12 to 11, in the middle of their bars.
            line->append(month.number - 1, month.cumulative);
            points->append(month.number - 1, month.cumulative);
            // Covers both years and both kinds of figure, since they share one value axis.
            highest = std::max({highest, month.amount, month.cumulative});
        }
        bars->append(amounts);
        chart->addSeries(line);
        chart->addSeries(points);
        for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(points)}) {
            series->attachAxis(categories);
            series->attachAxis(values);
        }
        // The points belong to the line: one legend entry for both.
        for (QLegendMarker* marker : chart->legend()->markers(points))
            marker->setVisible(false);
        return amounts;
    };
    QBarSet* current = addYear(year, QString(), QScatterSeries::MarkerShapeRectangle, 0);
    if (btAnneeN1->isChecked())
        addYear(year - 1, QStringLiteral(" N-1"), QScatterSeries::MarkerShapeCircle, 2);
    // The bars are added once, when the sets of one or both years are in, and share the axes of
    // the lines.
    chart->addSeries(bars);
    bars->attachAxis(categories);
    bars->attachAxis(values);
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Q_UNUSED(current);
    // The extra tenth leaves room for the labels above the bars: a highest value of 1000 gives a
    // range up to about 1100 before rounding. Without sales the range is 0 to 1, so the axis keeps
    // a length.
    values->setRange(0, highest > 0 ? highest * 1.1 : 1);
    values->applyNiceNumbers();
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

// Reads the controls back into the form that restoreSettings starts from. The two have to agree on
// what stands for an open date and on saving the type by label and the year by number.
TStartSettings TFStart::currentSettings() const
{
    TStartSettings settings;
    settings.tab = Pager->currentIndex();
    settings.from = dtDebut->date() == dtDebut->minimumDate() ? QDate() : dtDebut->date();
    settings.to = dtFin->date() == dtFin->minimumDate() ? QDate() : dtFin->date();
    // These codes go through activityOf when they are restored, so they have to remain ones that
    // it recognises.
    settings.activity = btRdv->isChecked() ? QStringLiteral("RDV")
        : btAct->isChecked()               ? QStringLiteral("ACT")
        : btProg->isChecked()              ? QStringLiteral("PROG")
                                           : QString();
    settings.salesType = cbType->currentText();
    settings.year = cbAnnee->currentData().toInt();
    settings.previousYear = btAnneeN1->isChecked();
    return settings;
}

// Saves the settings after the base class has done its closing and the chart read is ended. A form
// that was not loaded saves nothing, so its untouched controls cannot overwrite what the user had
// stored.
void TFStart::FormClose()
{
    TFMainMDI::FormClose();
    if (trRead->active())
        trRead->commit();
    if (!mLoaded || !database() || !database()->connected())
        return;
    trSettings->ensureStarted();
    try {
        TStartSettings::save(database(), trSettings, Session::current().userNumber, currentSettings().format());
        trSettings->commit();
    } catch (...) {
        // Rolls back only a transaction that is still open, then passes the error on, so the
        // caller learns that the settings were not saved.
        if (trSettings->active())
            trSettings->rollback();
        throw;
    }
}

// Watches the viewports that buildChartPage registered. A resize leads to a new layout only when
// the number of columns changes, so dragging the window edge does not rebuild the grid at each
// step. The event then goes on to the base class.
bool TFStart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (QWidget* box : {boxIndiv, boxSuivis, boxActivites, boxVentes})
            if (box->parentWidget() == watched) {
                // Must stay the same calculation as in layoutShortcuts, whose result is the number
                // stored on the box.
                const int columns =
                    std::clamp((static_cast<QWidget*>(watched)->width() - Gap) / (kShortcutWidth + Gap), 1, 3);
                if (box->property("columns").toInt() != columns)
                    layoutShortcuts(box);
            }
    return TFMainMDI::eventFilter(watched, event);
}
