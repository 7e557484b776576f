/*
 * Extends the inherited favourites dialog, here bound to a fixed owner, with a read-only grid of
 * groups and a list of placeholders. The base class supplies the favourites grid, its data source
 * and its transaction. The groups query hangs on that data source, so the selected favourite
 * decides which groups appear.
 */
#include "modules/web/UAM015D.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The shared favourites belong to the supervisor.
constexpr int kSharedOwner = 1;

// The groups linked to the selected favourite, following the selection.
const QString kGroupsSelect =
    QStringLiteral("select G.NUM_GRP, G.LIBELLE_GRP from GEN_CONS_GROUP G\n"
                   "where exists (select 1 from LIA_FAV_GRP L where L.NUM_GRP = G.NUM_GRP and L.NUM_FAV = :NUM_FAV)\n"
                   "order by G.LIBELLE_GRP");

} // namespace

// The list is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid.
const QStringList& TFAM015D::Variables()
{
    static const QStringList variables{QStringLiteral(":NOM_AGENT"),        QStringLiteral(":NUM_AGENT"),
                                       QStringLiteral(":NOM_USER"),         QStringLiteral(":PASS_USER"),
                                       QStringLiteral(":NOM_EXTRANET"),     QStringLiteral(":PASS_EXTRANET"),
                                       QStringLiteral(":PASS_EXTRANET_MD5")};
    return variables;
}

TFAM015D::TFAM015D(QWidget* parent)
    : TWebFavoritesDialog(parent, kSharedOwner, QStringLiteral("Nom du favoris"), QStringLiteral("Adresse Web"))
{
    setObjectName(QStringLiteral("FAM015D"));
    setWindowTitle(QStringLiteral("Gérer les favoris"));
    const TFormKit kit(this);
    lbEntete = kit.label(this, QStringLiteral("lbEntete"), HeaderText);
    lbGroupes = kit.label(this, QStringLiteral("lbGroupes"),
                          QStringLiteral("Groupes actuels disposants du favoris sélectionné :"));
    // The groups query uses trFavoris and DSFavoris, which the base constructor has to have set up
    // by now.
    buildGroups();
    lbVariables =
        kit.label(this, QStringLiteral("lbVariables"), QStringLiteral("Variables disponibles dans les URLs :"));
    lstVariables = own(new QListWidget(this));
    lstVariables->setObjectName(QStringLiteral("lstVariables"));
    lstVariables->addItems(Variables());
    // The list is for reference only: its entries can be neither selected nor edited.
    lstVariables->setSelectionMode(QAbstractItemView::NoSelection);
    lstVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbEntete);
    // The stretches are 2, 1 and 1, so the favourites take half of the spare height and the other
    // two lists a quarter each.
    layout->addWidget(dbgFavoris, 2);
    layout->addWidget(lbGroupes);
    layout->addWidget(dbgGroupes, 1);
    layout->addWidget(lbVariables);
    layout->addWidget(lstVariables, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOk}));
    resize(640, 560);
    if (TFormKit::runDatabase()) {
        // Favourites open first because the groups query needs a current favourite to supply its
        // NUM_FAV.
        openFavorites();
        QGroupes->open();
    }
}

TFAM015D::~TFAM015D() = default;

void TFAM015D::buildGroups()
{
    const TFormKit kit(this);
    QGroupes = kit.query(QStringLiteral("QGroupes"), trFavoris);
    // The exists test yields each group once, where a join would repeat it for every matching link
    // row.
    QGroupes->setSql(kGroupsSelect);
    // This link makes the favourites the master: :NUM_FAV is named after their field and is not
    // set by hand here.
    QGroupes->setDataSource(DSFavoris);
    QGroupes->setReadOnly(true);
    DSGroupes = kit.dataSource(QStringLiteral("DSGroupes"), QGroupes);
    dbgGroupes = own(new TBMDBGrid(this));
    dbgGroupes->setObjectName(QStringLiteral("dbgGroupes"));
    TDBGridOptions options = dbgGroupes->Options();
    // Cell editing is swapped for whole-row selection, in keeping with the read-only query.
    options -= dgEditing;
    options += dgRowSelect;
    dbgGroupes->SetOptions(options);
    dbgGroupes->SetReadOnly(true);
    TDBGColumn* column = dbgGroupes->Columns().Add();
    column->setFieldName(QStringLiteral("LIBELLE_GRP"));
    column->Title()->SetCaption(QStringLiteral("Groupes"));
    // The width is forty zeros in the grid's font plus 4 pixels: with 7-pixel digits, 40 * 7 + 4 =
    // 284.
    column->SetWidth(dbgGroupes->fontMetrics().horizontalAdvance(u'0') * 40 + 4);
    dbgGroupes->SetDataSource(DSGroupes);
}
