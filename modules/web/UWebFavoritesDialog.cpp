/*
 * Edits one owner's favourites in a grid bound to a query with its own insert, update and delete
 * statements. The constructor builds the data objects and then the grid, but leaves the query
 * closed until openFavorites() is called. Posted rows pass through the beforePost handler, which
 * checks lengths and stamps the owner. The transaction ends in one of two places: btOkClick()
 * commits it, and done() rolls it back for any result other than Accepted.
 */
#include "modules/web/UWebFavoritesDialog.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/message_service.h"

#include <QPushButton>

namespace {

const QString kSelect = QStringLiteral(
    "select NUM_FAV, NOM_FAV, ADR_FAV, NUM_CONS from REF_WEB_FAV where NUM_CONS = :pNUM_CONS order by NOM_FAV");
const QString kInsert = QStringLiteral(
    "insert into REF_WEB_FAV (NUM_FAV, NOM_FAV, ADR_FAV, NUM_CONS) values (:NUM_FAV, :NOM_FAV, :ADR_FAV, :NUM_CONS)");
const QString kModify = QStringLiteral(
    "update REF_WEB_FAV set NOM_FAV = :NOM_FAV, ADR_FAV = :ADR_FAV, NUM_CONS = :NUM_CONS where NUM_FAV = :OLD_NUM_FAV");
const QString kDelete = QStringLiteral("delete from REF_WEB_FAV where NUM_FAV = :OLD_NUM_FAV");

// The columns' sizes, in characters: a longer text is refused here, in French, and the row stays to be mended.
const struct {
    const char* field;
    const char* what;
    int characters;
} kLimits[] = {{"NOM_FAV", "Le nom d'un favoris", 50}, {"ADR_FAV", "L'adresse d'un favoris", 500}};

// Called from beforePost. Shows a message for the first field that is too long and throws, so a
// second faulty field is reported only at the next attempt.
void refuseTooLong(db::DataSet& favorites)
{
    for (const auto& limit : kLimits) {
        // Counts code points, not UTF-16 units, so a character outside the basic plane counts
        // once. A name of exactly 50 passes and one of 51 is refused.
        if (favorites.fieldByName(QLatin1String(limit.field))->asString().toUcs4().size() <= limit.characters)
            continue;
        ui::messages().warning(QStringLiteral("%1 ne peut pas dépasser %2 caractères.")
                                   .arg(QString::fromUtf8(limit.what))
                                   .arg(limit.characters));
        // The exception also leaves the beforePost handler, so the owner is not assigned to a
        // refused row.
        throw db::Abort();
    }
}

} // namespace

TWebFavoritesDialog::TWebFavoritesDialog(QWidget* parent, int owner, const QString& nameTitle,
                                         const QString& addressTitle)
    : TRUOForm(parent),
      m_owner(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Has to precede buildGrid(), which attaches the grid to the DSFavoris created here.
    buildData();
    buildGrid(nameTitle, addressTitle);
    const TFormKit kit(this);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&OK"), 120);
    // Without this, Qt makes push buttons in a dialog react to Enter, and pressing it while
    // working in the grid could close the dialog.
    btOk->setAutoDefault(false);
    btAnnuler->setAutoDefault(false);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
}

TWebFavoritesDialog::~TWebFavoritesDialog() = default;

void TWebFavoritesDialog::buildData()
{
    const TFormKit kit(this);
    trFavoris = kit.transaction(QStringLiteral("trFavoris"));
    QFavoris = kit.query(QStringLiteral("QFavoris"), trFavoris);
    QFavoris->setSql(kSelect);
    QFavoris->setKeyFields(QStringLiteral("NUM_FAV"));
    UpdFavoris = kit.updateSql(QStringLiteral("UpdFavoris"));
    UpdFavoris->setInsertSQL(kInsert);
    UpdFavoris->setModifySQL(kModify);
    UpdFavoris->setDeleteSQL(kDelete);
    QFavoris->setUpdateObject(UpdFavoris);
    QFavoris->setCachedUpdates(true);
    QFavoris->setGenerator(QStringLiteral("NUM_FAV"), QStringLiteral("INC_WEB_FAV_ID"));
    // The owner is set on each post, edits as well as new rows, so the grid needs no column for it
    // and a posted row always belongs to m_owner.
    QFavoris->events.beforePost = [this](db::DataSet& favorites) {
        refuseTooLong(favorites);
        favorites.fieldByName(QStringLiteral("NUM_CONS"))->setValue(m_owner);
    };
    // Written at once, so that the groups of a new favourite can be given and
    // the web window sees it as soon as the dialog commits.
    QFavoris->setApplyEachChange(true);
    DSFavoris = kit.dataSource(QStringLiteral("DSFavoris"), QFavoris);
}

void TWebFavoritesDialog::buildGrid(const QString& nameTitle, const QString& addressTitle)
{
    dbgFavoris = own(new TBMDBGrid(this));
    dbgFavoris->setObjectName(QStringLiteral("dbgFavoris"));
    const struct {
        const char* field;
        QString title;
        int characters;
    } columns[] = {{"NOM_FAV", nameTitle, 25}, {"ADR_FAV", addressTitle, 50}};
    for (const auto& column : columns) {
        TDBGColumn* added = dbgFavoris->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(column.title);
        // Width is measured in zeros of the grid's font plus 4 pixels: with a zero 8 pixels wide,
        // 25 characters give 204 and 50 give 404. These are display widths only; the lengths
        // allowed are those in kLimits.
        added->SetWidth(dbgFavoris->fontMetrics().horizontalAdvance(u'0') * column.characters + 4);
    }
    dbgFavoris->SetDataSource(DSFavoris);
}

// Closes the query first so that it can be called again to reread the rows, with the owner bound
// before each opening.
void TWebFavoritesDialog::openFavorites()
{
    QFavoris->close();
    QFavoris->setParam(QStringLiteral("pNUM_CONS"), m_owner);
    QFavoris->open();
}

// The order matters: changes are stored, then committed, and only then is the dialog accepted. An
// exception from either of the first two steps skips accept(), so the dialog is not closed as if
// the work had been saved.
void TWebFavoritesDialog::btOkClick()
{
    QFavoris->storeChanges();
    if (trFavoris->active())
        trFavoris->commit();
    accept();
}

// Does no database work itself; reject() ends in done(), which performs the rollback.
void TWebFavoritesDialog::btAnnulerClick()
{
    reject();
}

void TWebFavoritesDialog::rollBack()
{
    // A row still being edited is abandoned before the transaction it belongs to is ended.
    if (QFavoris->active() && QFavoris->isEditing())
        QFavoris->cancel();
    if (trFavoris->active())
        trFavoris->rollback();
}

void TWebFavoritesDialog::done(int result)
{
    // The close box too: what the dialog wrote is kept only by "&OK".
    if (result != QDialog::Accepted)
        rollBack();
    TRUOForm::done(result);
}
