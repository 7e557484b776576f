/*
 * Builds and drives the record window of one user of the organisation: identity, passwords,
 * planning options, favourites and alerts. The constructor first creates the queries, then the
 * pages bound to them, and SetData fills both each time a record opens. The record and its link
 * lists share the transaction trDetail, and the lists take their owner from the record's NUM_CONS,
 * so a new user has to be saved before they can be filled. Passwords take their own path:
 * showClearPasswords deciphers them into unbound boxes, and encipherPasswords puts them back in
 * the record just before each post. A record whose QDetail has no update object is treated as
 * read-only, while administrator rights decide who may link a person, change expense coefficients
 * or lift a planning lock. Saving goes through btEnregClick, which also brings the server account
 * in step.
 */
#include "modules/admin/UAM012C.h"

#include "modules/contacts/UCommuneLookup.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/password_cipher.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_image.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace {

// Exactly what the record writes; the other columns are only read back.
const QStringList WrittenColumns = {"NUM_CONS",
                                    "NOM_CONS",
                                    "PNOM_CONS",
                                    "NUM_CIVILITE_CONS",
                                    "FONCTION_CONS",
                                    "RESPONSABLE_CONS",
                                    "NUM_ANTENNE_CONS",
                                    "PHOTO_CONS",
                                    "NUM_INDIV_CONS",
                                    "VISU_LOGGIN_CONS",
                                    "PASS_CONS",
                                    "NICKNAME_CONS",
                                    "ENCODED_CONS",
                                    "UID_CONS",
                                    "USER_INTERNET_CONS",
                                    "PASS_INTERNET_CONS",
                                    "USER_EXTRANET_CONS",
                                    "PASS_EXTRANET_CONS",
                                    "USER_RODUV_CONS",
                                    "PASS_RODUV_CONS",
                                    "EXTRANET_DECONNECT_CONS",
                                    "DATE_DEBUT_CONS",
                                    "DATE_FIN_CONS",
                                    "NUM_TEL_CONS",
                                    "NUM_PORT_CONS",
                                    "NUM_FAX_CONS",
                                    "MAIL_CONS",
                                    "NUM_TEL_PERSO_CONS",
                                    "NUM_PORT_PERSO_CONS",
                                    "ADRESSE1_CONS",
                                    "ADRESSE2_CONS",
                                    "COD_POST_CONS",
                                    "NUM_INSEE_COM_CONS",
                                    "MAIL_PERSO_CONS",
                                    "VISU_PLAN_CONS",
                                    "ORDER_CONS",
                                    "OPT_PLANNING_VUE_CONS",
                                    "COUT_REEL_CONS",
                                    "HEURE_DAY_CONS",
                                    "HEURE_WEEK_CONS",
                                    "HEURE_MONTH_CONS",
                                    "HEURE_YEAR_CONS",
                                    "DATE_PLAN_LOCK_CONS",
                                    "OPT_OTHER_VISU_PLAN_CONS",
                                    "OPT_OTHER_OPEN_PLAN_CONS",
                                    "NUM_VEHICULE_FAV_CONS",
                                    "OPT_LST_COLOR_CONS",
                                    "OPT_SIZE_ICON_CONS",
                                    "OPT_STYLE_CONS",
                                    "OPT_CAPTION_ICON_CONS",
                                    "OPT_ALERT_MAIL_CONS",
                                    "YEAR_CONS",
                                    "ONLINE_CONS",
                                    "DATE_ONLINE_CONS",
                                    "UPDATED"};

// Widths of the password columns (GEN_CONSEILLER).
const QHash<QString, int> PasswordWidths = {{QStringLiteral("PASS_CONS"), 30},
                                            {QStringLiteral("PASS_RODUV_CONS"), 30},
                                            {QStringLiteral("PASS_EXTRANET_CONS"), 50},
                                            {QStringLiteral("PASS_INTERNET_CONS"), 50}};

// The columns a linked person gives the record: read-only while linked.
const char* const LinkedColumns[] = {"NUM_CIVILITE_CONS",   "NOM_CONS",          "PNOM_CONS",     "NUM_TEL_PERSO_CONS",
                                     "NUM_PORT_PERSO_CONS", "MAIL_PERSO_CONS",   "ADRESSE1_CONS", "ADRESSE2_CONS",
                                     "COD_POST_CONS",       "NUM_INSEE_COM_CONS"};

// A value given to a column that is still null when the record is posted; QDetailBeforePost
// applies it.
struct Default {
    const char* column;
    double value;
};
// These fill gaps only: a week left blank is saved as 35 hours, whereas a 0 that was typed is not
// null and stays 0.
const Default EmptyDefaults[] = {{"VISU_PLAN_CONS", 1},   {"OPT_PLANNING_VUE_CONS", 1}, {"HEURE_DAY_CONS", 8},
                                 {"HEURE_WEEK_CONS", 35}, {"HEURE_MONTH_CONS", 151},    {"HEURE_YEAR_CONS", 1820}};

// Applies the format to each column and joins the results with commas, keeping the order of the
// list. For the columns A and B, ":%1" gives ":A, :B" and "%1 = :%1" gives "A = :A, B = :B", as
// arg() replaces both occurrences of %1. The insert needs that stable order, since its names and
// its values come from two separate joins of the same list.
QString params(const QStringList& columns, const QString& format)
{
    QStringList parts;
    for (const QString& column : columns)
        parts << format.arg(column);
    return parts.join(QStringLiteral(", "));
}

// Without form services the answer is no, so the window falls back to the restricted display
// rather than opening the administrator's controls.
bool isAdministrator()
{
    TFormServices* services = TFormKit::services();
    return services && services->AllowAccess(QStringLiteral("ADMIN"), 2);
}

// The communes of the postal code, as the contact card offers them: the
// installation's department, else France, with the three-character fallback.
void postalCodeCommunes(db::Query& communes, const QString& postalCode)
{
    TCommuneLookup(communes, Session::current().departmentCode).listForPostalCode(postalCode);
}

// Creates a grid with one column per pair of field name and title, in the order given. That order
// is also the column index: buildPlanningPage makes columns of dbgFrais read-only by position, so
// a pair inserted there shifts those numbers.
TBMDBGrid* grid(TFAM012C* form, QWidget* parent, const QString& name, db::DataSource* source,
                std::initializer_list<std::pair<const char*, const char*>> columns)
{
    auto* made = form->own(new TBMDBGrid(parent));
    made->setObjectName(name);
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = made->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    TDBGridOptions options = made->Options();
    options += dgAutoFitColumns;
    made->SetOptions(options);
    made->SetDataSource(source);
    return made;
}

// Adds an empty tab and returns its widget for the caller to fill. The default image of -1 means a
// tab without icon, as the inner tab sets use it.
QWidget* page(QTabWidget* pages, const QString& name, const QString& title, int image = -1)
{
    auto* made = new QWidget(pages);
    made->setObjectName(name);
    if (image < 0)
        pages->addTab(made, title);
    else
        pages->addTab(made, ui::MenuImages::instance().icon(image), title);
    return made;
}

} // namespace

// The queries have to exist before the pages, because sourceOf() reads the name of the query it is
// given while a control is being bound. The signal of pgCons is connected only after its tabs are
// filled, so adding them does not trigger a save.
TFAM012C::TFAM012C(QWidget* parent) : TFMainDetData(parent)
{
    // Both steps are held in replaceable members. The handler of the postal code and btEnregClick
    // read them at the moment of the call, so a function assigned after construction is the one
    // that runs.
    loadCommunes = postalCodeCommunes;
    synchroniseAccount = [](int user) { GlobalFunction->AlterUsersFB(true, user); };
    buildData();
    buildLinkData();
    pgCons = own(new QTabWidget(panForm));
    pgCons->setObjectName(QStringLiteral("pgCons"));
    pgCons->setTabPosition(QTabWidget::West);
    tsAgent = page(pgCons, QStringLiteral("tsAgent"), QStringLiteral("Agent"), 43);
    tsComptes = page(pgCons, QStringLiteral("tsComptes"), QStringLiteral("Comptes"), 42);
    TsPlan = page(pgCons, QStringLiteral("TsPlan"), QStringLiteral("Planning"), 80);
    tsContact = page(pgCons, QStringLiteral("tsContact"), QStringLiteral("Interlocuteurs"), 139);
    tsAlertes = page(pgCons, QStringLiteral("tsAlertes"), QStringLiteral("Alertes"), 78);
    tsMembres = page(pgCons, QStringLiteral("tsMembres"), QStringLiteral("Membres"), 7);
    // The tab is hidden, but its page is still built: passwordBox() looks up the password boxes by
    // name, and the loops that load and encipher passwords use the box they get without testing it
    // for null.
    pgCons->setTabVisible(pgCons->indexOf(tsComptes), false);
    buildAgentPage();
    buildAccountsPage();
    buildPlanningPage();
    buildContactsPage();
    buildAlertsPage();
    buildMembersPage();
    // A new user is saved when the first page is left, so that the other pages have his number.
    connect(pgCons, &QTabWidget::currentChanged, this, [this](int index) {
        // When ChangePage() refuses, the first page is selected again. That selection emits the
        // signal once more with index 0, which stops at the first test, so the handler does not
        // loop.
        if (index != 0 && !ChangePage())
            pgCons->setCurrentIndex(0);
    });
    // Every connection from this button to the window is dropped first, otherwise one click would
    // run the inherited save as well as btEnregClick, which already calls btEnregDetClick itself.
    disconnect(btEnregDet, nullptr, this, nullptr);
    connect(btEnregDet, &QPushButton::clicked, this, [this] { btEnregClick(); });
    // "Ok" saves and closes; the server account follows at the next synchronisation.
    btOk->show();
    (new QVBoxLayout(panForm))->addWidget(pgCons);
    resize(760, 560);
}

TFAM012C::~TFAM012C() = default;

// Names the data source after the query, with "DS" in place of the leading "Q": QPlan gives
// DSPlan. It therefore expects a query whose object name begins with that one-letter prefix.
db::DataSource* TFAM012C::sourceOf(db::Query* query)
{
    return TFormKit(this).dataSource(QStringLiteral("DS") + query->objectName().mid(1), query);
}

// Prepares the record's own query with its three write statements, then the lists offered by the
// lookup boxes. Nothing is opened here; the data is loaded from SetData.
void TFAM012C::buildData()
{
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_CONSEILLER"),
                                QStringLiteral("where NUM_CONS=:NUM_CONS")});
    // A new user gets his number from the generator at post time. QDetailBeforePost draws it
    // earlier when the account name still has to be built from it.
    QDetail->setGenerator(QStringLiteral("NUM_CONS"), QStringLiteral("INC_NUM_CONS"), db::GeneratorMode::OnPost);
    upDetail->setInsertSQL(QStringLiteral("insert into GEN_CONSEILLER (%1) values (%2)")
                               .arg(WrittenColumns.join(QStringLiteral(", ")), params(WrittenColumns, ":%1")));
    // NUM_CONS is among the written columns, so the row is found by :OLD_NUM_CONS, the key as it
    // was read, and not by the value being written.
    upDetail->setModifySQL(QStringLiteral("update GEN_CONSEILLER set %1 where NUM_CONS = :OLD_NUM_CONS")
                               .arg(params(WrittenColumns, "%1 = :%1")));
    upDetail->setDeleteSQL(QStringLiteral("delete from GEN_CONSEILLER where NUM_CONS = :OLD_NUM_CONS"));
    // The hook runs for every post of the record, whichever button caused it, so passwords and
    // default values are handled the same way for the save, the photo and the linked person.
    QDetail->events.beforePost = [this](db::DataSet&) { QDetailBeforePost(); };
    // The names are kept in upper case, and the communes follow the postal code.
    QDetail->events.afterOpen = [this](db::DataSet& record) {
        // Text entered for the name is converted before it is stored, so "Dupont" becomes
        // "DUPONT". The first name has no such handler and keeps its case.
        record.fieldByName(QStringLiteral("NOM_CONS"))->onSetText = [](db::Field& name, const QString& text) {
            name.setValue(text.toUpper());
        };
        // This reacts to changes made while the record is open. The list for the code already
        // stored is loaded separately by SetData.
        record.fieldByName(QStringLiteral("COD_POST_CONS"))->onChange = [this](db::Field& postalCode) {
            loadCommunes(*QCommune, postalCode.asString());
        };
    };

    const TFormKit kit(this);
    QResponsable = kit.query(QStringLiteral("QResponsable"), trDetail);
    QResponsable->setSql(QStringList{QStringLiteral("select NUM_CONS, FULL_NOM_CONS"),
                                     QStringLiteral("from V_GEN_CONSEILLER"),
                                     QStringLiteral("order by FULL_NOM_CONS")});
    QAntenne = kit.query(QStringLiteral("QAntenne"), trDetail);
    QAntenne->setSql(QStringList{QStringLiteral("select NUM_ANT, NOM_ANT"),
                                 QStringLiteral("from APP_ENTREPRISE_ANTENNE"),
                                 QStringLiteral("order by ORDER_ANT, NOM_ANT")});
    QCivilite = kit.query(QStringLiteral("QCivilite"), trDetail);
    QCivilite->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                                  QStringLiteral("where NUM_CAT_REF_SP = 106"),
                                  QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QVehicule = kit.query(QStringLiteral("QVehicule"), trDetail);
    QVehicule->setSql(QStringList{QStringLiteral("select NUM_RES, LIBELLE_RES, NUM_SERIE_RES"),
                                  QStringLiteral("from GEN_RESSOURCE"), QStringLiteral("where TYPE_RES = 927001"),
                                  QStringLiteral("order by LIBELLE_RES, NUM_SERIE_RES")});
    QVehicule->setReadOnly(true);
    QCommune = kit.query(QStringLiteral("QCommune"), trDetail);
    QCommune->setSql(QStringLiteral("select NUM_INSEE, LIBELLE from V_REF_COMMUNE_CODPOST_ALL"));
    // Opened by the window itself, by postal code.
    ui::ComponentList::setTag(QCommune, 125);
}

// Prepares the lists that hang on the user: authorised agents, alert forwarding, favourites,
// expenses, preferred contacts and groups. Each of them filters on :NUM_CONS, which this code does
// not set itself on those queries but leaves to the record behind dsDetail.
void TFAM012C::buildLinkData()
{
    const TFormKit kit(this);
    // Builds an editable list over a link table of two user numbers: "authorised" is the column of
    // the other person, "owner" the column of the user whose record is open. The two columns
    // together form the key, so the statements have no other identifier to rely on.
    auto linkQuery = [&](const QString& name, const QString& table, const QString& authorised, const QString& owner,
                         db::Query* users, db::UpdateSQL*& update) {
        db::Query* query = kit.query(name, trDetail);
        query->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from ") + table,
                                  QStringLiteral("where %1 = :NUM_CONS").arg(owner)});
        query->setDataSource(dsDetail);
        query->setCachedUpdates(true);
        // The link table holds numbers only. This lookup field finds the authorised number among
        // the users and shows FULL_NOM_CONS, so the users query has to be loaded with that person
        // in it for a name to appear.
        query->addField(QStringLiteral("FULL_NOM"), db::FieldType::String, 81, db::FieldKind::Lookup)
            ->setLookup(users, authorised, QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS"));
        update = kit.updateSql(QStringLiteral("Upd") + name.mid(1));
        // For QPlan this gives "NUM_CONS1_PLAN = :OLD_NUM_CONS1_PLAN and NUM_CONS2_PLAN =
        // :OLD_NUM_CONS2_PLAN". The old values are needed because choosing another agent in an
        // existing row changes part of its key.
        const QString key = QStringLiteral("%1 = :OLD_%1 and %2 = :OLD_%2").arg(authorised, owner);
        update->setInsertSQL(QStringLiteral("insert into %1 (%2, %3) values (:%2, :%3)").arg(table, authorised, owner));
        update->setModifySQL(
            QStringLiteral("update %1 set %2 = :%2, %3 = :%3 where %4").arg(table, authorised, owner, key));
        update->setDeleteSQL(QStringLiteral("delete from %1 where %2").arg(table, key));
        query->setUpdateObject(update);
        // The grid shows only the other person, so the owner column is filled in here. It takes
        // the number of the record at the time of the post, which is why the record must have been
        // saved before a row is added.
        query->events.beforePost = [this, owner](db::DataSet& rows) {
            rows.fieldByName(owner)->setValue(userNumber());
        };
        query->setApplyEachPost(true);
        return query;
    };
    // Two separate user lists with the same initial SQL: rebuildUserLookups narrows each one
    // differently, according to the people already chosen in its own link table. For a user
    // without a number they keep the full list set here.
    QConsPlan = kit.query(QStringLiteral("QConsPlan"), trDetail);
    QConsEch = kit.query(QStringLiteral("QConsEch"), trDetail);
    for (db::Query* users : {QConsPlan, QConsEch})
        users->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONSEILLER"),
                                  QStringLiteral("order by NOM_CONS, PNOM_CONS")});
    // A row with NUM_CONS1_PLAN 12 and NUM_CONS2_PLAN 7 lets agent 12 act on the planning of user
    // 7. It shows in the record of user 7, since the list filters on the second column.
    QPlan = linkQuery(QStringLiteral("QPlan"), QStringLiteral("LIA_CONS_PLAN"), QStringLiteral("NUM_CONS1_PLAN"),
                      QStringLiteral("NUM_CONS2_PLAN"), QConsPlan, UpdPlan);
    QPlan->setApplyEachChange(true);
    // The alert forwarding's deletions wait for the save.
    QEch = linkQuery(QStringLiteral("QEch"), QStringLiteral("LIA_CONS_ECH"), QStringLiteral("NUM_CONS1_ECH"),
                     QStringLiteral("NUM_CONS2_ECH"), QConsEch, UpdEch);

    // The favourite items: chosen in the grid among the items offered, their
    // deletions written with the record.
    auto favourites = [&](const QString& name, const QStringList& sql, const QString& table, const QString& item,
                          const QString& owner, db::Query* offered, const QString& offeredKey,
                          const QString& offeredLabel) {
        // Reads with the SQL it is given, which may select from a view, and writes to the table
        // named separately. The item and owner columns must therefore bear the same names in both,
        // as the write statements take their parameters from the fields that were read.
        db::Query* query = kit.query(name, trDetail);
        query->setSql(sql);
        query->setDataSource(dsDetail);
        query->setCachedUpdates(true);
        query->addField(QStringLiteral("LIB_FAV"), db::FieldType::String, 165, db::FieldKind::Lookup)
            ->setLookup(offered, item, offeredKey, offeredLabel);
        db::UpdateSQL* update = kit.updateSql(QStringLiteral("Upd") + name.mid(1));
        const QString key = QStringLiteral("%1 = :OLD_%1 and %2 = :OLD_%2").arg(item, owner);
        update->setInsertSQL(QStringLiteral("insert into %1 (%2, %3) values (:%2, :%3)").arg(table, item, owner));
        update->setModifySQL(QStringLiteral("update %1 set %2 = :%2, %3 = :%3 where %4").arg(table, item, owner, key));
        update->setDeleteSQL(QStringLiteral("delete from %1 where %2").arg(table, key));
        query->setUpdateObject(update);
        // As in the link lists, the row chosen in the grid carries only the item; the owner is set
        // to the open record's user before the row is written.
        query->events.beforePost = [this, owner](db::DataSet& rows) {
            rows.fieldByName(owner)->setValue(userNumber());
        };
        query->setApplyEachPost(true);
        return query;
    };
    // Lists the programme items a user may choose from, leaving out archived ones and those of
    // type '000'. Level 0 is in both calls, so its items are offered on the two programme tabs
    // alike.
    const auto offeredPrograms = [&](const QString& name, const QString& levels) {
        db::Query* query = kit.query(name, trDetail);
        query->setSql(QStringList{QStringLiteral("select NUM_ACTION_PRG, ID_LIBELLE_PRG"),
                                  QStringLiteral("from v_ref_plan_tps_prg"), QStringLiteral("where TYPE_PRG <> '000'"),
                                  QStringLiteral("and niveau_prg in (%1)").arg(levels),
                                  QStringLiteral("and archive_prg <> 1"), QStringLiteral("order by ID_PRG")});
        return query;
    };
    QRefPrg1 = offeredPrograms(QStringLiteral("QRefPrg1"), QStringLiteral("0,1"));
    QRefPrg2 = offeredPrograms(QStringLiteral("QRefPrg2"), QStringLiteral("0,2"));
    QRefSuiv = kit.query(QStringLiteral("QRefSuiv"), trDetail);
    QRefSuiv->setSql(QStringList{QStringLiteral("select NUM_ACTION_TPS, ID_LIBELLE_TPS"),
                                 QStringLiteral("from v_ref_plan_tps_suivi"), QStringLiteral("where TYPE_TPS <> '000'"),
                                 QStringLiteral("order by ID_TPS")});
    // The levels must match those of the offered list passed with them, because the label is
    // looked up there. A favourite of level 0 is read by both lists and so appears on both tabs;
    // an archived one is not shown.
    const auto programFavourites = [&](const QString& name, const QString& levels, db::Query* offered) {
        return favourites(name,
                          QStringList{QStringLiteral("select *"), QStringLiteral("from v_gen_cons_prg_fav"),
                                      QStringLiteral("where NUM_CONS_PRG_FAV = :NUM_CONS"),
                                      QStringLiteral("and archive_prg_fav <> 1"),
                                      QStringLiteral("and niveau_prg_fav in (%1)").arg(levels),
                                      QStringLiteral("order by ID_LIBELLE_PRG_FAV")},
                          QStringLiteral("GEN_CONS_PRG_FAV"), QStringLiteral("NUM_TAC_PRG_FAV"),
                          QStringLiteral("NUM_CONS_PRG_FAV"), offered, QStringLiteral("NUM_ACTION_PRG"),
                          QStringLiteral("ID_LIBELLE_PRG"));
    };
    QPrgFav1 = programFavourites(QStringLiteral("QPrgFav1"), QStringLiteral("0,1"), QRefPrg1);
    QPrgFav2 = programFavourites(QStringLiteral("QPrgFav2"), QStringLiteral("0,2"), QRefPrg2);
    QSuivFav = favourites(
        QStringLiteral("QSuivFav"),
        QStringList{QStringLiteral("select *"), QStringLiteral("from gen_cons_suiv_fav"),
                    QStringLiteral("where NUM_CONS_SUIV_FAV = :NUM_CONS"), QStringLiteral("order by num_tac_suiv_fav")},
        QStringLiteral("GEN_CONS_SUIV_FAV"), QStringLiteral("NUM_TAC_SUIV_FAV"), QStringLiteral("NUM_CONS_SUIV_FAV"),
        QRefSuiv, QStringLiteral("NUM_ACTION_TPS"), QStringLiteral("ID_LIBELLE_TPS"));

    // Rows come from a view, while the single statement below writes to the table behind the
    // coefficients. Only DEFAULT_PFC is set; the start date, user and expense numbers serve to
    // find the row.
    QFrais = kit.query(QStringLiteral("QFrais"), trDetail);
    QFrais->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_REF_PLAN_FRAIS_CONS"),
                               QStringLiteral("where NUM_CONS_PFC = :NUM_CONS"),
                               QStringLiteral("order by ORDER_FRAIS_PFC, LIB_FRAIS_PFC")});
    QFrais->setDataSource(dsDetail);
    QFrais->setCachedUpdates(true);
    UpdFrais = kit.updateSql(QStringLiteral("UpdFrais"));
    UpdFrais->setModifySQL(QStringLiteral("update REF_PLAN_FRAIS_CONS set DEFAULT_PFC = :DEFAULT_PFC where "
                                          "DATE_DEB_PFC = :OLD_DATE_DEB_PFC and NUM_CONS_PFC = :OLD_NUM_CONS_PFC and "
                                          "NUM_FRAIS_PFC = :OLD_NUM_FRAIS_PFC"));
    QFrais->setUpdateObject(UpdFrais);
    // There is no insert or delete statement for this list, so both actions are stopped before
    // they begin. Throwing here keeps the grid from adding an empty line or dropping one that
    // could not be written.
    QFrais->events.beforeInsert = [](db::DataSet&) { throw db::Abort(); };
    QFrais->events.beforeDelete = [](db::DataSet&) { throw db::Abort(); };
    QFrais->events.afterOpen = [](db::DataSet& rows) {
        // Affects the display only: 0.5 is shown with three decimals while the stored value stays
        // the same. It is set at each opening, when the fields are there.
        rows.fieldByName(QStringLiteral("DEFAULT_PFC"))->setDisplayFormat(QStringLiteral("0.000"));
    };
    QFrais->setApplyEachPost(true);

    // This list has no update object. It is changed by the statements of btAjouterIndivClick and
    // btRetirerIndivClick, which close and reopen it to show the result.
    QIndivFav = kit.query(QStringLiteral("QIndivFav"), trDetail);
    QIndivFav->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_INDIV_FAV"),
                                  QStringLiteral("where NUM_CONS_INDIV_FAV = :NUM_CONS"),
                                  QStringLiteral("order by FULL_NOM_INDIV_FAV")});
    QIndivFav->setDataSource(dsDetail);
    QGroupes = kit.query(QStringLiteral("QGroupes"), trDetail);
    QGroupes->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_IN_GROUP"),
                                 QStringLiteral("where NUM_CONS = :NUM_CONS"),
                                 QStringLiteral("order by LIB_GRP_CONS")});
    QGroupes->setDataSource(dsDetail);
}

// Returns an edit bound to the column, or for a password an unbound masked box. The box is left
// unbound because the field holds the enciphered text; showClearPasswords and encipherPasswords
// carry the value between the two. Both kinds are named "ed" plus the column, and passwordBox()
// and showLinkedPerson() rely on that name.
QWidget* TFAM012C::fieldEdit(QWidget* parent, const QString& column, bool masked)
{
    if (masked) {
        auto* box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("ed") + column);
        box->setEchoMode(QLineEdit::Password);
        // The limit applies to the clear text and is derived from the column's width, as the
        // stored form is what has to fit in it.
        box->setMaxLength(longestPassword(column));
        // A typed password makes the record changed, so that the save posts it.
        connect(box, &QLineEdit::textEdited, this, [this] {
            // textEdited is emitted for typing and not for setText(), so loading the deciphered
            // password does not by itself mark the record as changed. The test on active() avoids
            // starting an edit on a closed record.
            if (QDetail->active() && !QDetail->isEditing())
                QDetail->edit();
        });
        return box;
    }
    auto* edit = own(new ui::DBEdit(parent));
    edit->setObjectName(QStringLiteral("ed") + column);
    edit->setDataSource(dsDetail);
    edit->setDataField(column);
    return edit;
}

// Lays out the identity, professional and personal tabs. The controls for a linked person start
// hidden, because whether they apply is known only once a record is loaded; showLinkedPerson and
// applyAdminRights then settle it.
void TFAM012C::buildAgentPage()
{
    pgAgent = new QTabWidget(tsAgent);
    pgAgent->setObjectName(QStringLiteral("pgAgent"));
    (new QVBoxLayout(tsAgent))->addWidget(pgAgent);
    QWidget* general = page(pgAgent, QStringLiteral("tsGeneral"), QStringLiteral("Général"));
    auto* form = new QFormLayout(general);
    // The combo writes the chosen row's key into the column and displays another field of the
    // list. Leaving the column empty is a valid choice, shown as "Sans".
    auto lookup = [&](const QString& name, const QString& column, db::Query* list, const QString& key,
                      const QString& shown) {
        auto* combo = own(new ui::DBLookupComboBox(general));
        combo->setObjectName(name);
        combo->setDataSource(dsDetail);
        combo->setDataField(column);
        combo->setListSource(sourceOf(list));
        combo->setKeyField(key);
        combo->setListField(shown);
        combo->setEmptyValue(QStringLiteral("Sans"));
        return combo;
    };
    form->addRow(QStringLiteral("Responsable"),
                 lookup(QStringLiteral("cbResponsable"), QStringLiteral("RESPONSABLE_CONS"), QResponsable,
                        QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS")));
    form->addRow(QStringLiteral("Fonction"), fieldEdit(general, QStringLiteral("FONCTION_CONS")));
    form->addRow(QStringLiteral("Mot de passe (obligatoire si compte utilisateur)"),
                 fieldEdit(general, QStringLiteral("PASS_CONS"), true));
    auto* login = own(new ui::DBCheckBox(QStringLiteral("Compte utilisateur (apparaît au login)"), general));
    login->setObjectName(QStringLiteral("cbVisuLoggin"));
    login->setDataSource(dsDetail);
    login->setDataField(QStringLiteral("VISU_LOGGIN_CONS"));
    form->addRow(login);
    form->addRow(QStringLiteral("Site de rattachement"),
                 lookup(QStringLiteral("cbAntenne"), QStringLiteral("NUM_ANTENNE_CONS"), QAntenne,
                        QStringLiteral("NUM_ANT"), QStringLiteral("NOM_ANT")));
    auto* identity = new QGroupBox(general);
    auto* identityForm = new QFormLayout(identity);
    identityForm->addRow(QStringLiteral("Nom"), fieldEdit(identity, QStringLiteral("NOM_CONS")));
    identityForm->addRow(QStringLiteral("Prénom"), fieldEdit(identity, QStringLiteral("PNOM_CONS")));
    auto* civility = lookup(QStringLiteral("cbCivilite"), QStringLiteral("NUM_CIVILITE_CONS"), QCivilite,
                            QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"));
    // The helper creates its combos on the general page; this one belongs to the identity box and
    // is moved there.
    civility->setParent(identity);
    identityForm->addRow(QStringLiteral("Civilité"), civility);
    imgPhoto = own(new ui::DBImage(identity));
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setFixedSize(96, 96);
    imgPhoto->setDataSource(dsDetail);
    imgPhoto->setDataField(QStringLiteral("PHOTO_CONS"));
    const TFormKit kit(this);
    btPhotoOpen = kit.button(identity, QStringLiteral("btPhotoOpen"), QStringLiteral("..."), TFormKit::kNoImage);
    btPhotoClear = kit.button(identity, QStringLiteral("btPhotoClear"), QStringLiteral("X"), TFormKit::kNoImage);
    connect(btPhotoOpen, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("Fichiers images (*.bmp *.jpg *.jpeg)"));
        // An empty name means the dialog was cancelled. Like a file that cannot be opened, it
        // leaves the record and its current photo untouched.
        if (file.isEmpty())
            return;
        QFile picture(file);
        if (!picture.open(QIODevice::ReadOnly))
            return;
        // The file's bytes go into the field as they are, without scaling or conversion. They are
        // not posted here, so the new photo is written with the next save, unlike the clear
        // button, which posts at once.
        if (!QDetail->isEditing())
            QDetail->edit();
        QDetail->fieldByName(QStringLiteral("PHOTO_CONS"))->setValue(picture.readAll());
    });
    connect(btPhotoClear, &QPushButton::clicked, this, [this] { btPhotoClearClick(); });
    identityForm->addRow(imgPhoto);
    // Two small buttons under the photo, not a clear button the window's width.
    auto* photoButtons = new QWidget(identity);
    auto* photoRow = new QHBoxLayout(photoButtons);
    photoRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {btPhotoOpen, btPhotoClear}) {
        // The width is taken from the font, with 24 pixels added for the frame, so both buttons
        // stay equal and small whatever the font size.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        photoRow->addWidget(button);
    }
    photoRow->addStretch();
    identityForm->addRow(photoButtons);
    btCreateFromIndiv = kit.button(identity, QStringLiteral("btCreateFromIndiv"),
                                   QStringLiteral("Créer à partir d'un individu"), TFormKit::kNoImage);
    btCreateFromIndiv->hide();
    connect(btCreateFromIndiv, &QPushButton::clicked, this, [this] { btCreateFromIndivClick(); });
    identityForm->addRow(btCreateFromIndiv);
    lbNumIndiv = new QLabel(QStringLiteral("Lié à l'individu n°"), identity);
    // The cast holds because fieldEdit returns a DBEdit whenever its third argument is left false.
    // The name is then replaced, so this control is found as edNumIndiv and not under the usual
    // "ed" plus column.
    edNumIndiv = static_cast<ui::DBEdit*>(fieldEdit(identity, QStringLiteral("NUM_INDIV_CONS")));
    edNumIndiv->setObjectName(QStringLiteral("edNumIndiv"));
    edNumIndiv->setAcceptDrops(true);
    // The filter turns a double click in the box into the opening of the person's card, the same
    // action as the button beside it.
    edNumIndiv->installEventFilter(this);
    // The hint appears as soon as the number is typed and stays until btEnregClick hides it,
    // reminding that a link changed by hand only takes effect with the save.
    connect(edNumIndiv, &QLineEdit::textEdited, this, [this] { lbLinkHint->show(); });
    lbLinkHint = new QLabel(LinkHint, identity);
    lbNumIndiv->hide();
    edNumIndiv->hide();
    lbLinkHint->hide();
    btNumIndiv = kit.button(identity, QStringLiteral("btNumIndiv"), QStringLiteral("..."), TFormKit::kNoImage);
    btNumIndiv->setToolTip(QStringLiteral("Fiche de l'individu"));
    btNumIndiv->hide();
    connect(btNumIndiv, &QPushButton::clicked, this, [this] { btNumIndivClick(); });
    auto* linked = new QHBoxLayout;
    linked->addWidget(edNumIndiv, 1);
    linked->addWidget(btNumIndiv);
    identityForm->addRow(lbNumIndiv, linked);
    identityForm->addRow(lbLinkHint);
    form->addRow(identity);

    QWidget* professional = page(pgAgent, QStringLiteral("tsProfessionnel"), QStringLiteral("Professionnel"));
    auto* proForm = new QFormLayout(professional);
    for (const auto& [column, label] :
         {std::pair{"DATE_DEBUT_CONS", "Date d'arrivée"}, std::pair{"DATE_FIN_CONS", "Date de départ"}}) {
        auto* date = own(new ui::DBDateEdit(professional));
        date->setObjectName(QStringLiteral("ed") + QLatin1String(column));
        date->setDataSource(dsDetail);
        date->setDataField(QLatin1String(column));
        proForm->addRow(QString::fromUtf8(label), date);
    }
    auto* proContact = new QGroupBox(QStringLiteral(" Coordonnées professionnelles "), professional);
    auto* proContactForm = new QFormLayout(proContact);
    for (const auto& [column, label] : {std::pair{"NUM_PORT_CONS", "Portable"}, std::pair{"NUM_TEL_CONS", "Téléphone"},
                                        std::pair{"MAIL_CONS", "Adresse mail"}})
        proContactForm->addRow(QString::fromUtf8(label), fieldEdit(proContact, QLatin1String(column)));
    proForm->addRow(proContact);

    QWidget* personal = page(pgAgent, QStringLiteral("tsPersonnel"), QStringLiteral("Personnel"));
    auto* personalBox = new QGroupBox(QStringLiteral(" Coordonnées personnelles "), personal);
    auto* personalForm = new QFormLayout(personalBox);
    for (const auto& [column, label] :
         {std::pair{"NUM_TEL_PERSO_CONS", "Téléphone"}, std::pair{"NUM_PORT_PERSO_CONS", "Portable"},
          std::pair{"ADRESSE1_CONS", "Adresse"}, std::pair{"ADRESSE2_CONS", ""},
          std::pair{"COD_POST_CONS", "Code postal"}})
        personalForm->addRow(QString::fromUtf8(label), fieldEdit(personalBox, QLatin1String(column)));
    cbCommune = own(new ui::DBLookupComboBox(personalBox));
    cbCommune->setObjectName(QStringLiteral("cbCommune"));
    cbCommune->setDataSource(dsDetail);
    cbCommune->setDataField(QStringLiteral("NUM_INSEE_COM_CONS"));
    // The list behind this combo depends on the postal code: it is loaded by SetData and again
    // whenever COD_POST_CONS changes.
    cbCommune->setListSource(sourceOf(QCommune));
    cbCommune->setKeyField(QStringLiteral("NUM_INSEE"));
    cbCommune->setListField(QStringLiteral("LIBELLE"));
    personalForm->addRow(QStringLiteral("Commune"), cbCommune);
    personalForm->addRow(QStringLiteral("Adresse mail"), fieldEdit(personalBox, QStringLiteral("MAIL_PERSO_CONS")));
    (new QVBoxLayout(personal))->addWidget(personalBox);
}

// Builds the boxes of the secondary accounts. Their passwords are masked and unbound like the main
// one, so they too are loaded by showClearPasswords and written back at the post.
void TFAM012C::buildAccountsPage()
{
    auto* layout = new QVBoxLayout(tsComptes);
    auto* other = new QGroupBox(QStringLiteral(" Autre compte "), tsComptes);
    auto* otherForm = new QFormLayout(other);
    otherForm->addRow(QStringLiteral("Nom utilisateur"), fieldEdit(other, QStringLiteral("USER_RODUV_CONS")));
    otherForm->addRow(QStringLiteral("Mot de passe"), fieldEdit(other, QStringLiteral("PASS_RODUV_CONS"), true));
    otherForm->addRow(new QLabel(
        QStringLiteral("Cette information permet de rensigner un autre compte utilisable pour des services Internet"),
        other));
    auto* internet = new QGroupBox(QStringLiteral(" Gestion des comptes d'accès internet "), tsComptes);
    auto* internetForm = new QFormLayout(internet);
    internetForm->addRow(QStringLiteral("Nom utilisateur Internet"),
                         fieldEdit(internet, QStringLiteral("USER_INTERNET_CONS")));
    internetForm->addRow(QStringLiteral("Mot de passe Internet"),
                         fieldEdit(internet, QStringLiteral("PASS_INTERNET_CONS"), true));
    internetForm->addRow(QStringLiteral("Nom utilisateur Extranet"),
                         fieldEdit(internet, QStringLiteral("USER_EXTRANET_CONS")));
    internetForm->addRow(QStringLiteral("Mot de passe Extranet"),
                         fieldEdit(internet, QStringLiteral("PASS_EXTRANET_CONS"), true));
    auto* noConnect = own(
        new ui::DBCheckBox(QStringLiteral("Ne pas se connecter automatiquement à internet et à l'extranet"), internet));
    noConnect->setDataSource(dsDetail);
    noConnect->setDataField(QStringLiteral("EXTRANET_DECONNECT_CONS"));
    internetForm->addRow(noConnect);
    auto* ldap = new QGroupBox(QStringLiteral(" Gestion compte d'accès LDAP - Active Directory "), tsComptes);
    auto* ldapForm = new QFormLayout(ldap);
    ldapForm->addRow(QStringLiteral("UID LDAP - Active Directory "), fieldEdit(ldap, QStringLiteral("UID_CONS")));
    ldapForm->addRow(new QLabel(
        QStringLiteral("Cette information vous permet de vous connecter avec votre compte d'annuaire"), ldap));
    layout->addWidget(other);
    layout->addWidget(internet);
    layout->addWidget(ldap);
    layout->addStretch(1);
}

// Builds the planning tabs: general options, who may intervene, expenses, lock date and favourite
// tasks. What is bound to dsDetail is written with the record, while the grids write to their own
// tables through their queries.
void TFAM012C::buildPlanningPage()
{
    pgPlan = new QTabWidget(TsPlan);
    pgPlan->setObjectName(QStringLiteral("pgPlan"));
    (new QVBoxLayout(TsPlan))->addWidget(pgPlan);

    QWidget* general = page(pgPlan, QStringLiteral("tsPlanGeneral"), QStringLiteral("Général"));
    auto* generalLayout = new QVBoxLayout(general);
    auto* actions = new QGroupBox(QStringLiteral(" Suivi d'actions "), general);
    (new QFormLayout(actions))
        ->addRow(QStringLiteral("Coût horaire réel "), fieldEdit(actions, QStringLiteral("COUT_REEL_CONS")));
    auto* hours = new QGroupBox(QStringLiteral(" Heures théoriques effectuées "), general);
    auto* hoursForm = new QFormLayout(hours);
    for (const auto& [column, label] : {std::pair{"HEURE_DAY_CONS", "Journée"}, std::pair{"HEURE_WEEK_CONS", "Semaine"},
                                        std::pair{"HEURE_MONTH_CONS", "Mois"}, std::pair{"HEURE_YEAR_CONS", "Année"}})
        hoursForm->addRow(QString::fromUtf8(label), fieldEdit(hours, QLatin1String(column)));
    auto* view = own(new ui::DBRadioGroup(general));
    view->setObjectName(QStringLiteral("rgPlanningVue"));
    view->setTitle(QStringLiteral(" Mode d'affichage au lancement "));
    // The second list holds the values stored for the two labels, position by position. A new user
    // left without a choice gets 1 from the default values, that is his own planning over five
    // days.
    view->setItems({QStringLiteral("Vue de groupe à la journée"),
                    QStringLiteral("Mon planning sur cinq jour en début de semaine")},
                   {QStringLiteral("0"), QStringLiteral("1")});
    view->setDataSource(dsDetail);
    view->setDataField(QStringLiteral("OPT_PLANNING_VUE_CONS"));
    auto* visible = own(new ui::DBCheckBox(QStringLiteral("Visible sur le planning, ordre d'apparition :"), general));
    visible->setDataSource(dsDetail);
    visible->setDataField(QStringLiteral("VISU_PLAN_CONS"));
    auto* order = new QHBoxLayout;
    order->addWidget(visible);
    order->addWidget(fieldEdit(general, QStringLiteral("ORDER_CONS")));
    generalLayout->addWidget(actions);
    generalLayout->addWidget(hours);
    generalLayout->addWidget(view);
    generalLayout->addLayout(order);
    generalLayout->addStretch(1);

    QWidget* rights = page(pgPlan, QStringLiteral("tsAutorisations"), QStringLiteral("Autorisations"));
    auto* rightsLayout = new QVBoxLayout(rights);
    rightsLayout->addWidget(
        new QLabel(QStringLiteral(" Autoriser les agents suivants à intervenir sur mon planning "), rights));
    dbgPlan = grid(this, rights, QStringLiteral("dbgPlan"), sourceOf(QPlan), {{"FULL_NOM", "Agents"}});
    rightsLayout->addWidget(dbgPlan, 1);
    rightsLayout->addWidget(new QLabel(QStringLiteral("Restrictions  supplémentaires :"), rights));
    for (const auto& [column, label] :
         {std::pair{"OPT_OTHER_VISU_PLAN_CONS", "Seul les agents autorisés peuvent voir mon planning"},
          std::pair{"OPT_OTHER_OPEN_PLAN_CONS",
                    "Seul les agents autorisés peuvent ouvrir un élément de mon planning"}}) {
        auto* box = own(new ui::DBCheckBox(QString::fromUtf8(label), rights));
        box->setDataSource(dsDetail);
        box->setDataField(QLatin1String(column));
        rightsLayout->addWidget(box);
    }

    QWidget* expenses = page(pgPlan, QStringLiteral("tsFrais"), QStringLiteral("Frais"));
    auto* expensesLayout = new QVBoxLayout(expenses);
    expensesLayout->addWidget(new QLabel(QStringLiteral("Coefficients de frais en vigueur :"), expenses));
    dbgFrais = grid(this, expenses, QStringLiteral("dbgFrais"), sourceOf(QFrais),
                    {{"LIB_FRAIS_PFC", "Libellé"},
                     {"DEFAULT_PFC", "Coef. par défaut"},
                     {"DATE_DEB_PFC", "Date début coef."},
                     {"DATE_FIN_PFC", "Date fin coef."}});
    // Leaves only column 1, the default coefficient, open to typing, which is also the one column
    // that the update statement of this list writes.
    for (int i : {0, 2, 3})
        dbgFrais->Columns()[i]->SetReadOnly(true);
    expensesLayout->addWidget(dbgFrais, 1);
    auto* vehicleRow = new QHBoxLayout;
    vehicleRow->addWidget(new QLabel(QStringLiteral("Véhicule favoris :"), expenses));
    lkVehiculeFav = own(new ui::DBLookupComboBox(expenses));
    lkVehiculeFav->setObjectName(QStringLiteral("lkVehiculeFav"));
    lkVehiculeFav->setDataSource(dsDetail);
    lkVehiculeFav->setDataField(QStringLiteral("NUM_VEHICULE_FAV_CONS"));
    lkVehiculeFav->setListSource(sourceOf(QVehicule));
    lkVehiculeFav->setKeyField(QStringLiteral("NUM_RES"));
    // Two fields are shown for each vehicle, so that vehicles with the same label can be told
    // apart by the second one. The query sorts by the same two fields.
    lkVehiculeFav->setListField(QStringLiteral("LIBELLE_RES;NUM_SERIE_RES"));
    lkVehiculeFav->setEmptyValue(QStringLiteral("Sans"));
    vehicleRow->addWidget(lkVehiculeFav, 1);
    expensesLayout->addLayout(vehicleRow);

    QWidget* lock = page(pgPlan, QStringLiteral("tsDateLock"), QStringLiteral("Date de verrouillage"));
    auto* lockForm = new QFormLayout(lock);
    // This box shows the general lock date, a parameter of the installation read in SetData. It is
    // unbound and read-only; the date below it belongs to the user and is stored in his record.
    edDateLockParam = new QLineEdit(lock);
    edDateLockParam->setObjectName(QStringLiteral("edDateLockParam"));
    edDateLockParam->setReadOnly(true);
    lockForm->addRow(QStringLiteral("Date de verrouillage"), edDateLockParam);
    edDateLockCons = own(new ui::DBDateEdit(lock));
    edDateLockCons->setObjectName(QStringLiteral("edDateLockCons"));
    edDateLockCons->setDataSource(dsDetail);
    edDateLockCons->setDataField(QStringLiteral("DATE_PLAN_LOCK_CONS"));
    lockForm->addRow(QStringLiteral("Date de verrouillage exceptionnelle"), edDateLockCons);
    btLeverException =
        TFormKit(this).button(lock, QStringLiteral("btLeverException"), QStringLiteral("Lever l'exception"), 121);
    connect(btLeverException, &QPushButton::clicked, this, [this] { btLeverExceptionClick(); });
    lockForm->addRow(btLeverException);

    QWidget* works = page(pgPlan, QStringLiteral("tsTpsTravaux"), QStringLiteral("Temps de travaux"));
    pgFavTPS = new QTabWidget(works);
    pgFavTPS->setObjectName(QStringLiteral("pgFavTPS"));
    (new QVBoxLayout(works))->addWidget(pgFavTPS);
    // Describes one favourites tab. The last member points to the window's own grid pointer, so
    // the loop can store each grid it creates in the right member.
    struct Favourites {
        const char* name;
        const char* title;
        const char* caption;
        const char* grid;
        const char* column;
        db::Query* query;
        TBMDBGrid** made;
    } pages[] = {
        {"tsFavPrgI", "Favoris programmes niv I", " Actions de programmes favorites ", "dbgPrgFav1", "Tâches Prg niv I",
         QPrgFav1, &dbgPrgFav1},
        {"tsFavPrgII", "Favoris programmes niv II", " Actions de programmes favorites ", "dbgPrgFav2",
         "Tâches Prg niv II", QPrgFav2, &dbgPrgFav2},
        {"tsFavSuivi", "Favoris actions de suivis ", " Actions de suivi favorites ", "dbgSuivFav", "Tâches", QSuivFav,
         &dbgSuivFav},
    };
    // The three tabs differ only in their texts and query, as each query supplies the same lookup
    // field LIB_FAV for the single column.
    for (const Favourites& f : pages) {
        QWidget* favourites = page(pgFavTPS, QLatin1String(f.name), QString::fromUtf8(f.title));
        auto* layout = new QVBoxLayout(favourites);
        layout->addWidget(new QLabel(QString::fromUtf8(f.caption), favourites));
        *f.made = grid(this, favourites, QLatin1String(f.grid), sourceOf(f.query), {{"LIB_FAV", f.column}});
        layout->addWidget(*f.made, 1);
        layout->addWidget(new QLabel(QStringLiteral("(CTRL+Supp pour supprimer une ligne)"), favourites));
    }
}

void TFAM012C::buildContactsPage()
{
    auto* layout = new QVBoxLayout(tsContact);
    layout->addWidget(
        new QLabel(QStringLiteral("Individu / Société apparaissant comme interlocuteurs favoris"), tsContact));
    dbgIndivFav = grid(this, tsContact, QStringLiteral("dbgIndivFav"), sourceOf(QIndivFav),
                       {{"NUM_INDIV_FAV", "N°"}, {"FULL_NOM_INDIV_FAV", "Nom"}, {"EST_FAVORIS_FAV", "Favoris"}});
    TDBGridOptions options = dbgIndivFav->Options();
    options += dgRowSelect;
    dbgIndivFav->SetOptions(options);
    dbgIndivFav->SetReadOnly(true);
    // Draws the favourite column as an icon instead of its number. The cell is filled first with
    // the column's colour, so a row whose value is not 1 shows as blank; other columns are left
    // alone by the early return.
    dbgIndivFav->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int,
                                           TDBGColumn* column, TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("EST_FAVORIS_FAV"))
            return;
        canvas.fillRect(rect, column->Color());
        if (QIndivFav->fieldByName(QStringLiteral("EST_FAVORIS_FAV"))->asInteger() == 1)
            ui::MenuImages::instance().icon(94).paint(&canvas, rect);
    };
    layout->addWidget(dbgIndivFav, 1);
    const TFormKit kit(this);
    // The shared person picker: the names from the first letter typed, one row once chosen.
    QPickIndiv = kit.query(QStringLiteral("QPickIndiv"), trDetail);
    QPickIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                   QStringLiteral("where num_adr = :PNUMADR"), QStringLiteral("order by NOM_ADR")});
    // Starts the picker on a number that is not used for a real person, so the whole address view
    // is not loaded when the page opens. The list is replaced as letters are typed, through the
    // key handler below.
    QPickIndiv->setParam(QStringLiteral("PNUMADR"), -1);
    lkIndivFav = own(new ui::DBLookupComboBox(tsContact));
    lkIndivFav->setObjectName(QStringLiteral("lkIndivFav"));
    lkIndivFav->setListSource(sourceOf(QPickIndiv));
    lkIndivFav->setKeyField(QStringLiteral("NUM_ADR"));
    lkIndivFav->setListField(QStringLiteral("NOM_ADR;ADRESSE4_ADR"));
    lkIndivFav->setDropDownRows(15);
    lkIndivFav->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    lkIndivFav->onCloseUp = [this](ui::DBLookupComboBox& combo) { ListIndivCloseUp(&combo); };
    // Needed for the letters typed in the combo to reach eventFilter, which passes them on to load
    // the matching names.
    lkIndivFav->installEventFilter(this);
    layout->addWidget(lkIndivFav);
    btAjouterIndiv = kit.button(tsContact, QStringLiteral("btAjouterIndiv"), QStringLiteral("&Ajouter"), 167);
    btRetirerIndiv = kit.button(tsContact, QStringLiteral("btRetirerIndiv"), QStringLiteral("&Retirer"), 166);
    // The argument makes the removal ask for confirmation first, as it comes from a button and
    // takes effect immediately.
    connect(btRetirerIndiv, &QPushButton::clicked, this, [this] { btRetirerIndivClick(true); });
    connect(btAjouterIndiv, &QPushButton::clicked, this,
            [this] { btAjouterIndivClick(lkIndivFav->keyValue().toInt()); });
    // With no person chosen the key converts to 0, which btAjouterIndivClick refuses, so the
    // button may be pressed on an empty picker.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btAjouterIndiv);
    buttons->addWidget(btRetirerIndiv);
    layout->addLayout(buttons);
}

// The grid names the agents who also receive this user's alerts, through QEch; the check box is a
// column of the record itself and is written with it.
void TFAM012C::buildAlertsPage()
{
    auto* layout = new QVBoxLayout(tsAlertes);
    layout->addWidget(new QLabel(QStringLiteral(" Répercuter mes différentes alertes vers   ...  "), tsAlertes));
    dbgEch = grid(this, tsAlertes, QStringLiteral("dbgEch"), sourceOf(QEch), {{"FULL_NOM", "Agent"}});
    layout->addWidget(dbgEch, 1);
    auto* mail = new QGroupBox(QStringLiteral(" Transmission des alertes "), tsAlertes);
    auto* mailLayout = new QVBoxLayout(mail);
    auto* byMail = own(new ui::DBCheckBox(QStringLiteral("Transmettre mes alertes également par Email"), mail));
    byMail->setDataSource(dsDetail);
    byMail->setDataField(QStringLiteral("OPT_ALERT_MAIL_CONS"));
    mailLayout->addWidget(byMail);
    mailLayout->addWidget(
        new QLabel(QStringLiteral("(votre adresse mail professionnelle doit être renseignée sur cette fiche)"), mail));
    layout->addWidget(mail);
}

// Shows the groups for information. The query behind the grid has no update object and the grid is
// read-only, since membership is managed from the "Groupes" menu.
void TFAM012C::buildMembersPage()
{
    auto* layout = new QVBoxLayout(tsMembres);
    layout->addWidget(new QLabel(QStringLiteral(" Est membre des groupes suivants "), tsMembres));
    dbgGroupes = grid(this, tsMembres, QStringLiteral("dbgGroupes"), sourceOf(QGroupes), {{"LIB_GRP_CONS", "Groupe"}});
    dbgGroupes->SetReadOnly(true);
    layout->addWidget(dbgGroupes, 1);
    layout->addWidget(new QLabel(QStringLiteral("Pour gérer l'appartenance à un groupe, utilisez le menu "
                                                "\"Groupes\"\r\ndu volet d'administration"),
                                 tsMembres));
}

// Finds the box by its object name through all nested pages, hidden ones included. The callers use
// the result without a null test, so each column listed in PasswordColumns needs a masked
// fieldEdit.
QLineEdit* TFAM012C::passwordBox(const QString& column) const
{
    return findChild<QLineEdit*>(QStringLiteral("ed") + column);
}

// Converts the width of the stored column into the number of clear characters whose enciphered
// form still fits. PasswordWidths must know the column: for an unknown one the lookup yields a
// width of 0.
int TFAM012C::longestPassword(const QString& column)
{
    return TGlobalFunction::longestClearPassword(PasswordWidths.value(column));
}

// Gives 0 while the record is closed or has no such field. Callers take any value that is not
// above 0 to mean that there is no saved user to work for yet.
int TFAM012C::userNumber() const
{
    db::Field* number = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_CONS")) : nullptr;
    return number ? number->asInteger() : 0;
}

// Reloads everything for the record to be shown. The order counts: the data is refreshed before
// any field is read, the passwords, link and photo are then put into the controls, and the rights
// and the record lock come last so that they restrict the controls in their final state.
// btCreateFromIndivClick calls it again to move the open window to the user it has just created.
void TFAM012C::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    RefreshAllDataset();
    // Without a number there are no existing links to read, so a new user keeps the lists as they
    // were set up at construction.
    if (userNumber() > 0)
        rebuildUserLookups();
    loadCommunes(*QCommune, QDetail->fieldByName(QStringLiteral("COD_POST_CONS"))->asString());
    showClearPasswords();
    showLinkedPerson();
    giveDefaultPhoto();
    if (TFormServices* services = TFormKit::services())
        edDateLockParam->setText(services->GetParam(QStringLiteral("PLAN_DATE_LOCK")));
    // The controls take their state from the fields each time the record opens.
    applyAdminRights();
    followRecordLock();
}

// Rebuilds the two user lists so that they hold what the lookups need. Someone who has lost his
// login account but is already linked must remain in the list, otherwise his row in the grid would
// have no name.
void TFAM012C::rebuildUserLookups()
{
    // The users with a login account, and those already chosen although they have none.
    auto chosen = [this](const QString& column, const QString& table, const QString& owner) {
        // The read uses the window's own transaction, so it includes links already written there
        // but not yet committed.
        db::Query read(QDetail->database(), trDetail);
        read.setSql(QStringLiteral("select %1 from %2 where %3 = :NUM_CONS").arg(column, table, owner));
        read.setParam(QStringLiteral("NUM_CONS"), userNumber());
        read.open();
        QStringList numbers;
        for (; !read.eof(); read.next())
            numbers << read.fieldByName(column)->asString();
        // For the linked users 3 and 7 the result is "(3,7)", ready to be used as an SQL list;
        // with no linked user it is "()".
        return QStringLiteral("(%1)").arg(numbers.join(QLatin1Char(',')));
    };
    TMainData::GetSQLCons(
        QConsPlan, QString(),
        chosen(QStringLiteral("NUM_CONS1_PLAN"), QStringLiteral("LIA_CONS_PLAN"), QStringLiteral("NUM_CONS2_PLAN")));
    TMainData::GetSQLCons(
        QConsEch, QString(),
        chosen(QStringLiteral("NUM_CONS1_ECH"), QStringLiteral("LIA_CONS_ECH"), QStringLiteral("NUM_CONS2_ECH")));
    // The rows are fetched completely, since the lookup fields of QPlan and QEch search these
    // lists for any number their own rows may contain.
    for (db::Query* users : {QConsPlan, QConsEch}) {
        users->open();
        users->fetchAll();
    }
}

// Deciphers the stored passwords into the masked boxes. For a new record the boxes are only
// emptied. It also starts each record afresh: the set of passwords that could not be read is
// cleared before it is filled again, so nothing carries over from the record shown before.
void TFAM012C::showClearPasswords()
{
    const bool existing = FEditMode == ruEdit && QDetail->active() && !QDetail->isEmpty();
    // The record is in edit while it is open, as the masked boxes hold what the next post writes.
    if (existing && QDetail->updateObject() && !QDetail->isEditing())
        QDetail->edit();
    mUnreadPasswords.clear();
    for (const QString& column : PasswordColumns) {
        const QString stored = existing ? QDetail->fieldByName(column)->asString() : QString();
        QLineEdit* box = passwordBox(column);
        box->clear();
        // A column without password is not deciphered; its box simply stays empty, and an empty
        // box is written back as a cleared field.
        if (!stored.isEmpty()) {
            try {
                box->setText(GlobalFunction->DecodedPassText(stored));
            } catch (const crypto::CryptoError&) {
                // An installation without its pass phrase: the stored password stays as it is.
                mUnreadPasswords.insert(column);
            }
        }
        // From here on isModified() tells a password that was typed from one that was loaded.
        // encipherPasswords relies on it to leave an unread password alone as long as nobody has
        // typed a new one.
        box->setModified(false);
    }
}

// Returns the picture as PNG bytes, the form in which a photo is kept in the field, so the default
// needs no special case when it is displayed.
QByteArray TFAM012C::defaultPhoto()
{
    // A grey silhouette on a light ground, drawn rather than shipped.
    QImage picture(96, 96, QImage::Format_RGB32);
    picture.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xA0, 0xA0, 0xA0));
    // The head is centred at (48, 34) with a radius of 18, so it covers 16 to 52 in height. The
    // second ellipse starts at 58 and would reach 118; the picture ends at 96, which cuts it into
    // a pair of shoulders.
    painter.drawEllipse(QPoint(48, 34), 18, 18);
    painter.drawEllipse(QRect(18, 58, 60, 60));
    // The painter has to be finished before the picture is saved, so that all drawing is complete
    // and the image is no longer in use.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Gives a photo to a record that has none, null and empty being treated alike. The value is set in
// the record and not just displayed, so it is stored with the next post; a read-only record is
// left as it is.
void TFAM012C::giveDefaultPhoto()
{
    if (!QDetail->active() || !QDetail->updateObject())
        return;
    db::Field* photo = QDetail->fieldByName(QStringLiteral("PHOTO_CONS"));
    if (!photo->isNull() && !photo->asString().isEmpty())
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    photo->setValue(defaultPhoto());
}

// Adapts the identity box to the link with a person. The number and its button appear once the
// record is linked or has a name; before that, a new record offers the creation from a person
// instead.
void TFAM012C::showLinkedPerson()
{
    const bool linked = !QDetail->fieldByName(QStringLiteral("NUM_INDIV_CONS"))->isNull();
    const bool named = !QDetail->fieldByName(QStringLiteral("NOM_CONS"))->asString().isEmpty();
    lbNumIndiv->setVisible(linked || named);
    edNumIndiv->setVisible(linked || named);
    btNumIndiv->setVisible(linked || named);
    // A record with a name is already a user, so creating one from a person no longer applies.
    // This only hides the button: showing it is left to applyAdminRights, which knows the rights.
    if (named)
        btCreateFromIndiv->hide();
    for (const char* column : LinkedColumns) {
        if (auto* edit = findChild<QWidget*>(QStringLiteral("ed") + QLatin1String(column))) {
            if (auto* line = qobject_cast<QLineEdit*>(edit))
                line->setReadOnly(linked);
            edit->setBackgroundRole(linked ? QPalette::ToolTipBase : QPalette::Base);
            edit->setAutoFillBackground(linked);
        }
    }
}

// The rights and the lock are applied again after the inherited step, so that they have the last
// word on the state of the controls when the window appears.
void TFAM012C::FormShow()
{
    TFMainDetData::FormShow();
    applyAdminRights();
    followRecordLock();
}

void TFAM012C::followRecordLock()
{
    // A record another user holds opens read-only: what these buttons write
    // straight away would be given up when the window closes.
    if (QDetail->updateObject())
        return;
    for (QPushButton* writer : {btAjouterIndiv, btRetirerIndiv, btPhotoOpen, btPhotoClear, btLeverException})
        writer->setEnabled(false);
}

// For an administrator only the visibility of the creation button is decided here. For anyone else
// the protected values are closed, both in the controls and in the fields behind them. Nothing is
// opened again by this method, so it has to run after the steps that load the record.
void TFAM012C::applyAdminRights()
{
    if (isAdministrator()) {
        const bool named = QDetail->active() && !QDetail->fieldByName(QStringLiteral("NOM_CONS"))->asString().isEmpty();
        btCreateFromIndiv->setVisible(!named);
        return;
    }
    btCreateFromIndiv->hide();
    dbgFrais->SetReadOnly(true);
    TDBGridOptions options = dbgFrais->Options();
    options += dgRowSelect;
    dbgFrais->SetOptions(options);
    // The fields are closed as well as their controls because the link can also be changed by
    // dropping a person on the window: LinkedPersonDrop tests readOnly() on this very field before
    // it accepts one.
    if (QDetail->active())
        for (const char* column : {"NUM_INDIV_CONS", "DATE_PLAN_LOCK_CONS"})
            QDetail->fieldByName(QLatin1String(column))->setReadOnly(true);
    edNumIndiv->setReadOnly(true);
    edDateLockCons->setEnabled(false);
    // Lifting the exception clears DATE_PLAN_LOCK_CONS, which is read-only for this user, so the
    // button is closed along with the date.
    btLeverException->setEnabled(false);
    for (QWidget* info :
         {static_cast<QWidget*>(dbgFrais), static_cast<QWidget*>(edNumIndiv), static_cast<QWidget*>(edDateLockCons)}) {
        info->setBackgroundRole(QPalette::ToolTipBase);
        info->setAutoFillBackground(true);
    }
}

// Moves the clear passwords from the boxes to the record in two passes, the first only checking
// lengths. If the third password is too long, the first two fields have therefore not been touched
// when the exception stops the post. Passwords that were loaded and left unchanged are enciphered
// anew at each post.
void TFAM012C::encipherPasswords()
{
    for (const QString& column : PasswordColumns) {
        const QString clear = passwordBox(column)->text();
        const int longest = longestPassword(column);
        if (clear.size() > longest)
            throw std::length_error(
                QStringLiteral("Le mot de passe est trop long (%1 caractères au plus).").arg(longest).toStdString());
    }
    for (const QString& column : PasswordColumns) {
        QLineEdit* box = passwordBox(column);
        // The box of an unreadable password is empty although the record holds one. Without this
        // test, saving any other change would erase the stored password; typing in the box makes
        // it count again.
        if (mUnreadPasswords.contains(column) && !box->isModified())
            continue;
        const QString clear = box->text();
        db::Field* field = QDetail->fieldByName(column);
        // Emptying a box is the way to remove a password: the field becomes null instead of
        // holding an enciphered empty text.
        if (clear.isEmpty() || !GlobalFunction)
            field->clear();
        else
            field->setValue(QString::fromLatin1(GlobalFunction->EncodedPass(clear)));
    }
}

// Completes the record just before it is written. An exception thrown from here leaves the record
// unposted, so the checks come first and the changes after them.
void TFAM012C::QDetailBeforePost()
{
    // A too long password refuses the whole post, before anything is set.
    encipherPasswords();
    for (const Default& fallback : EmptyDefaults) {
        db::Field* field = QDetail->fieldByName(QLatin1String(fallback.column));
        if (field->isNull())
            field->setValue(fallback.value);
    }
    // These two are written at every post, whatever the record held before, unlike the values
    // above, which are given only to null columns.
    QDetail->fieldByName(QStringLiteral("ENCODED_CONS"))->setValue(2);
    QDetail->fieldByName(QStringLiteral("OPT_STYLE_CONS"))->setValue(14);
    db::Field* account = QDetail->fieldByName(QStringLiteral("NICKNAME_CONS"));
    // The account name is built once and then kept, as the server account goes by it. For user 12
    // it is the prefix of the current database followed by "12".
    if (account->asString().isEmpty()) {
        db::Field* number = QDetail->fieldByName(QStringLiteral("NUM_CONS"));
        // The generator would give the number after this step: the name needs it first.
        if (number->isNull() || number->asInteger() <= 0)
            number->setValue(QDetail->nextGeneratorValue());
        account->setValue(Session::accountPrefix(Session::current().databaseNumber) + number->asString());
    }
}

// Saves the record, then updates the server account of that user. The number is read after the
// save because a new user has none before it, and a save that throws does not reach the
// synchronisation.
void TFAM012C::btEnregClick()
{
    lbLinkHint->hide();
    btEnregDetClick();
    // By now the record is saved, so a failure on the server's side must not be reported as a
    // failed save.
    try {
        synchroniseAccount(userNumber());
    } catch (const std::exception&) {
        // The accounts are brought in step again at the next login.
    }
}

// Creates a user from an existing person and turns this window into the record of the new user.
// The database procedure does the copying; this method checks the number before it and reloads the
// window after it.
void TFAM012C::btCreateFromIndivClick()
{
    const std::optional<QString> typed =
        ui::messages().input(QStringLiteral("Numéro d'individu"), QStringLiteral("Numéro de l'individu à importer :"));
    if (!typed)
        return;
    const TFormKit::CursorOverride wait;
    db::Query person(QDetail->database(), trDetail);
    person.setSql(QStringLiteral("select distinct NUM_INDIV from gen_indiv where NUM_INDIV = :NUM_INDIV and "
                                 "EST_SOC_INDIV = 0"));
    bool number = false;
    // Text that is not a number is searched as -1, so it ends in the same "not found" message as
    // an unknown number: " 12 " looks for 12, "12a" for -1.
    const int wanted = typed->trimmed().toInt(&number);
    person.setParam(QStringLiteral("NUM_INDIV"), number ? wanted : -1);
    person.open();
    if (person.isEmpty()) {
        ui::messages().error(NotFoundText + *typed);
        return;
    }
    person.close();
    db::Query create(QDetail->database(), trDetail);
    // Selecting from the procedure runs it and returns the number of the user it created, which is
    // the key used to load the record below.
    create.setSql(QStringLiteral("select PNUM_CONS from P_GEN_LIA_INDIV_CONS(:PNUM_INDIV)"));
    create.setParam(QStringLiteral("PNUM_INDIV"), wanted);
    create.open();
    const int created = create.fieldByName(QStringLiteral("PNUM_CONS"))->asInteger();
    create.close();
    // The unsaved new record in the window is dropped before the commit, so that only the user
    // made by the procedure is kept. SetData then opens that user for editing, with the same
    // parent list.
    QDetail->cancel();
    trDetail->commit();
    SetData(ruEdit, TRecordKey(QStringLiteral("NUM_CONS"), created), FFormParent);
    ui::messages().information(CreatedText);
}

// Links the person dropped on the window and saves at once. It returns true only when the link has
// been made; drops from another grid, without the right or of a company leave the record
// unchanged.
bool TFAM012C::LinkedPersonDrop(QObject* source, int numAdr, int societeAdr)
{
    if (!source || source->objectName() != QLatin1String("dbgSearch"))
        return false;
    // Without the administration right the link is read-only.
    if (QDetail->fieldByName(QStringLiteral("NUM_INDIV_CONS"))->readOnly())
        return false;
    // A value other than 0 marks a company, and a user can be linked only to a person. This is the
    // one refusal that is explained to the user.
    if (societeAdr != 0) {
        ui::messages().warning(CompanyDropText);
        return false;
    }
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("NUM_INDIV_CONS"))->setValue(numAdr);
    // The complete save is used and not a plain post, so that the hint disappears and the server
    // account is synchronised as after a click on the save button.
    btEnregClick();
    return true;
}

// Opens the card of the linked person. Without a link there is nothing to open, and outside the
// main window the click has no effect.
void TFAM012C::btNumIndivClick()
{
    const int person = QDetail->fieldByName(QStringLiteral("NUM_INDIV_CONS"))->asInteger();
    if (person <= 0)
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(person, 0, nullptr, QString(), 0);
}

// Clears the photo and posts immediately, which also writes every other pending change of the
// record, as the post covers the whole row. The next time the record is loaded for editing,
// giveDefaultPhoto finds it without a photo and supplies the drawn one.
void TFAM012C::btPhotoClearClick()
{
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("PHOTO_CONS"))->clear();
    QDetail->post();
}

// Adds the chosen person to the preferred contacts with a direct insert. A person number of 0
// means that nothing was chosen, and a user number of 0 that the record is not saved yet; neither
// may reach the table.
void TFAM012C::btAjouterIndivClick(int numAdr)
{
    if (numAdr <= 0 || userNumber() <= 0)
        return;
    db::Query insert(QDetail->database(), trDetail);
    insert.setSql(QStringLiteral("insert into GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV, SEQ_INDIV_FAV) "
                                 "values (:NUM_CONS, :NUM_INDIV, 0)"));
    insert.setParam(QStringLiteral("NUM_CONS"), userNumber());
    insert.setParam(QStringLiteral("NUM_INDIV"), numAdr);
    insert.execSQL();
    // The insert went past the list's own query, so the list has to be reopened to show the new
    // row.
    QIndivFav->close();
    QIndivFav->open();
    QIndivFav->fetchAll();
    QIndivFav->last();
}

// Removes the selected contact. The question is asked only when the call comes from the button; a
// caller passing false gets the removal without it.
void TFAM012C::btRetirerIndivClick(bool fromButton)
{
    if (fromButton && !ui::messages().confirm(RemoveQuestion))
        return;
    // Without a current row there would be no person number to delete by.
    if (!QIndivFav->active() || QIndivFav->isEmpty())
        return;
    db::Query remove(QDetail->database(), trDetail);
    remove.setSql(QStringLiteral("delete from GEN_CONS_INDIV_FAV where NUM_CONS_INDIV_FAV = :NUM_CONS and "
                                 "NUM_INDIV_FAV = :NUM_INDIV and SEQ_INDIV_FAV = 0"));
    // The row is found by the user, the person and the sequence 0, the same value that
    // btAjouterIndivClick writes.
    remove.setParam(QStringLiteral("NUM_CONS"), userNumber());
    remove.setParam(QStringLiteral("NUM_INDIV"), QIndivFav->fieldByName(QStringLiteral("NUM_INDIV_FAV"))->value());
    remove.execSQL();
    QIndivFav->close();
    QIndivFav->open();
}

// Empties the user's own lock date. The change stays in the edited record and is written with the
// next save, so cancelling the record also restores the date.
void TFAM012C::btLeverExceptionClick()
{
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("DATE_PLAN_LOCK_CONS"))->clear();
}

// Watches two controls: typing in the contact picker loads the matching names, and a double click
// on the linked number opens the person's card. The event is then handed to the inherited filter,
// whose answer decides whether the control still receives it.
bool TFAM012C::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lkIndivFav && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Arrow keys and other keys without text give an empty string, and control characters are
        // not printable; neither should start a search for names.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(lkIndivFav, typed.at(0));
    }
    if (watched == edNumIndiv && event->type() == QEvent::MouseButtonDblClick)
        btNumIndivClick();
    return TFMainDetData::eventFilter(watched, event);
}
