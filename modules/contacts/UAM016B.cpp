/*
 * Edits one contact request with its history of comments, its links to knowledge-base questions
 * and its documents. The constructor makes the queries first and then the controls bound to them;
 * SetData chooses the text of the links query, loads the record through the base form and applies
 * the rights. Opening the record runs QDetailAfterOpen, which wires the field changes and fills
 * the dependent lists. Comments go through QAvc and are followed by the form's save, at once or
 * after a short delay. Two flags, m_readOnly and m_dataHidden, are set when rights are missing and
 * are tested before the actions they forbid.
 */
#include "modules/contacts/UAM016B.h"

#include "modules/contacts/UPersonDrag.h"
#include "modules/contacts/UfrmFiles.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainData.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/text/text_error.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QDateTime>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The columns of GEN_APPEL_TEL that saving writes. NOM_CONS_CRE and NOM_CONS_MOD are left out
// because they come from the joins of kSelect. A new column bound to a control must be added here
// as well, or what is typed in it would not reach the table.
const QStringList kWrittenColumns = {QStringLiteral("NUM_APPEL_TEL"),          QStringLiteral("DATE_DEB_TEL"),
                                     QStringLiteral("DATE_FIN_TEL"),           QStringLiteral("NUM_ORIGIN_TEL"),
                                     QStringLiteral("NUM_INIT_TEL"),           QStringLiteral("MOTIF_TEL"),
                                     QStringLiteral("MOTIF_SUP_TEL"),          QStringLiteral("NUM_INDIV_TEL"),
                                     QStringLiteral("SEQ_INDIV_TEL"),          QStringLiteral("NUM_SUIV_TEL"),
                                     QStringLiteral("NUM_CONS_TEL"),           QStringLiteral("ALERTE_CONS_TEL"),
                                     QStringLiteral("NUM_ETAPE_TEL"),          QStringLiteral("NUM_MOTIF_CLOS_TEL"),
                                     QStringLiteral("LIB_MOTIF_SUP_CLOS_TEL"), QStringLiteral("DATE_CLOS_TEL"),
                                     QStringLiteral("DATE_CRE_TEL"),           QStringLiteral("NUM_CONS_CRE_TEL"),
                                     QStringLiteral("DATE_MOD_TEL"),           QStringLiteral("NUM_CONS_MODIF_TEL"),
                                     QStringLiteral("NUM_ACTION_TPS_TEL"),     QStringLiteral("NUM_ACTION_PRG_TEL"),
                                     QStringLiteral("DATE_REPONSE_TEL"),       QStringLiteral("LIB_REPONSE_TEL"),
                                     QStringLiteral("NUM_CONS_REPONSE_TEL")};

// The record with the names of its creator and last author, which "Détail" shows.
const QString kSelect = QStringLiteral("select T.*, C.FULL_NOM_CONS as NOM_CONS_CRE, M.FULL_NOM_CONS as NOM_CONS_MOD "
                                       "from GEN_APPEL_TEL T "
                                       "left join V_GEN_CONSEILLER C on C.NUM_CONS = T.NUM_CONS_CRE_TEL "
                                       "left join V_GEN_CONSEILLER M on M.NUM_CONS = T.NUM_CONS_MODIF_TEL ");

// The texts the user types, with the label the refusal names.
struct TextLimit {
    const char* field;
    const char* label;
};
// No lengths here: QDetailBeforePost takes each limit from the size of the open field, so a column
// widened in the database needs no change in this table.
constexpr TextLimit kTextLimits[] = {
    {"MOTIF_TEL", "Objet"},
    {"MOTIF_SUP_TEL", "Détail de la demande"},
    {"LIB_MOTIF_SUP_CLOS_TEL", "Motif suppl. clôture"},
};

bool fromSearchGrid(const QDropEvent* event)
{
    // Both the format and the source widget are checked. Qt gives no source for a drag begun in
    // another application, so such a drag is refused even if it carries the right format.
    if (!event->mimeData() || !event->mimeData()->hasFormat(TPersonDrag::MimeType))
        return false;
    const QObject* source = event->source();
    return source && source->objectName() == TPersonDrag::SourceName;
}

QWidget* page(QTabWidget* pages, const QString& name, const QString& title)
{
    auto* made = new QWidget(pages);
    made->setObjectName(name);
    // The pages appear in the order of the calls to this function.
    pages->addTab(made, title);
    return made;
}

} // namespace

QString TFAM016B::tooLongMessage(const QString& label, int typed, int limit)
{
    // For "Objet" with 300 characters and a limit of 255 this reads "Objet : 300 caractères
    // saisis, 255 au plus".
    return QStringLiteral("%1 : %2 caractères saisis, %3 au plus").arg(label).arg(typed).arg(limit);
}

TFAM016B::TFAM016B(QWidget* parent) : TFMainDetData(parent)
{
    // Delays the save that follows a deleted comment. Being single-shot, it saves once per start,
    // and starting it again while it runs begins the second anew.
    m_saveAfterDelete = new QTimer(this);
    m_saveAfterDelete->setObjectName(QStringLiteral("tmSaveAfterDelete"));
    m_saveAfterDelete->setSingleShot(true);
    m_saveAfterDelete->setInterval(1000);
    connect(m_saveAfterDelete, &QTimer::timeout, this, [this] { btEnregDetClick(); });
    // The queries come first, because buildPages binds its controls to them.
    buildData();
    buildPages();
    // The form's save goes through its own steps.
    QObject::disconnect(btEnregDet, &QPushButton::clicked, this, nullptr);
    // Must come after the disconnect above, which removes the connections from this button to the
    // form and would take this one too.
    connect(btEnregDet, &QPushButton::clicked, this, [this] { btEnregDetClick(); });
    resize(760, 560);
}

TFAM016B::~TFAM016B() = default;

void TFAM016B::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{kSelect, QStringLiteral("where T.NUM_APPEL_TEL=:pNUM_APPEL_TEL")});
    QDetail->setKeyFields(QStringLiteral("NUM_APPEL_TEL"));
    // A new request gets its number when it is posted. Until then numAppel() answers -1, and
    // whatever hangs on the number has to wait for the first save.
    QDetail->setGenerator(QStringLiteral("NUM_APPEL_TEL"), QStringLiteral("INC_NUM_APPEL"), db::GeneratorMode::OnPost);
    upDetail->setTableStatements(QStringLiteral("GEN_APPEL_TEL"), {QStringLiteral("NUM_APPEL_TEL")}, kWrittenColumns);
    // kSelect ends with a space so that the condition can be appended directly. Using it again
    // here brings the creator's and last author's names back with the refreshed row.
    upDetail->setRefreshSQL(kSelect + QStringLiteral("where T.NUM_APPEL_TEL = :NUM_APPEL_TEL"));
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet&) { QDetailAfterOpen(); });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });

    // The reference lists differ only in their category number: 953, for example, gives "where
    // NUM_CAT_REF_SP = 953 and VUE_REF_SP = 1". They are read in the record's transaction and
    // cannot be edited.
    const auto category = [&kit, this](const QString& name, int number) {
        db::Query* list = kit.query(name, trDetail);
        list->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                                 QStringLiteral("where NUM_CAT_REF_SP = %1 and VUE_REF_SP = 1").arg(number),
                                 QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
        list->setReadOnly(true);
        return list;
    };
    QRefInit = category(QStringLiteral("QRefInit"), 950);
    QRefOrigine = category(QStringLiteral("QRefOrigine"), 951);
    QRefMotifClos = category(QStringLiteral("QRefMotifClos"), 952);
    QRefEtape = category(QStringLiteral("QRefEtape"), 953);

    // Rebuilt for the request's assignee once the record is open.
    QRefCons = kit.query(QStringLiteral("QRefCons"), trDetail);
    QRefCons->setSql(QStringList{QStringLiteral("select NUM_CONS, FULL_NOM_CONS"),
                                 QStringLiteral("from V_GEN_CONSEILLER"),
                                 QStringLiteral("order by NOM_CONS, PNOM_CONS")});
    QRefCons->setReadOnly(true);
    ui::ComponentList::setTag(QRefCons, 125);

    QRefIndiv = kit.query(QStringLiteral("QRefIndiv"), trDetail);
    // The parameter bears the name of the record's column and the source is dsDetail, so the query
    // follows the contact of the current request.
    QRefIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                  QStringLiteral("where num_adr = :NUM_INDIV_TEL"),
                                  QStringLiteral("order by NOM_ADR")});
    QRefIndiv->setReadOnly(true);
    QRefIndiv->setDataSource(dsDetail);

    // The contact's follow-ups in a transaction of their own, renewed when the contact changes.
    trSuiv = kit.transaction(QStringLiteral("trSuiv"));
    QRefSuiv = kit.query(QStringLiteral("QRefSuiv"), trSuiv);
    // In SQL a null joined to a text gives null, hence the coalesce on each part: with
    // LIB_ACT_SUIV null and NUM_ADM_SUIV "A12" the label is ": A12" instead of nothing. The
    // parameter NUM_INDIV is not a column of the record; openFollowUps sets it by hand.
    QRefSuiv->setSql(QStringList{
        QStringLiteral("select NUM_SUIV, DATE_DEB_SUIV, "
                       "cast(coalesce(LIB_ACT_SUIV, '') || ': ' || coalesce(NUM_ADM_SUIV, '') as varchar(120)) "
                       "as LIB_SUIV"),
        QStringLiteral("from V_GEN_SUIV_EN_COURS"),
        QStringLiteral("where NUM_INDIV_SUIV = :NUM_INDIV and SEQ_INDIV_SUIV = 0"),
        QStringLiteral("order by DATE_DEB_SUIV desc")});
    QRefSuiv->setReadOnly(true);
    ui::ComponentList::setTag(QRefSuiv, 125);

    // The history: comments are applied as soon as they are posted or deleted
    // and committed by the form's save that follows.
    QAvc = kit.query(QStringLiteral("QAvc"), trDetail);
    // The number settles the order of comments with the same date, the higher one first.
    QAvc->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_APPEL_TEL_AVANCEMENT"),
                             QStringLiteral("where NUM_TEL_AVC = :NUM_APPEL_TEL"),
                             QStringLiteral("order by DATE_AVC desc, NUM_AVC desc")});
    QAvc->setDataSource(dsDetail);
    upAvc = kit.updateSql(QStringLiteral("upAvc"));
    // QAvc reads a view, so its changes need statements of their own on the table. The view's
    // other columns, such as LIBELLE_AVC and NUM_CONS_AVC, are read but not written from here.
    upAvc->setInsertSQL(QStringLiteral("insert into GEN_APPEL_TEL_AVANCEMENT (NUM_AVC, NUM_TEL_AVC, OBS_AVC, "
                                       "ALLOW_MODIF_AVC) values (:NUM_AVC, :NUM_TEL_AVC, :OBS_AVC, :ALLOW_MODIF_AVC)"));
    // Changing a comment replaces its text alone; its request and its ALLOW_MODIF_AVC stay.
    upAvc->setModifySQL(
        QStringLiteral("update GEN_APPEL_TEL_AVANCEMENT set OBS_AVC = :OBS_AVC where NUM_AVC = :OLD_NUM_AVC"));
    upAvc->setDeleteSQL(QStringLiteral("delete from GEN_APPEL_TEL_AVANCEMENT where NUM_AVC = :OLD_NUM_AVC"));
    QAvc->setUpdateObject(upAvc);
    QAvc->setCachedUpdates(true);
    QAvc->setApplyEachChange(true);
    QAvc->setGenerator(QStringLiteral("NUM_AVC"), QStringLiteral("INC_NUM_TEL_AVC"));
    // The drawn history is a copy of the rows, so it is made again each time the query opens.
    TFormKit::addHandler(QAvc->events.afterOpen, [this](db::DataSet&) { drawHistory(); });

    // The knowledge-base questions, written when the form is saved.
    QLia = kit.query(QStringLiteral("QLia"), trDetail);
    // The query has no statement yet: chooseLinkSource gives it one before the record is loaded.
    QLia->setDataSource(dsDetail);
    upLia = kit.updateSql(QStringLiteral("upLia"));
    upLia->setInsertSQL(
        QStringLiteral("insert into LIA_APPEL_BCN (NUM_APPEL_LIA, NUM_BCN_LIA) values (:NUM_APPEL_LIA, :NUM_BCN_LIA)"));
    // The link has no number of its own and is found by its old pair of values. Changing question
    // 15 to 22 on request 1520 looks for the pair 1520 and 15, then writes 1520 and 22.
    upLia->setModifySQL(QStringLiteral("update LIA_APPEL_BCN set NUM_APPEL_LIA = :NUM_APPEL_LIA, NUM_BCN_LIA = "
                                       ":NUM_BCN_LIA where NUM_APPEL_LIA = :OLD_NUM_APPEL_LIA and NUM_BCN_LIA = "
                                       ":OLD_NUM_BCN_LIA"));
    upLia->setDeleteSQL(QStringLiteral(
        "delete from LIA_APPEL_BCN where NUM_APPEL_LIA = :OLD_NUM_APPEL_LIA and NUM_BCN_LIA = :OLD_NUM_BCN_LIA"));
    QLia->setUpdateObject(upLia);
    QLia->setCachedUpdates(true);
    // The grid has no column for the request's number, so it is filled in as each link is posted.
    QLia->events.beforePost = [this](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("NUM_APPEL_LIA"))->setValue(numAppel());
    };
}

void TFAM016B::chooseLinkSource()
{
    // The questions' labels come from the knowledge base's view; a database
    // without the knowledge base yet lists the bare links.
    if (m_linkSourceChosen || !trDetail->database())
        return;
    // The choice is made once for the window. The return above leaves the flag unset when there is
    // no database, so a later call can still choose.
    m_linkSourceChosen = true;
    bool viewStands = false;
    {
        // The probe has a transaction of its own, so it neither starts nor ends the one the record
        // is loaded in.
        db::Transaction read(trDetail->database());
        read.start();
        db::Statement probe(read.database(), &read);
        // RDB$RELATIONS is Firebird's own list of tables and views, where names written without
        // quotes are stored in capitals.
        probe.prepare(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'V_LIA_APPEL_BCN'"));
        probe.execute();
        viewStands = probe.fetch() && probe.value(0).toInt() > 0;
        probe.close();
        read.commit();
    }
    // Both statements return the same four columns, so the grid and upLia work with either.
    // Without the view the two label columns are typed nulls and show empty.
    QLia->setSql(viewStands
                     ? QStringList{QStringLiteral("select NUM_APPEL_LIA, NUM_BCN_LIA, LIB_THEME_LIA, QUESTION_LIA"),
                                   QStringLiteral("from V_LIA_APPEL_BCN"),
                                   QStringLiteral("where NUM_APPEL_LIA = :NUM_APPEL_TEL"),
                                   QStringLiteral("order by LIB_THEME_LIA, NUM_BCN_LIA")}
                     : QStringList{QStringLiteral("select NUM_APPEL_LIA, NUM_BCN_LIA, cast(null as varchar(50)) as "
                                                  "LIB_THEME_LIA, cast(null as varchar(255)) as QUESTION_LIA"),
                                   QStringLiteral("from LIA_APPEL_BCN"),
                                   QStringLiteral("where NUM_APPEL_LIA = :NUM_APPEL_TEL"),
                                   QStringLiteral("order by NUM_BCN_LIA")});
}

void TFAM016B::buildPages()
{
    const TFormKit kit(this);
    const auto sourceOf = [&kit](db::Query* query) {
        // The source takes the query's name with "DS" in place of its first letter: QRefInit gives
        // DSRefInit.
        return kit.dataSource(QStringLiteral("DS") + query->objectName().mid(1), query);
    };
    // Controls made by this helper and the next are named by a prefix and their column, as in
    // edMOTIF_TEL and memMOTIF_SUP_TEL; renaming a column here therefore renames the control too.
    const auto edit = [this](QWidget* parent, const QString& column) {
        auto* made = own(new ui::DBEdit(parent));
        made->setObjectName(QStringLiteral("ed") + column);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    const auto memo = [this](QWidget* parent, const QString& column) {
        auto* made = own(new ui::DBMemo(parent));
        made->setObjectName(QStringLiteral("mem") + column);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    // Two sources meet in the box: the list supplies the choices, key and shown text, while
    // dsDetail holds the column that receives the chosen key.
    const auto lookup = [this, &sourceOf](QWidget* parent, const QString& name, db::Query* list, const QString& key,
                                          const QString& shown, const QString& column) {
        auto* combo = own(new ui::DBLookupComboBox(parent));
        combo->setObjectName(name);
        combo->setListSource(sourceOf(list));
        combo->setKeyField(key);
        combo->setListField(shown);
        combo->setDataSource(dsDetail);
        combo->setDataField(column);
        return combo;
    };
    const auto category = [&lookup](QWidget* parent, const QString& name, db::Query* list, const QString& column) {
        return lookup(parent, name, list, QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"), column);
    };

    pcAppel = own(new QTabWidget(panForm));
    pcAppel->setObjectName(QStringLiteral("pcAppel"));
    tsContact = page(pcAppel, QStringLiteral("tsContact"), QStringLiteral("Contact"));
    tsDetail = page(pcAppel, QStringLiteral("tsDetail"), QStringLiteral("Détail"));
    tsTraitement = page(pcAppel, QStringLiteral("tsTraitement"), QStringLiteral("Traitement"));
    tsBase = page(pcAppel, QStringLiteral("tsBase"), QStringLiteral("Base de connaissances"));
    tsDocuments = page(pcAppel, QStringLiteral("tsDocuments"), QStringLiteral("Documents"));
    (new QVBoxLayout(panForm))->addWidget(pcAppel);
    // Set before the first change of page, because pageChanged returns to this page when leaving
    // it is refused.
    m_currentPage = tsContact;
    // Connected once the pages are in place: a tab widget announces its first page as a change,
    // which would call pageChanged while the form is still being built.
    connect(pcAppel, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    // "Contact".
    auto* contact = new QVBoxLayout(tsContact);
    auto* form = new QFormLayout;
    contact->addLayout(form);
    edNumAppel = edit(tsContact, QStringLiteral("NUM_APPEL_TEL"));
    edNumAppel->setReadOnly(true);
    edNumAppel->setMaximumWidth(100);
    form->addRow(QStringLiteral("N°RUO "), edNumAppel);
    // The box and the button come in as references to the members, so this helper fills them while
    // it builds the row.
    const auto dateRow = [&](const QString& label, const QString& column, ui::DBEdit*& box, QPushButton*& now,
                             const QString& nowName) {
        auto* row = new QHBoxLayout;
        box = edit(tsContact, column);
        box->setMaximumWidth(140);
        row->addWidget(box);
        now = kit.button(tsContact, nowName, QStringLiteral("Maintenant"), TFormKit::kNoImage);
        // The column's name is captured by copy, because the parameter is gone by the time the
        // button is clicked.
        connect(now, &QPushButton::clicked, this, [this, column] { setNow(column); });
        row->addWidget(now);
        row->addStretch(1);
        form->addRow(label, row);
    };
    dateRow(QStringLiteral("Contact : début"), QStringLiteral("DATE_DEB_TEL"), edDateDeb, btNowDeb,
            QStringLiteral("btNowDeb"));
    dateRow(QStringLiteral("Contact : Fin"), QStringLiteral("DATE_FIN_TEL"), edDateFin, btNowFin,
            QStringLiteral("btNowFin"));
    cbOrigine = category(tsContact, QStringLiteral("cbOrigine"), QRefOrigine, QStringLiteral("NUM_ORIGIN_TEL"));
    form->addRow(QStringLiteral("Origine de la demande"), cbOrigine);
    cbInit = category(tsContact, QStringLiteral("cbInit"), QRefInit, QStringLiteral("NUM_INIT_TEL"));
    form->addRow(QStringLiteral("Initiateur"), cbInit);
    edMotif = edit(tsContact, QStringLiteral("MOTIF_TEL"));
    form->addRow(QStringLiteral("Objet"), edMotif);

    auto* person = new QGroupBox(QStringLiteral(" Interlocuteur "), tsContact);
    person->setObjectName(QStringLiteral("gbInterlocuteur"));
    auto* personForm = new QFormLayout(person);
    auto* personRow = new QHBoxLayout;
    // The list shows the name and ADRESSE4_ADR side by side, which helps to tell people of the
    // same name apart; the record keeps only NUM_ADR.
    cbIndiv = lookup(person, QStringLiteral("cbIndiv"), QRefIndiv, QStringLiteral("NUM_ADR"),
                     QStringLiteral("NOM_ADR;ADRESSE4_ADR"), QStringLiteral("NUM_INDIV_TEL"));
    cbIndiv->setEmptyValue(ContactEmptyText);
    cbIndiv->setDropDownRows(15);
    cbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) { ListIndivCloseUp(&combo); };
    // The filter lets the form see the box's key presses and drags; see eventFilter.
    cbIndiv->installEventFilter(this);
    // Without this Qt sends the box no drag events, and the filter would have nothing to accept.
    cbIndiv->setAcceptDrops(true);
    personRow->addWidget(cbIndiv, 1);
    btIndiv = own(new QToolButton(person));
    btIndiv->setObjectName(QStringLiteral("btIndiv"));
    btIndiv->setIcon(ui::MenuImages::instance().icon(3));
    connect(btIndiv, &QToolButton::clicked, this, [this] { btIndivClick(); });
    personRow->addWidget(btIndiv);
    personForm->addRow(QStringLiteral("Nom"), personRow);
    cbSuivi = lookup(person, QStringLiteral("cbSuivi"), QRefSuiv, QStringLiteral("NUM_SUIV"),
                     QStringLiteral("LIB_SUIV"), QStringLiteral("NUM_SUIV_TEL"));
    personForm->addRow(QStringLiteral("Suivi de l'individu"), cbSuivi);
    contact->addWidget(person);

    gbAvancement = new QGroupBox(QStringLiteral(" Avancement"), tsContact);
    gbAvancement->setObjectName(QStringLiteral("gbAvancement"));
    auto* progress = new QFormLayout(gbAvancement);
    cbEtape = category(gbAvancement, QStringLiteral("cbEtape"), QRefEtape, QStringLiteral("NUM_ETAPE_TEL"));
    progress->addRow(QStringLiteral("Etape"), cbEtape);
    auto* assignRow = new QHBoxLayout;
    cbCons = lookup(gbAvancement, QStringLiteral("cbCons"), QRefCons, QStringLiteral("NUM_CONS"),
                    QStringLiteral("FULL_NOM_CONS"), QStringLiteral("NUM_CONS_TEL"));
    assignRow->addWidget(cbCons, 1);
    chkAlerte = own(new ui::DBCheckBox(QStringLiteral("Alerter"), gbAvancement));
    chkAlerte->setObjectName(QStringLiteral("chkAlerte"));
    chkAlerte->setDataSource(dsDetail);
    chkAlerte->setDataField(QStringLiteral("ALERTE_CONS_TEL"));
    assignRow->addWidget(chkAlerte);
    progress->addRow(QStringLiteral("Agent destinataire"), assignRow);
    // The closing labels are kept as members because showClosingFields hides them along with their
    // fields.
    lbMotifClos = kit.label(gbAvancement, QStringLiteral("lbMotifClos"), QStringLiteral("Motif de clôture"));
    cbMotifClos =
        category(gbAvancement, QStringLiteral("cbMotifClos"), QRefMotifClos, QStringLiteral("NUM_MOTIF_CLOS_TEL"));
    progress->addRow(lbMotifClos, cbMotifClos);
    lbMotifSupClos = kit.label(gbAvancement, QStringLiteral("lbMotifSupClos"), QStringLiteral("Détails de la clôture"));
    memMotifSupClos = memo(gbAvancement, QStringLiteral("LIB_MOTIF_SUP_CLOS_TEL"));
    memMotifSupClos->setMaximumHeight(60);
    progress->addRow(lbMotifSupClos, memMotifSupClos);
    lbDateClos = kit.label(gbAvancement, QStringLiteral("lbDateClos"), QStringLiteral("Date de clôture"));
    edDateClos = edit(gbAvancement, QStringLiteral("DATE_CLOS_TEL"));
    edDateClos->setReadOnly(true);
    edDateClos->setMaximumWidth(140);
    progress->addRow(lbDateClos, edDateClos);
    contact->addWidget(gbAvancement);
    contact->addStretch(1);

    // "Détail".
    auto* detail = new QVBoxLayout(tsDetail);
    auto* request = new QGroupBox(QStringLiteral(" Détail de la demande "), tsDetail);
    request->setObjectName(QStringLiteral("gbDetail"));
    auto* requestLayout = new QVBoxLayout(request);
    memMotifSup = memo(request, QStringLiteral("MOTIF_SUP_TEL"));
    requestLayout->addWidget(memMotifSup);
    detail->addWidget(request, 1);
    auto* card = new QGroupBox(QStringLiteral(" Fiche "), tsDetail);
    card->setObjectName(QStringLiteral("gbFiche"));
    auto* stamps = new QGridLayout(card);
    edDateCre = edit(card, QStringLiteral("DATE_CRE_TEL"));
    edNomCre = edit(card, QStringLiteral("NOM_CONS_CRE"));
    edDateMod = edit(card, QStringLiteral("DATE_MOD_TEL"));
    edNomMod = edit(card, QStringLiteral("NOM_CONS_MOD"));
    int row = 0;
    // The dates and names of creation and last change are shown and cannot be typed; the names
    // come from joined columns that are not saved.
    for (auto [label, date, name] :
         {std::tuple{"Créé le :", edDateCre, edNomCre}, std::tuple{"Modifié le :", edDateMod, edNomMod}}) {
        date->setReadOnly(true);
        name->setReadOnly(true);
        stamps->addWidget(new QLabel(QString::fromUtf8(label), card), row, 0);
        stamps->addWidget(date, row, 1);
        stamps->addWidget(new QLabel(QStringLiteral("par :"), card), row, 2);
        stamps->addWidget(name, row, 3);
        ++row;
    }
    stamps->setColumnStretch(3, 1);
    detail->addWidget(card);

    // "Traitement".
    auto* processing = new QVBoxLayout(tsTraitement);
    // This box is bound to no field. What is typed stays out of the history until a button copies
    // it there, and cancelling only has to clear the box.
    memAVC = own(new QPlainTextEdit(tsTraitement));
    memAVC->setObjectName(QStringLiteral("memAVC"));
    memAVC->setMaximumHeight(90);
    processing->addWidget(memAVC);
    btAddAvc = kit.button(tsTraitement, QStringLiteral("btAddAvc"), QStringLiteral("Ajouter observation"), 167);
    btSaveAvc = kit.button(tsTraitement, QStringLiteral("btSaveAvc"), QStringLiteral("Enregistrer"), 120);
    btCancelAvc = kit.button(tsTraitement, QStringLiteral("btCancelAvc"), QStringLiteral("Annuler"), 121);
    connect(btAddAvc, &QPushButton::clicked, this, [this] { btAddAvcClick(); });
    connect(btSaveAvc, &QPushButton::clicked, this, [this] { btSaveAvcClick(); });
    connect(btCancelAvc, &QPushButton::clicked, this, [this] { btCancelAvcClick(); });
    auto* commentButtons = new QHBoxLayout;
    commentButtons->addWidget(btAddAvc);
    commentButtons->addWidget(btSaveAvc);
    commentButtons->addWidget(btCancelAvc);
    commentButtons->addStretch(1);
    processing->addLayout(commentButtons);
    sbAvc = own(new QScrollArea(tsTraitement));
    sbAvc->setObjectName(QStringLiteral("sbAvc"));
    // The inner panel takes the width of the area, so long comments wrap instead of running off to
    // the right.
    sbAvc->setWidgetResizable(true);
    // Made without a parent because setWidget takes ownership of it. Its layout is in place before
    // that call, as Qt asks, or the panel might not be shown.
    panAvc = new QWidget;
    panAvc->setObjectName(QStringLiteral("panAvc"));
    auto* history = new QVBoxLayout(panAvc);
    history->setContentsMargins(5, 5, 5, 5);
    history->setSpacing(0);
    sbAvc->setWidget(panAvc);
    processing->addWidget(sbAvc, 1);
    resetCommentButtons();

    // "Base de connaissances".
    auto* base = new QVBoxLayout(tsBase);
    btBase = kit.button(tsBase, QStringLiteral("btBase"), QStringLiteral("Interroger la base de connaissances..."), 4);
    connect(btBase, &QPushButton::clicked, this, [this] { btBaseClick(); });
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(btBase);
    baseRow->addStretch(1);
    base->addLayout(baseRow);
    auto* questions = new QGroupBox(QStringLiteral(" Qualification des objets de la demande de contact "), tsBase);
    questions->setObjectName(QStringLiteral("gbQualification"));
    auto* questionsLayout = new QVBoxLayout(questions);
    gridLia = own(new TBMDBGrid(questions));
    gridLia->setObjectName(QStringLiteral("gridLia"));
    // Only the question's number can be typed. The theme and the question are read from the view,
    // appear in none of upLia's statements, and are therefore read-only and coloured as such.
    for (const auto& [field, title, width, readOnly] :
         {std::tuple{"NUM_BCN_LIA", "N° de question / demande", 120, false},
          std::tuple{"LIB_THEME_LIA", "Thème", 160, true},
          std::tuple{"QUESTION_LIA", "Question / objet de la demande", 400, true}}) {
        TDBGColumn* column = gridLia->Columns().Add();
        column->setFieldName(QLatin1String(field));
        column->Title()->SetCaption(QString::fromUtf8(title));
        column->SetWidth(width);
        column->SetReadOnly(readOnly);
        if (readOnly)
            column->setColor(palette().color(QPalette::Button));
    }
    gridLia->SetDataSource(sourceOf(QLia));
    questionsLayout->addWidget(gridLia);
    base->addWidget(questions, 1);

    // "Documents".
    auto* documents = new QVBoxLayout(tsDocuments);
    documents->setContentsMargins(0, 0, 0, 0);
    // The panel is built empty; arriveAt fills it each time the page is reached or the form is
    // saved on it.
    frmFiles = new TfrmFiles(tsDocuments);
    documents->addWidget(frmFiles);
    components().add(frmFiles);
}

void TFAM016B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // Comes before the base loads the record, since QLia has no statement until then.
    chooseLinkSource();
    // The base takes a new request's own lock after its first save.
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    // Whichever window opened the request, the rights stand once it is loaded.
    applyRights();
}

int TFAM016B::numAppel() const
{
    // The value -1 stands for a request without a number: nothing open, no row, or a new record
    // not yet posted.
    if (!QDetail->active() || QDetail->isEmpty())
        return -1;
    db::Field* number = QDetail->findField(QStringLiteral("NUM_APPEL_TEL"));
    return number && !number->isNull() ? number->asInteger() : -1;
}

void TFAM016B::QDetailAfterOpen()
{
    // The formats are set again at each opening, on the fields the query has just made available.
    // They leave out the seconds, and setNow accordingly writes none.
    for (const char* moment : {"DATE_DEB_TEL", "DATE_FIN_TEL", "DATE_CLOS_TEL", "DATE_CRE_TEL", "DATE_MOD_TEL"}) {
        db::Field* field = QDetail->fieldByName(QLatin1String(moment));
        field->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:mm"));
        field->setEditFormat(QStringLiteral("dd/mm/yyyy hh:mm"));
    }
    // Choosing another recipient ticks the alert. The user can still untick it afterwards, as
    // nothing sets it again until the recipient changes once more.
    QDetail->fieldByName(QStringLiteral("NUM_CONS_TEL"))->onChange = [this](db::Field&) {
        QDetail->fieldByName(QStringLiteral("ALERTE_CONS_TEL"))->setValue(1);
    };
    QDetail->fieldByName(QStringLiteral("NUM_ETAPE_TEL"))->onChange = [this](db::Field&) { showClosingFields(); };
    QDetail->fieldByName(QStringLiteral("NUM_INDIV_TEL"))->onChange = [this](db::Field&) { contactChanged(); };

    RefreshAllDataset();
    db::Field* assignee = QDetail->findField(QStringLiteral("NUM_CONS_TEL"));
    // The list is built around the present recipient, with -1 for a request that has none.
    TMainData::GetSQLCons(QRefCons, QStringLiteral("FIC_APPEL"),
                          assignee && !assignee->isNull() ? assignee->asInteger() : -1);
    QRefCons->open();
    QRefCons->fetchAll();
    // The box was bound to the earlier statement, so it is told to read its list again once the
    // new rows are there.
    cbCons->reloadList();
    openFollowUps();
    showClosingFields();
    // A comment being typed or edited is abandoned whenever the record is opened again, because
    // the row it referred to has been read anew.
    resetCommentButtons();
    memAVC->clear();
}

void TFAM016B::QDetailBeforePost()
{
    // The server would refuse a long text in English: the user keeps it and is told the limit.
    for (const TextLimit& limit : kTextLimits) {
        // A size of 0 means a field with no declared length, which is not checked. With a limit of
        // 255 a text of 255 characters passes and one of 256 throws, which stops the post before
        // anything is sent.
        const db::Field* field = QDetail->fieldByName(QLatin1String(limit.field));
        if (field->size() > 0 && !field->isNull() && field->asString().size() > field->size())
            throw text::TextError(
                tooLongMessage(QString::fromUtf8(limit.label), int(field->asString().size()), field->size()));
    }
    // An alert that was never ticked is stored as 0 rather than null.
    db::Field* alert = QDetail->fieldByName(QStringLiteral("ALERTE_CONS_TEL"));
    if (alert->isNull())
        alert->setValue(0);
    QDetail->fieldByName(QStringLiteral("NUM_CONS_MODIF_TEL"))->setValue(Session::current().userNumber);
    // The contact is stored with sequence 0, the same value by which QRefSuiv picks the follow-ups
    // it offers.
    QDetail->fieldByName(QStringLiteral("SEQ_INDIV_TEL"))->setValue(0);
}

void TFAM016B::FormShow()
{
    TFMainDetData::FormShow();
    applyRights();
    // Rights are read again whenever the user comes back to the window.
    if (QMdiSubWindow* sub = subWindow())
        if (QMdiArea* area = sub->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activated) {
                // Qt sends null when no window is active any more. The first test keeps that null
                // from matching a form that has no sub-window.
                if (activated && activated == subWindow())
                    applyRights();
            });
}

void TFAM016B::applyRights()
{
    TFormServices* services = TFormKit::services();
    // Right 1 allows seeing the request and right 2 changing it. Without services the data is
    // hidden. The method only tightens: neither branch shows or unlocks what an earlier call
    // closed.
    if (!services || !services->AllowAccess(QStringLiteral("FIC_APPEL"), 1)) {
        // Told once; the data loaded since is closed again.
        HideData(!m_dataHidden);
        // The flag also keeps arriveAt from filling the documents page of a hidden request.
        m_dataHidden = true;
    } else if (!services->AllowAccess(QStringLiteral("FIC_APPEL"), 2)) {
        // Locking once is enough, and it spares redrawing the history at each return to the
        // window.
        if (!m_readOnly)
            LockData(true);
    }
}

void TFAM016B::FormClose()
{
    // A save waiting for its second belongs to the window.
    m_saveAfterDelete->stop();
    // This transaction was made by this form for its follow-ups, so it is ended here.
    if (trSuiv->active())
        trSuiv->commit();
    TFMainDetData::FormClose();
}

void TFAM016B::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    // Set before drawHistory below, which reads it to decide whether the comments get their
    // buttons.
    m_readOnly = true;
    // These buttons are bound to no field, so they are disabled one by one.
    for (QWidget* control : std::initializer_list<QWidget*>{btNowDeb, btNowFin, btAddAvc, btSaveAvc, btCancelAvc,
                                                            frmFiles->btAddDoc, frmFiles->btSupprDoc})
        control->setEnabled(false);
    memAVC->setReadOnly(true);
    gridLia->SetReadOnly(true);
    // The history already drawn may still carry buttons to change or delete; drawing it again
    // leaves them out.
    if (QAvc->active())
        drawHistory();
}

void TFAM016B::btEnregDetClick()
{
    SaveData(true);
    // The first save gives a new request its number. If the documents page is in front, it is
    // filled again with that number instead of the -1 it had.
    arriveAt(pcAppel->currentWidget());
}

void TFAM016B::pageChanged(int index)
{
    // The tab widget reports a change after it has happened, and putting a page back reports
    // another. The flag keeps that second report from starting a second check.
    if (m_changingPage)
        return;
    QWidget* target = pcAppel->widget(index);
    // A new request is saved, and so numbered, when the user first leaves a page.
    m_changingPage = true;
    const bool allowed = ChangePage();
    // If the user goes from "Contact" to "Documents" and ChangePage refuses, "Contact" comes back
    // in front and m_currentPage stays as it was. If it agrees, the page asked for is set again,
    // wherever the check left the tabs.
    pcAppel->setCurrentWidget(allowed ? target : m_currentPage);
    m_changingPage = false;
    if (!allowed)
        return;
    m_currentPage = target;
    arriveAt(target);
}

void TFAM016B::arriveAt(QWidget* target)
{
    // The other pages need nothing on arrival, as their controls follow the record by themselves.
    if (target != tsDocuments || m_dataHidden)
        return;
    const int number = numAppel();
    frmFiles->InitDocPanel(Session::current().resourcesFolder + QStringLiteral("Files/TEL/"),
                           QStringLiteral("NUM_APPEL_DOC"), number, *trDetail);
}

void TFAM016B::setNow(const QString& field)
{
    if (m_readOnly || !QDetail->active())
        return;
    // A field can take a value only while its record is being edited.
    if (!QDetail->isEditing())
        QDetail->edit();
    const QDateTime now = QDateTime::currentDateTime();
    // The seconds are cut: 14:32:47 is stored as 14:32:00. The clock is read once, so date and
    // time cannot come from either side of midnight.
    QDetail->fieldByName(field)->setValue(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
}

bool TFAM016B::closingFieldsShown() const
{
    // isVisible would also be false while another page is in front; isHidden tells only whether
    // showClosingFields hid the box.
    return !cbMotifClos->isHidden();
}

void TFAM016B::showClosingFields()
{
    // A closed query and a missing or null step count as not closing. Hiding the fields leaves
    // their values as they are, so returning to the closing step shows them again.
    db::Field* step = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_ETAPE_TEL")) : nullptr;
    const bool closed = step && !step->isNull() && step->asInteger() == kClosingStep;
    for (QWidget* control : std::initializer_list<QWidget*>{lbMotifClos, cbMotifClos, lbMotifSupClos, memMotifSupClos,
                                                            lbDateClos, edDateClos})
        control->setVisible(closed);
}

void TFAM016B::contactChanged()
{
    // Ending the transaction here makes openFollowUps start a new one for the new contact.
    if (trSuiv->active())
        trSuiv->commit();
    // The follow-up chosen belonged to the former contact, so it is cleared before the list of the
    // new one is read.
    QDetail->fieldByName(QStringLiteral("NUM_SUIV_TEL"))->clear();
    openFollowUps();
}

void TFAM016B::openFollowUps()
{
    QRefSuiv->close();
    db::Field* contact = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_INDIV_TEL")) : nullptr;
    // Without a contact the parameter is a null of integer type. In SQL nothing equals null, so
    // the list comes out empty rather than keeping the former contact's follow-ups.
    QRefSuiv->setParam(QStringLiteral("NUM_INDIV"),
                       contact && !contact->isNull() ? contact->value() : QVariant(QMetaType::fromType<int>()));
    if (!trSuiv->active())
        trSuiv->start();
    QRefSuiv->open();
    // The box is bound to the same query all along and has to be told that its rows have changed.
    cbSuivi->reloadList();
}

void TFAM016B::btIndivClick()
{
    db::Field* contact = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_INDIV_TEL")) : nullptr;
    if (!contact || contact->isNull() || !QRefIndiv->active())
        return;
    // The list may stand on another row. The card is opened with the company flag and name read
    // from QRefIndiv, so it must first stand on the contact's own row.
    if (!QRefIndiv->locate(QStringLiteral("NUM_ADR"), contact->value()))
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(contact->asInteger(), QRefIndiv->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(),
                            nullptr, QRefIndiv->fieldByName(QStringLiteral("NOM_ADR"))->asString(), 0);
}

void TFAM016B::dropContact(const TDraggedPerson& person)
{
    // A person number of 0 means that the drag carried nobody, and the request is left unchanged.
    if (m_readOnly || !QDetail->active() || person.NUM_ADR == 0)
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("SEQ_INDIV_TEL"))->setValue(0);
    // Setting this field runs contactChanged, so the follow-up is cleared and the list of
    // follow-ups read again just as when the contact is picked in the box.
    QDetail->fieldByName(QStringLiteral("NUM_INDIV_TEL"))->setValue(person.NUM_ADR);
    ListIndivCloseUp(cbIndiv);
    // The list is read again before the key is set, so that the box looks the person up among the
    // new rows.
    cbIndiv->reloadList();
    cbIndiv->setKeyValue(person.NUM_ADR);
}

void TFAM016B::btBaseClick()
{
    TFormFactory::instance().CreateLstData(QStringLiteral("TFAM035C"), QStringLiteral("FAM035C"),
                                           QStringLiteral("AM035-C: Recherche dans la base de connaissance"), 4, true,
                                           true, false);
}

void TFAM016B::resetCommentButtons()
{
    // The resting state: a comment can be added and none is being changed, which -1 records. The
    // typed text is not touched; callers that want it gone clear the box themselves.
    btAddAvc->setEnabled(!m_readOnly);
    btSaveAvc->setEnabled(false);
    btCancelAvc->setEnabled(false);
    m_editedComment = -1;
}

bool TFAM016B::locateComment(int numAvc)
{
    // Finding the comment also makes its row the current one, and the callers then read, change or
    // delete that row.
    return QAvc->active() && QAvc->locate(QStringLiteral("NUM_AVC"), numAvc);
}

void TFAM016B::btAddAvcClick()
{
    if (m_readOnly || !QAvc->active())
        return;
    const QString comment = memAVC->toPlainText();
    // Checked before the insert, so a refusal leaves no half-made row and the text stays in the
    // box. A comment of exactly kCommentLength characters is accepted.
    if (comment.size() > kCommentLength)
        throw text::TextError(tooLongMessage(QStringLiteral("Observation"), int(comment.size()), kCommentLength));
    // The new row goes in at the head, where the newest comment stands in the history.
    QAvc->first();
    QAvc->insert();
    QAvc->fieldByName(QStringLiteral("NUM_TEL_AVC"))->setValue(numAppel());
    QAvc->fieldByName(QStringLiteral("OBS_AVC"))->setValue(comment);
    // Together with the author's number, this 1 is what lets drawHistory offer the buttons to
    // change and delete the comment.
    QAvc->fieldByName(QStringLiteral("ALLOW_MODIF_AVC"))->setValue(1);
    try {
        QAvc->post();
    } catch (...) {
        // A refused post leaves the row in its editing state. Cancelling it lets the next attempt
        // start from a settled query, and the error still reaches the user.
        if (QAvc->isEditing())
            QAvc->cancel();
        throw;
    }
    btEnregDetClick();
}

void TFAM016B::btModifAvcClick(int numAvc)
{
    if (m_readOnly || !locateComment(numAvc))
        return;
    // The comment is remembered by its number and not by its place, because the rows can be read
    // again or moved through before it is saved.
    m_editedComment = numAvc;
    memAVC->setPlainText(QAvc->fieldByName(QStringLiteral("OBS_AVC"))->asString());
    // While a comment is being changed, adding is off; otherwise its text could be stored a second
    // time as a new one.
    btAddAvc->setEnabled(false);
    btSaveAvc->setEnabled(true);
    btCancelAvc->setEnabled(true);
}

void TFAM016B::btSaveAvcClick()
{
    // The row is looked for again, as other code may have moved the query since the user began. A
    // comment that is no longer there ends the call without a change.
    if (m_readOnly || m_editedComment < 0 || !locateComment(m_editedComment))
        return;
    const QString comment = memAVC->toPlainText();
    if (comment.size() > kCommentLength)
        throw text::TextError(tooLongMessage(QStringLiteral("Observation"), int(comment.size()), kCommentLength));
    QAvc->edit();
    QAvc->fieldByName(QStringLiteral("OBS_AVC"))->setValue(comment);
    try {
        QAvc->post();
    } catch (...) {
        if (QAvc->isEditing())
            QAvc->cancel();
        throw;
    }
    // Done only after the post succeeded: after a refusal the text and the comment's number are
    // still there for another try.
    resetCommentButtons();
    memAVC->clear();
    btEnregDetClick();
}

void TFAM016B::btCancelAvcClick()
{
    resetCommentButtons();
    memAVC->clear();
}

void TFAM016B::btDelAvcClick(int numAvc)
{
    // On a read-only request the question is not even asked.
    if (m_readOnly || !ui::messages().confirm(DeleteCommentQuestion))
        return;
    if (!locateComment(numAvc))
        return;
    QAvc->remove();
    // The save waits a second instead of running inside the click of a button that belongs to the
    // deleted comment. Deletions at 0 and 0.6 seconds restart the wait and give a single save at
    // 1.6.
    m_saveAfterDelete->start();
}

bool TFAM016B::saveAfterDeletePending() const
{
    return m_saveAfterDelete->isActive();
}

void TFAM016B::drawHistory()
{
    auto* history = qobject_cast<QVBoxLayout*>(panAvc->layout());
    // The rows drawn before go once their events have run: a row's own button may be what led here.
    const auto discard = [](QWidget* widget) {
        // deleteLater leaves the widget among the panel's children until events run again. The
        // mark lets drawnHeadings and editableComments pass over it meanwhile.
        widget->setProperty("deleting", true);
        widget->hide();
        widget->deleteLater();
    };
    // takeAt hands the item over, so it is deleted here. The labels and buttons are children of
    // the panel and not of the layout, so each has to be discarded separately.
    while (QLayoutItem* item = history->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discard(widget);
        else if (QLayout* layout = item->layout()) {
            // A heading row is a layout inside the layout, so its label and buttons are taken out
            // one level down before the row itself goes.
            while (QLayoutItem* inner = layout->takeAt(0)) {
                if (QWidget* widget = inner->widget())
                    discard(widget);
                delete inner;
            }
        }
        delete item;
    }
    // Tested after the clearing, so a closed history leaves an empty panel and not the former
    // comments.
    if (!QAvc->active())
        return;
    QAvc->fetchAll();
    const int me = Session::current().userNumber;
    // The loop below moves the query through its rows, so the place is noted here and restored at
    // the end.
    const int keep = QAvc->recNo();
    QFont bold = panAvc->font();
    bold.setBold(true);
    for (QAvc->first(); !QAvc->eof(); QAvc->next()) {
        const int number = QAvc->fieldByName(QStringLiteral("NUM_AVC"))->asInteger();
        auto* heading = new QLabel(QAvc->fieldByName(QStringLiteral("LIBELLE_AVC"))->asString(), panAvc);
        heading->setObjectName(QStringLiteral("lbAvc%1").arg(number));
        heading->setProperty("NUM_AVC", number);
        heading->setFont(bold);
        heading->setStyleSheet(QStringLiteral("color: grey"));
        auto* headRow = new QHBoxLayout;
        headRow->setSpacing(0);
        headRow->addWidget(heading);
        // Buttons need both conditions: the comment is marked as changeable, and the user now
        // logged in wrote it.
        const bool own = QAvc->fieldByName(QStringLiteral("ALLOW_MODIF_AVC"))->asInteger() == 1
            && QAvc->fieldByName(QStringLiteral("NUM_CONS_AVC"))->asInteger() == me;
        if (own && !m_readOnly) {
            headRow->addSpacing(10);
            const int height = heading->sizeHint().height() + 2;
            for (const auto& [name, text] : {std::pair{"btModifAvc", "Modifier"}, std::pair{"btDelAvc", "Supprimer"}}) {
                auto* button = new QPushButton(QString::fromUtf8(text), panAvc);
                button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(number));
                button->setProperty("NUM_AVC", number);
                button->setFixedSize(70, height);
                // The names are plain character pointers, so their texts are compared and not
                // their addresses.
                const bool modify = qstrcmp(name, "btModifAvc") == 0;
                // The number is captured by value: by the time of the click the query stands on
                // another row.
                connect(button, &QPushButton::clicked, this,
                        [this, number, modify] { modify ? btModifAvcClick(number) : btDelAvcClick(number); });
                headRow->addWidget(button);
            }
        }
        headRow->addStretch(1);
        history->addLayout(headRow);
        history->addSpacing(5);
        auto* text = new QLabel(QAvc->fieldByName(QStringLiteral("OBS_AVC"))->asString(), panAvc);
        text->setObjectName(QStringLiteral("lbObsAvc%1").arg(number));
        text->setAutoFillBackground(true);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        history->addWidget(text);
        history->addSpacing(10);
    }
    // The stretch takes the spare height, so a short history stays at the top of the panel.
    history->addStretch(1);
    // An empty history has no row to return to.
    if (keep > 0)
        QAvc->setRecNo(keep);
}

QStringList TFAM016B::drawnHeadings() const
{
    // Headings are told apart by the start of their name: "lbAvc12" is one, while the comment's
    // text, "lbObsAvc12", does not match.
    QStringList headings;
    for (QLabel* label : panAvc->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->objectName().startsWith(QStringLiteral("lbAvc")) && !label->property("deleting").toBool())
            headings << label->text();
    return headings;
}

QList<int> TFAM016B::editableComments() const
{
    // Looking at the change buttons alone gives each comment once, although it also has a delete
    // button.
    QList<int> numbers;
    for (QPushButton* button : panAvc->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (button->objectName().startsWith(QStringLiteral("btModifAvc")) && !button->property("deleting").toBool())
            numbers << button->property("NUM_AVC").toInt();
    return numbers;
}

bool TFAM016B::eventFilter(QObject* watched, QEvent* event)
{
    // The key is passed to ListIndivKeyPress and not swallowed, so it goes on to the rest of the
    // filter and to the box. Keys without a printable character, such as the arrows, are not
    // passed.
    if (watched == cbIndiv && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(watched, typed.at(0));
    }
    if (watched == cbIndiv && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves for
        // the two.
        auto* drag = static_cast<QDropEvent*>(event);
        if (fromSearchGrid(drag) && !m_readOnly)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // The event ends here for accepted and refused drags alike, so the box's own handling
        // cannot overrule the answer.
        return true;
    }
    if (watched == cbIndiv && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The source and the lock are checked again at the drop itself, and a refused drop is
        // swallowed so that the box does not treat it as text.
        if (!fromSearchGrid(drop) || m_readOnly)
            return true;
        drop->acceptProposedAction();
        dropContact(TPersonDrag::fromMimeData(drop->mimeData()).current);
        return true;
    }
    return TFMainDetData::eventFilter(watched, event);
}
