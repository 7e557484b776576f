/*
 * Drives the detail window of one follow-up, a row of GEN_SUIVI_INDIV bound to a header and to
 * pages for attribute values, notes, deadlines, desk and documents. Opening the record runs
 * QDetailAfterOpen, which fills the defaults, reads the lists and applies the rules of the type
 * and the rights of the user. The other pages read their data when pageChanged passes them to
 * loadPage. SaveData posts the pending rows, writes the attribute values in the window's
 * transaction and lets the base class finish. The flags m_opening, m_filling and m_changingPage
 * keep handlers from answering changes made by the code itself.
 */
#include "modules/dossiers/UAM024F.h"

#include "modules/contacts/UFrmBureau.h"
#include "modules/contacts/UFrmRTF.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/contacts/UfrmFiles.h"
#include "modules/dossiers/UAM024G.h"
#include "modules/dossiers/UFollowUpAttrValues.h"
#include "modules/dossiers/UFrmTableAttr.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UStringClean.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/text/french_date.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_rich_edit.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The columns handed to upDetail for its statements. The three stamps shown in the maintenance box
// (DATE_CRE_SUIV, DATE_MOD_SUIV, CONS_MOD_SUIV) are absent, so they are displayed without being
// written from here. A new editable box needs its column in this list too.
const QStringList kWrittenColumns = {
    QStringLiteral("NUM_SUIV"),           QStringLiteral("DATE_DEB_SUIV"),      QStringLiteral("DATE_FIN_SUIV"),
    QStringLiteral("NUM_CONS_SUIV"),      QStringLiteral("NUM_ACT_SUIV"),       QStringLiteral("NUM_INDIV_SUIV"),
    QStringLiteral("SEQ_INDIV_SUIV"),     QStringLiteral("NUM_ADM_SUIV"),       QStringLiteral("OBS_SUIV"),
    QStringLiteral("NUM_MOTIF_FIN_SUIV"), QStringLiteral("NUM_NEW_SUIV"),       QStringLiteral("COMMENTAIRE_1_SUIV"),
    QStringLiteral("COMMENTAIRE_2_SUIV"), QStringLiteral("COMMENTAIRE_3_SUIV"), QStringLiteral("COMMENTAIRE_4_SUIV"),
    QStringLiteral("COMMENTAIRE_5_SUIV"), QStringLiteral("COMMENTAIRE_6_SUIV"), QStringLiteral("COMMENTAIRE_7_SUIV"),
    QStringLiteral("COMMENTAIRE_8_SUIV"), QStringLiteral("COMMENTAIRE_9_SUIV"), QStringLiteral("COMMENTAIRE_10_SUIV")};

// NUM_SUIVI_ECH ties a deadline to its follow-up and has no grid column; the beforePost handler
// fills it, which is why it must be among the written columns.
const QStringList kDeadlineColumns = {QStringLiteral("NUM_ECH"),         QStringLiteral("NUM_SUIVI_ECH"),
                                      QStringLiteral("DATE_ECH"),        QStringLiteral("REALISE_ECH"),
                                      QStringLiteral("LIBELLE_ECH"),     QStringLiteral("DATE_REALISE_ECH"),
                                      QStringLiteral("OBSERVATION_ECH"), QStringLiteral("PIECE_ECH")};
// As for the deadlines, NUM_SUIV_PT is the link to the follow-up and is filled before each post
// rather than typed.
const QStringList kNoteColumns = {
    QStringLiteral("NUM_PT"), QStringLiteral("NUM_SUIV_PT"), QStringLiteral("DATE_PT"), QStringLiteral("LIBELLE_PT"),
    QStringLiteral("OBS_PT"), QStringLiteral("ECHEANCE_PT"), QStringLiteral("PIECE_PT")};

// Field names of memAttr, used again by the grid columns, FilterAttr and attrAfterPost. kDonnee
// keeps the bare label that goes back to m_attr, while kCalcDonnee holds the same label followed
// by " : " for display.
const QString kDonnee = QStringLiteral("Donnée");
const QString kValeur = QStringLiteral("Valeur");
const QString kUnit = QStringLiteral("Unit");
const QString kNumModDon = QStringLiteral("NUM_MOD_DON");
const QString kOnglet = QStringLiteral("Onglet");
const QString kValRef = QStringLiteral("ValRef");
const QString kCalcDonnee = QStringLiteral("calc_donnee");

// The end reason that switches the follow-up to another one.
constexpr int kSwitchReason = 910003;

// Gives an update object its write statements and the select that reads one row back. For the
// table GEN_SUIVI_INDIV_ECH and the key NUM_ECH the latter is "select * from GEN_SUIVI_INDIV_ECH
// where NUM_ECH = :NUM_ECH": the parameter carries the name of the key column.
void setUpdates(db::UpdateSQL* update, const QString& table, const QString& key, const QStringList& columns)
{
    update->setTableStatements(table, {key}, columns);
    update->setRefreshSQL(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + key
                          + QStringLiteral(" = :") + key);
}

// Adds an empty page; the order of the calls is the order of the tabs. The rest of the code finds
// a page by its pointer and indexOf, so tabs can be reordered without touching it.
QWidget* page(QTabWidget* pages, const QString& name, const QString& title)
{
    auto* made = new QWidget(pages);
    made->setObjectName(name);
    pages->addTab(made, title);
    return made;
}

// Reads a field without having to check the data set first. A null pointer, a closed data set, an
// unknown column and a null value all come back as a null QVariant, so a misspelt column name
// looks just like an empty field.
QVariant fieldValue(db::DataSet* data, const QString& name)
{
    if (!data || !data->active())
        return {};
    db::Field* field = data->findField(name);
    return field ? field->value() : QVariant();
}

} // namespace

QString TFAM024F::histoQuestion()
{
    return QStringLiteral("Vous allez créer une fiche historique de l'individu et le lier à ce suivi\r\n\r\n"
                          "Poursuivre ?");
}

// Background of a deadline's date. With today the 12th, a deadline of the 11th not done is orange,
// and one of the 12th is still green because the comparison is strict. Once done, it takes the
// grey of the palette whatever its date. A null "done" value counts as not done, as does any
// number other than 1.
QColor TFAM024F::deadlineColor(const QDate& due, const QVariant& realise, const QDate& today)
{
    const bool done = !realise.isNull() && realise.toInt() == 1;
    if (due < today && !done)
        return QColor(255, 128, 64); // 4227327
    if (done)
        return QApplication::palette().color(QPalette::Inactive, QPalette::Mid);
    return QColor(128, 255, 128); // 8454016
}

TFAM024F::TFAM024F(QWidget* parent) : TFMainDetData(parent)
{
    // The order matters: the header makes data sources on the queries of buildData, buildAttrPage
    // fills the tsDonnees page that buildHeader creates, and buildSatellites puts its grids on
    // tsEch and tsComment.
    buildData();
    buildHeader();
    buildAttrPage();
    buildSatellites();
    // Enter does not save: the grids of the window post their row with it.
    btEnregDet->setDefault(false);
    btEnregDet->setAutoDefault(false);
    btOk->hide();
    resize(900, 620);
}

TFAM024F::~TFAM024F() = default;

void TFAM024F::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_SUIVI_INDIV"),
                                QStringLiteral("where NUM_SUIV=:pNUM_SUIV")});
    QDetail->setKeyFields(QStringLiteral("NUM_SUIV"));
    // The number is drawn when the row is posted, so a new follow-up has a null NUM_SUIV until its
    // first save. numSuiv() then answers -1, and loadPage and lierDossier stop on that value.
    QDetail->setGenerator(QStringLiteral("NUM_SUIV"), QStringLiteral("INC_NUM_SUIVI"), db::GeneratorMode::OnPost);
    setUpdates(upDetail, QStringLiteral("GEN_SUIVI_INDIV"), QStringLiteral("NUM_SUIV"), kWrittenColumns);
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet&) { QDetailAfterOpen(); });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });
    TFormKit::addHandler(QDetail->events.afterScroll, [this](db::DataSet&) { refreshDBText(); });
    // The pages of the type follow the record each time it enters edit state.
    TFormKit::addHandler(QDetail->events.afterEdit, [this](db::DataSet&) {
        // During the opening the end rules may themselves start an edit; QDetailAfterOpen applies
        // the page settings on its own, so the handler stays out of it.
        if (!m_opening)
            ApplyPageSettings();
    });
    // The band above the pages: the type's label, ": ", the contact as its box shows it.
    QDetail->addField(QStringLiteral("calc_ID_Suivi"), db::FieldType::String, 150, db::FieldKind::Calculated);
    // Builds the text of the band from the two lists already in memory. A type "Audit" with a
    // contact "A" in town "B" gives "Audit: A B"; without a town it gives "Audit: A" with no
    // trailing space, and without a contact the text stops after the colon.
    TFormKit::addHandler(QDetail->events.onCalcFields, [this](db::DataSet& data) {
        const auto label = [](db::Query* list, const char* key, const QVariant& value, const char* shown) {
            // The record can be calculated before its lists are open. An empty text is given then,
            // and the band is refreshed once they are.
            if (value.isNull() || !list->active())
                return QString();
            return list->lookup(QLatin1String(key), {value}, QLatin1String(shown)).toString();
        };
        const QVariant type = data.fieldByName(QStringLiteral("NUM_ACT_SUIV"))->value();
        const QVariant contact = data.fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->value();
        QString person = label(QIndiv, "NUM_ADR", contact, "NOM_ADR");
        const QString town = label(QIndiv, "NUM_ADR", contact, "ADRESSE4_ADR");
        if (!person.isEmpty() && !town.isEmpty())
            person += u' ' + town;
        // The cut at 150 characters matches the size given to the calculated field above.
        data.fieldByName(QStringLiteral("calc_ID_Suivi"))
            ->setValue(
                (label(QActivite, "NUM_REF_SP", type, "LIBELLE_REF_SP") + QStringLiteral(": ") + person).left(150));
    });

    // Makes a read-only list that reads in the window's own transaction, so it sees what the
    // window has written but not yet committed. A tag of 0 means that no tag is set.
    const auto reference = [&kit, this](const QString& name, const QStringList& sql, int tag) {
        db::Query* query = kit.query(name, trDetail);
        query->setSql(sql);
        query->setReadOnly(true);
        if (tag)
            ui::ComponentList::setTag(query, tag);
        return query;
    };
    // Loaded with the record, but never fetched whole: a contact list can be long.
    QIndiv = reference(QStringLiteral("QIndiv"),
                       {QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                        QStringLiteral("where num_adr = :num_indiv_suiv"), QStringLiteral("order by NOM_ADR")},
                       126);
    // No code here sets num_indiv_suiv: the parameter bears the name of a column of the record and
    // takes its value through this data source. The other queries given dsDetail work the same
    // way, so renaming a parameter breaks the link.
    QIndiv->setDataSource(dsDetail);
    QActivite =
        reference(QStringLiteral("QActivite"),
                  {QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                   QStringLiteral("where NUM_CAT_REF_SP=900"), QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")},
                  0);
    // This is just the starting statement. QDetailAfterOpen passes the query to GetSQLCons with
    // the right of the type and the current adviser before opening it.
    QCons = reference(QStringLiteral("QCons"), {QStringLiteral("select * from V_GEN_CONSEILLER")}, 125);
    QRefFinSuiv =
        reference(QStringLiteral("QRefFinSuiv"),
                  {QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                   QStringLiteral("where NUM_CAT_REF_SP=910"), QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")},
                  0);
    // The follow-ups this one may switch to: those of the same contact, itself excluded. The
    // coalesce calls are needed because joining a null with || gives null in SQL: the type "Audit"
    // without a number still reads "Audit:", and with the number 12 it reads "Audit:12".
    QRefNewSuiv =
        reference(QStringLiteral("QRefNewSuiv"),
                  {QStringLiteral("select V.*, cast(coalesce(LIB_ACT_SUIV, '') || ':' || "
                                  "coalesce(NUM_ADM_SUIV, '') as varchar(120)) as LIB_BASCULE"),
                   QStringLiteral("from V_GEN_SUIV_ALL V"), QStringLiteral("where NUM_INDIV_SUIV=:NUM_INDIV_SUIV"),
                   QStringLiteral("and NUM_SUIV<>:NUM_SUIV"), QStringLiteral("order by LIB_ACT_SUIV")},
                  0);
    QRefNewSuiv->setDataSource(dsDetail);
    // The settings of the type, read from REF_SUIVI. ApplyPageSettings takes the visible pages
    // from them and loadDeadlineLabels checks the deadline flag there.
    QOnglets = reference(QStringLiteral("QOnglets"),
                         {QStringLiteral("select *"), QStringLiteral("from REF_SUIVI"),
                          QStringLiteral("where NUM_ACT_SUIV=:NUM_ACT_SUIV")},
                         0);
    QOnglets->setDataSource(dsDetail);

    QEchSuiv = kit.query(QStringLiteral("QEchSuiv"), trDetail);
    QEchSuiv->setSql({QStringLiteral("select *"), QStringLiteral("from GEN_SUIVI_INDIV_ECH"),
                      QStringLiteral("where NUM_SUIVI_ECH=:NUM_SUIV"),
                      QStringLiteral("order by DATE_ECH DESC,NUM_ECH")});
    QEchSuiv->setDataSource(dsDetail);
    QEchSuiv->setKeyFields(QStringLiteral("NUM_ECH"));
    QEchSuiv->setGenerator(QStringLiteral("NUM_ECH"), QStringLiteral("INC_NUM_ECH"), db::GeneratorMode::OnPost);
    upEch = kit.updateSql(QStringLiteral("upEch"));
    setUpdates(upEch, QStringLiteral("GEN_SUIVI_INDIV_ECH"), QStringLiteral("NUM_ECH"), kDeadlineColumns);
    QEchSuiv->setUpdateObject(upEch);
    // A posted row goes to the cache first, and afterPost applies it at once within trDetail. It
    // becomes final with the commit of that transaction, together with the follow-up.
    QEchSuiv->setCachedUpdates(true);
    ui::ComponentList::setTag(QEchSuiv, 125);
    // The user sees neither the link nor a null in the tick box, so both are settled here. Without
    // the link the row would not come back, since the query selects on NUM_SUIVI_ECH; 0 is the
    // unticked value set on the grid column.
    QEchSuiv->events.beforePost = [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_SUIVI_ECH"))->setValue(numSuiv());
        if (data.fieldByName(QStringLiteral("REALISE_ECH"))->isNull())
            data.fieldByName(QStringLiteral("REALISE_ECH"))->setValue(0);
    };
    // Deletions wait for the follow-up's save, so that closing without saving brings them back.
    QEchSuiv->events.afterPost = [this](db::DataSet& data) { ApplyUpdates(data); };

    QSuivPt = kit.query(QStringLiteral("QSuivPt"), trDetail);
    QSuivPt->setSql({QStringLiteral("select *"), QStringLiteral("from GEN_SUIVI_INDIV_PT"),
                     QStringLiteral("where NUM_SUIV_PT=:NUM_SUIV"), QStringLiteral("order by DATE_PT DESC,NUM_PT")});
    QSuivPt->setDataSource(dsDetail);
    QSuivPt->setKeyFields(QStringLiteral("NUM_PT"));
    QSuivPt->setGenerator(QStringLiteral("NUM_PT"), QStringLiteral("INC_NUM_PT"), db::GeneratorMode::OnPost);
    upPt = kit.updateSql(QStringLiteral("upPt"));
    setUpdates(upPt, QStringLiteral("GEN_SUIVI_INDIV_PT"), QStringLiteral("NUM_PT"), kNoteColumns);
    QSuivPt->setUpdateObject(upPt);
    QSuivPt->setCachedUpdates(true);
    ui::ComponentList::setTag(QSuivPt, 125);
    // Same link as for the deadlines: a note posted without NUM_SUIV_PT would not match the
    // query's where clause when it is read again.
    QSuivPt->events.beforePost = [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_SUIV_PT"))->setValue(numSuiv());
    };
    QSuivPt->events.afterPost = [this](db::DataSet& data) { ApplyUpdates(data); };

    // The usual deadline labels of the type. They feed the drop-down of the label column through
    // loadDeadlineLabels.
    QSuivAct = reference(QStringLiteral("QSuivAct"),
                         {QStringLiteral("select *"), QStringLiteral("from REF_MODELE_ECH"),
                          QStringLiteral("where ACTIVITE_ECH=:NUM_ACT_SUIV"),
                          QStringLiteral("order by ORDER_ECH,LIBELLE_ECH")},
                         125);
    QSuivAct->setDataSource(dsDetail);
    // The captions of the ten comment tabs, kept per type. The comments themselves are columns of
    // the follow-up, COMMENTAIRE_1_SUIV to COMMENTAIRE_10_SUIV.
    QComment = reference(QStringLiteral("QComment"),
                         {QStringLiteral("select  LIB_COMM_1_SUIV, LIB_COMM_2_SUIV, LIB_COMM_3_SUIV, LIB_COMM_4_SUIV,"),
                          QStringLiteral("LIB_COMM_5_SUIV, LIB_COMM_6_SUIV, LIB_COMM_7_SUIV, LIB_COMM_8_SUIV,"),
                          QStringLiteral("LIB_COMM_9_SUIV, LIB_COMM_10_SUIV"), QStringLiteral("from ref_suivi"),
                          QStringLiteral("where NUM_ACT_SUIV=:NUM_ACT_SUIV")},
                         125);
    QComment->setDataSource(dsDetail);
    QIndividu = reference(QStringLiteral("QIndividu"),
                          {QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                           QStringLiteral("where num_adr = :PNUM_ADR"), QStringLiteral("order by NOM_ADR")},
                          125);
    // -1 stands for "no contact" until placeAttrEditor sets the key of the current value; it uses
    // the same -1 when that key is null.
    QIndividu->setParam(QStringLiteral("PNUM_ADR"), -1);

    // A second transaction, given its database when btHistoClick runs. Committing it leaves the
    // pending work of trDetail untouched.
    trHisto = kit.transaction(QStringLiteral("trHisto"));
    // The attribute values share trDetail with the record, so a failed save cannot leave one
    // committed without the other.
    m_attr = std::make_unique<TFollowUpAttrValues>(*trDetail->database(), *trDetail);
}

void TFAM024F::buildHeader()
{
    const TFormKit kit(this);
    // The name of the source is that of the query with its first letter replaced: "QIndiv" gives
    // "DSIndiv".
    const auto sourceOf = [&kit](db::Query* query) {
        return kit.dataSource(QStringLiteral("DS") + query->objectName().mid(1), query);
    };
    const auto edit = [this](QWidget* parent, const QString& name, const QString& column) {
        auto* made = own(new ui::DBEdit(parent));
        made->setObjectName(name);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    // Ties two data sets together: the choices come from the list source, and the key of the
    // chosen row goes to a column of the record. Several columns can be shown, separated by
    // semicolons, as for the name and town of a contact.
    const auto lookup = [this](QWidget* parent, const QString& name, db::DataSource* list, const QString& key,
                               const QString& shown, const QString& column) {
        auto* combo = own(new ui::DBLookupComboBox(parent));
        combo->setObjectName(name);
        combo->setListSource(list);
        combo->setKeyField(key);
        combo->setListField(shown);
        combo->setDataSource(dsDetail);
        combo->setDataField(column);
        return combo;
    };
    const auto date = [this](QWidget* parent, const QString& name, const QString& column) {
        auto* made = own(new ui::DBDateEdit(parent));
        made->setObjectName(name);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };

    auto* column = new QVBoxLayout(panForm);
    DBText1 = kit.label(panForm, QStringLiteral("DBText1"), QString());
    DBText1->setTextFormat(Qt::PlainText);
    QFont bold = DBText1->font();
    bold.setBold(true);
    DBText1->setFont(bold);
    column->addWidget(DBText1);
    pgSuivi = own(new QTabWidget(panForm));
    pgSuivi->setObjectName(QStringLiteral("pgSuivi"));
    pgSuivi->setTabPosition(QTabWidget::West);
    tsSuivi = page(pgSuivi, QStringLiteral("tsSuivi"), QStringLiteral("Suivi"));
    tsDonnees = page(pgSuivi, QStringLiteral("tsDonnees"), QStringLiteral("Données"));
    tsComment = page(pgSuivi, QStringLiteral("tsComment"), QStringLiteral("Notes"));
    tsEch = page(pgSuivi, QStringLiteral("tsEch"), QStringLiteral("Echéances"));
    tsBureau = page(pgSuivi, QStringLiteral("tsBureau"), QStringLiteral("Bureau"));
    TSDoc = page(pgSuivi, QStringLiteral("TSDoc"), QStringLiteral("Documents"));
    // Shown once the type's page settings are applied.
    pgSuivi->hide();
    column->addWidget(pgSuivi, 1);
    // pageChanged goes back to this page when a change is refused, so it needs a value before the
    // first signal. The connection below comes after the tabs are added, which keeps their
    // creation from being taken for a page change.
    m_currentPage = tsSuivi;
    connect(pgSuivi, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    auto* grid = new QGridLayout(tsSuivi);
    int row = 0;
    edIndiv = lookup(tsSuivi, QStringLiteral("edIndiv"), sourceOf(QIndiv), QStringLiteral("NUM_ADR"),
                     QStringLiteral("NOM_ADR;ADRESSE4_ADR"), QStringLiteral("NUM_INDIV_SUIV"));
    edIndiv->setDropDownRows(21);
    edIndiv->setMinimumWidth(450);
    edIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    edIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) {
        // Choosing another contact ties the follow-up to its current record.
        const QVariant chosen = combo.keyValue();
        // The historical link is dropped only for a real change made by the user: picking the same
        // contact again, or a list closing while the record opens, leaves SEQ_INDIV_SUIV as it is.
        if (!m_readOnly && !m_opening && combo.isEnabled() && QDetail->active() && chosen.isValid() && !chosen.isNull()
            && chosen != fieldValue(QDetail, QStringLiteral("NUM_INDIV_SUIV"))) {
            if (!QDetail->isEditing())
                QDetail->edit();
            QDetail->fieldByName(QStringLiteral("SEQ_INDIV_SUIV"))->setValue(0);
        }
        ListIndivCloseUp(&combo);
    };
    // eventFilter passes the typed letters on for the search in the contact list and handles
    // persons dragged onto this box.
    edIndiv->installEventFilter(this);
    edIndiv->setAcceptDrops(true);
    btIndiv = own(new QToolButton(tsSuivi));
    btIndiv->setObjectName(QStringLiteral("btIndiv"));
    btIndiv->setIcon(ui::MenuImages::instance().icon(3));
    btIndiv->installEventFilter(this);
    connect(btIndiv, &QToolButton::clicked, this, [this] { btIndivClick(); });
    // Shows the address and the telephone, fax and mail details of the contact. It is filled from
    // calc_adresse when the pointer enters btIndiv, and is not bound to the record.
    DBMemo2 = own(new QPlainTextEdit(tsSuivi));
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->setReadOnly(true);
    DBMemo2->hide();
    tsSuivi->installEventFilter(this);
    auto* indivRow = new QHBoxLayout;
    indivRow->addWidget(edIndiv, 1);
    indivRow->addWidget(btIndiv);
    grid->addWidget(new QLabel(QStringLiteral("Individu"), tsSuivi), row, 0);
    grid->addLayout(indivRow, row++, 1, 1, 3);
    grid->addWidget(DBMemo2, row++, 1, 1, 3);

    edDateDeb = date(tsSuivi, QStringLiteral("edDateDeb"), QStringLiteral("DATE_DEB_SUIV"));
    grid->addWidget(new QLabel(QStringLiteral("Date début"), tsSuivi), row, 0);
    grid->addWidget(edDateDeb, row, 1);
    edAct = lookup(tsSuivi, QStringLiteral("edAct"), sourceOf(QActivite), QStringLiteral("NUM_REF_SP"),
                   QStringLiteral("LIBELLE_REF_SP"), QStringLiteral("NUM_ACT_SUIV"));
    grid->addWidget(new QLabel(QStringLiteral("Type de suivi"), tsSuivi), row, 2);
    grid->addWidget(edAct, row++, 3);
    edCons = lookup(tsSuivi, QStringLiteral("edCons"), sourceOf(QCons), QStringLiteral("NUM_CONS"),
                    QStringLiteral("NOM_CONS;PNOM_CONS"), QStringLiteral("NUM_CONS_SUIV"));
    edCons->setEmptyValue(QStringLiteral(" "));
    grid->addWidget(new QLabel(QStringLiteral("Agent"), tsSuivi), row, 0);
    grid->addWidget(edCons, row, 1);
    edNumSuiv = edit(tsSuivi, QStringLiteral("edNumSuiv"), QStringLiteral("NUM_SUIV"));
    // The number comes from the generator when the row is posted, so it is not open to typing.
    edNumSuiv->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("N° Suivi"), tsSuivi), row, 2);
    grid->addWidget(edNumSuiv, row++, 3);
    edDateFin = date(tsSuivi, QStringLiteral("edDateFin"), QStringLiteral("DATE_FIN_SUIV"));
    grid->addWidget(new QLabel(QStringLiteral("Date Fin "), tsSuivi), row, 0);
    grid->addWidget(edDateFin, row, 1);
    edNumAdm = edit(tsSuivi, QStringLiteral("edNumAdm"), QStringLiteral("NUM_ADM_SUIV"));
    grid->addWidget(new QLabel(QStringLiteral("N°Administratif du suivi"), tsSuivi), row, 2);
    grid->addWidget(edNumAdm, row++, 3);
    edMotifFin = lookup(tsSuivi, QStringLiteral("edMotifFin"), sourceOf(QRefFinSuiv), QStringLiteral("NUM_REF_SP"),
                        QStringLiteral("LIBELLE_REF_SP"), QStringLiteral("NUM_MOTIF_FIN_SUIV"));
    // An end reason has no meaning without an end date; EndDateRule enables the box once there is
    // one.
    edMotifFin->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Motif fin de suivi"), tsSuivi), row, 0);
    grid->addWidget(edMotifFin, row, 1);
    lbBascule = kit.label(tsSuivi, QStringLiteral("lbBascule"), QStringLiteral("Bascule vers..."));
    edBascule = lookup(tsSuivi, QStringLiteral("edBascule"), sourceOf(QRefNewSuiv), QStringLiteral("NUM_SUIV"),
                       QStringLiteral("LIB_BASCULE"), QStringLiteral("NUM_NEW_SUIV"));
    edBascule->setFixedWidth(250);
    btSuiv = own(new QToolButton(tsSuivi));
    btSuiv->setObjectName(QStringLiteral("btSuiv"));
    btSuiv->setIcon(ui::MenuImages::instance().icon(18));
    connect(btSuiv, &QToolButton::clicked, this, [this] { btSuivClick(); });
    // These three appear together when EndReasonRule finds the reason that switches to another
    // follow-up.
    lbBascule->hide();
    edBascule->hide();
    btSuiv->hide();
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(edBascule);
    switchRow->addWidget(btSuiv);
    switchRow->addStretch();
    grid->addWidget(lbBascule, row, 2);
    grid->addLayout(switchRow, row++, 3);
    edObs = own(new ui::DBMemo(tsSuivi));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(dsDetail);
    edObs->setDataField(QStringLiteral("OBS_SUIV"));
    grid->addWidget(new QLabel(QStringLiteral("Observations générales"), tsSuivi), row++, 0, 1, 4);
    grid->addWidget(edObs, row++, 0, 1, 4);
    btHisto = kit.button(tsSuivi, QStringLiteral("btHisto"), QStringLiteral("Historiser"), 122);
    connect(btHisto, &QPushButton::clicked, this, [this] { btHistoClick(); });
    grid->addWidget(btHisto, row, 0);
    // The seven dossier kinds, in their order, from one drop-down.
    btLierDossier = own(TFAM024G::linkButton(tsSuivi, [this](int kind) { lierDossier(kind); }));
    grid->addWidget(btLierDossier, row++, 1, Qt::AlignLeft);

    gbMaintenance = new QGroupBox(QStringLiteral(" Maintenance de la fiche "), tsSuivi);
    gbMaintenance->setObjectName(QStringLiteral("gbMaintenance"));
    auto* stamps = new QHBoxLayout(gbMaintenance);
    // Each box takes its name from its column, for example "edDATE_CRE_SUIV". They are read-only,
    // in line with kWrittenColumns, which leaves these columns out.
    for (auto [label, field] :
         {std::pair{"Date création", "DATE_CRE_SUIV"}, std::pair{"Date Modification", "DATE_MOD_SUIV"},
          std::pair{"Dernière modification", "CONS_MOD_SUIV"}}) {
        ui::DBEdit* box = edit(gbMaintenance, QStringLiteral("ed") + QLatin1String(field), QLatin1String(field));
        box->setReadOnly(true);
        stamps->addWidget(new QLabel(QString::fromUtf8(label), gbMaintenance));
        stamps->addWidget(box, 1);
    }
    grid->addWidget(gbMaintenance, row++, 0, 1, 4);
    // By now row is one past the last line used. Giving the spare height to that empty row keeps
    // the fields packed at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The desk and the documents come from their own frames.
    frmBureau = new TFrmBureau(tsBureau);
    frmBureau->setObjectName(QStringLiteral("frmBureau"));
    (new QVBoxLayout(tsBureau))->addWidget(frmBureau);
    frmFiles1 = own(new TfrmFiles(TSDoc));
    frmFiles1->setObjectName(QStringLiteral("frmFiles1"));
    (new QVBoxLayout(TSDoc))->addWidget(frmFiles1);
}

void TFAM024F::buildAttrPage()
{
    const TFormKit kit(this);
    auto* column = new QVBoxLayout(tsDonnees);
    pgDonnees = own(new QTabWidget(tsDonnees));
    pgDonnees->setObjectName(QStringLiteral("pgDonnees"));
    tsAttr = page(pgDonnees, QStringLiteral("tsAttr"), QStringLiteral("Données attributaires"));
    pgcomm = page(pgDonnees, QStringLiteral("pgcomm"), QStringLiteral("Commentaires"));
    column->addWidget(pgDonnees);

    // Holds in memory the attribute rows of the tab being shown, not a table of the database.
    // FilterAttr refills it from m_attr, a posted row is copied back to m_attr by attrAfterPost,
    // and SaveData then has m_attr save the values.
    memAttr = own(new db::MemTable(this));
    memAttr->setObjectName(QStringLiteral("memAttr"));
    memAttr->addField(kDonnee, db::FieldType::String, 80);
    memAttr->addField(kValeur, db::FieldType::String, 80)->setDisplayLabel(QStringLiteral("Valeur"));
    memAttr->addField(kUnit, db::FieldType::String, 50)->setDisplayLabel(QStringLiteral("Unité - Guide de saisie"));
    memAttr->addField(kNumModDon, db::FieldType::Integer);
    memAttr->addField(kOnglet, db::FieldType::String, 50);
    // The key behind a value chosen from a list, while the value column holds the text shown. The
    // two have to change together; storeAttrChoice and attrComboEvent see to it.
    memAttr->addField(kValRef, db::FieldType::Integer);
    memAttr->addField(kCalcDonnee, db::FieldType::String, 85)->setDisplayLabel(QStringLiteral("Donnée"));
    ui::ComponentList::setTag(memAttr, 125);
    memAttr->events.afterScroll = [this](db::DataSet&) { attrRowChanged(); };
    memAttr->events.beforePost = [this](db::DataSet&) { attrBeforePost(); };
    memAttr->events.afterPost = [this](db::DataSet&) { attrAfterPost(); };

    auto* attrColumn = new QVBoxLayout(tsAttr);
    tabAttr = own(new QTabBar(tsAttr));
    tabAttr->setObjectName(QStringLiteral("tabAttr"));
    tabAttr->setExpanding(false);
    connect(tabAttr, &QTabBar::currentChanged, this, [this](int index) { tabAttrChange(index); });
    attrColumn->addWidget(tabAttr);
    dbgAttr = own(new TBMDBGrid(tsAttr));
    dbgAttr->setObjectName(QStringLiteral("dbgAttr"));
    // The order of the columns is relied upon: below and in attrRowChanged they are reached by
    // number, 0 for the label, 1 for the value and 2 for the unit.
    for (const QString& field : {kCalcDonnee, kValeur, kUnit}) {
        TDBGColumn* gridColumn = dbgAttr->Columns().Add();
        gridColumn->setFieldName(field);
    }
    dbgAttr->Columns()[0]->Title()->SetCaption(QStringLiteral("Donnée"));
    dbgAttr->Columns()[0]->SetReadOnly(true);
    dbgAttr->Columns()[0]->SetWidth(260);
    dbgAttr->Columns()[1]->Title()->SetCaption(QStringLiteral("Valeur"));
    dbgAttr->Columns()[1]->setDropDownRows(10);
    dbgAttr->Columns()[1]->SetWidth(260);
    dbgAttr->Columns()[2]->Title()->SetCaption(QStringLiteral("Unité - Guide de saisie"));
    dbgAttr->Columns()[2]->SetReadOnly(true);
    dbgAttr->Columns()[2]->SetWidth(180);
    dbgAttr->SetFrozenCols(1);
    dbgAttr->setDefaultRowHeight(20);
    dbgAttr->SetDataSource(kit.dataSource(QStringLiteral("dsAttr"), memAttr));
    attrColumn->addWidget(dbgAttr, 1);
    // A table tab shows its rows here in place of the grid.
    FrmTableAttr = own(new TFrmTableAttr(tsAttr, trDetail->database(), trDetail));
    FrmTableAttr->hide();
    attrColumn->addWidget(FrmTableAttr, 1);

    DatePicker = own(new QDateEdit(dbgAttr));
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DatePicker->setCalendarPopup(true);
    // The minimum date plays the part of "no date". Qt shows the special text, here a blank, for
    // that day, and storeAttrDate turns it into an empty value. The minimum and the special text
    // must stay together.
    DatePicker->setMinimumDate(QDate(1900, 1, 1));
    DatePicker->setSpecialValueText(QStringLiteral(" "));
    const auto combo = [this](const QString& name) {
        auto* made = own(new QComboBox(dbgAttr));
        made->setObjectName(name);
        made->setMaxVisibleItems(15);
        return made;
    };
    lkConseiller = combo(QStringLiteral("lkConseiller"));
    lkExploitation = combo(QStringLiteral("lkExploitation"));
    lkRefProd = combo(QStringLiteral("lkRefProd"));
    lkReferentiel = combo(QStringLiteral("lkReferentiel"));
    // Unlike the four combos filled from m_attr, this one reads its own query, which is reopened
    // for the contact of the current row. It has no bound field: storeAttrChoice copies its choice
    // to the row.
    lkIndividu = own(new ui::DBLookupComboBox(dbgAttr));
    lkIndividu->setObjectName(QStringLiteral("lkIndividu"));
    lkIndividu->setListSource(kit.dataSource(QStringLiteral("dsIndividu"), QIndividu));
    lkIndividu->setKeyField(QStringLiteral("NUM_ADR"));
    lkIndividu->setListField(QStringLiteral("NOM_ADR"));
    lkIndividu->setDropDownRows(15);
    lkIndividu->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    lkIndividu->onCloseUp = [this](ui::DBLookupComboBox& lookupCombo) {
        ListIndivCloseUp(&lookupCombo);
        storeAttrChoice(&lookupCombo);
    };
    lkIndividu->installEventFilter(this);

    // Six editors share the value column. Each overlay asks attrEditorWanted whether its own
    // editor fits the row, and the kinds tested there exclude one another, so at most one editor
    // is wanted on a cell.
    for (QWidget* editor : std::initializer_list<QWidget*>{DatePicker, lkConseiller, lkIndividu, lkExploitation,
                                                           lkRefProd, lkReferentiel}) {
        auto* overlay =
            new ui::CellOverlay(dbgAttr, editor, [this, editor](int, int) { return attrEditorWanted(editor); });
        connect(overlay, &ui::CellOverlay::placedOnCell, this, [this](int col, int row) { placeAttrEditor(col, row); });
        m_overlays << overlay;
    }
    for (QComboBox* lookupCombo : {lkConseiller, lkExploitation, lkRefProd, lkReferentiel})
        lookupCombo->installEventFilter(this);
    // activated is sent when the user picks an item, not when code sets the index, so placing a
    // combo on a cell does not store anything.
    for (QComboBox* lookupCombo : {lkConseiller, lkExploitation, lkRefProd, lkReferentiel})
        connect(lookupCombo, &QComboBox::activated, this, [this, lookupCombo] { storeAttrChoice(lookupCombo); });
    // dateChanged is also sent when code sets the date, hence the test of m_filling. While the row
    // is being edited, each change goes straight to it.
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling && memAttr->isEditing())
            storeAttrDate();
    });
    connect(DatePicker, &QDateEdit::editingFinished, this, [this] {
        // editingFinished also comes when the picker loses the focus. A picker no longer visible
        // must not write, since the current row may by then be another one, with another kind of
        // value.
        if (m_filling || !DatePicker->isVisible() || !memAttr->active())
            return;
        if (!memAttr->isEditing())
            memAttr->edit();
        storeAttrDate();
    });
    dbgAttr->OnKeyDown = [this](TCustomMDBGrid*, QKeyEvent* key) {
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && memAttr->isEditing())
            memAttr->post();
    };

    auto* commColumn = new QVBoxLayout(pgcomm);
    tabComm = own(new QTabBar(pgcomm));
    tabComm->setObjectName(QStringLiteral("tabComm"));
    tabComm->setExpanding(false);
    connect(tabComm, &QTabBar::currentChanged, this, [this](int index) { tabCommChange(index); });
    commColumn->addWidget(tabComm);
    // The editor's toolbar and ruler are wider than the window may be: they scroll in their page.
    auto* editorArea = new QScrollArea(pgcomm);
    editorArea->setObjectName(QStringLiteral("sbComm"));
    editorArea->setWidgetResizable(true);
    editorArea->setFrameShape(QFrame::NoFrame);
    FrmRTFSuiv = own(new TFrmRTF(editorArea));
    FrmRTFSuiv->setObjectName(QStringLiteral("FrmRTFSuiv"));
    FrmRTFSuiv->RTFEdit->setDataSource(dsDetail);
    FrmRTFSuiv->RTFEdit->setDataField(QStringLiteral("COMMENTAIRE_1_SUIV"));
    editorArea->setWidget(FrmRTFSuiv);
    commColumn->addWidget(editorArea, 1);
    connect(pgDonnees, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgDonnees->widget(index) == pgcomm && QDetail->active() && !QComment->active())
            QComment->open();
        // The tabs are made once, when their captions can first be read, as "1: " followed by the
        // label of the type. m_filling keeps tabCommChange from rebinding the editor while the
        // tabs are being added.
        if (QComment->active() && tabComm->count() == 0) {
            m_filling = true;
            for (int i = 1; i <= 10; ++i)
                tabComm->addTab(QString::number(i) + QStringLiteral(": ")
                                + fieldValue(QComment, QStringLiteral("LIB_COMM_%1_SUIV").arg(i)).toString());
            // m_commTab counts from 0 while the columns count from 1: tab 2 edits
            // COMMENTAIRE_3_SUIV. The bounds 0 and 9 match the ten tabs.
            tabComm->setCurrentIndex(qBound(0, m_commTab, 9));
            m_filling = false;
        }
    });
}

// Puts a date picker over one date column of a grid. Values move both ways: from the field to the
// picker when it is placed on a cell, and back when the user changes it or leaves it. The minimum
// date again stands for an empty field.
void TFAM024F::setupDateOverlay(TBMDBGrid* grid, QDateEdit* picker, db::Query* data, const QString& field)
{
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    picker->setMinimumDate(QDate(1900, 1, 1));
    picker->setSpecialValueText(QStringLiteral(" "));
    // dbgEch carries two pickers, one for each of its date columns. The selected field decides
    // which of them may show.
    auto* overlay = new ui::CellOverlay(grid, picker, [grid, data, field](int, int) {
        return data->active() && grid->SelectedField()
            && grid->SelectedField()->fieldName().compare(field, Qt::CaseInsensitive) == 0;
    });
    m_overlays << overlay;
    // The date is set under m_filling because the picker announces it as a change; without the
    // flag, merely moving onto a cell could write to the row. A null field shows as the minimum
    // date, a blank.
    connect(overlay, &ui::CellOverlay::placedOnCell, this, [this, picker, data, field] {
        m_filling = true;
        const QVariant value = fieldValue(data, field);
        picker->setDate(value.isNull() ? picker->minimumDate() : value.toDate());
        m_filling = false;
    });
    // The reverse of the placing above: 01/01/1900 clears the field, any other day is stored as a
    // date. The row has to be in edit state, which both callers check or bring about.
    const auto store = [picker, data, field] {
        db::Field* target = data->fieldByName(field);
        if (picker->date() == picker->minimumDate())
            target->clear();
        else
            target->setValue(picker->date());
    };
    // Stores a change while the row is already being edited. The handler below covers a row not
    // yet in edit state, by starting the edit itself.
    connect(picker, &QDateEdit::dateChanged, this, [this, data, store] {
        if (!m_filling && data->isEditing())
            store();
    });
    connect(picker, &QDateEdit::editingFinished, this, [this, picker, data, store] {
        if (m_filling || !picker->isVisible() || !data->active())
            return;
        if (!data->isEditing())
            data->edit();
        store();
    });
}

void TFAM024F::buildSatellites()
{
    const TFormKit kit(this);
    // Makes a grid that fills its page, with one column per pair of field and title. The titles go
    // through fromUtf8 because of their accents; the column names are plain ASCII.
    const auto grid = [this, &kit](QWidget* parent, const QString& name, db::Query* data,
                                   std::initializer_list<std::pair<const char*, const char*>> columns) {
        auto* made = own(new TBMDBGrid(parent));
        made->setObjectName(name);
        for (const auto& [field, title] : columns) {
            TDBGColumn* column = made->Columns().Add();
            column->setFieldName(QLatin1String(field));
            column->Title()->SetCaption(QString::fromUtf8(title));
        }
        made->SetDataSource(kit.dataSource(QStringLiteral("DS") + data->objectName().mid(1), data));
        (new QVBoxLayout(parent))->addWidget(made);
        return made;
    };
    dbgEch = grid(tsEch, QStringLiteral("dbgEch"), QEchSuiv,
                  {{"DATE_ECH", "Date d'échéance"},
                   {"REALISE_ECH", "Réalisée"},
                   {"LIBELLE_ECH", "Libellé"},
                   {"DATE_REALISE_ECH", "Réalisé le"},
                   {"OBSERVATION_ECH", "Observations"}});
    dbgEch->Columns()[0]->SetWidth(90);
    // "Réalisée" is a box: 1 ticked, 0 not.
    dbgEch->Columns()[1]->Checkbox()->setValueTrue(1);
    dbgEch->Columns()[1]->Checkbox()->setValueFalse(0);
    dbgEch->Columns()[1]->Checkbox()->setActive(true);
    dbgEch->Columns()[2]->setDropDownRows(10);
    dbgEch->Columns()[4]->SetWidth(300);
    // The colours depend on the row QEchSuiv stands on when the cell is asked for. A deadline
    // without a date keeps the normal background.
    dbgEch->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont& font, QColor& background,
                                     TCustomMDBGrid::DrawState) {
        if (!QEchSuiv->active() || QEchSuiv->isEmpty())
            return;
        const QVariant realise = fieldValue(QEchSuiv, QStringLiteral("REALISE_ECH"));
        if (column->FieldName() == QLatin1String("DATE_ECH")) {
            const QVariant due = fieldValue(QEchSuiv, QStringLiteral("DATE_ECH"));
            if (!due.isNull())
                background = deadlineColor(due.toDate(), realise, QDate::currentDate());
        } else if (column->FieldName() == QLatin1String("LIBELLE_ECH")) {
            // The strike-out is set to false as well as true, so the font passed in does not keep
            // a value from an earlier cell.
            font.setStrikeOut(!realise.isNull() && realise.toInt() == 1);
        }
    };
    BMDBGrid1 =
        grid(tsComment, QStringLiteral("BMDBGrid1"), QSuivPt, {{"DATE_PT", "Date"}, {"OBS_PT", "Observations"}});
    BMDBGrid1->Columns()[1]->SetWidth(500);
    DatePickerEch1 = own(new QDateEdit(dbgEch));
    DatePickerEch1->setObjectName(QStringLiteral("DatePickerEch1"));
    DatePickerEch2 = own(new QDateEdit(dbgEch));
    DatePickerEch2->setObjectName(QStringLiteral("DatePickerEch2"));
    DatePickerPt = own(new QDateEdit(BMDBGrid1));
    DatePickerPt->setObjectName(QStringLiteral("DatePickerPt"));
    setupDateOverlay(dbgEch, DatePickerEch1, QEchSuiv, QStringLiteral("DATE_ECH"));
    setupDateOverlay(dbgEch, DatePickerEch2, QEchSuiv, QStringLiteral("DATE_REALISE_ECH"));
    setupDateOverlay(BMDBGrid1, DatePickerPt, QSuivPt, QStringLiteral("DATE_PT"));
}

// -1 means that there is no stored follow-up to work on: the record is closed, or it is new and
// has not received its number.
int TFAM024F::numSuiv() const
{
    const QVariant value = fieldValue(QDetail, QStringLiteral("NUM_SUIV"));
    return value.isNull() ? -1 : value.toInt();
}

// -1 means no type yet. QDetailAfterOpen leaves the type box enabled in that case, and LoadAttr
// does nothing.
int TFAM024F::typeSuiv() const
{
    const QVariant value = fieldValue(QDetail, QStringLiteral("NUM_ACT_SUIV"));
    return value.isNull() ? -1 : value.toInt();
}

// The rights depend on the type of the record, so they are checked anew for each record given to
// the window. The flag must be reset before the base call, which may open the record and run
// QDetailAfterOpen.
void TFAM024F::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    m_rightsChecked = false;
    TFMainDetData::SetData(mMode, mKey, mParentForm);
}

// Runs after every opening of QDetail, including the reopening at its own end when the user may
// not write. The steps build on one another: the adviser list, the report folder and the pages
// need the type, and the folder reads its label from the lists.
void TFAM024F::QDetailAfterOpen()
{
    if (m_opening)
        return;
    m_opening = true;
    // Lowers the flag on each way out, early returns and exceptions included. A flag left up would
    // turn the next openings into no-ops.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_opening};

    // 1. A new follow-up: today, the type asked for, the current user.
    if (FEditMode == ruAppend && !QDetail->isEditing()) {
        QDetail->append();
    }
    // The defaults go to a fresh row alone: it is being inserted and has no number yet. An
    // existing record passes through here unchanged.
    if (QDetail->state() == db::DataSetState::Insert && QDetail->fieldByName(QStringLiteral("NUM_SUIV"))->isNull()) {
        QDetail->fieldByName(QStringLiteral("DATE_DEB_SUIV"))->setValue(QDate::currentDate());
        // When no type was asked for, the field stays null and the user chooses it in edAct, which
        // the second step leaves enabled.
        if (NUM_ACTIVITE > 0)
            QDetail->fieldByName(QStringLiteral("NUM_ACT_SUIV"))->setValue(NUM_ACTIVITE);
        QDetail->fieldByName(QStringLiteral("NUM_CONS_SUIV"))->setValue(Session::current().userNumber);
        QDetail->fieldByName(QStringLiteral("SEQ_INDIV_SUIV"))->setValue(0);
    }
    // Changing the end date or the end reason reruns its rule, so the boxes below stay in line
    // with the record. A change of contact refreshes the band, which shows the contact's name.
    QDetail->fieldByName(QStringLiteral("DATE_FIN_SUIV"))->onChange = [this](db::Field&) { EndDateRule(); };
    QDetail->fieldByName(QStringLiteral("NUM_MOTIF_FIN_SUIV"))->onChange = [this](db::Field&) { EndReasonRule(); };
    QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->onChange = [this](db::Field&) { refreshDBText(); };
    // 2. The type of a follow-up is fixed once it has one.
    edAct->setEnabled(typeSuiv() < 0);
    // 3. The attribute values are the type's table's (read when "Données" is entered).
    // 4. The reference lists.
    RefreshAllDataset();
    // 5. The advisers who may see the type, and the follow-up's own.
    const QVariant adviser = fieldValue(QDetail, QStringLiteral("NUM_CONS_SUIV"));
    // The right is named after the type: type 5 gives "SUIV_5". The number of the current adviser
    // goes with it, or -1 when there is none.
    TMainData::GetSQLCons(QCons, QStringLiteral("SUIV_") + QString::number(typeSuiv()),
                          adviser.isNull() ? -1 : adviser.toInt());
    QCons->open();
    QCons->fetchAll();
    edCons->reloadList();
    // The folder of reports for the type, ending in a slash. Its name is the label shown in edAct,
    // or the one of the current row of QActivite when the box has no text, passed through
    // strRemovePonct.
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Suivi/")
        + strRemovePonct(edAct->text().isEmpty() ? fieldValue(QActivite, QStringLiteral("LIBELLE_REF_SP")).toString()
                                                 : edAct->text())
        + u'/';
    ParamName = QStringLiteral("V_NUM_SUIVI");
    ParamFieldName = QStringLiteral("NUM_SUIV");
    // 6. The active page's data.
    loadPage(pgSuivi->currentWidget());
    // 7. The pages of the type.
    ApplyPageSettings();
    // The band is drawn again here because its text was perhaps calculated before the lists of
    // types and contacts were open, and would then lack their labels.
    refreshDBText();
    // 8. While the window may write.
    if (!QDetail->updateObject())
        return;
    // Brings the end boxes in line with what is stored. For a follow-up without an end date
    // EndDateRule puts the record in edit state just by running, and LockData may have to cancel
    // that.
    if (FEditMode == ruEdit) {
        EndDateRule();
        EndReasonRule();
    }
    // A number other than 0 ties the follow-up to a historical copy of its contact. The contact
    // can then no longer be changed, nor a second copy made, from these two controls.
    if (fieldValue(QDetail, QStringLiteral("SEQ_INDIV_SUIV")).toInt() != 0) {
        btHisto->setEnabled(false);
        edIndiv->setEnabled(false);
    }
    TFormServices* services = TFormKit::services();
    if (!services || m_rightsChecked)
        return;
    // Raised before the checks, because the reopening below comes back into this method. With the
    // flag up, the inner run ends before the rights instead of locking and reopening without end.
    m_rightsChecked = true;
    const QString right = QStringLiteral("SUIV_") + QString::number(typeSuiv());
    // Level 1 is the right to see the type and level 2 the right to change it. Without the first
    // the data are hidden, without the second they are locked.
    if (!services->AllowAccess(right, 1)) {
        HideData(true);
        return;
    }
    if (!services->AllowAccess(right, 2)) {
        LockData(true);
        // The guard is lowered by hand because Reset acts only when this method ends. With the
        // flag still up, the afterOpen of the reopened record would return at once and its lists
        // and pages would not be loaded.
        m_opening = false;
        QDetail->close();
        QDetail->open();
    }
}

// 0 means the current record of the contact. Writing it in place of a null gives the column one
// single way of saying so.
void TFAM024F::QDetailBeforePost()
{
    if (QDetail->fieldByName(QStringLiteral("SEQ_INDIV_SUIV"))->isNull())
        QDetail->fieldByName(QStringLiteral("SEQ_INDIV_SUIV"))->setValue(0);
}

void TFAM024F::refreshDBText()
{
    if (!QDetail->active())
        return;
    DBText1->setText(calc_ID_Suivi());
}

QString TFAM024F::calc_ID_Suivi() const
{
    db::Field* shown = QDetail->active() ? QDetail->findField(QStringLiteral("calc_ID_Suivi")) : nullptr;
    return shown ? shown->asString() : QString();
}

// Text of the address panel: the four address lines, a blank line, then telephone, fax and mail.
// Empty lines keep their place, so the layout does not move from one contact to another. With no
// contact the result is an empty string, and eventFilter hides the panel on it.
QString TFAM024F::calc_adresse() const
{
    if (fieldValue(QDetail, QStringLiteral("NUM_INDIV_SUIV")).isNull() || !QIndiv->active() || QIndiv->isEmpty())
        return {};
    QString text;
    for (const char* line : {"ADRESSE1_ADR", "ADRESSE2_ADR", "ADRESSE3_ADR", "ADRESSE4_ADR"})
        text += fieldValue(QIndiv, QLatin1String(line)).toString() + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    text += QStringLiteral("tel : ") + fieldValue(QIndiv, QStringLiteral("NUM_TEL_ADR")).toString()
        + QStringLiteral("\r\n");
    text += QStringLiteral("fax : ") + fieldValue(QIndiv, QStringLiteral("NUM_FAX_ADR")).toString()
        + QStringLiteral("\r\n");
    text += QStringLiteral("mail: ") + fieldValue(QIndiv, QStringLiteral("MAIL_ADR")).toString();
    return text.left(4096);
}

// Keeps the end reason dependent on the end date. With a date, the reason box is enabled and
// nothing else changes. Without one, the reason and the target follow-up are cleared and the
// switch controls hidden, so an open follow-up carries no trace of an ending.
void TFAM024F::EndDateRule()
{
    if (!QDetail->active() || m_readOnly)
        return;
    if (!fieldValue(QDetail, QStringLiteral("DATE_FIN_SUIV")).isNull()) {
        edMotifFin->setEnabled(true);
        return;
    }
    // A field can be changed only in edit state. When called from the opening, this is what starts
    // an edit the user did not ask for.
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("NUM_MOTIF_FIN_SUIV"))->clear();
    QDetail->fieldByName(QStringLiteral("NUM_NEW_SUIV"))->clear();
    edMotifFin->setEnabled(false);
    lbBascule->hide();
    edBascule->hide();
    btSuiv->hide();
}

// Keeps the target follow-up dependent on the reason. With the reason 910003 the target box and
// its button appear and the target is left alone; with any other reason, or none, they are hidden
// and NUM_NEW_SUIV is cleared.
void TFAM024F::EndReasonRule()
{
    if (!QDetail->active() || m_readOnly)
        return;
    const QVariant reason = fieldValue(QDetail, QStringLiteral("NUM_MOTIF_FIN_SUIV"));
    const bool switches = !reason.isNull() && reason.toInt() == kSwitchReason;
    lbBascule->setVisible(switches);
    edBascule->setVisible(switches);
    btSuiv->setVisible(switches);
    if (switches)
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("NUM_NEW_SUIV"))->clear();
}

// Shows the pages that the settings of the type allow. A flag of 1 shows a page; 0 or null hides
// it. When the type has no settings row, the tabs stay as they were. The main page has no flag,
// and the desk page is decided by FormShow. pgSuivi itself, hidden since it was built, appears in
// either case.
void TFAM024F::ApplyPageSettings()
{
    if (QOnglets->active() && !QOnglets->isEmpty()) {
        const auto shown = [this](const char* flag) {
            const QVariant value = fieldValue(QOnglets, QLatin1String(flag));
            return !value.isNull() && value.toInt() == 1;
        };
        pgSuivi->setTabVisible(pgSuivi->indexOf(tsDonnees), shown("ONG_DONNEE"));
        pgSuivi->setTabVisible(pgSuivi->indexOf(tsComment), shown("ONG_COMMENTAIRE"));
        pgSuivi->setTabVisible(pgSuivi->indexOf(tsEch), shown("ONG_ECHEANCE"));
        pgSuivi->setTabVisible(pgSuivi->indexOf(TSDoc), shown("ONG_DOCUMENT"));
    }
    pgSuivi->show();
}

// The desk page depends on the modules in use rather than on the type: one active module among the
// four is enough. Without form services it stays hidden.
void TFAM024F::FormShow()
{
    TFMainDetData::FormShow();
    TFormServices* services = TFormKit::services();
    bool desk = false;
    for (const char* module : {"ID_PROSPE", "ID_CONTACT", "ID_AGENDA", "ID_VENTE"})
        desk = desk || (services && services->ModuleActive(QLatin1String(module)));
    pgSuivi->setTabVisible(pgSuivi->indexOf(tsBureau), desk);
}

void TFAM024F::FormClose()
{
    TFMainDetData::FormClose();
    // The fields made on the table queries, and the lookups they read.
    FrmTableAttr->FreeCreatedObjects();
}

void TFAM024F::LockData(bool GrantCause)
{
    // The rules of the opening may have begun an edit the window can no longer store.
    if (QDetail->active() && QDetail->isEditing())
        QDetail->cancel();
    // Set before the base call, so that anything it triggers already finds the window read-only.
    // From here on the end rules, dropped persons, links to dossiers and the check on changing
    // page all stop at this flag.
    m_readOnly = true;
    TFMainDetData::LockData(GrantCause);
    btHisto->setEnabled(false);
    edIndiv->setEnabled(false);
    btLierDossier->setEnabled(false);
    // These two hold data outside the main record, so they are locked one by one. FilterAttr lifts
    // the lock of memAttr for as long as it fills the table.
    memAttr->setReadOnly(true);
    FrmTableAttr->setReadOnly(true);
}

// Lets the page change only if ChangePage agrees; a read-only window has nothing to save and skips
// that question. If it is refused, the former page is selected again and nothing is loaded.
void TFAM024F::pageChanged(int index)
{
    if (m_changingPage)
        return;
    QWidget* target = pgSuivi->widget(index);
    // Putting a page back, or a save that hides tabs, sends currentChanged again. The flag keeps
    // those signals from starting another round of checks.
    m_changingPage = true;
    const bool allowed = m_readOnly || ChangePage();
    // A save reloads the record, which may have moved the pages.
    pgSuivi->setCurrentWidget(allowed ? target : m_currentPage);
    m_changingPage = false;
    if (!allowed)
        return;
    // Recorded after the change is accepted, so m_currentPage is a page that may safely be
    // returned to when the next change is refused.
    m_currentPage = target;
    loadPage(target);
}

// Reads what a page needs when it is entered. Nothing is done without a number, since deadlines,
// notes, values and documents all hang on it; a new follow-up must be saved first.
void TFAM024F::loadPage(QWidget* target)
{
    if (!QDetail->active() || numSuiv() < 0)
        return;
    if (target == tsDonnees) {
        LoadAttr();
        FrmRTFSuiv->SetupRuler();
        // The focus goes to the attribute grid only on a tab of groups. On a table tab the grid is
        // hidden and FrmTableAttr has taken its place.
        if (pgDonnees->currentWidget() == tsAttr && !isTableTab(tabAttr->currentIndex())) {
            dbgAttr->setFocus();
            memAttr->last();
            memAttr->first();
        }
    } else if (target == tsComment) {
        // An open query is kept as it is when the page is entered again. SaveData closes these
        // queries, so the rows are read afresh after a save.
        if (!QSuivPt->active())
            QSuivPt->open();
    } else if (target == tsEch) {
        if (!QEchSuiv->active())
            QEchSuiv->open();
        if (!QSuivAct->active()) {
            QSuivAct->open();
            loadDeadlineLabels();
        }
    } else if (target == tsBureau) {
        frmBureau->SetSuivi(numSuiv(), true);
    } else if (target == TSDoc) {
        // The documents are kept by type and linked by number: for type 5 the folder is "Files/5/"
        // under the resources, and the rows are found by NUM_SUIVI_DOC.
        frmFiles1->InitDocPanel(Session::current().resourcesFolder + QStringLiteral("Files/")
                                    + QString::number(typeSuiv()) + u'/',
                                QStringLiteral("NUM_SUIVI_DOC"), QString::number(numSuiv()), *trDetail);
    }
}

// Fills the drop-down of the label column from the deadline models of the type. It stops when the
// settings are not read or when the type has no deadline page.
void TFAM024F::loadDeadlineLabels()
{
    if (!QOnglets->active() || QOnglets->isEmpty())
        return;
    if (fieldValue(QOnglets, QStringLiteral("ONG_ECHEANCE")).toInt() == 0)
        return;
    // A reference to the column's own list, changed in place. The blank first entry lets the user
    // empty a label from the drop-down.
    QStringList& labels = dbgEch->Columns()[2]->PickList();
    labels.clear();
    labels << QString();
    QSuivAct->first();
    while (!QSuivAct->eof()) {
        labels << QSuivAct->fieldByName(QStringLiteral("LIBELLE_ECH"))->asString();
        QSuivAct->next();
    }
}

// Reads the values of the follow-up and rebuilds the tabs of the attribute page: one for each
// caption given by m_attr, with the table items inserted among them. The tab that was selected is
// then selected again.
void TFAM024F::LoadAttr()
{
    const int type = typeSuiv();
    if (type < 0)
        return;
    m_attr->LoadAttr(type, numSuiv());
    // The tab selected so far is selected again.
    const int keep = tabAttr->count() > 0 ? tabAttr->currentIndex() : mTabActif;
    mTabActif = keep;
    // Removing and adding tabs moves the current index. Under the flag tabAttrChange ignores those
    // moves, which would otherwise load half-built tabs and overwrite mTabActif.
    m_filling = true;
    while (tabAttr->count() > 0)
        tabAttr->removeTab(0);
    for (const QString& caption : m_attr->tabs())
        tabAttr->addTab(caption);
    // The type's table items among the groups, each tab marked with its item.
    FrmTableAttr->setFollowUp(numSuiv(), type);
    const QList<QPair<int, QString>> tables = FrmTableAttr->tableItems();
    for (const auto& [item, label] : tables) {
        QStringList captions;
        // The captions are collected again for each item because the previous insertion has
        // shifted them, and the position is worked out from the tabs as they stand.
        for (int i = 0; i < tabAttr->count(); ++i)
            captions << tabAttr->tabText(i);
        const int at = tabAttr->insertTab(TFrmTableAttr::tableTabIndex(captions, label), label);
        // The number of the item marks the tab as a table tab: isTableTab checks for this data
        // rather than for the caption.
        tabAttr->setTabData(at, item);
    }
    if (!tables.isEmpty())
        FrmTableAttr->pnTabAttr2->hide();
    m_filling = false;
    // An index that no longer exists falls back to the last tab: with 4 tabs, a remembered 5 or -1
    // gives 3. With no tab at all the result is -1, which tabAttrChange ignores.
    const int index = mTabActif >= 0 && mTabActif < tabAttr->count() ? mTabActif : tabAttr->count() - 1;
    m_filling = true;
    tabAttr->setCurrentIndex(index);
    m_filling = false;
    // Called directly because QTabBar sends no signal when the index it is given is already the
    // current one, and the content has to be loaded in that case too.
    tabAttrChange(index);
}

// Shows the content of a tab: the rows of a table item in FrmTableAttr, or a group of values in
// the grid. Pending input is posted before the data under it changes.
void TFAM024F::tabAttrChange(int index)
{
    if (m_filling || index < 0)
        return;
    mTabActif = index;
    // An open date picker belongs to the row being left. Once hidden it no longer stores a date,
    // as its handlers check that it is visible.
    for (QWidget* picker :
         std::initializer_list<QWidget*>{DatePicker, FrmTableAttr->DatePickerTab, FrmTableAttr->DatePickerTab2})
        picker->hide();
    FrmTableAttr->PostPending();
    if (isTableTab(index)) {
        // The grid is about to be hidden, so its unfinished row is posted now. For a group tab
        // FilterAttr does the same before it refills the table.
        if (memAttr->active() && memAttr->isEditing())
            memAttr->post();
        dbgAttr->hide();
        FrmTableAttr->show();
        FrmTableAttr->LoadTableAttr(tabAttr->tabText(index));
        return;
    }
    FrmTableAttr->hide();
    dbgAttr->show();
    // The last tab does not name a group: it passes an empty name to the filter. A tab added after
    // it would therefore change its meaning.
    FilterAttr(index == tabAttr->count() - 1 ? QString() : tabAttr->tabText(index));
}

// QTabBar answers an invalid QVariant for a tab that was given no data, which is the case of the
// group tabs.
bool TFAM024F::isTableTab(int index) const
{
    return index >= 0 && index < tabAttr->count() && tabAttr->tabData(index).isValid();
}

// Links dossiers of one kind to the follow-up through a modal dialog. The save comes first so that
// a new follow-up has its number; if there is still none, no dialog opens. An unknown kind or a
// read-only window ends it at once.
void TFAM024F::lierDossier(int kind)
{
    if (!TFAM024G::kind(kind) || m_readOnly)
        return;
    SaveData(true);
    if (numSuiv() < 0)
        return;
    TFAM024G dialog(this);
    dialog.SetData(this, numSuiv(), kind);
    dialog.exec();
}

void TFAM024F::FilterAttr(const QString& group)
{
    // The row being typed must reach m_attr before the table is emptied, or its value would be
    // lost. attrBeforePost can still refuse it here.
    if (memAttr->active() && memAttr->isEditing())
        memAttr->post();
    if (!memAttr->active())
        memAttr->open();
    // The posts below only copy rows out of m_attr. Without the flag each would be checked as if
    // typed, written back to m_attr, and would rebuild the choices at every step.
    m_filling = true;
    // A read-only window still shows the values of each tab: only the user's edits are refused.
    const bool readOnly = memAttr->readOnly();
    memAttr->setReadOnly(false);
    memAttr->emptyTable();
    for (const TFollowUpAttrValues::Row& row : m_attr->FilterAttr(group)) {
        memAttr->append();
        memAttr->fieldByName(kDonnee)->setValue(row.Donnee);
        memAttr->fieldByName(kValeur)->setValue(row.Valeur);
        memAttr->fieldByName(kUnit)->setValue(row.Unit);
        memAttr->fieldByName(kNumModDon)->setValue(row.NUM_MOD_DON);
        memAttr->fieldByName(kOnglet)->setValue(row.Onglet);
        memAttr->fieldByName(kValRef)->setValue(row.ValRef);
        memAttr->fieldByName(kCalcDonnee)->setValue(row.Donnee + QStringLiteral(" : "));
        memAttr->post();
    }
    memAttr->setReadOnly(readOnly);
    m_filling = false;
    memAttr->first();
    // Called as well as first(), since the cursor moves made under m_filling were ignored and the
    // choices must match the first row.
    attrRowChanged();
}

// The kind of the current row's item, which decides the check made on its value and the editor
// shown. It is empty when there is no row or when m_attr does not know the item.
QString TFAM024F::currentAttrKind() const
{
    if (!memAttr->active() || memAttr->isEmpty())
        return {};
    const TFollowUpAttrValues::Item* item = m_attr->item(memAttr->fieldByName(kNumModDon)->asInteger());
    return item ? item->TYPE_MOD_DON : QString();
}

void TFAM024F::attrRowChanged()
{
    if (m_filling || !memAttr->active() || memAttr->isEmpty())
        return;
    // A reference to the pick list of the value column: the assignment below replaces the choices
    // offered for every row, so it has to be renewed each time the row changes.
    QStringList& choices = dbgAttr->Columns()[1]->PickList();
    choices = m_attr->choices(memAttr->fieldByName(kNumModDon)->asInteger());
}

// Refuses a value that does not fit its kind. CheckAttrValue answers a message, empty when the
// value is accepted; after the warning, db::Abort stops the post, so attrAfterPost does not pass
// the value to m_attr. Rows laid down by FilterAttr are not checked again.
void TFAM024F::attrBeforePost()
{
    if (m_filling)
        return;
    const QString warning =
        TFollowUpAttrValues::CheckAttrValue(memAttr->fieldByName(kValeur)->asString(), currentAttrKind());
    if (warning.isEmpty())
        return;
    ui::messages().warning(warning);
    throw db::Abort();
}

// Copies the posted row into m_attr, which FilterAttr reads again when the tab changes. Without
// this step a value would disappear on going to another tab.
void TFAM024F::attrAfterPost()
{
    if (m_filling)
        return;
    TFollowUpAttrValues::Row row;
    row.Donnee = memAttr->fieldByName(kDonnee)->asString();
    row.Valeur = memAttr->fieldByName(kValeur)->asString();
    row.Unit = memAttr->fieldByName(kUnit)->asString();
    row.NUM_MOD_DON = memAttr->fieldByName(kNumModDon)->asInteger();
    row.Onglet = memAttr->fieldByName(kOnglet)->asString();
    // Passed on as it is rather than as an integer, so that a missing key stays null.
    row.ValRef = memAttr->fieldByName(kValRef)->value();
    m_attr->updateRow(row);
}

// Tells whether an editor suits the selected cell: the value column must be selected and the kind
// of the row must be the editor's own.
bool TFAM024F::attrEditorWanted(QWidget* editor) const
{
    if (!memAttr->active() || memAttr->isEmpty() || !dbgAttr->SelectedField()
        || dbgAttr->SelectedField()->fieldName() != kValeur)
        return false;
    const QString kind = currentAttrKind();
    if (editor == DatePicker)
        return kind == QLatin1String("Date");
    if (editor == lkConseiller)
        return kind == QLatin1String("Conseiller");
    if (editor == lkIndividu)
        return kind == QLatin1String("Individu");
    if (editor == lkExploitation)
        return kind == QLatin1String("Exploitation");
    const TFollowUpAttrValues::Item* item = m_attr->item(memAttr->fieldByName(kNumModDon)->asInteger());
    // Items of category 41 use lkRefProd, the other categories lkReferentiel. placeAttrEditor
    // makes the same split, and the two must agree or the combo shown would not be the one filled.
    const bool production = item && item->NUM_CAT_REF_MOD_DON.toInt() == 41;
    if (editor == lkRefProd)
        return kind == QStringLiteral("Référentiel") && production;
    // The accented name is written with QStringLiteral: QLatin1String would take the two UTF-8
    // bytes of "é" for two characters and the comparison would fail.
    if (editor == lkReferentiel)
        return kind == QStringLiteral("Référentiel") && !production;
    return false;
}

// The label is what the user sees and the key travels as item data, where storeAttrChoice finds
// it. The category matters for the reference kinds; the others pass 0.
void TFAM024F::fillLookupCombo(QComboBox* combo, const QString& kind, int category)
{
    combo->clear();
    for (const auto& [key, label] : m_attr->lookupList(kind, category))
        combo->addItem(label, key);
}

// Loads the editor with the value of the current row when it lands on a cell. The cell position is
// not needed, as memAttr stands on that row. m_filling is up meanwhile, so that setting the editor
// is not taken for input.
void TFAM024F::placeAttrEditor(int, int)
{
    m_filling = true;
    const QString kind = currentAttrKind();
    const QString value = memAttr->fieldByName(kValeur)->asString();
    const QVariant key = memAttr->fieldByName(kValRef)->value();
    const TFollowUpAttrValues::Item* item = m_attr->item(memAttr->fieldByName(kNumModDon)->asInteger());
    if (kind == QLatin1String("Date")) {
        const QDateTime date = TFollowUpAttrValues::readDateValue(value);
        // A text that cannot be read as a date shows as a blank picker, through the minimum date.
        DatePicker->setDate(date.isValid() ? date.date() : DatePicker->minimumDate());
    } else if (kind == QLatin1String("Individu")) {
        QIndividu->close();
        // The list is reduced to the stored contact, just enough to show its name; typing a letter
        // then loads more.
        QIndividu->setParam(QStringLiteral("PNUM_ADR"), key.isNull() ? QVariant(-1) : key);
        QIndividu->open();
        lkIndividu->reloadList();
        lkIndividu->setKeyValue(key);
    } else {
        QComboBox* combo = nullptr;
        int category = 0;
        if (kind == QLatin1String("Conseiller"))
            combo = lkConseiller;
        else if (kind == QLatin1String("Exploitation"))
            combo = lkExploitation;
        else if (item) {
            category = item->NUM_CAT_REF_MOD_DON.toInt();
            combo = category == 41 ? lkRefProd : lkReferentiel;
        }
        if (combo) {
            fillLookupCombo(combo, kind, category);
            // A null key leaves the combo blank. So does a key missing from the list, for which
            // findData answers -1; the stored text and key are not touched by that.
            combo->setCurrentIndex(key.isNull() ? -1 : combo->findData(key.toInt()));
        }
    }
    m_filling = false;
}

// Writes the text and the key of a choice to the current row, starting an edit if needed. An empty
// choice stores an empty text with a null key, so the row cannot keep the key of a text that is
// gone.
void TFAM024F::storeAttrChoice(QComboBox* combo)
{
    if (m_filling || !memAttr->active() || memAttr->isEmpty())
        return;
    if (!memAttr->isEditing())
        memAttr->edit();
    // The contact combo keeps its key itself, while the other four carry it as data of the current
    // item.
    QVariant key = combo == lkIndividu ? lkIndividu->keyValue() : combo->currentData();
    if (combo->currentIndex() < 0 || !key.isValid())
        key = QVariant();
    memAttr->fieldByName(kValeur)->setValue(key.isNull() ? QString() : combo->currentText());
    memAttr->fieldByName(kValRef)->setValue(key);
}

// The value column is text, so the date is stored in its short French form and read back by
// readDateValue. The callers make sure that the row is in edit state.
void TFAM024F::storeAttrDate()
{
    db::Field* value = memAttr->fieldByName(kValeur);
    if (DatePicker->date() == DatePicker->minimumDate())
        value->clear();
    else
        value->setValue(text::FrenchDate::shortDate(DatePicker->date()));
}

void TFAM024F::tabCommChange(int index)
{
    if (m_filling || index < 0)
        return;
    // The text typed so far belongs to the tab being left, so it is stored before the editor is
    // bound to another column. In the other order it would go to the wrong comment.
    FrmRTFSuiv->Valider();
    m_commTab = index;
    // The tab index starts at 0 and the columns at 1: index 0 gives COMMENTAIRE_1_SUIV and index 9
    // gives COMMENTAIRE_10_SUIV.
    FrmRTFSuiv->RTFEdit->setDataField(QStringLiteral("COMMENTAIRE_") + QString::number(index + 1)
                                      + QStringLiteral("_SUIV"));
    FrmRTFSuiv->Reload();
}

// Saves everything the window holds, and reloads it if mStay is true. The order counts: comment
// and grid rows are posted first, then the record, then the attribute values that need its number,
// and the base class comes last.
void TFAM024F::SaveData(bool mStay)
{
    // 1. The tabs to select again.
    const int commTab = m_commTab;
    // The reload inside the save may rebuild the tabs and change the remembered index, hence the
    // copies.
    const int attrTab = mTabActif;
    // 2. Every pending row, the comment being typed included.
    try {
        if (QDetail->active() && !m_readOnly && FrmRTFSuiv->changed())
            FrmRTFSuiv->Valider();
        // Posting hands the last typed value to m_attr; SaveAttr below would otherwise write the
        // old one.
        if (memAttr->active() && memAttr->isEditing())
            memAttr->post();
        PostAllDataset();
        // The record is posted before the attribute values because a new follow-up receives its
        // number here. Without it, the test on numSuiv() that follows would skip the values.
        if (QDetail->isEditing())
            QDetail->post();
        // 3. The attribute values, in the window's transaction.
        if (typeSuiv() > 0 && numSuiv() > 0)
            m_attr->SaveAttr(typeSuiv(), numSuiv());
        // 4. The pages of the type.
        ApplyPageSettings();
        // 5. Commit and reload.
        for (db::Query* query : {QEchSuiv, QSuivPt, QSuivAct, QComment})
            query->close();
        TFMainDetData::SaveData(mStay);
    } catch (const db::DatabaseError&) {
        // Another user may delete a follow-up from the list while it is open
        // here: saying so beats the server's bare "row not found" or update
        // conflict. The edits stay in the window.
        if (FEditMode == ruEdit && numSuiv() > 0 && !followUpExists(numSuiv())) {
            // Reached only when the record was being modified and can no longer be found. Any
            // other database error goes on unchanged to the caller.
            ui::messages().warning(goneText(numSuiv()));
            throw db::Abort();
        }
        throw;
    }
    // The tabs matter only if the window stays open on the record.
    if (!mStay)
        return;
    // 6. The tabs as they were.
    m_commTab = commTab;
    mTabActif = attrTab;
    if (tabComm->count() > commTab)
        tabComm->setCurrentIndex(commTab);
    // The tab may have gone with the reload, so its index is checked first. tabAttrChange is
    // called as well because selecting a tab that is already current sends no signal.
    if (tabAttr->count() > attrTab) {
        tabAttr->setCurrentIndex(attrTab);
        tabAttrChange(attrTab);
    }
}

QString TFAM024F::goneText(int numSuiv)
{
    return QStringLiteral("Le suivi n°") + QString::number(numSuiv)
        + QStringLiteral(" n'existe plus : un autre utilisateur l'a supprimé.\r\n"
                         "Vos modifications n'ont pas été enregistrées.");
}

bool TFAM024F::followUpExists(int number) const
{
    // Read in a transaction of its own: the window's may not see the deletion.
    db::Transaction reading(trDetail->database());
    db::Statement check(trDetail->database(), &reading);
    check.prepare(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_SUIV = :NUM_SUIV"));
    check.setParam(QStringLiteral("NUM_SUIV"), number);
    check.execute();
    // A failed fetch counts as "not found", just like a count of 0.
    const bool found = check.fetch() && check.value(0).toInt() > 0;
    check.close();
    reading.commit();
    return found;
}

// Freezes the contact as it is today and ties the follow-up to that copy. The pending changes are
// saved first, the copy is made and committed in trHisto, then the record is read again, given the
// number of the copy and saved.
void TFAM024F::btHistoClick()
{
    if (!ui::messages().confirm(histoQuestion()))
        return;
    SaveData(true);
    const int contact = fieldValue(QDetail, QStringLiteral("NUM_INDIV_SUIV")).toInt();
    db::Database* database = trDetail->database();
    trHisto->setDatabase(database);
    trHisto->ensureStarted();
    int sequence = 0;
    {
        // The inner block ends both statements before their transaction is committed. The first
        // procedure supplies the number, and the second makes the copy under it.
        db::Statement next(database, trHisto);
        next.prepare(QStringLiteral("execute procedure P_INC_NUM_SEQ"));
        next.execute();
        sequence = next.value(QStringLiteral("NUM_EXPORT")).toInt();
        db::Statement snapshot(database, trHisto);
        snapshot.prepare(QStringLiteral("execute procedure P_GEN_HISTO_INDIV(:PNUM_INDIV, :PNUM_HISTO)"));
        snapshot.setParam(QStringLiteral("PNUM_INDIV"), contact);
        snapshot.setParam(QStringLiteral("PNUM_HISTO"), sequence);
        snapshot.execute();
    }
    // The snapshot is kept even if the follow-up's save below fails.
    trHisto->commit();
    // The record is read again after the snapshot, so that the window's
    // transaction sees the copy the follow-up now points to.
    if (trDetail->active())
        trDetail->commit();
    SetData(ruEdit, recordKey(), FFormParent);
    if (!QDetail->isEditing())
        QDetail->edit();
    // Once this number is set, the reload that follows disables btHisto and the contact box, since
    // SEQ_INDIV_SUIV is no longer 0.
    QDetail->fieldByName(QStringLiteral("SEQ_INDIV_SUIV"))->setValue(sequence);
    QDetail->post();
    SaveData(true);
}

// Opens the contact's own window. The last argument is the number of the historical copy, or 0
// when the follow-up points to the current record.
void TFAM024F::btIndivClick()
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !QIndiv->active() || QIndiv->isEmpty())
        return;
    main->CreateUAM009C(fieldValue(QIndiv, QStringLiteral("NUM_ADR")).toInt(),
                        fieldValue(QIndiv, QStringLiteral("SOCIETE_ADR")).toInt(), nullptr,
                        fieldValue(QIndiv, QStringLiteral("NOM_ADR")).toString(),
                        fieldValue(QDetail, QStringLiteral("SEQ_INDIV_SUIV")).toInt());
}

// Opens the follow-up this one was switched to. Nothing happens while no target has been chosen.
void TFAM024F::btSuivClick()
{
    const QVariant target = fieldValue(QDetail, QStringLiteral("NUM_NEW_SUIV"));
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (target.isNull() || !main)
        return;
    main->CreateUAM024F(target.toInt(), FFormParent, target.toString(), -1);
}

// Makes a dropped person the contact of the follow-up, as if chosen in edIndiv. The number 0 means
// that no person came with the drop. SEQ_INDIV_SUIV goes back to 0 because the person dropped is a
// current record, not a copy.
void TFAM024F::dropIndiv(const TDraggedPerson& person)
{
    if (!QDetail->active() || person.NUM_ADR == 0 || m_readOnly)
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("SEQ_INDIV_SUIV"))->setValue(0);
    QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(person.NUM_ADR);
    ListIndivCloseUp(edIndiv);
    // The list is reloaded before the key is set, so that the key is looked up in a list that can
    // contain the new contact.
    edIndiv->reloadList();
    edIndiv->setKeyValue(person.NUM_ADR);
}

// Common keyboard, mouse and focus handling of the value combos. The answer true swallows the
// event; false lets it go on to the combo.
bool TFAM024F::attrComboEvent(QComboBox* combo, QEvent* event)
{
    // Pressing the mouse on a combo puts the row in edit state before the choice arrives, unless
    // the table is empty or read-only.
    if (event->type() == QEvent::MouseButtonPress && memAttr->active() && !memAttr->isEmpty() && !memAttr->isEditing()
        && !memAttr->readOnly())
        memAttr->edit();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the choice and gives the grid back on its first column.
            storeAttrChoice(combo);
            dbgAttr->setFocus();
            dbgAttr->SetSelectedIndex(0);
            return true;
        }
        if (key == Qt::Key_Delete) {
            // Delete only empties the combo on screen and remembers which one. The row changes
            // when the user confirms with Enter or leaves the combo.
            combo->setCurrentIndex(-1);
            m_comboCleared = combo;
            return true;
        }
    }
    // Opening the drop-down list also takes the focus away, with the popup reason. That is not
    // leaving the combo, so it must not clear anything.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Leaving a combo the user emptied clears the value and its key. A
        // stale key the combo cannot show stays as it was loaded.
        const bool cleared = m_comboCleared == combo;
        // The mark serves once. The test of the index below covers a user who pressed Delete and
        // then picked another item: the combo is no longer empty, and the new choice stays.
        m_comboCleared = nullptr;
        if (cleared && combo->currentIndex() < 0 && memAttr->active() && !memAttr->isEmpty() && !memAttr->readOnly()) {
            if (!memAttr->isEditing())
                memAttr->edit();
            memAttr->fieldByName(kValeur)->clear();
            memAttr->fieldByName(kValRef)->clear();
        }
    }
    return false;
}

bool TFAM024F::eventFilter(QObject* watched, QEvent* event)
{
    // The value combos come first, so that an Enter or a Delete they have taken goes no further.
    // lkIndividu is among them and can still reach the letter search below with other keys.
    for (QComboBox* combo :
         {lkConseiller, lkExploitation, lkRefProd, lkReferentiel, static_cast<QComboBox*>(lkIndividu)})
        if (watched == combo && attrComboEvent(combo, event))
            return true;
    // A printable character starts the search in the contact list, while arrows and other keys
    // without text do not. The event is not swallowed, so the combo receives the key too.
    if ((watched == edIndiv || watched == lkIndividu) && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(watched, typed.at(0));
    }
    if (watched == edIndiv && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // The cast is valid for both events: in Qt the drag enter and drag move events derive from
        // QDropEvent.
        auto* drag = static_cast<QDropEvent*>(event);
        if (TPersonDrag::fromSearchGrid(drag) && !m_readOnly && edIndiv->isEnabled())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (watched == edIndiv && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // A refused drop is swallowed all the same, so the combo does not handle it in its own
        // way. The conditions are those of the drag above, the box being disabled for a follow-up
        // tied to a copy.
        if (!TPersonDrag::fromSearchGrid(drop) || m_readOnly || !edIndiv->isEnabled())
            return true;
        drop->acceptProposedAction();
        dropIndiv(TPersonDrag::fromMimeData(drop->mimeData()).current);
        return true;
    }
    if (watched == btIndiv && event->type() == QEvent::Enter) {
        // The address is rebuilt each time the pointer enters the button, so it follows a change
        // of contact. Without a contact the text is empty and the panel stays hidden.
        DBMemo2->setPlainText(calc_adresse());
        DBMemo2->setVisible(!DBMemo2->toPlainText().isEmpty());
    }
    if (watched == tsSuivi && event->type() == QEvent::MouseMove)
        DBMemo2->hide();
    return TFMainDetData::eventFilter(watched, event);
}
