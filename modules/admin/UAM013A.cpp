/*
 * Lists the locks of APP_VERROU with the name of each holder and lets an administrator remove
 * them. Ctrl+Delete and the delete-all button both take rows out of the one cached query QVerrou,
 * so the list shrinks at once while the table stays as it was. buildData() has to run before the
 * grid and the navigator are made, since both bind to DSVerrou. btOkClick() writes the cache and
 * commits; done() with any other result drops the cache and rolls back.
 */
#include "modules/admin/UAM013A.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct LockColumn {
    const char* field;
    const char* title;
    int characters; // what the column shows of its value
};

// The holder by name, then what is locked and since when: the five columns
// fit the window at the default font.
const LockColumn LockColumns[] = {
    {"NOM_CONS", "Nom", 18},       {"PNOM_CONS", "Prénom", 14},
    {"ID_VER", "Identifiant", 16}, {"SUB_ID_VER", "Sous-identifiant", 16},
    {"DATE_VER", "Date", 19},
};

} // namespace

TFAM013A::TFAM013A(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM013A"));
    setWindowTitle(QStringLiteral("AM013-A : Gestion des verrous"));
    buildData();

    const TFormKit kit(this);
    lbExplication = kit.label(this, QStringLiteral("lbExplication"), ExplanationText);
    lbExplication->setWordWrap(true);
    lbListe = kit.label(this, QStringLiteral("lbListe"), QStringLiteral("Liste des verrous en place :"));
    buildGrid();

    DBNavigator1 = own(new ui::DBNavigator(this));
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DSVerrou);
    // With these hidden, the navigator gives no way to add or change a lock, nor to post, cancel
    // or refresh from here.
    for (auto hidden : {ui::DBNavigator::Insert, ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                        ui::DBNavigator::Refresh})
        DBNavigator1->button(hidden)->setVisible(false);

    btSupprimerTout =
        kit.button(this, QStringLiteral("btSupprimerTout"), QStringLiteral("Supprimer &tous les verrous "), 34);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    connect(btSupprimerTout, &QPushButton::clicked, this, [this] { btSupprimerToutClick(); });
    // The button has something to remove only while a lock is listed.
    btSupprimerTout->setEnabled(false);
    // active() is tested first, so a closed query simply disables the button and isEmpty() is
    // asked only of an open one.
    const auto followLocks = [this](db::DataSet& locks) {
        btSupprimerTout->setEnabled(locks.active() && !locks.isEmpty());
    };
    // One handler serves the three events: opening may bring rows, a removal may take the last
    // one, and closing leaves nothing to remove.
    for (db::DataSet::Handler* event :
         {&QVerrou->events.afterOpen, &QVerrou->events.afterDelete, &QVerrou->events.afterClose})
        TFormKit::addHandler(*event, followLocks);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });

    auto* tools = new QHBoxLayout;
    tools->addWidget(DBNavigator1);
    tools->addWidget(btSupprimerTout);
    tools->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbExplication);
    layout->addWidget(lbListe);
    layout->addWidget(dbgVerrou, 1);
    layout->addLayout(tools);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOk}));
    resize(640, 420);
}

TFAM013A::~TFAM013A() = default;

void TFAM013A::buildData()
{
    const TFormKit kit(this);
    trVerrou = kit.transaction(QStringLiteral("trVerrou"));
    QVerrou = kit.query(QStringLiteral("QVerrou"), trVerrou);
    // The inner join lists a lock only when its NUM_CONS_VER matches a row of GEN_CONSEILLER.
    QVerrou->setSql(QStringList{QStringLiteral("select NOM_CONS,PNOM_CONS,ID_VER,NUM_CONS_VER,"),
                                QStringLiteral("NUM_VER,SUB_ID_VER,DATE_VER from "),
                                QStringLiteral("APP_VERROU inner join GEN_CONSEILLER "),
                                QStringLiteral("on APP_VERROU. NUM_CONS_VER=GEN_CONSEILLER.NUM_CONS")});
    // Removals stay in the query's cache until applyUpdates(), which is what lets the window be
    // cancelled after rows have vanished from the list.
    QVerrou->setCachedUpdates(true);
    // Removing a lock identifier frees the record whoever holds it, whatever its sub-identifier.
    UpdVerrou = kit.updateSql(QStringLiteral("UpdVerrou"));
    // For example, with two listed rows sharing an ID_VER, removing one deletes both from the
    // table when the cache is applied, though the other stays in the list until then.
    UpdVerrou->deleteSQL = QStringList{QStringLiteral("delete from APP_VERROU"), QStringLiteral("where"),
                                       QStringLiteral("  ID_VER = :OLD_ID_VER")};
    QVerrou->setUpdateObject(UpdVerrou);
    DSVerrou = kit.dataSource(QStringLiteral("DSVerrou"), QVerrou);
}

void TFAM013A::buildGrid()
{
    dbgVerrou = own(new TBMDBGrid(this));
    dbgVerrou->setObjectName(QStringLiteral("dbgVerrou"));
    TDBGridOptions options = dbgVerrou->Options();
    options -= dgEditing;
    options += dgRowSelect;
    options += dgConfirmDelete;
    dbgVerrou->SetOptions(options);
    dbgVerrou->SetReadOnly(true);
    for (const LockColumn& column : LockColumns) {
        TDBGColumn* added = dbgVerrou->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        // The width follows the grid's font: with digits 7 pixels wide, the 18 characters of "Nom"
        // give 7 * 18 + 4 = 130 pixels.
        added->SetWidth(dbgVerrou->fontMetrics().horizontalAdvance(u'0') * column.characters + 4);
    }
    dbgVerrou->SetDataSource(DSVerrou);
    dbgVerrou->OnKeyDown = [this](TCustomMDBGrid*, QKeyEvent* event) { dbgVerrouKeyDown(event); };
}

// Delete without Ctrl is ignored, and the state of the list is checked before the question, so an
// empty list asks nothing. The row goes only to the cache.
void TFAM013A::dbgVerrouKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete || !(event->modifiers() & Qt::ControlModifier))
        return;
    if (!QVerrou->active() || QVerrou->isEmpty())
        return;
    if (ui::messages().show(ui::MessageKind::Confirmation, DeleteOneQuestion, ui::MessageButtons::OkCancel)
        == ui::MessageAnswer::Ok)
        QVerrou->remove();
}

void TFAM013A::FormShow()
{
    // Closing first makes open() run the select again, so a window shown a second time lists the
    // locks as they are then.
    QVerrou->close();
    QVerrou->open();
}

void TFAM013A::btSupprimerToutClick()
{
    if (!ui::messages().confirm(DeleteAllQuestion))
        return;
    QVerrou->first();
    // One question covers the whole list. The loop ends because each removal leaves one row fewer,
    // and nothing reaches the table before btOkClick().
    while (!QVerrou->isEmpty())
        QVerrou->remove();
}

void TFAM013A::btOkClick()
{
    // The commit runs even when writing fails; the failure then goes on to
    // the application's handler.
    try {
        if (QVerrou->active())
            QVerrou->applyUpdates();
    } catch (...) {
        if (trVerrou->active())
            trVerrou->commit();
        // Rethrowing skips accept(), so the window stays open when the writing fails.
        throw;
    }
    if (trVerrou->active())
        trVerrou->commit();
    accept();
}

void TFAM013A::btAnnulerClick()
{
    reject();
}

// Empties the cache, then ends the transaction. Each step has its own guard because the query may
// never have been opened and the transaction may already have ended.
void TFAM013A::discardPending()
{
    if (QVerrou->active())
        QVerrou->cancelUpdates();
    if (trVerrou->active())
        trVerrou->rollback();
}

// QDialog brings accept(), reject(), Escape and the closing of the window through done(), so this
// one test covers each way out. The pending removals are dropped before the base class ends the
// dialog.
void TFAM013A::done(int result)
{
    if (result != QDialog::Accepted)
        discardPending();
    TRUOForm::done(result);
}
