/*
 * Lists the contacts on top of the general list window, adding status tabs, coloured and italic
 * rows, a creation menu and a report per contact. Filters come from separate places: a status tab
 * sets WhereClause, the activity box rewrites the statement, and the validation entry passes a
 * condition of its own; each then starts a search. FormShow applies the user's rights and rebuilds
 * the tabs whenever the window is shown. Opening and creating cards is left to
 * TContactListColumns, while deletion has its own transaction and then refreshes the list and the
 * side panel.
 */
#include "modules/contacts/UAM009A.h"

#include "modules/contacts/UContactListColumns.h"
#include "modules/contacts/UFrmToolIndiv.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "core/framework/Session.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matters at the start: the constructor freezes and greys the first two columns, and
// drawGrid paints the kind picture in the first.
constexpr TContactListColumn kColumns[] = {
    {"SOCIETE_ADR", "Type", 38},
    {"NUM_ADR", "N°", 0},
    {"LIB_STAT_ACT_ADR", "Statut", 100},
    {"TITRE_ADR", "Titre", 0},
    {"NOM_ADR", "Nom", 0},
    {"RUE_ADR", "N° et rue", 0},
    {"ADRESSE11_ADR", "point de remise", 0},
    {"ADRESSE12_ADR", "Cplt loc.", 0},
    {"LIEU_DIT_ADR", "Cplt loc. voie", 0},
    {"COD_POS_ADR", "Code postal", 0},
    {"COMMUNE_ADR", "Commune", 0},
    {"NUM_INSEE_COMMUNE_ADR", "INSEE", 0},
    {"NUM_TEL_ADR", "Tél.", 0},
    {"NUM_PORT_ADR", "Port.", 0},
    {"NUM_FAX_ADR", "Fax", 0},
    {"MAIL_ADR", "Mail", 0},
    {"DAT_CRE_ADR", "Créé", 0},
    {"DAT_MOD_ADR", "Modifié", 0},
    {"CONS_MOD_ADR", "Par...", 0},
};

constexpr int kAllImage = 145;

// The lowest byte is red, then green, then blue: 255 gives pure red, 65535 yellow and 16711680
// pure blue.
QColor colourOfCode(const QVariant& code)
{
    const uint value = code.toUInt();
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The numbers match the pictures of the creation menu: 3 for an individual, 7 for a company, 145
// for a group. An unknown kind is drawn as an individual.
int kindImage(int kind)
{
    switch (kind) {
    case 1: return 7;
    case 2: return 145;
    }
    return 3;
}

} // namespace

TFAM009A::TFAM009A(QWidget* parent) : TFMainLstData(parent)
{
    // A negative activity stands for no choice of activity, as in cbActiviteChangeEx.
    QData->setSql(TContactListColumns::statement(QStringLiteral("V_GEN_ADRESSE"), -1));
    TContactListColumns::add(gridData, kColumns);
    gridData->SetFrozenCols(2);
    for (int i = 0; i < 2; ++i)
        gridData->Columns()[i]->setColor(palette().color(QPalette::Button));
    drawGrid();

    tsIndiv = own(new QTabBar(panForm));
    tsIndiv->setObjectName(QStringLiteral("tsIndiv"));
    tsIndiv->setExpanding(false);
    // Taking the grid's own index puts the tabs directly above it. With another kind of layout
    // they would be left unplaced.
    if (auto* content = qobject_cast<QVBoxLayout*>(panForm->layout()))
        content->insertWidget(content->indexOf(gridData), tsIndiv);
    connect(tsIndiv, &QTabBar::currentChanged, this, [this](int index) { tsIndivChange(index); });

    buildCreateMenu();
    // The base class's single button gives way to btAdd2, whose menu asks for the kind of contact.
    setToolVisible(btAdd, false);

    popTool->addSeparator();
    FilterValid =
        TFormKit::menuEntry(popTool, QStringLiteral("FilterValid"), QStringLiteral("Filtrer les fiches à valider"));
    FilterValid->setCheckable(true);
    // The toggled signal also fires when code changes the tick, so the filter follows the entry in
    // that case too.
    connect(FilterValid, &QAction::toggled, this, [this](bool checked) { FilterValidClick(checked); });

    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] { cbActiviteChangeEx(); });

    // The contact's own report takes the place of the base list's.
    for (QAction* more : {menuAction(QStringLiteral("btEtat")), menuAction(QStringLiteral("popEtat"))}) {
        // An action of that name need not exist.
        if (!more)
            continue;
        // Removes the connections the base class made to this window; otherwise its report would
        // run as well as the contact's.
        disconnect(more, &QAction::triggered, this, nullptr);
        connect(more, &QAction::triggered, this, [this] { btEtatClick(); });
    }
}

void TFAM009A::btEtatClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), ReportPath, TReportWindowMenus::templateFilter());
    // An empty name means that the user cancelled the file choice.
    if (!chosen.isEmpty())
        runFicheReport(chosen);
}

// Needs a current row, which btEtatClick checks. Contact 42 gives the id "Fiche_42" and the
// parameter V_NUM_INDIV with the value "42".
TFAM009A::FicheReport TFAM009A::ficheReport() const
{
    const QString number = QData->fieldByName(QStringLiteral("NUM_ADR"))->asString();
    return {QStringLiteral("Fiche_") + number, QStringLiteral("Fiche individu  ") + number,
            QStringLiteral("V_NUM_INDIV"), number};
}

// Kept apart from the file choice, so a report can be run from a template already known.
void TFAM009A::runFicheReport(const QString& templateFile)
{
    const FicheReport fiche = ficheReport();
    TReportDispatch::instance().runner().CreateReport(fiche.id, templateFile, fiche.caption, fiche.paramName,
                                                      fiche.paramValue, QString(), QString(), QString(), false, nullptr,
                                                      false);
}

void TFAM009A::buildCreateMenu()
{
    popCreate = own(new QMenu(this));
    popCreate->setObjectName(QStringLiteral("popCreate"));
    Crerunindividu1 =
        TFormKit::menuEntry(popCreate, QStringLiteral("Crerunindividu1"), QStringLiteral("Créer un individu"), 3);
    Crerunesocit1 =
        TFormKit::menuEntry(popCreate, QStringLiteral("Crerunesocit1"), QStringLiteral("Créer une société"), 7);
    Crerungroupe1 =
        TFormKit::menuEntry(popCreate, QStringLiteral("Crerungroupe1"), QStringLiteral("Créer un groupe"), 145);
    // The numbers 0, 1 and 2 are the kinds that kindImage reads from SOCIETE_ADR.
    connect(Crerunindividu1, &QAction::triggered, this, [this] { btAddCreate(0); });
    connect(Crerunesocit1, &QAction::triggered, this, [this] { btAddCreate(1); });
    connect(Crerungroupe1, &QAction::triggered, this, [this] { btAddCreate(2); });

    btAdd2 = own(new QToolButton(ToolBar1));
    btAdd2->setObjectName(QStringLiteral("btAdd2"));
    btAdd2->setText(QStringLiteral("Créer"));
    btAdd2->setIcon(ui::MenuImages::instance().icon(65));
    btAdd2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btAdd2->setMenu(popCreate);
    // A click opens the menu at once, as the button has no action of its own.
    btAdd2->setPopupMode(QToolButton::InstantPopup);
    const QList<QAction*> tools = ToolBar1->actions();
    // The button goes in front of the existing tools, and an insertion needs an action to stand
    // before, hence the separate case for an empty bar.
    if (tools.isEmpty())
        ToolBar1->addWidget(btAdd2);
    else
        ToolBar1->insertWidget(tools.first(), btAdd2);
}

void TFAM009A::drawGrid()
{
    // Both handlers read the current row of QData, so they rely on the grid having moved it to the
    // row being drawn.
    gridData->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn*, TCellFont& font, QColor&,
                                       TCustomMDBGrid::DrawState) {
        if (QData->fieldByName(QStringLiteral("A_VALID_INDIV"))->asInteger() == 1)
            font.setItalic(true);
    };
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        db::Field* field = column->Field();
        if (field) {
            // A column whose field is hidden shrinks to nothing and its title can no longer be
            // clicked.
            column->Title()->setTitleButton(field->visible());
            if (!field->visible())
                column->SetWidth(0);
        }
        // Set up at the first drawing, when the column is bound to its field; the Active test
        // keeps it from being repeated for each cell.
        if (field && field->fieldName() == QLatin1String("A_VALID_INDIV") && !column->Checkbox()->Active()) {
            column->Checkbox()->setValueTrue(1);
            column->Checkbox()->setValueFalse(0);
            column->Checkbox()->setActive(true);
        }
        if (column != gridData->Columns()[0])
            return;
        const QVariant code = QData->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->value();
        // The background is filled first because the picture is painted over it. A contact without
        // a colour code keeps the column's own colour.
        canvas.fillRect(rect, code.isNull() ? column->Color() : colourOfCode(code));
        if (column->FieldName() == QLatin1String("SOCIETE_ADR"))
            TContactListColumns::paintKindIcon(
                canvas, rect, kindImage(QData->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger()), 1);
    };
}

// Returns -1 for a status without a picture, and buildStatusTabs then adds a tab with text only.
int TFAM009A::statusImage(int status)
{
    switch (status) {
    case 602001: return 179;
    case 602002: return 3;
    case 602003: return 149;
    case 602004: return 43;
    }
    return -1;
}

void TFAM009A::FormShow()
{
    // The base class goes first, so the report settings assigned below are the ones that remain.
    TFMainLstData::FormShow();
    applyRights();
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Individu/");
    ParamName = QStringLiteral("V_NUM_INDIV");
    ParamFieldName = QStringLiteral("NUM_ADR");
    mFieldAct.clear();
    buildStatusTabs();
}

// Level 1 shows the list, 2 allows creation and 3 deletion. Without form services nothing is
// refused.
void TFAM009A::applyRights()
{
    TFormServices* services = TFormKit::services();
    const auto allowed = [services](int level) {
        return !services || services->AllowAccess(QStringLiteral("FIC_INDIV"), level);
    };
    btDel->setEnabled(allowed(3));
    btAdd2->setEnabled(allowed(2));
    panForm->setVisible(allowed(1));
}

void TFAM009A::buildStatusTabs()
{
    // Removing and adding tabs changes the current one, and each change would otherwise start a
    // search through tsIndivChange.
    const QSignalBlocker quiet(tsIndiv);
    while (tsIndiv->count() > 0)
        tsIndiv->removeTab(0);
    // Each tab carries its status number, with 0 for no filter, since tab positions depend on the
    // order read from the table.
    tsIndiv->setTabData(tsIndiv->addTab(ui::MenuImages::instance().icon(kAllImage), QStringLiteral("Tous")), 0);

    db::Transaction transaction(QData->database());
    // Declared after its transaction and therefore destroyed before it.
    db::Query statuses(QData->database(), &transaction);
    statuses.setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                                QStringLiteral("where NUM_CAT_REF_SP=602"),
                                QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    for (statuses.open(); !statuses.eof(); statuses.next()) {
        const int number = statuses.fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger();
        // The plural is made by adding an s: "Actif" becomes "Actifs".
        const QString caption = statuses.fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString() + u's';
        const int image = statusImage(number);
        const int tab =
            image < 0 ? tsIndiv->addTab(caption) : tsIndiv->addTab(ui::MenuImages::instance().icon(image), caption);
        tsIndiv->setTabData(tab, number);
    }
    statuses.close();
    transaction.commit();
    tsIndiv->setCurrentIndex(0);
}

void TFAM009A::tsIndivChange(int index)
{
    // The index is -1 when no tab is left; its data then reads as 0 and no condition is set.
    // Status 602001 gives "NUM_STAT_ACT_ADR=602001".
    const int status = tsIndiv->tabData(index).toInt();
    WhereClause = status != 0 ? QStringLiteral("NUM_STAT_ACT_ADR=") + QString::number(status) : QString();
    Search(QString(), false);
}

void TFAM009A::FilterValidClick(bool checked)
{
    if (checked)
        Search(FilterValidCondition, true);
    else
        btNoFiltreClick();
}

void TFAM009A::cbActiviteChangeEx()
{
    // Setting the statement closes the list.
    const bool shown = QData->active();
    QData->setSql(TContactListColumns::statement(QStringLiteral("V_GEN_ADRESSE"), mActivite));
    mFieldAct = mActivite < 0 ? QString() : TContactListColumns::ActivityField;
    // The search runs only if the list was already open, so choosing an activity beforehand loads
    // nothing yet.
    if (shown)
        Search(QString(), true);
}

void TFAM009A::btAddCreate(int kind)
{
    TContactListColumns::openNewCard(kind, this);
}

void TFAM009A::btAddClick()
{
    // An add that names no kind creates an individual.
    btAddCreate(0);
}

void TFAM009A::btDetailClick()
{
    TFMainLstData::btDetailClick();
    TContactListColumns::openCard(*QData, this);
}

void TFAM009A::btDelClick()
{
    TFMainLstData::btDelClick();
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // The number is read while the row is still current; it is all that the deletion needs from
    // the list.
    const int number = QData->fieldByName(QStringLiteral("NUM_ADR"))->asInteger();
    if (!trDelete->active())
        trDelete->start();
    // The list reads a view, but the deletion goes to GEN_INDIV, limited to the contact's row with
    // sequence 0.
    QDelete->setSql(QStringLiteral("delete from GEN_INDIV where NUM_INDIV=:NUM_INDIV and SEQ_INDIV=0"));
    QDelete->setParam(QStringLiteral("NUM_INDIV"), number);
    try {
        QDelete->execSQL();
    } catch (const db::DatabaseError&) {
        // The failed statement changed nothing; the transaction ends either way.
        trDelete->commit();
        // Passed on so that the caller learns of the refusal; the list and the panel are then left
        // as they were.
        throw;
    }
    trDelete->commit();
    // Comes after the commit, so that the new reading no longer finds the contact.
    RefreshData();
    refreshSidePanel();
}

void TFAM009A::refreshSidePanel()
{
    // There may be no main window, and the panel is optional as well; in both cases nothing is
    // refreshed. A panel whose tag is 0 is also left alone.
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    if (auto* panel = main->mainWidget()->findChild<TFrmToolIndiv*>())
        if (ui::ComponentList::tagOf(panel) != 0)
            panel->RefreshSearch();
}
