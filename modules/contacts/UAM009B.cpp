/*
 * Shows the user's own contact list in a grid, with a pane beside it for the selected contact, and
 * changes the GEN_CONS_INDIV_FAV rows behind that list. The constructor builds the query, tool
 * bar, pane and splitter, then hooks the query's events, so that moving to another row or
 * reopening the list runs refreshDetail. Additions, from the picker or a drop, go through
 * addContact; removal and marking go through runOnRow; both commit first and then reload the list.
 * The menu actions start from currentContact, where 0 means no row. m_autoRefresh silences the
 * event handlers while addContact reloads.
 */
#include "modules/contacts/UAM009B.h"

#include "modules/contacts/UAM009CRules.h"
#include "modules/contacts/UAddressActions.h"
#include "modules/contacts/UContactListColumns.h"
#include "modules/contacts/UPersonDrag.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainDetData.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UPlanningRole.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UFrmAdresse.h"
#include "modules/contacts/UFrmBureau.h"
#include "modules/contacts/UFrmLiaIndiv.h"
#include "modules/contacts/UFrmSuivi.h"
#include "modules/contacts/UfrmTache.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/menu_images.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The contacts list's columns, the first two frozen.
constexpr TContactListColumn kColumns[] = {
    {"SOCIETE_ADR", "Type", 38},     {"NUM_ADR", "N° RUO", 60},    {"EST_FAVORIS_FAV", "Favoris", 50},
    {"TITRE_ADR", "Titre", 60},      {"NOM_ADR", "Nom", 180},      {"COD_POS_ADR", "Code postal", 70},
    {"COMMUNE_ADR", "Commune", 130}, {"NUM_TEL_ADR", "Tél.", 100}, {"NUM_PORT_ADR", "Port.", 100},
    {"NUM_FAX_ADR", "Fax", 100},     {"MAIL_ADR", "Mail", 160},
};

// Splits a colour number whose lowest byte is red, then green, then blue. For example 0xFF8040
// gives red 0x40 (64), green 0x80 (128) and blue 0xFF (255), the reverse of the usual RGB reading
// order.
QColor colourOfCode(const QVariant& code)
{
    const uint value = code.toUInt();
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Adds an empty page to the tab widget, which becomes its parent. The page has no layout yet: the
// caller gives it one along with its frame.
QWidget* page(QTabWidget* pages, const QString& name, const QString& caption, int image)
{
    auto* widget = new QWidget;
    widget->setObjectName(name);
    pages->addTab(widget, ui::MenuImages::instance().icon(image), caption);
    return widget;
}

// The record of a record window the factory or the main window opened;
// none when the window holds no record (the user may not read it).
db::DataSet* recordOf(QWidget* window)
{
    // The cast gives null both for a null window and for one of another class, so callers can pass
    // on whatever the opening returned without testing it first.
    auto* record = qobject_cast<TFMainDetData*>(window);
    return record && record->QDetail->active() ? record->QDetail : nullptr;
}

} // namespace

TFAM009B::TFAM009B(QWidget* parent) : TFMainLstData(parent)
{
    // The descending sort puts the marked contacts (1) before the unmarked ones (0), then each
    // group runs by name. Changing a mark therefore moves the row at the next reload.
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE_CONS_FAV"),
                              QStringLiteral("order by EST_FAVORIS_FAV DESC, NOM_ADR")});
    QData->setKeyFields(QStringLiteral("NUM_ADR"));
    TContactListColumns::add(gridData, kColumns);
    // Columns count from 0 in the order of kColumns, so 2 is "Favoris". Reordering that table
    // means changing this index too, and the frozen count below.
    gridData->Columns()[2]->Title()->setAlignment(Qt::AlignCenter);
    gridData->SetFrozenCols(2);
    TDBGridOptions options = gridData->Options();
    options += dgRowSelect;
    gridData->SetOptions(options);
    gridData->SetReadOnly(true);
    drawGrid();

    // The contacts come from the contact lists: nothing is created or deleted here.
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    buildPicker();
    const TFormKit kit(this);
    btRetirer = kit.toolButton(ToolBar1, QStringLiteral("btRetirer"), QStringLiteral("&Retirer"), 166);
    connect(btRetirer, &QToolButton::clicked, this, [this] { btRetirerClick(); });

    // Made without a parent on purpose: the splitter adopts it further down, when it is added
    // beside the grid.
    panContactDetail = new QWidget;
    panContactDetail->setObjectName(QStringLiteral("panContactDetail"));
    auto* pane = new QVBoxLayout(panContactDetail);
    pane->setContentsMargins(2, 2, 2, 2);
    auto* paneBar = new QHBoxLayout;
    btOperation = new QToolButton(panContactDetail);
    btOperation->setObjectName(QStringLiteral("btOperation"));
    btOperation->setText(QStringLiteral("Action sur l'interlocuteur"));
    btOperation->setIcon(ui::MenuImages::instance().icon(123));
    btOperation->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btOperation->setPopupMode(QToolButton::InstantPopup);
    btOperation->setAutoRaise(true);
    // Must run before setMenu, since it is what creates popOperation.
    buildOperations();
    btOperation->setMenu(popOperation);
    paneBar->addWidget(btOperation);
    btFav = new QToolButton(panContactDetail);
    btFav->setObjectName(QStringLiteral("btFav"));
    btFav->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btFav->setAutoRaise(true);
    connect(btFav, &QToolButton::clicked, this, [this] { btFavClick(); });
    paneBar->addWidget(btFav);
    paneBar->addStretch(1);
    pane->addLayout(paneBar);

    pgContactDetail = new QTabWidget(panContactDetail);
    pgContactDetail->setObjectName(QStringLiteral("pgContactDetail"));
    pgContactDetail->setTabPosition(QTabWidget::West);
    tsAdresse = page(pgContactDetail, QStringLiteral("tsAdresse"), QStringLiteral("Coordonnées"), 27);
    tsLiens = page(pgContactDetail, QStringLiteral("tsLiens"), QStringLiteral("Liens"), 16);
    tsSuivis = page(pgContactDetail, QStringLiteral("tsSuivis"), QStringLiteral("Suivis"), 63);
    tsTaches = page(pgContactDetail, QStringLiteral("tsTaches"), QStringLiteral("Mes tâches"), 60);
    // The four frames work on the same database as the list. They load nothing here; refreshDetail
    // hands them the contact when their page is the one shown.
    frmAdresse = new TFrmAdresse(tsAdresse, QData->database());
    (new QVBoxLayout(tsAdresse))->addWidget(frmAdresse);
    tsAdresse->layout()->setContentsMargins(0, 0, 0, 0);
    frmLiaIndiv = new TFrmLiaIndiv(tsLiens, QData->database());
    (new QVBoxLayout(tsLiens))->addWidget(frmLiaIndiv);
    tsLiens->layout()->setContentsMargins(0, 0, 0, 0);
    frmSuivi = new TFrmSuivi(tsSuivis, QData->database());
    (new QVBoxLayout(tsSuivis))->addWidget(frmSuivi);
    tsSuivis->layout()->setContentsMargins(0, 0, 0, 0);
    auto* tasks = new QVBoxLayout(tsTaches);
    tasks->setContentsMargins(0, 0, 0, 0);
    auto* warning = new QLabel(QStringLiteral("Liste des tâches liées à cet interlocuteur. Attention, les tâches des "
                                              "autres agents ne sont pas visibles."),
                               tsTaches);
    warning->setWordWrap(true);
    tasks->addWidget(warning);
    frmTache = new TfrmTache(tsTaches, QData->database());
    tasks->addWidget(frmTache, 1);
    pane->addWidget(pgContactDetail, 1);
    // Connected only once the pages and frames exist: adding the first tab already changes the
    // current page, and refreshDetail would then call frames not yet created.
    connect(pgContactDetail, &QTabWidget::currentChanged, this, [this] { refreshDetail(); });

    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    auto* split = new QSplitter(Qt::Horizontal, panForm);
    split->setObjectName(QStringLiteral("splitFav"));
    // The grid's place is noted before the splitter takes it, because the grid leaves this layout
    // when it changes parent. If it stood at index 1, the splitter goes in at 1 and whatever
    // surrounds it keeps its order.
    const int at = content->indexOf(gridData);
    split->addWidget(gridData);
    split->addWidget(panContactDetail);
    // Qt weighs these factors with the widgets' initial sizes, so 3 and 2 favour the grid without
    // fixing an exact 60/40 split.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    content->insertWidget(at, split, 1);

    // This handler and the next one both obey m_autoRefresh. addContact turns it off while it
    // reloads and then refreshes the pane itself.
    TFormKit::addHandler(QData->events.afterScroll, [this](db::DataSet&) {
        if (m_autoRefresh)
            refreshDetail();
    });
    // Covers the opening itself, including one that returns no row: the pane then gets contact 0
    // and its buttons go grey.
    TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet&) {
        if (m_autoRefresh)
            refreshDetail();
    });

    // Persons dropped from the side panel's search.
    gridData->setAcceptDrops(true);
    // Drag events over the rows arrive at the viewport, not at the grid, so the viewport must
    // accept drops and is the object eventFilter watches.
    gridData->viewport()->setAcceptDrops(true);
    gridData->viewport()->installEventFilter(this);
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

TFAM009B::~TFAM009B()
{
    // The picker hides as the tool bar goes, which would close it up on a
    // query already gone.
    CbIndiv->onCloseUp = nullptr;
}

void TFAM009B::buildPicker()
{
    const TFormKit kit(this);
    // The shared person picker: the names from the first letter typed, the
    // one row chosen once the list closes.
    QRefIndiv2 = kit.query(QStringLiteral("QRefIndiv2"), trData);
    QRefIndiv2->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                   QStringLiteral("where NUM_ADR=:PNUM_ADR"), QStringLiteral("order by NOM_ADR")});
    // Until a contact is picked the query looks for number -1. FormShow opens it with this value,
    // so the picker has an open list source from the start.
    QRefIndiv2->setParam(QStringLiteral("PNUM_ADR"), -1);
    CbIndiv = own(new ui::DBLookupComboBox(ToolBar1));
    // Puts the picker's current key into the query just before it opens, so that the chosen
    // contact's row is the one read: key 1234 sets PNUM_ADR to 1234. A null key leaves the
    // parameter as it was, and so does SQL whose first parameter has another name or which has
    // none. The handler reads CbIndiv, so the query must not be opened before the picker exists.
    QRefIndiv2->events.beforeOpen = [this](db::DataSet&) {
        const QVariant key = CbIndiv->keyValue();
        if (key.isValid() && !key.isNull() && QRefIndiv2->paramCount() > 0
            && QRefIndiv2->paramName(0).compare(QLatin1String("PNUM_ADR"), Qt::CaseInsensitive) == 0)
            QRefIndiv2->setParam(QStringLiteral("PNUM_ADR"), key);
    };
    CbIndiv->setObjectName(QStringLiteral("CbIndiv"));
    CbIndiv->setListSource(kit.dataSource(QStringLiteral("DSRefIndiv2"), QRefIndiv2));
    CbIndiv->setKeyField(QStringLiteral("NUM_ADR"));
    CbIndiv->setListField(QStringLiteral("NOM_ADR;ADRESSE4_ADR"));
    CbIndiv->setDropDownRows(15);
    CbIndiv->setMinimumWidth(220);
    CbIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    CbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) { ListIndivCloseUp(&combo); };
    // Lets eventFilter see the keys typed in the picker and hand the printable ones to
    // ListIndivKeyPress.
    CbIndiv->installEventFilter(this);
    ToolBar1->addWidget(CbIndiv);
    btAjouter = kit.toolButton(ToolBar1, QStringLiteral("btAjouter"), QStringLiteral("&Ajouter"), 167);
    connect(btAjouter, &QToolButton::clicked, this, [this] { btAjouterClick(); });
}

// Builds the menu once. Its two sub-menus stay empty here; popOperationPopup fills them each time
// the menu is about to show.
void TFAM009B::buildOperations()
{
    popOperation = own(new QMenu(this));
    popOperation->setObjectName(QStringLiteral("popOperation"));
    mnEditer = TFormKit::menuEntry(popOperation, QStringLiteral("mnEditer"), QStringLiteral("Editer la fiche"), 66);
    popOperation->addSeparator();
    mnLocaliser = TFormKit::menuEntry(popOperation, QStringLiteral("mnLocaliser"), QStringLiteral("Localiser"), 83);
    popOperation->addSeparator();
    // The parent matters: addMenu does not take ownership of an existing menu, so being a child of
    // popOperation is what frees this one. The same goes for popContact.
    popSuivi = new QMenu(QStringLiteral("Créer un nouveau suivi..."), popOperation);
    popSuivi->setObjectName(QStringLiteral("popSuivi"));
    mnSuivi = popOperation->addMenu(popSuivi);
    mnSuivi->setObjectName(QStringLiteral("mnSuivi"));
    TFormKit::setImage(mnSuivi, 39);
    popContact = new QMenu(QStringLiteral("Créer une nouvelle fiche contact..."), popOperation);
    popContact->setObjectName(QStringLiteral("popContact"));
    mnContact = popOperation->addMenu(popContact);
    mnContact->setObjectName(QStringLiteral("mnContact"));
    TFormKit::setImage(mnContact, 95);
    popOperation->addSeparator();
    mnRdv = TFormKit::menuEntry(popOperation, QStringLiteral("mnRdv"), QStringLiteral("Fixer un rendez-vous"), 57);
    mnMail = TFormKit::menuEntry(popOperation, QStringLiteral("mnMail"), QStringLiteral("Envoyer un EMail"), 144);
    popOperation->addSeparator();
    mnTache =
        TFormKit::menuEntry(popOperation, QStringLiteral("mnTache"), QStringLiteral("Créer une nouvelle tâche"), 107);
    connect(popOperation, &QMenu::aboutToShow, this, [this] { popOperationPopup(); });
    connect(mnEditer, &QAction::triggered, this, [this] { btDetailClick(); });
    connect(mnLocaliser, &QAction::triggered, this, [this] { mnLocaliserClick(); });
    connect(mnRdv, &QAction::triggered, this, [this] { mnRdvClick(); });
    connect(mnMail, &QAction::triggered, this, [this] { mnMailClick(); });
    connect(mnTache, &QAction::triggered, this, [this] { mnTacheClick(); });
}

// Installs the cell painter. The contact's colour goes by position, to whichever column is first,
// while the icon and the star go by field name, so they follow their column if the order changes.
void TFAM009B::drawGrid()
{
    // The kind's icon, the star of a marked contact, and the first column in
    // the contact's colour.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        // Without an open query and a row there is no field value to read.
        if (!QData->active() || QData->isEmpty())
            return;
        const QString name = column->FieldName();
        const bool first = column == gridData->Columns()[0];
        if (first) {
            const QVariant code = QData->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->value();
            // Only a null code falls back to the column's own colour. A code of 0 is a colour like
            // the others and paints black.
            canvas.fillRect(rect, code.isNull() ? column->Color() : colourOfCode(code));
        }
        if (name == QLatin1String("SOCIETE_ADR")) {
            // The first column already has its background from above; filling it again would wipe
            // out the contact's colour.
            if (!first)
                canvas.fillRect(rect, column->Color());
            TContactListColumns::paintKindIcon(
                canvas, rect, kindImage(QData->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger()), 1);
        } else if (name == QLatin1String("EST_FAVORIS_FAV")) {
            canvas.fillRect(rect, column->Color());
            if (QData->fieldByName(QStringLiteral("EST_FAVORIS_FAV"))->asInteger() == 1)
                TContactListColumns::paintKindIcon(canvas, rect, kMarkImage, 1);
        }
    };
}

// Maps kind 0 to image 3, 1 to 7 and 2 to 145. Another kind, say 5, gives -1, which drawGrid
// passes on to paintKindIcon unchecked.
int TFAM009B::kindImage(int kind)
{
    switch (kind) {
    case 0: return 3;
    case 1: return 7;
    case 2: return 145;
    }
    return -1;
}

void TFAM009B::FormShow()
{
    TFMainLstData::FormShow();
    TFormServices* services = TFormKit::services();
    // With no form services there is no right to ask about and the panel is shown; otherwise the
    // FIC_INDIV right decides.
    panForm->setVisible(!services || services->AllowAccess(QStringLiteral("FIC_INDIV"), 1));
    // The sub-folder is appended directly, so resourcesFolder has to end with a separator: "data/"
    // gives "data/Etats/Individu/", but "data" would give "dataEtats/Individu/".
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Individu/");
    ParamName = QStringLiteral("V_NUM_INDIV");
    ParamFieldName = QStringLiteral("NUM_ADR");
    mFieldAct.clear();
    // Repeated after the base class's FormShow, so that both buttons end up hidden whatever it did
    // to them.
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    // Opened at the first showing only; a later one keeps what the picker has already loaded.
    if (!QRefIndiv2->active())
        QRefIndiv2->open();
    m_autoRefresh = true;
}

bool TFAM009B::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CbIndiv && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys with no text, such as the arrows, and control characters, such as Enter's, are left
        // out. The event is not consumed: it goes on to the base filter below, so the picker can
        // still handle the key itself.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(CbIndiv, typed.at(0));
    }
    if (watched == gridData->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
            // the two cases.
            auto* drag = static_cast<QDropEvent*>(event);
            if (TPersonDrag::fromSearchGrid(drag))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true, whether the drag was accepted or ignored, keeps the grid's own drag
            // handling from changing the answer.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // A drop from elsewhere is swallowed without being accepted, and the grid never sees
            // it.
            if (!TPersonDrag::fromSearchGrid(drop))
                return true;
            drop->acceptProposedAction();
            dropPersons(TPersonDrag::fromMimeData(drop->mimeData()));
            return true;
        }
        default: break;
        }
    }
    return TFMainLstData::eventFilter(watched, event);
}

// Returns 0 when the list is closed or empty. The actions test for it before they read any field
// of the row.
int TFAM009B::currentContact() const
{
    if (!QData->active() || QData->isEmpty())
        return 0;
    return QData->fieldByName(QStringLiteral("NUM_ADR"))->asInteger();
}

// Reads the current row without checking that there is one: call it only after currentContact has
// returned a number other than 0.
QString TFAM009B::rowText(const char* field) const
{
    return QData->fieldByName(QLatin1String(field))->asString();
}

void TFAM009B::btAjouterClick()
{
    // An unset picker does nothing. A key that is not a number converts to 0, which addContact
    // turns away.
    const QVariant key = CbIndiv->keyValue();
    if (key.isValid() && !key.isNull())
        addContact(key.toInt());
}

void TFAM009B::dropPersons(const TPersonDrag& drag)
{
    // Each person gets a transaction and a reload of his own. If an insert throws, for instance
    // for a contact already listed, the loop ends there: with three persons and the second
    // refused, the first stays added and the third is not tried.
    for (const TDraggedPerson& person : drag.selected)
        addContact(person.NUM_ADR);
}

void TFAM009B::addContact(int numIndiv)
{
    // Numbers of contacts start above 0 here; 0 also stands for "no contact" in currentContact.
    if (numIndiv <= 0)
        return;
    {
        // A short transaction of its own: a refused insert goes back with it,
        // so that nothing half-done waits for the next add.
        db::Transaction transaction(QData->database());
        // Makes leaving the block without a commit undo the insert, which is what happens when
        // execute throws.
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        db::Statement insert(QData->database(), &transaction);
        // The row starts with sequence 0 and says nothing about the mark. btFavClick reads a null
        // mark as 0, so it can be toggled all the same.
        insert.prepare(QStringLiteral("INSERT INTO GEN_CONS_INDIV_FAV(NUM_CONS_INDIV_FAV, NUM_INDIV_FAV, "
                                      "SEQ_INDIV_FAV) values (:NUM_CONS, :NUM_INDIV, 0)"));
        insert.setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
        insert.setParam(QStringLiteral("NUM_INDIV"), numIndiv);
        insert.execute();
        transaction.commit();
    }
    // The pane reads the new row once, not at every row the reopening passes.
    m_autoRefresh = false;
    // The flag has to come back on even if the reload fails; otherwise the pane would stop
    // following the selected row. The error itself still goes up to the caller.
    try {
        RefreshData();
        // Puts the selection on the contact just added, since its place in the list depends on the
        // sort.
        QData->locate(QStringLiteral("NUM_ADR"), numIndiv);
    } catch (...) {
        m_autoRefresh = true;
        throw;
    }
    m_autoRefresh = true;
    // The handlers were silent during the reload and the move, so the pane is brought up to date
    // here, once and on the final row.
    refreshDetail();
    gridData->viewport()->update();
}

void TFAM009B::refreshDetail()
{
    const int contact = currentContact();
    // The test on contact comes first so that the field is not read when there is no row.
    const bool marked = contact && QData->fieldByName(QStringLiteral("EST_FAVORIS_FAV"))->asInteger() == 1;
    btFav->setEnabled(contact != 0);
    btRetirer->setEnabled(contact != 0);
    btOperation->setEnabled(contact != 0);
    // The caption and icon tell what the next click will do, not the present state: a marked
    // contact offers its removal from the favourites.
    btFav->setText(marked ? QStringLiteral("Retirer de mes interlocuteurs favoris")
                          : QStringLiteral("Marquer comme interlocuteur favoris"));
    btFav->setIcon(ui::MenuImages::instance().icon(marked ? kRemoveImage : kMarkImage));
    // Only the page shown reads its data.
    if (pgContactDetail->currentWidget() == tsAdresse) {
        frmAdresse->SetAdresse(contact);
    } else if (pgContactDetail->currentWidget() == tsLiens) {
        frmLiaIndiv->GetTreeIndiv(contact, 0);
    } else if (pgContactDetail->currentWidget() == tsSuivis) {
        frmSuivi->SetSuivi(contact);
        // The desk frame sits inside the follow-up frame and must be given the same contact, or it
        // would go on showing the previous one.
        frmSuivi->frmBureau->SetIndiv(contact, true);
    } else if (pgContactDetail->currentWidget() == tsTaches) {
        frmTache->SetTache(contact);
    }
}

// Runs one statement on the selected row's list entry, then reloads. The SQL must use all three
// parameters set here, NUM_CONS, NUM_INDIV and SEQ_INDIV, which together pick out the user's entry
// for this contact.
void TFAM009B::runOnRow(const QString& sql)
{
    const int contact = currentContact();
    if (!contact)
        return;
    db::Transaction transaction(QData->database());
    transaction.start();
    {
        // The inner block ends the statement before the transaction it runs in is committed.
        db::Statement statement(QData->database(), &transaction);
        statement.prepare(sql);
        statement.setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
        statement.setParam(QStringLiteral("NUM_INDIV"), contact);
        statement.setParam(QStringLiteral("SEQ_INDIV"), QData->fieldByName(QStringLiteral("SEQ_ADR"))->asInteger());
        statement.execute();
    }
    transaction.commit();
    // Reloading comes after the commit, so the list reads the finished change; the afterOpen
    // handler then updates the pane.
    RefreshData();
}

void TFAM009B::btRetirerClick()
{
    runOnRow(QStringLiteral("delete from GEN_CONS_INDIV_FAV where NUM_CONS_INDIV_FAV = :NUM_CONS "
                            "and NUM_INDIV_FAV = :NUM_INDIV and SEQ_INDIV_FAV = :SEQ_INDIV"));
}

void TFAM009B::btFavClick()
{
    // The toggle is computed from the stored value, not from the one on screen: 1 becomes 0, while
    // 0 and null both become 1.
    runOnRow(
        QStringLiteral("update GEN_CONS_INDIV_FAV set EST_FAVORIS_FAV = iif(coalesce(EST_FAVORIS_FAV, 0) = 1, 0, 1) "
                       "where NUM_CONS_INDIV_FAV = :NUM_CONS and NUM_INDIV_FAV = :NUM_INDIV "
                       "and SEQ_INDIV_FAV = :SEQ_INDIV"));
}

// Also serves the menu's "Editer la fiche". The contact's kind goes along with its number, and
// without a main window nothing opens.
void TFAM009B::btDetailClick()
{
    const int contact = currentContact();
    if (!contact)
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(contact, QData->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(), this,
                            rowText("NOM_ADR"), 0);
}

void TFAM009B::popOperationPopup()
{
    // Both sub-menus are built again at each opening: the follow-up types and
    // the request origins may have changed meanwhile.
    popSuivi->clear();
    // Without GlobalFunction the sub-menu simply stays empty. Each entry calls MenuSuiv_Click,
    // which takes the follow-up type from the entry's data.
    if (GlobalFunction)
        GlobalFunction->LoadMenuSuivi(
            Session::current().userNumber, popSuivi, [this](QAction* item) { MenuSuiv_Click(item); }, QString(),
            QStringLiteral("MesInterS_"), 41, true);
    // Runs after the loading, because clearing the menu removed the earlier entries and their
    // images with them.
    for (QAction* item : popSuivi->actions())
        TFormKit::setImage(item, 41);
    popContact->clear();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->LoadMenuContact(popContact, false, [this](QAction* item) { CreateContactClick(item); });
}

void TFAM009B::mnLocaliserClick()
{
    if (!currentContact())
        return;
    TAddressActions::locate(rowText("RUE_ADR"), rowText("COD_POS_ADR"), rowText("COMMUNE_ADR"));
}

void TFAM009B::mnMailClick()
{
    if (!currentContact())
        return;
    // The address percent-encoded as the URL's path; one with a line break is refused.
    const std::optional<QUrl> url = TContactCardRules::mailUrl(rowText("MAIL_ADR"));
    // There is no URL when the address was refused. openUrl is tested as well because it can be
    // replaced, and calling an empty std::function throws.
    if (url && openUrl)
        openUrl(*url);
}

void TFAM009B::MenuSuiv_Click(QAction* item)
{
    const int contact = currentContact();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!contact || !item || !main)
        return;
    TFMainMDI* window = main->CreateUAM024F(-1, this, QStringLiteral("Nouveau suivi"), item->data().toInt());
    // The new follow-up is tied to the contact and posted at once. If the window holds no record,
    // it is left as it opened and nothing is written.
    if (db::DataSet* record = recordOf(window)) {
        record->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(contact);
        record->post();
    }
}

void TFAM009B::CreateContactClick(QAction* item)
{
    const int contact = currentContact();
    if (!contact || !item)
        return;
    TFMainMDI* window = TFormFactory::instance().CreateDetData(
        QStringLiteral("TFAM016B"), -1, QStringLiteral("NUM_APPEL_TEL"), nullptr, QStringLiteral("AM016B"),
        QStringLiteral("Nouveau contact"), 95, true, true, 0, QString());
    db::DataSet* record = recordOf(window);
    // Leaving here also covers a null window, which is why the repaint at the end can use the
    // pointer without a test of its own.
    if (!record)
        return;
    record->fieldByName(QStringLiteral("NUM_INIT_TEL"))->setValue(950002);
    // The origin is the data carried by the chosen entry of the sub-menu that popOperationPopup
    // filled.
    record->fieldByName(QStringLiteral("NUM_ORIGIN_TEL"))->setValue(item->data());
    record->fieldByName(QStringLiteral("NUM_ETAPE_TEL"))->setValue(953001);
    record->fieldByName(QStringLiteral("DATE_DEB_TEL"))->setValue(QDateTime::currentDateTime());
    record->fieldByName(QStringLiteral("NUM_INDIV_TEL"))->setValue(contact);
    record->post();
    // Paints at once, after the fields are set, instead of waiting for the event loop.
    window->repaint();
}

void TFAM009B::mnRdvClick()
{
    const int contact = currentContact();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!contact || !main)
        return;
    // The cast gives null if no window came back or if it does not have the planning role; in both
    // cases the action stops.
    auto* planning = dynamic_cast<TPlanningRole*>(main->CreateUAM030A());
    if (!planning)
        return;
    // The prompt joins title and name after the fixed text: "Mme" and "Exemple" give "Veuillez
    // fixer un rendez-vous pour Mme Exemple". An empty title leaves two spaces before the name.
    planning->setNextPerson(contact, AppointmentCaption + rowText("TITRE_ADR") + u' ' + rowText("NOM_ADR"));
    // Brings the appointment page forward, then the day page in the inner tabs. Each pair is
    // checked separately, so a planning without one of them still shows the other.
    if (planning->pgPlan() && planning->tsRDV())
        planning->pgPlan()->setCurrentWidget(planning->tsRDV());
    if (planning->pgRdv() && planning->tsRDVJour())
        planning->pgRdv()->setCurrentWidget(planning->tsRDVJour());
}

void TFAM009B::mnTacheClick()
{
    const int contact = currentContact();
    if (!contact)
        return;
    TFMainMDI* window = TFormFactory::instance().CreateDetData(
        QStringLiteral("TFAM030P"), -1, QStringLiteral("NUM_TAC"), this, QStringLiteral("AM030P"),
        QStringLiteral("AM030-P:Nouvelle Tâche"), 60, true, true, 0, QString());
    if (db::DataSet* record = recordOf(window)) {
        record->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->setValue(contact);
        // The task is given to the connected user as well as to the contact.
        record->fieldByName(QStringLiteral("NUM_CONS_TAC"))->setValue(Session::current().userNumber);
        record->post();
    }
}
