/*
 * Lists the outside dossiers of one kind whose link column is still null and writes the calling
 * follow-up's number into the chosen one. A fixed table of kinds supplies the table, column names
 * and labels from which the list, the update and the grid columns are built. SetData stores the
 * caller, the follow-up and the kind, then showKind fills the list; btLierClick needs that kind
 * and an open list with a row. The list is read in trLier and the link written in trAdd, so a link
 * can be committed while the list's own transaction is simply rolled back and restarted.
 */
#include "modules/dossiers/UAM024G.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UMainDetData.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

// kind() finds an entry by position, so number n must stay at index n - 1, in the same order as
// LinkEntries. The names go into the SQL text as they are; dossierColumn is at once the sort key,
// the update key and the first grid column.
const TFAM024G::DossierKind TFAM024G::Kinds[7] = {
    {1, "JA_DOSSIER", "NUM_INDIV_JA", "SEQ_INDIV_JA", "NUM_SUIVI_JA", "NUM_DOSSIER_JA", "NUM_ADM_JA", "N°RUO",
     "N°Administratif"},
    {2, "CAD_DOSSIER", "NUM_INDIV_CAD", "SEQ_INDIV_CAD", "NUM_SUIVI_CAD", "NUM_DOSSIER_CAD", "NUM_ADM_CAD", "N°RUO",
     "N°Administratif"},
    {3, "RDI_DOSSIER_CED", "NUM_INDIV_CED", "SEQ_INDIV_CED", "NUM_SUIVI_CED", "NUM_DOSSIER_CED", "NUM_ADM_CED",
     "N° RUO", "N° Administratif"},
    {4, "RDI_DOSSIER_CDT", "NUM_INDIV_CDT", "SEQ_INDIV_CDT", "NUM_SUIVI_CDT", "NUM_DOSSIER_CDT", "NUM_ADM_CDT", "N°RUO",
     "N°Administratif"},
    {5, "ENT_DOSSIER", "NUM_INDIV_ENT", "SEQ_INDIV_ENT", "NUM_SUIVI_ENT", "NUM_DOSSIER_ENT", "NUM_ADM_ENT", "N°RUO",
     "N°Administratif"},
    {6, "MAE_DOSSIER", "NUM_INDIV_MAE", "SEQ_INDIV_MAE", "NUM_SUIVI_MAE", "NUM_DOSSIER_MAE", "NUM_ADM_MAE", "N° RUO",
     "N°Administratif"},
    {7, "PPP_DOSSIER", "NUM_INDIV_3P", "SEQ_INDIV_3P", "NUM_SUIVI_3P", "NUM_DOSSIER_3P", "NUM_ADM_3P", "N° RUO",
     "N° Administratif"},
};

// The position gives the kind: "Dossier RDI CED" at index 2 calls back with 3, the entry of
// RDI_DOSSIER_CED. Reorder this list only together with Kinds.
const QStringList TFAM024G::LinkEntries{QStringLiteral("Dossier JA"),      QStringLiteral("Dossier CAD"),
                                        QStringLiteral("Dossier RDI CED"), QStringLiteral("Dossier RDI CDT"),
                                        QStringLiteral("Dossier ENT"),     QStringLiteral("Dossier MAE"),
                                        QStringLiteral("Dossier PPP")};

QToolButton* TFAM024G::linkButton(QWidget* parent, std::function<void(int kind)> onKind)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btLierDossier"));
    button->setText(QStringLiteral("Lier un dossier"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    for (int i = 0; i < LinkEntries.size(); ++i) {
        QAction* entry = menu->addAction(LinkEntries.at(i));
        entry->setObjectName(QStringLiteral("acLierDossier%1").arg(i + 1));
        // onKind and i are captured by copy because the entry is clicked long after this function
        // has returned. The button is the context object, so the connection ends with it.
        QObject::connect(entry, &QAction::triggered, button, [onKind, i] { onKind(i + 1); });
    }
    button->setMenu(menu);
    return button;
}

const TFAM024G::DossierKind* TFAM024G::kind(int number)
{
    // Numbers 1 to 7 map to indexes 0 to 6; 0 or 8 gives nullptr, which showKind and btLierClick
    // take as nothing to do.
    return number >= 1 && number <= 7 ? &Kinds[number - 1] : nullptr;
}

// A contact is matched on number and sequence together, and the inner join leaves out a dossier
// whose pair is not in GEN_INDIV. For kind 1 the filter is "NUM_SUIVI_JA IS NULL" and the order
// NUM_DOSSIER_JA.
QStringList TFAM024G::listSql(const DossierKind& kind)
{
    const QString table = QLatin1String(kind.table);
    return {QStringLiteral("select *"),
            QStringLiteral("from ") + table,
            QStringLiteral("inner join GEN_INDIV"),
            QStringLiteral("on ") + table + u'.' + QLatin1String(kind.individualColumn)
                + QStringLiteral("=GEN_INDIV.NUM_INDIV"),
            QStringLiteral("and ") + table + u'.' + QLatin1String(kind.sequenceColumn)
                + QStringLiteral("=GEN_INDIV.SEQ_INDIV"),
            QStringLiteral("where ") + QLatin1String(kind.linkColumn) + QStringLiteral(" IS NULL"),
            QStringLiteral("order by ") + QLatin1String(kind.dossierColumn)};
}

// Kind 2 gives "update CAD_DOSSIER set NUM_SUIVI_CAD=:NUM_SUIV where
// NUM_DOSSIER_CAD=:NUM_DOSSIER".
QString TFAM024G::linkSql(const DossierKind& kind)
{
    // Names come from the fixed kind table only; both numbers are bound.
    return QStringLiteral("update ") + QLatin1String(kind.table) + QStringLiteral(" set ")
        + QLatin1String(kind.linkColumn) + QStringLiteral("=:NUM_SUIV where ") + QLatin1String(kind.dossierColumn)
        + QStringLiteral("=:NUM_DOSSIER");
}

TFAM024G::TFAM024G(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM024G"));
    setWindowTitle(QStringLiteral("AM024G : Lier un dossier"));
    const TFormKit kit(this);
    trLier = kit.transaction(QStringLiteral("trLier"));
    trAdd = kit.transaction(QStringLiteral("trAdd"));
    for (db::Transaction* transaction : {trLier, trAdd})
        transaction->setDefaultAction(db::EndAction::Rollback);
    QDossier = kit.query(QStringLiteral("QDossier"), trLier);
    QDossier->setReadOnly(true);
    DSDossier = kit.dataSource(QStringLiteral("DSDossier"), QDossier);

    lbChoix = kit.label(this, QStringLiteral("lbChoix"), QString::fromUtf8("Choix du dossier à lier :"));
    dbgDossier = own(new TBMDBGrid(this));
    dbgDossier->setObjectName(QStringLiteral("dbgDossier"));
    // The user picks a whole row and never edits a cell; the selection stays visible when the
    // focus moves to the button.
    TDBGridOptions options = dbgDossier->Options();
    options -= dgEditing;
    options += dgRowSelect;
    options += dgAlwaysShowSelection;
    dbgDossier->SetOptions(options);
    dbgDossier->SetReadOnly(true);
    dbgDossier->setProperty(RowsFixedProperty, true);
    dbgDossier->SetDataSource(DSDossier);
    btLier = kit.button(this, QStringLiteral("btLier"), QStringLiteral("&Lier  le dossier"), TFormKit::kNoImage);
    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Fermer"), 121);
    connect(btLier, &QPushButton::clicked, this, [this] { btLierClick(); });
    // Enabled while the list has a row to link.
    btLier->setEnabled(false);
    QDossier->events.afterOpen = [this](db::DataSet& data) { btLier->setEnabled(!data.isEmpty()); };
    QDossier->events.afterClose = [this](db::DataSet&) { btLier->setEnabled(false); };
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbChoix);
    layout->addWidget(dbgDossier, 1);
    layout->addLayout(TFormKit::buttonRow({btLier, btFermer}));
    resize(560, 420);
}

TFAM024G::~TFAM024G()
{
    for (db::Transaction* transaction : {trLier, trAdd})
        if (transaction->active())
            transaction->rollback();
}

void TFAM024G::SetData(TFMainDetData* mParent, int mSuivi, int mTypDossier)
{
    FParent = mParent;
    FSuivi = mSuivi;
    FTypDossier = mTypDossier;
    showKind();
}

void TFAM024G::showKind()
{
    const DossierKind* chosen = kind(FTypDossier);
    // An unknown kind leaves the grid and the query as they were.
    if (!chosen)
        return;
    if (QDossier->active())
        QDossier->close();
    QDossier->setSql(listSql(*chosen));
    TDBGGridColumns& columns = dbgDossier->Columns();
    columns.Clear();
    const struct {
        const char* field;
        QString title;
        int characters;
    } shown[] = {
        {chosen->dossierColumn, QString::fromUtf8(chosen->dossierLabel), 10},
        {chosen->administrativeColumn, QString::fromUtf8(chosen->administrativeLabel), 24},
        {"NOM_INDIV", QStringLiteral("Nom"), 30},
        {"PNOM_INDIV", QString::fromUtf8("prénom"), 20},
    };
    for (const auto& column : shown) {
        TDBGColumn* added = columns.Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(column.title);
        // Characters become pixels through the width of a zero, plus 8 for the margins: with a
        // zero of 7 pixels, the column of 10 characters is 78 wide.
        added->SetWidth(dbgDossier->fontMetrics().horizontalAdvance(u'0') * column.characters + 8);
    }
    trLier->ensureStarted();
    QDossier->open();
}

void TFAM024G::btLierClick()
{
    const DossierKind* chosen = kind(FTypDossier);
    // Without a row there is nothing to link (an empty list, or no SetData).
    if (!chosen || !QDossier->active() || QDossier->isEmpty())
        return;
    // The key is read while the chosen row is still current; the list is read again further down.
    const QVariant dossier = QDossier->fieldByName(QLatin1String(chosen->dossierColumn))->value();
    trAdd->ensureStarted();
    {
        // The inner block destroys the statement before its transaction is committed.
        db::Statement link(trAdd->database(), trAdd);
        link.prepare(linkSql(*chosen));
        link.setParam(QStringLiteral("NUM_SUIV"), FSuivi);
        link.setParam(QStringLiteral("NUM_DOSSIER"), dossier);
        link.execute();
    }
    trAdd->commit();
    if (FParent) {
        // The detail window reloads with its saved state, the link included.
        if (FParent->trDetail->active())
            FParent->trDetail->commit();
        FParent->trDetail->ensureStarted();
        FParent->QDetail->open();
    }
    // The list is run again in a new transaction, where the dossier just linked no longer has a
    // null link column and so drops out.
    if (trLier->active())
        trLier->rollback();
    trLier->ensureStarted();
    QDossier->open();
}

void TFAM024G::done(int result)
{
    // QDialog sends accept, reject and closing through done, so neither transaction outlives the
    // dialog's showing. The destructor covers a dialog destroyed without it.
    for (db::Transaction* transaction : {trLier, trAdd})
        if (transaction->active())
            transaction->rollback();
    TRUOForm::done(result);
}
