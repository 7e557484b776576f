/*
 * Edits one article in a form of three tabs: the article itself, its accounting and stock details
 * with a journal of movements, and its composition from other articles. The constructor wires the
 * queries, their SQL and the controls; SetData then loads the lookup lists and the record, and
 * afterRead reopens the queries that hang on the article and sets the state of the controls. That
 * state flows one way, from stockState into compositionState, and both read the check boxes rather
 * than the record. Saving goes through SaveData, which posts, clears a composition that no longer
 * applies and hands over to the base class. The main queries share trDetail, so what one of them
 * writes is visible to the others before any commit.
 */
#include "modules/sales/UAM002G.h"

#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainLstData.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/sales/UAM002H.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/tree_lookup_combo.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// White marks a field open to input, grey one that is switched off, and the pale InfoStyle a value
// that is shown but not typed.
const char* const WhiteStyle = "background-color: white;";
const char* const GreyStyle = "background-color: #e0e0e0;";
const char* const InfoStyle = "background-color: #ffffe1;";

// The columns of the article that are written, used for both the insert and the update. The
// separator must stay exactly a comma and one space, because parameters() and assignments() split
// on it. A view column left out of this list, such as MONTANT_UNIT_TTC_ART, can be displayed but
// is not saved.
const QString Columns = QStringLiteral(
    "REF_ART, NUM_CAT_ART, LIBELLE_ART, MONTANT_UNIT_HT_ART, MONTANT_ACHAT_HT_ART, CODE_TVA_ART, UNITE_ART, "
    "DISPO_ART, DATE_DEB_ART, DATE_FIN_ART, OBS_ART, CODE_CPT_GEST_ART, CODE_CPT_TVA_ART, STOCK_ART, "
    "ALERTE_STOCK_ART, COMPOSE_ART");

// Turns a column list into named parameters in the same order, so that the values of an insert
// line up with its columns: "REF_ART, OBS_ART" gives ":REF_ART, :OBS_ART".
QString parameters(const QString& columns)
{
    QStringList names;
    for (const QString& column : columns.split(QStringLiteral(", ")))
        names << u':' + column;
    return names.join(QStringLiteral(", "));
}

// Builds the set clause of an update from the same list: "REF_ART, OBS_ART" gives "REF_ART =
// :REF_ART, OBS_ART = :OBS_ART".
QString assignments(const QString& columns)
{
    QStringList names;
    for (const QString& column : columns.split(QStringLiteral(", ")))
        names << column + QStringLiteral(" = :") + column;
    return names.join(QStringLiteral(", "));
}

} // namespace

// Hands out a reference to the one shared function that runs the movement dialog, so a caller can
// assign another in its place. The default blocks in exec() until the dialog is closed; a
// replacement stays in force for every later TFAM002G.
std::function<void(TFAM002H&)>& TFAM002G::movementDialogRunner()
{
    static std::function<void(TFAM002H&)> runner = [](TFAM002H& dialog) { dialog.exec(); };
    return runner;
}

TFAM002G::TFAM002G(QWidget* parent) : TFMainDetData(parent)
{
    const TFormKit kit(this);
    // Read committed: the stock moved by another workstation since the
    // article was read does not stop its save, which writes only the columns
    // changed here (and never the stock).
    trDetail->setParams({QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                         QStringLiteral("nowait")});
    // Reads from the view, whereas the insert, update and delete below address the table. The view
    // also supplies the columns the form shows without writing, such as the amounts including tax
    // and the stock.
    QDetail->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM V_REF_FAC_ARTICLE_ALL"),
                                QStringLiteral("WHERE REF_ART = :pREF_ART")});
    QDetail->setKeyFields(QStringLiteral("REF_ART"));
    // Never NB_STOCK_ART: movements alone change it.
    upDetail->setInsertSQL(QStringLiteral("insert into REF_FAC_ARTICLE (") + Columns + QStringLiteral(") values (")
                           + parameters(Columns) + u')');
    // REF_ART is itself among the columns set, so the row has to be found by OLD_REF_ART, the
    // reference before the edit. With the new value in the where clause, renaming an article would
    // match no row.
    upDetail->setModifySQL(QStringLiteral("update REF_FAC_ARTICLE set ") + assignments(Columns)
                           + QStringLiteral(" where REF_ART = :OLD_REF_ART"));
    upDetail->setDeleteSQL(QStringLiteral("delete from REF_FAC_ARTICLE where REF_ART = :OLD_REF_ART"));
    // Rereads through the view rather than the table, so that the columns which are not written
    // come back as well. It looks for the current reference, not the old one, since the row may
    // just have been renamed.
    upDetail->setRefreshSQL(QStringLiteral("select * from V_REF_FAC_ARTICLE_ALL where REF_ART = :REF_ART"));
    // The fields are looked up in the opened data set, so formats and labels are applied again
    // after each open. The labels reach the user through displayName() in the length check of
    // beforePost.
    TFormKit::addHandler(QDetail->events.afterOpen, [](db::DataSet& data) {
        for (const char* amount :
             {"MONTANT_UNIT_HT_ART", "MONTANT_UNIT_TTC_ART", "MONTANT_ACHAT_HT_ART", "MONTANT_ACHAT_TTC_ART"})
            data.fieldByName(QLatin1String(amount))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
        // A refused value names its field as the form labels it.
        const std::pair<const char*, const char*> labels[] = {
            {"REF_ART", "Référence article"},
            {"LIBELLE_ART", "Désignation"},
            {"MONTANT_UNIT_HT_ART", "Montant unit. HT"},
            {"MONTANT_ACHAT_HT_ART", "Montant unit. achat HT"},
            {"UNITE_ART", "Unité"},
            {"OBS_ART", "Observations"},
            {"CODE_CPT_GEST_ART", "Code compte de gestion"},
            {"CODE_CPT_TVA_ART", "Code compte TVA"},
            {"ALERTE_STOCK_ART", "Alerter quand le stock est égale à"}};
        // Column names are plain ASCII and go through QLatin1String; the labels hold accents and
        // need fromUtf8, or they would show as garbled characters.
        for (const auto& [field, label] : labels)
            data.fieldByName(QLatin1String(field))->setDisplayLabel(QString::fromUtf8(label));
    });

    // Throwing here stops the post before anything is sent to the database, with a message that
    // names the field. The limits are inclusive: a unit of 10 characters passes and one of 11 is
    // refused. These checks also cover the observations and account codes, whose controls are
    // given no maximum length in this constructor.
    TFormKit::addHandler(QDetail->events.beforePost, [](db::DataSet& data) {
        const std::pair<const char*, int> lengths[] = {{"REF_ART", 50},           {"LIBELLE_ART", 50},
                                                       {"UNITE_ART", 10},         {"OBS_ART", 500},
                                                       {"CODE_CPT_GEST_ART", 50}, {"CODE_CPT_TVA_ART", 50}};
        for (const auto& [column, length] : lengths) {
            db::Field* field = data.fieldByName(QLatin1String(column));
            if (field->asString().size() > length)
                throw db::DatabaseError(QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères.")
                                            .arg(field->displayName())
                                            .arg(length));
        }
        // A reference made of spaces alone counts as empty. The trim serves the test only; the
        // value that is posted keeps its spaces.
        if (data.fieldByName(QStringLiteral("REF_ART"))->asString().trimmed().isEmpty())
            throw db::DatabaseError(QStringLiteral("Le champ « Référence article » doit être renseigné."));
    });

    // Category 0 is left out of the list because it stands for the top of the tree: cbCat is given
    // 0 as its top value, so the categories whose NUM_MASTER_CAT is 0 form the first level.
    QCatList = kit.query(QStringLiteral("QCatList"), trDetail);
    QCatList->setSql(QStringList{QStringLiteral("select * from REF_FAC_ARTICLE_CAT"),
                                 QStringLiteral("where NUM_CAT <> 0"), QStringLiteral("order by NUM_CAT")});
    QCatList->setReadOnly(true);
    DSCatList = kit.dataSource(QStringLiteral("DSCatList"), QCatList);
    QTVA = kit.query(QStringLiteral("QTVA"), trDetail);
    QTVA->setSql(QStringList{QStringLiteral("select * from REF_FAC_TVA"), QStringLiteral("order by CODE_TVA")});
    QTVA->setReadOnly(true);
    DSTVA = kit.dataSource(QStringLiteral("DSTVA"), QTVA);
    // Holds every article's reference and label, to put a name on the components of the
    // composition. SetData has to open it before QCompose, whose lookup field searches in it.
    QAllArt = kit.query(QStringLiteral("QAllArt"), trDetail);
    QAllArt->setSql(QStringList{QStringLiteral("select REF_ART, LIBELLE_ART from REF_FAC_ARTICLE"),
                                QStringLiteral("order by LIBELLE_ART")});
    QAllArt->setReadOnly(true);

    // The composition, keyed to the article.
    QCompose = kit.query(QStringLiteral("QCompose"), trDetail);
    QCompose->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_FAC_ART_COMPOSE"),
                                 QStringLiteral("WHERE REF_ART1_COM = :REF_ART")});
    // The link to dsDetail fills :REF_ART from the current article. The same mechanism feeds
    // QVirtual and QMove, which is why their parameters bear the name of the article's field.
    QCompose->setDataSource(dsDetail);
    // A composition line is identified by the pair of composed article and component. The update
    // and delete below therefore test both old values, which lets a line change its component and
    // still be found.
    QCompose->setKeyFields(QStringLiteral("REF_ART1_COM;REF_ART2_COM"));
    upCompose = kit.updateSql(QStringLiteral("upCompose"));
    upCompose->setInsertSQL(QStringLiteral("insert into REF_FAC_ART_COMPOSE (REF_ART1_COM, REF_ART2_COM, NB_COM) "
                                           "values (:REF_ART1_COM, :REF_ART2_COM, :NB_COM)"));
    upCompose->setModifySQL(QStringLiteral("update REF_FAC_ART_COMPOSE set REF_ART1_COM = :REF_ART1_COM, "
                                           "REF_ART2_COM = :REF_ART2_COM, NB_COM = :NB_COM where REF_ART1_COM = "
                                           ":OLD_REF_ART1_COM and REF_ART2_COM = :OLD_REF_ART2_COM"));
    upCompose->setDeleteSQL(QStringLiteral("delete from REF_FAC_ART_COMPOSE where REF_ART1_COM = :OLD_REF_ART1_COM "
                                           "and REF_ART2_COM = :OLD_REF_ART2_COM"));
    QCompose->setUpdateObject(upCompose);
    // LIB_ART2_COM does not exist in the table: it is looked up by matching REF_ART2_COM with
    // REF_ART in QAllArt. It is absent from the insert and update statements for that reason; what
    // is stored is the component's reference.
    QCompose->addField(QStringLiteral("LIB_ART2_COM"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QAllArt, QStringLiteral("REF_ART2_COM"), QStringLiteral("REF_ART"), QStringLiteral("LIBELLE_ART"));
    TFormKit::addHandler(QCompose->events.afterOpen, [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NB_COM"))->setDisplayLabel(QStringLiteral("Quantité"));
    });
    // A new line is attached at once to the article on the form. The beforePost handler sets the
    // same field again, because the reference may have been typed or changed between the creation
    // of the line and its post.
    TFormKit::addHandler(QCompose->events.onNewRecord, [this](db::DataSet& row) {
        row.fieldByName(QStringLiteral("REF_ART1_COM"))->setValue(reference());
    });
    TFormKit::addHandler(QCompose->events.beforePost, [this](db::DataSet& row) {
        row.fieldByName(QStringLiteral("REF_ART1_COM"))->setValue(reference());
    });
    DSCompose = kit.dataSource(QStringLiteral("DSCompose"), QCompose);
    QVirtual = kit.query(QStringLiteral("QVirtual"), trDetail);
    // Works out how many composed articles the components in stock allow: each component's stock
    // is divided by the quantity needed, and the scarcest decides. With 10 in stock at 4 each and
    // 9 in stock at 3 each, the first allows 2 and the second 3, so the result shown is 2. The
    // left join keeps the article when it has no component; the minimum is then null and the label
    // stays blank.
    QVirtual->setSql(QStringList{
        QStringLiteral("select min((select art2.nb_stock_art from ref_fac_article art2 where art2.ref_art = "
                       "comp.ref_art2_com) / comp.nb_com) as \"NB_STOCK\""),
        QStringLiteral("from ref_fac_article art"),
        QStringLiteral("left join ref_fac_art_compose comp on comp.ref_art1_com = art.ref_art"),
        QStringLiteral("where art.ref_art = :ref_art")});
    QVirtual->setDataSource(dsDetail);
    QVirtual->setReadOnly(true);
    QMove = kit.query(QStringLiteral("QMove"), trDetail);
    // Most recent movement first. The view gives either a document number or an inventory number
    // to open from the journal, as openJournalLine() expects.
    QMove->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_REF_FAC_ART_MOVE"),
                              QStringLiteral("WHERE REF_ART_MOVE = :REF_ART"),
                              QStringLiteral("ORDER BY DATE_MOVE DESC")});
    QMove->setDataSource(dsDetail);
    QMove->setReadOnly(true);
    TFormKit::addHandler(QMove->events.afterOpen, [](db::DataSet& data) {
        // The format has two parts, the first for positive quantities and the second for negative
        // ones, so that entries and withdrawals each carry a visible sign.
        data.fieldByName(QStringLiteral("NB_ART_MOVE"))->setDisplayFormat(QStringLiteral("'+ '# ###0;'- '# ###0"));
    });
    DSMove = kit.dataSource(QStringLiteral("DSMove"), QMove);

    pcArticle = own(new QTabWidget(panForm));
    pcArticle->setObjectName(QStringLiteral("pcArticle"));
    pcArticle->setTabPosition(QTabWidget::West);
    tsArticle = new QWidget(pcArticle);
    tsDetail = new QWidget(pcArticle);
    tsComposition = new QWidget(pcArticle);
    pcArticle->addTab(tsArticle, QStringLiteral("Article"));
    pcArticle->addTab(tsDetail, QStringLiteral("Détail"));
    pcArticle->addTab(tsComposition, QStringLiteral("Composition"));
    // Connected after the tabs are added: adding the first tab already makes it current and emits
    // currentChanged, which would run ChangePage() while the controls of the pages do not exist
    // yet.
    connect(pcArticle, &QTabWidget::currentChanged, this, [this] { ChangePage(); });

    const auto edit = [&](QWidget* page, const char* name, const char* column) {
        auto* made = own(new ui::DBEdit(page));
        made->setObjectName(QLatin1String(name));
        made->setDataSource(dsDetail);
        made->setDataField(QLatin1String(column));
        return made;
    };
    const auto check = [&](QWidget* page, const char* name, const QString& text, const char* column) {
        auto* made = own(new ui::DBCheckBox(text, page));
        made->setObjectName(QLatin1String(name));
        made->setDataSource(dsDetail);
        made->setDataField(QLatin1String(column));
        return made;
    };

    edRef = edit(tsArticle, "edRef", "REF_ART");
    // The same limit as in the beforePost handler of QDetail; the two must change together, as
    // must those of the label and the unit.
    edRef->setMaxLength(50);
    cbCat = own(new ui::TreeLookupCombo(tsArticle));
    cbCat->setObjectName(QStringLiteral("cbCat"));
    cbCat->setListSource(DSCatList);
    cbCat->setKeyField(QStringLiteral("NUM_CAT"));
    cbCat->setParentField(QStringLiteral("NUM_MASTER_CAT"));
    cbCat->setListField(QStringLiteral("LIBELLE_CAT"));
    cbCat->setImageField(QStringLiteral("ICON_CAT"));
    cbCat->setTopValue(0);
    cbCat->setDataSource(dsDetail);
    cbCat->setDataField(QStringLiteral("NUM_CAT_ART"));
    edLibelle = edit(tsArticle, "edLibelle", "LIBELLE_ART");
    edLibelle->setMaxLength(50);
    edMontantHT = edit(tsArticle, "edMontantHT", "MONTANT_UNIT_HT_ART");
    edAchatHT = edit(tsArticle, "edAchatHT", "MONTANT_ACHAT_HT_ART");
    cbTVA = own(new ui::DBLookupComboBox(tsArticle));
    cbTVA->setObjectName(QStringLiteral("cbTVA"));
    cbTVA->setListSource(DSTVA);
    cbTVA->setKeyField(QStringLiteral("CODE_TVA"));
    cbTVA->setListField(QStringLiteral("VAL_TVA"));
    cbTVA->setDataSource(dsDetail);
    cbTVA->setDataField(QStringLiteral("CODE_TVA_ART"));
    edUnite = edit(tsArticle, "edUnite", "UNITE_ART");
    edUnite->setMaxLength(10);
    ckDispo = check(tsArticle, "ckDispo", QStringLiteral("Disponible du"), "DISPO_ART");
    edDateDeb = own(new ui::DBDateEdit(tsArticle));
    edDateDeb->setObjectName(QStringLiteral("edDateDeb"));
    edDateDeb->setDataSource(dsDetail);
    edDateDeb->setDataField(QStringLiteral("DATE_DEB_ART"));
    edDateFin = own(new ui::DBDateEdit(tsArticle));
    edDateFin->setObjectName(QStringLiteral("edDateFin"));
    edDateFin->setDataSource(dsDetail);
    edDateFin->setDataField(QStringLiteral("DATE_FIN_ART"));
    edObs = own(new ui::DBMemo(tsArticle));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(dsDetail);
    edObs->setDataField(QStringLiteral("OBS_ART"));
    edMontantTTC = edit(tsArticle, "edMontantTTC", "MONTANT_UNIT_TTC_ART");
    edAchatTTC = edit(tsArticle, "edAchatTTC", "MONTANT_ACHAT_TTC_ART");
    // The amounts including tax come from the view and are not in the written columns, so typing
    // in them would have no effect on the article.
    for (ui::DBEdit* readOnly : {edMontantTTC, edAchatTTC}) {
        readOnly->setReadOnly(true);
        readOnly->setStyleSheet(QString::fromLatin1(InfoStyle));
    }
    auto* dispo = new QHBoxLayout;
    dispo->addWidget(ckDispo);
    dispo->addWidget(edDateDeb);
    dispo->addWidget(new QLabel(QStringLiteral("au"), tsArticle));
    dispo->addWidget(edDateFin);
    dispo->addStretch(1);
    auto* articleForm = new QFormLayout(tsArticle);
    articleForm->addRow(QStringLiteral("Référence article"), edRef);
    articleForm->addRow(QStringLiteral("Catégorie"), cbCat);
    articleForm->addRow(QStringLiteral("Désignation"), edLibelle);
    articleForm->addRow(QStringLiteral("Montant unit. HT"), edMontantHT);
    articleForm->addRow(QStringLiteral("Montant unit. achat HT"), edAchatHT);
    articleForm->addRow(QStringLiteral("TVA"), cbTVA);
    articleForm->addRow(QStringLiteral("Unité"), edUnite);
    articleForm->addRow(QString(), dispo);
    articleForm->addRow(QStringLiteral("Observations"), edObs);
    articleForm->addRow(QStringLiteral("Montant unit. TTC"), edMontantTTC);
    articleForm->addRow(QStringLiteral("Montant unit. achat TTC"), edAchatTTC);

    gbCompta = own(new QGroupBox(QStringLiteral(" Comptabilité "), tsDetail));
    edCptGest = edit(gbCompta, "edCptGest", "CODE_CPT_GEST_ART");
    edCptTva = edit(gbCompta, "edCptTva", "CODE_CPT_TVA_ART");
    auto* compta = new QFormLayout(gbCompta);
    compta->addRow(QStringLiteral("Code compte de gestion"), edCptGest);
    compta->addRow(QStringLiteral("Code compte TVA"), edCptTva);
    gbStock = own(new QGroupBox(QStringLiteral(" Stock "), tsDetail));
    ckStock = check(gbStock, "ckStock", QStringLiteral("Gérer un stock"), "STOCK_ART");
    // clicked is emitted when the user acts on the box, not when the data sets it. Loading a
    // record therefore does not pass through here, and afterRead() has to call stockState()
    // itself.
    connect(ckStock, &QCheckBox::clicked, this, [this] { stockState(); });
    lbAlerte = new QLabel(QStringLiteral("Alerter quand le stock est égale à :"), gbStock);
    edAlerte = edit(gbStock, "edAlerte", "ALERTE_STOCK_ART");
    lbNbStock = new QLabel(QStringLiteral("Nombre en stock"), gbStock);
    edNbStock = edit(gbStock, "edNbStock", "NB_STOCK_ART");
    edNbStock->setReadOnly(true);
    btGerer = kit.button(gbStock, QStringLiteral("btGerer"), QStringLiteral("Gérer"), TFormKit::kNoImage);
    connect(btGerer, &QPushButton::clicked, this, [this] { btGererClick(); });
    auto* stock = new QGridLayout(gbStock);
    stock->addWidget(ckStock, 0, 0, 1, 2);
    stock->addWidget(lbAlerte, 1, 0);
    stock->addWidget(edAlerte, 1, 1);
    stock->addWidget(lbNbStock, 2, 0);
    stock->addWidget(edNbStock, 2, 1);
    stock->addWidget(btGerer, 2, 2);
    gbJournal = own(new QGroupBox(QStringLiteral(" Journal des mouvements "), tsDetail));
    gridMove = own(new TBMDBGrid(gbJournal));
    gridMove->setObjectName(QStringLiteral("gridMove"));
    gridMove->setProperty(TRUOForm::RowsFixedProperty, true);
    const std::pair<const char*, const char*> moveColumns[] = {
        {"DATE_MOVE", "Date"},           {"NB_ART_MOVE", "Mouvement"}, {"LIB_TYPE_MOVE", "Type de mouvement"},
        {"NUM_COM_MOVE", "N° de pièce"}, {"LIB_COM_MOVE", "Libellé"},  {"CONS_MOD_MOVE", "Agent"},
        {"OBS_MOVE", "Observation"}};
    for (const auto& [field, title] : moveColumns) {
        TDBGColumn* added = gridMove->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->SetWidth(110);
    }
    gridMove->SetDataSource(DSMove);
    gridMove->SetReadOnly(true);
    gridMove->OnDblClick = [this](TCustomMDBGrid*) { openJournalLine(); };
    (new QVBoxLayout(gbJournal))->addWidget(gridMove);
    auto* detail = new QVBoxLayout(tsDetail);
    detail->addWidget(gbCompta);
    detail->addWidget(gbStock);
    detail->addWidget(gbJournal, 1);

    gridCompose = own(new TBMDBGrid(tsComposition));
    gridCompose->setObjectName(QStringLiteral("gridCompose"));
    const std::pair<const char*, const char*> composeColumns[] = {{"LIB_ART2_COM", "Désignation"},
                                                                  {"NB_COM", "Quantité"}};
    for (const auto& [field, title] : composeColumns) {
        TDBGColumn* added = gridCompose->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->SetWidth(field == QLatin1String("NB_COM") ? 90 : 260);
    }
    gridCompose->SetDataSource(DSCompose);
    gridCompose->OnDblClick = [this](TCustomMDBGrid*) { openComponent(); };
    ckCompose = check(tsComposition, "ckCompose", QStringLiteral("Article composé"), "COMPOSE_ART");
    // As with ckStock, this answers the user's click alone; after a load, compositionState() is
    // reached through stockState().
    connect(ckCompose, &QCheckBox::clicked, this, [this] { compositionState(); });
    lbVirtuel = new QLabel(QStringLiteral("Stock virtuel :"), tsComposition);
    lbVirtuelValue = kit.label(tsComposition, QStringLiteral("lbVirtuelValue"), QString());
    auto* virtualRow = new QHBoxLayout;
    virtualRow->addWidget(ckCompose);
    virtualRow->addStretch(1);
    virtualRow->addWidget(lbVirtuel);
    virtualRow->addWidget(lbVirtuelValue);
    auto* composition = new QVBoxLayout(tsComposition);
    composition->addLayout(virtualRow);
    composition->addWidget(gridCompose, 1);

    (new QVBoxLayout(panForm))->addWidget(pcArticle);
}

// Gives an empty string when no article is loaded, which the callers take as nothing to work on.
// While the article is being edited it returns the reference as it stands in the record, possibly
// not yet saved.
QString TFAM002G::reference() const
{
    if (!QDetail->active() || QDetail->isEmpty())
        return {};
    return QDetail->fieldByName(QStringLiteral("REF_ART"))->asString();
}

// Reads a 0 or 1 column of the article; no record, or any value other than 1, counts as false. It
// sees the record, where the state methods see the check boxes, so it is meant to be asked after a
// post.
bool TFAM002G::flag(const char* column) const
{
    return QDetail->active() && !QDetail->isEmpty() && QDetail->fieldByName(QLatin1String(column))->asInteger() == 1;
}

// Closing and reopening the lists picks up categories, rates and articles added since the form
// last loaded. They come before the base class's SetData so that the combos and the lookup field
// have their rows when the record arrives, and fetchAll() brings each list in whole. afterRead()
// comes last because it needs the record.
void TFAM002G::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    QCatList->close();
    QCatList->open();
    QCatList->fetchAll();
    QTVA->close();
    QTVA->open();
    QTVA->fetchAll();
    QAllArt->close();
    QAllArt->open();
    QAllArt->fetchAll();
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    afterRead();
}

// Brings everything that depends on the article in line with the record. It runs after a load and
// after a save that keeps the form open.
void TFAM002G::afterRead()
{
    // The title takes the article's label in edit mode only; in another mode the window keeps the
    // title it had.
    if (QDetail->active() && !QDetail->isEmpty() && FEditMode == ruEdit)
        setWindowTitle(QDetail->fieldByName(QStringLiteral("LIBELLE_ART"))->asString());
    // Closing first makes each query run again with the current reference and fresh rows. This has
    // to come before stockState(), since compositionState() reads the result of QVirtual.
    for (db::Query* linked : {QCompose, QVirtual, QMove}) {
        linked->close();
        linked->open();
    }
    stockState();
}

// Enables the alert threshold and the stock figure according to the stock box. It ends with
// compositionState() because the movement button and the journal depend on both boxes; calling
// that one alone is enough when only the composition box changes.
void TFAM002G::stockState()
{
    const bool stocked = ckStock->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{lbAlerte, edAlerte, lbNbStock, edNbStock})
        control->setEnabled(stocked);
    edAlerte->setStyleSheet(QString::fromLatin1(stocked ? WhiteStyle : GreyStyle));
    edNbStock->setStyleSheet(QString::fromLatin1(stocked ? InfoStyle : GreyStyle));
    compositionState();
}

void TFAM002G::compositionState()
{
    const bool composed = ckCompose->isChecked();
    const bool stocked = ckStock->isChecked();
    gridCompose->setEnabled(composed);
    gridCompose->setStyleSheet(QString::fromLatin1(composed ? WhiteStyle : GreyStyle));
    lbVirtuel->setEnabled(composed);
    lbVirtuelValue->setEnabled(composed);
    lbVirtuelValue->setStyleSheet(QString::fromLatin1(composed ? InfoStyle : GreyStyle));
    // A closed or empty query gives a null value and so a blank label, not a 0 that would read as
    // an empty stock. Ticking the box does not run the query again: the figure is the one of the
    // last afterRead().
    const QVariant virtualStock = QVirtual->active() && !QVirtual->isEmpty()
        ? QVirtual->fieldByName(QStringLiteral("NB_STOCK"))->value()
        : QVariant();
    // Rounded down, since a fraction of a composed article cannot be assembled: 2.5 shows as 2.
    lbVirtuelValue->setText(virtualStock.isNull() ? QString() : QString::number(std::floor(virtualStock.toDouble())));
    // A composed article's stock is its components': it makes no movement.
    btGerer->setEnabled(stocked && !composed && btEnregDet->isEnabled());
    gridMove->setEnabled(stocked && !composed);
}

// Posts pending edits first, so that flag() and reference() below see what the user has just
// entered. The base class's SaveData comes after the cleanup, and the linked queries are read
// again only when the form stays open.
void TFAM002G::SaveData(bool mStay)
{
    PostAllDataset();
    // An article that is not composed keeps no composition.
    if (QDetail->active() && !QDetail->isEmpty() && !flag("COMPOSE_ART") && !reference().isEmpty()) {
        // The deletion goes through trDetail, the transaction of QCompose, and not through that
        // query's own rows. QCompose still holds the deleted lines until afterRead() reopens it.
        trDetail->ensureStarted();
        db::Statement remove(TFormKit::runDatabase(), trDetail);
        remove.prepare(QStringLiteral("delete from REF_FAC_ART_COMPOSE where REF_ART1_COM = ?"));
        remove.setParam(0, reference());
        remove.execute();
    }
    TFMainDetData::SaveData(mStay);
    if (mStay)
        afterRead();
}

// Saves before opening the dialog, so that the movements refer to an article already stored under
// its present reference. If that save throws, the dialog does not open.
void TFAM002G::btGererClick()
{
    SaveData(true);
    const QString article = reference();
    if (article.isEmpty())
        return;
    {
        // The inner block destroys the dialog before the second save. That save runs whatever way
        // the dialog was closed, and its afterRead() reloads the journal and the virtual stock.
        TFAM002H dialog(this);
        dialog.FREF_ART = article;
        movementDialogRunner()(dialog);
    }
    SaveData(true);
}

// Opens the component of the current line in a TFAM002G of its own. The key is the reference, a
// text, hence CreateUAM002G where the journal's documents are opened by number through
// CreateDetData. The new form receives the same parent list as this one.
void TFAM002G::openComponent()
{
    if (!QCompose->active() || QCompose->isEmpty())
        return;
    const QString component = QCompose->fieldByName(QStringLiteral("REF_ART2_COM"))->asString();
    if (component.isEmpty())
        return;
    const QString label = QCompose->fieldByName(QStringLiteral("LIB_ART2_COM"))->asString();
    TFormFactory::instance().CreateUAM002G(QStringLiteral("TFAM002G"), component, QStringLiteral("REF_ART"),
                                           FFormParent, QStringLiteral("AM002G"), QStringLiteral("AM002-G:") + label,
                                           kImage, false);
}

// Opens what caused the movement: the document if the line has one, otherwise the inventory. When
// both numbers are present the document wins; when neither is, the double click does nothing.
void TFAM002G::openJournalLine()
{
    if (!QMove->active() || QMove->isEmpty())
        return;
    db::Field* document = QMove->fieldByName(QStringLiteral("NUM_COM_MOVE"));
    db::Field* inventory = QMove->fieldByName(QStringLiteral("NUM_INV_MOVE"));
    if (!document->isNull())
        TFormFactory::instance().CreateDetData(QStringLiteral("TFAM002B"), document->asInteger(),
                                               QStringLiteral("NUM_COM"), nullptr, QStringLiteral("AM002B"),
                                               QStringLiteral("AM002-B:")
                                                   + QMove->fieldByName(QStringLiteral("LIB_COM_MOVE"))->asString(),
                                               146, true, true, 0, QString());
    else if (!inventory->isNull())
        TFormFactory::instance().CreateDetData(QStringLiteral("TFAM002J"), inventory->asInteger(),
                                               QStringLiteral("NUM_INV"), nullptr, QStringLiteral("AM002J"),
                                               QStringLiteral("AM002-J:")
                                                   + QMove->fieldByName(QStringLiteral("LIB_INV_MOVE"))->asString(),
                                               147, true, true, 0, QString());
}
