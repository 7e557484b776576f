/*
 * Runs the contact card: one GEN_INDIV record, keyed by NUM_INDIV and SEQ_INDIV, spread over the
 * pagers pgIndiv and pgProp, with frames for links, follow-ups, documents and the log beside it.
 * The constructor builds the datasets, then the pages, then the signals; FormShow applies the
 * rights before SetData opens the record and lays the tabs out by m_kind (0 person, 1 company, 2
 * group). Opening QDetail sets off the after-open handler, which rereads what depends on the
 * record. Page changes pass through pgIndivChanged, which may save first, and end in arriveAt,
 * which loads the page. The code's own tab moves raise m_changingPage so that they are not taken
 * for the user's.
 */
#include "modules/contacts/UAM009C.h"

#include "modules/contacts/UContactCardTools.h"
#include "modules/contacts/UContactChecks.h"

#include "modules/contacts/UAM009CFrames.h"
#include "modules/contacts/UAM009CPages.h"
#include "modules/contacts/UAM009CReloadingLookup.h"
#include "modules/contacts/UAM009CRules.h"
#include "modules/contacts/UFrmBureau.h"
#include "modules/contacts/UFrmLiens.h"
#include "modules/contacts/UFrmSuivi.h"
#include "modules/contacts/UfrmFiles.h"
#include "modules/contacts/UfrmLogTable.h"
#include "modules/contacts/UFrmToolIndiv.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UFormTabs.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/text/text_error.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

namespace {

using CursorOverride = TFormKit::CursorOverride;

// Together these two make the record's key. Sequence 0 is the live card; a sequence above 0 is a
// history copy under the same number.
const QString kNum = QStringLiteral("NUM_INDIV");
const QString kSeq = QStringLiteral("SEQ_INDIV");

// Every column the card writes: the ones it shows and the ones it carries
// unchanged. Not among them: A_VALID_INDIV (the validation's own, changed
// beside the card), ADRESSE_POSTAL_INDIV (computed, read back by the
// refresh) and the creation and change stamps (the server's).
const char* const kWrittenColumns[] = {
    "NUM_INDIV",
    "SEQ_INDIV",
    "COD_SIT_INDIV",
    "EST_SOC_INDIV",
    "NOM_INDIV",
    "PNOM_INDIV",
    "NOM_PNOM_INDIV",
    "SEXE_INDIV",
    "NUM_TITRE_INDIV",
    "NOM_PAT_INDIV",
    "RAISON_INDIV",
    "FORMJUR_INDIV",
    "SIRET_INDIV",
    "APE_INDIV",
    "TYP_GRP_INDIV",
    "NUM_STAT_ACT_INDIV",
    "COD_COLOR_INDIV",
    "COMMENT_INDIV",
    "INDICATIF_TEL_INDIV",
    "NUM_TEL_INDIV",
    "NUM_TEL_POSTE_INDIV",
    "INDICATIF_PORT_INDIV",
    "NUM_PORT_INDIV",
    "INDICATIF_FAX_INDIV",
    "NUM_FAX_INDIV",
    "NUM_TEL_INTER_INDIV",
    "NUM_PORT_INTER_INDIV",
    "NUM_FAX_INTER_INDIV",
    "MAIL_INDIV",
    "SITE_WEB_INDIV",
    "DAT_NAISS_INDIV",
    "NUM_INSEE_COM_NAISS_INDIV",
    "NUM_NAT_INDIV",
    "NUM_SITFAM_INDIV",
    "PROFESSION_CONJ_INDIV",
    "IDENTIFICATION_ADR_INDIV",
    "CPLT_IDENT_ADR_INDIV",
    "NUM_RUE_INDIV",
    "CPLT_NUM_RUE_INDIV",
    "RUE_INDIV",
    "LIEU_DIT_INDIV",
    "COD_POS_INDIV",
    "NUM_INSEE_COMMUNE_INDIV",
    "NUM_PAC_INDIV",
    "NUM_SS_INDIV",
    "CLEF_SS_INDIV",
    "RIB_CODE_ET_INDIV",
    "RIB_CODE_GUICHET_INDIV",
    "RIB_COMPTE_INDIV",
    "RIB_CLEF_INDIV",
    "RIB_DOM_INDIV",
    "CODE_COMPTA_INDIV",
    "NUM_TVA_INTRA_INDIV",
    "BIC_INDIV",
    "IBAN_INDIV",
    "ORIGIN_AGRI_INDIV",
    "NUM_TYP_INSTALL_INDIV",
    "DATE_INSTALL_INDIV",
    "EST_ENTREP_AGRI_INDIV",
    "CODE_ELEVEUR_INDIV",
    "NUM_DIPLOME_INDIV",
    "DETAIL_DIPLOME_INDIV",
    "NUM_DIPLOME_GEN_INDIV",
    "DETAIL_DIPLOME_GEN_INDIV",
    "ARCHIVE_INDIV",
    "DATE_SEQ_INDIV",
    "CONS_MOD_INDIV",
    "UID_INDIV",
    "ID_EXTERNE_INDIV",
    "ID2_EXTERNE_INDIV",
    "ID3_EXTERNE_INDIV",
    "ID_IMPORT_INDIV",
    "UPDATED",
};

TFormServices* services()
{
    return TFormKit::services();
}

// Without a services object the answer is yes, so rights restrict the card only where there is
// something to ask.
bool allowed(const QString& function, int level)
{
    TFormServices* s = services();
    return !s || s->AllowAccess(function, level);
}

// Closing first forces a new read: the rows then reflect the current parameters even if the query
// was already open.
void reopen(db::Query* query)
{
    query->close();
    query->open();
}

} // namespace

QString TFAM009C::historyCopyWarning()
{
    return QStringLiteral("ATTENTION ! Il s'agit d'une fiche historique.\r\n\r\n"
                          "Celle ci ne représente pas forcément l'état actuel des données");
}

QString TFAM009C::historyCopyLabel(const QString& modified)
{
    return QStringLiteral("  Fiche historique du ") + modified + QStringLiteral(" !");
}

// The order of the steps counts: the datasets exist before the pages, the pages before their
// signals are connected, and the frames are put on their tabs last.
TFAM009C::TFAM009C(QWidget* parent) : TFMainDetData(parent)
{
    // The mail and web buttons and the age calculation reach the desktop, the browser and the
    // clock through these three callables, so they must be set before a record is opened or a
    // button pressed.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    openWebPage = [](const QString& address) {
        // The embedded browser may not be part of this installation.
        if (TClassRegistry::instance().IsRegistered(QStringLiteral("TFAM015A")))
            TFormFactory::instance().CreateUAM015A(true, address, -1);
    };
    today = [] { return QDate::currentDate(); };
    buildData();
    TAM009CPageBuilder(*this).build();
    // Has to precede the address tools: it disables the check buttons that their unit enables on
    // attaching, and run later it would switch them off again.
    wireControls();
    // The address tools: commune lookup, copy and paste, secondary addresses, checks and reattribution.
    TContactCardTools* tools = attachContactAddressTools(this, transaction(), detail());
    auto* followUps = new TFrmSuivi(tsSuivi, detail().database());
    addPageFrame(tsSuivi, followUps);
    // A reattribution moves the contact's elements: its desk reads them again.
    tools->checks->LoadBureau = [followUps] {
        // A desk that has not been loaded yet holds nothing out of date, so it is left alone. The
        // lambda keeps a plain pointer to the follow-ups frame, which must therefore outlive its
        // last call.
        if (followUps->frmBureau->loaded())
            followUps->frmBureau->LoadBureau();
    };
    addPageFrame(tsLiens, new TFrmLiens(*this));
    addPageFrame(panLog, new TfrmLogTable(panLog, detail().database()));
    addPageFrame(TSDoc, new TfrmFiles(TSDoc));
    btOk->show();
    resize(820, 640);
}

TFAM009C::~TFAM009C() = default;

// Creates the datasets and their handlers without opening them. SetData, the after-open handler,
// the drop-downs and arriveAt do the opening.
void TFAM009C::buildData()
{
    const TFormKit kit(this);
    // The card holds the record's lock; a change another attachment made
    // beside it (the validation state) must not make its save fail.
    trDetail->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QDetail->setSql(QStringList{QStringLiteral("select * "), QStringLiteral("from GEN_INDIV"),
                                QStringLiteral("where NUM_INDIV=:pNUM_INDIV"),
                                QStringLiteral("and SEQ_INDIV=:pSEQ_INDIV")});
    QDetail->setKeyFields(QStringLiteral("NUM_INDIV;SEQ_INDIV"));
    QDetail->setGenerator(kNum, QStringLiteral("INC_NUM_INDIV"));
    // Filled by QDetailCalcFields for display. It is not in kWrittenColumns, so the update
    // statements never name it.
    QDetail->addField(QStringLiteral("AGE_INDIV"), db::FieldType::String, 25, db::FieldKind::Calculated);
    buildUpdateStatements();
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet&) { QDetailAfterOpen(); });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });
    QDetail->events.onCalcFields = [this](db::DataSet&) { QDetailCalcFields(); };

    // Legal forms and group types each get a transaction of their own because their drop-downs
    // commit it to reread the list. Done on trDetail, that commit would end the card's own
    // transaction in the middle of an edit.
    trFormJur = kit.transaction(QStringLiteral("trFormJur"));
    trTypGrp = kit.transaction(QStringLiteral("trTypGrp"));
    trHisto = kit.transaction(QStringLiteral("trHisto"));
    // A copy is taken of what "Enregistrer" has just committed.
    trHisto->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    QRefTitre = referenceList(QStringLiteral("QRefTitre"), 106, trDetail);
    QFormJur = referenceList(QStringLiteral("QFormJur"), 201, trFormJur);
    QtypGrp = referenceList(QStringLiteral("QtypGrp"), 202, trTypGrp, true);
    QRefNat = referenceList(QStringLiteral("QRefNat"), 105, trDetail);
    QRefStatut = referenceList(QStringLiteral("QRefStatut"), 602, trDetail);
    QRefSitFam = referenceList(QStringLiteral("QRefSitFam"), 103, trDetail);
    QRefDiplome = referenceList(QStringLiteral("QRefDiplome"), 104, trDetail);
    QRefDiplomeGen = referenceList(QStringLiteral("QRefDiplomeGen"), 107, trDetail);
    QRefCat601 = referenceList(QStringLiteral("QRefCat601"), 601, trDetail);

    // Some 35,000 rows: read when the page that shows them is first reached,
    // in a read-only transaction of their own that the card's saves leave open.
    trCommunes = kit.transaction(QStringLiteral("trCommunes"));
    trCommunes->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    QCommuneAll = kit.query(QStringLiteral("QCommuneAll"), trCommunes);
    QCommuneAll->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_COMMUNE"),
                                    QStringLiteral("order by LIBELLE_COM")});
    QCommuneAll->setReadOnly(true);
    QCommuneAll->addField(QStringLiteral("LIB_COMMUNE"), db::FieldType::String, 60, db::FieldKind::Calculated);
    QCommuneAll->events.onCalcFields = [](db::DataSet& communes) {
        communes.fieldByName(QStringLiteral("LIB_COMMUNE"))
            ->setValue(communes.fieldByName(QStringLiteral("LIBELLE_COM"))->asString() + QStringLiteral(" (")
                       + communes.fieldByName(QStringLiteral("NUM_INSEE_COM"))->asString() + QStringLiteral(")"));
    };

    // The parameter bears the name of a column of the card and the data source is the card's, so
    // its value comes from the record shown; no code here sets it by hand.
    QInter = kit.query(QStringLiteral("QInter"), trDetail);
    QInter->setSql(QStringList{QStringLiteral("select NUM_INSEE_COM, LIBELLE_TYPE_ICOM, LIBELLE_ICOM"),
                               QStringLiteral("from V_REF_COMMUNE_INTER"),
                               QStringLiteral("where NUM_INSEE_COM=:NUM_INSEE_COMMUNE_INDIV"),
                               QStringLiteral("order by LIBELLE_TYPE_ICOM, LIBELLE_ICOM")});
    QInter->setReadOnly(true);
    QInter->setDataSource(dsDetail);

    // One parameter is used twice, so a card may hold either form of the activity code and still
    // find its label.
    QRefAPE = kit.query(QStringLiteral("QRefAPE"), trDetail);
    QRefAPE->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_APE"),
                                QStringLiteral("where CODE_APE=:APE_INDIV"),
                                QStringLiteral("or CODE_SMALL_APE=:APE_INDIV")});
    QRefAPE->setReadOnly(true);
    ui::ComponentList::setTag(QRefAPE, 125); // read for the hint only

    // Unlike QInter, this query is not tied to the card's data source: reopenHistory passes it the
    // number each time.
    QHisto = kit.query(QStringLiteral("QHisto"), trHisto);
    QHisto->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from v_gen_indiv_histo"),
                               QStringLiteral("where NUM_INDIV=:NUM_INDIV")});
    QHisto->setReadOnly(true);
}

void TFAM009C::buildUpdateStatements()
{
    // A column shown on a page but absent from kWrittenColumns would accept typing and never reach
    // the table, so a new field of the card has to be added there too.
    QStringList columns;
    for (const char* column : kWrittenColumns)
        columns << QString::fromLatin1(column);
    upDetail->setTableStatements(QStringLiteral("GEN_INDIV"),
                                 {QStringLiteral("NUM_INDIV"), QStringLiteral("SEQ_INDIV")}, columns);
    // Rereads the row by its full key, which brings back the columns that the server fills and the
    // card does not write.
    upDetail->setRefreshSQL(
        QStringLiteral("select * from GEN_INDIV where NUM_INDIV = :NUM_INDIV and SEQ_INDIV = :SEQ_INDIV"));
}

// The lists share the table REF_SP and differ by their category. The query is returned closed.
// byLabelOnly drops the stored order and sorts by label alone.
db::Query* TFAM009C::referenceList(const QString& name, int category, db::Transaction* transaction, bool byLabelOnly)
{
    db::Query* list = TFormKit(this).query(name, transaction);
    list->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                             QStringLiteral("where NUM_CAT_REF_SP = :NUM_CAT"),
                             byLabelOnly ? QStringLiteral("order by LIBELLE_REF_SP")
                                         : QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    list->setParam(QStringLiteral("NUM_CAT"), category);
    list->setReadOnly(true);
    return list;
}

// Disconnecting with a null slot removes the links from the button's click to this form, including
// those the base class made. Left in place, such a link would run its own save beside btOkClick or
// btEnregDetClick.
void TFAM009C::wireControls()
{
    // The card's own save steps run before the detail form's.
    QObject::disconnect(btOk, &QPushButton::clicked, this, nullptr);
    QObject::disconnect(btEnregDet, &QPushButton::clicked, this, nullptr);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnregDet, &QPushButton::clicked, this, [this] { btEnregDetClick(); });
    connect(btHisto, &QPushButton::clicked, this, [this] { btHistoClick(); });
    BMDBGrid1->OnDblClick = [this](TCustomMDBGrid*) { BMDBGrid1DblClick(); };
    connect(lkTitre, &QComboBox::activated, this, [this](int) { lkTitreChange(); });
    // QComboBox emits activated for a choice of the user and not for setCurrentIndex. The boxes
    // can thus be set from code, as selectColour and edColorChange do, without coming back here.
    for (QComboBox* box : colourBoxes())
        connect(box, &QComboBox::activated, this, [this, box](int) { edColorChange(box); });
    for (TAM009CAddressContact* page : {&indiv, &soc}) {
        connect(page->btRunMail, &QToolButton::clicked, this, [this] { btRunMailClick(); });
        connect(page->btRunWeb, &QToolButton::clicked, this, [this] { btRunWebClick(); });
    }
    // Reread at each drop-down, in a renewed transaction, so that entries added elsewhere while
    // the card is open can be picked.
    lkFormJur->onDropDown = [this] { reopenInFull(QFormJur, trFormJur); };
    lkTypGrp->onDropDown = [this] { reopenInFull(QtypGrp, trTypGrp); };
    // QTabWidget emits currentChanged for moves made by code as well as by the user, which is why
    // pgIndivChanged tests m_changingPage first.
    connect(pgIndiv, &QTabWidget::currentChanged, this, [this](int index) { pgIndivChanged(index); });
    connect(pgProp, &QTabWidget::currentChanged, this, [this](int) { pgPropChange(); });
    // The checks, validation and reattribution come with their own unit,
    // which enables these when it attaches.
    for (QPushButton* check : {btVerifINSEE, btVerifBanque, btVerifIBAN, btValider, btReattrib})
        check->setEnabled(false);
}

// The three boxes show the same column, COD_COLOR_INDIV, and must be kept in step by whoever
// changes one of them.
QList<QComboBox*> TFAM009C::colourBoxes() const
{
    return {edColor, edColorSoc, edColorGrp};
}

void TFAM009C::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                        bool DoRefreshData)
{
    TFMainDetData::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    // No transaction is passed, so the lists are read again without a commit.
    reopenInFull(QFormJur, nullptr);
    reopenInFull(QtypGrp, nullptr);
}

// Closes the list, ends its own transaction if one is given and active, then opens and fetches to
// the last row. The commit must fall between closing and opening: the new read then starts afresh
// instead of inside the old transaction.
void TFAM009C::reopenInFull(db::Query* list, db::Transaction* own)
{
    list->close();
    if (own && own->active())
        own->commit();
    list->open();
    list->fetchAll();
}

// m_kind is set before the other overload runs, because opening the record already needs it: the
// after-open handler and applyKindLayout both branch on it.
void TFAM009C::SetData(TRUODataMode mMode, const QString& mKeyValue, int mTypIndiv, const QString& mKeyField,
                       TFMainLstData* mParentForm, int mKeyValue2, const QString& mKeyField2)
{
    m_kind = mTypIndiv;
    SetData(mMode, TRecordKey(mKeyField, mKeyValue, mKeyField2, mKeyValue2), mParentForm);
}

// Called by the opener and again after a save, so what must happen once per window is guarded by
// flags such as m_laidOut and m_historyShown.
void TFAM009C::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The window is shown (and its rights applied) before its opener loads
    // it: a user who may not see contacts gets no record at all.
    if (m_dataHidden)
        return;
    reopenInFull(QFormJur, nullptr);
    // Must be read before FEditMode is overwritten below. A form that goes from append to edit has
    // just had its new record saved for the first time.
    const bool firstSaved = FEditMode == ruAppend && mMode == ruEdit;
    {
        CursorOverride wait(Qt::WaitCursor);
        // Set before the open: the after-open handler calls numIndiv, which answers -1 for an
        // empty dataset only if the mode is already ruAppend.
        FEditMode = mMode;
        QDetail->close();
        // Outside edit mode the number asked for is -1, so that the key's stored row is not loaded
        // into a card meant for a new record.
        QDetail->setParam(QStringLiteral("pNUM_INDIV"), mMode == ruEdit ? mKey.value : QVariant(-1));
        QDetail->setParam(QStringLiteral("pSEQ_INDIV"), mKey.value2);
        QDetail->open();
        // Opening may already have left the dataset inserting; a second append is then skipped.
        if (mMode == ruAppend && QDetail->state() != db::DataSetState::Insert)
            QDetail->append();
        // The card writes every column: the table's default would never apply.
        if (mMode == ruAppend && QDetail->fieldByName(QStringLiteral("SEXE_INDIV"))->isNull())
            QDetail->fieldByName(QStringLiteral("SEXE_INDIV"))->setValue(QStringLiteral("M"));
        FFormParent = mParentForm;
        FKeyField = mKey.field;
        FKeyField2 = mKey.field2;
        FKeyValue = mKey.value;
        FKeyValue2 = mKey.value2;
    }
    // The record now has its number: it is locked like one opened for editing, and the window
    // takes the contact's name.
    if (firstSaved) {
        lockSavedRecord();
        Rename(savedName());
    }
    applyKindLayout();
    if ((FKeyField2 == kSeq || FKeyField2 == QStringLiteral("SEQ_EXP")) && FKeyValue2.toInt() > 0)
        showHistoryCopyOnce();
    // Comes last, so that listeners find the record open, the keys set and the tabs laid out.
    emit recordLoaded();
}

QString TFAM009C::savedName() const
{
    // The name the contact lists give it: a company by its corporate name, a person or a group by name and first name.
    auto text = [this](const char* field) { return QDetail->fieldByName(QLatin1String(field))->asString(); };
    if (QDetail->fieldByName(QStringLiteral("EST_SOC_INDIV"))->asInteger() == 1)
        return text("RAISON_INDIV");
    // With no first name the joined text would end in a space, with no last name it would begin
    // with one; trimmed removes either.
    return (text("NOM_INDIV") + u' ' + text("PNOM_INDIV")).trimmed();
}

void TFAM009C::showHistoryCopyOnce()
{
    // "Enregistrer" reloads the copy: its label is renewed, the warning given once.
    if (!m_historyShown)
        ui::messages().warning(historyCopyWarning());
    m_historyShown = true;
    imgAlert->show();
    TFormTabs::instance().SetTabImage(this, 122);
    // The column is looked up with findField, so its absence gives an empty date rather than a
    // failure; the label then reads "  Fiche historique du  !".
    db::Field* modified = QDetail->findField(QStringLiteral("DAT_MOD_INDIV"));
    lbInfoPanBot->setText(historyCopyLabel(modified ? modified->asString() : QString()));
    lbInfoPanBot->show();
}

// Shows the tabs that suit m_kind and hides the others. It runs at each SetData, so it must leave
// the user's page alone once m_laidOut is set.
void TFAM009C::applyKindLayout()
{
    // Hiding the current tab moves the pager by itself: that is no page change of the user's.
    const QScopedValueRollback<bool> quiet(m_changingPage, true);
    const bool individual = m_kind == 0;
    const bool company = m_kind == 1;
    const bool group = m_kind == 2;
    // A hidden tab keeps its place in a QTabWidget, so indexOf still finds the page when it has to
    // be shown again.
    auto show = [](QTabWidget* pager, QWidget* page, bool visible) {
        pager->setTabVisible(pager->indexOf(page), visible);
    };
    show(pgIndiv, tsIndiv, individual);
    show(pgIndiv, tsSoc, company);
    show(pgIndiv, tsGroupe, group);
    show(pgIndiv, tsAdresses, !group);
    show(pgProp, tsComp, individual);
    show(pgProp, tsSociale, individual);
    show(pgProp, tsBanque, !group);
    show(pgProp, tsInter, !group);
    // One page serves two purposes: members for a group, links for a person or a company. The
    // title, the icon and the imageIndex property are changed together so that they agree.
    const int links = pgIndiv->indexOf(tsLiens);
    pgIndiv->setTabText(links, group ? QStringLiteral("Membres") : QStringLiteral("Liens"));
    pgIndiv->setTabIcon(links, group ? ui::MenuImages::instance().icon(16) : QIcon());
    tsLiens->setProperty("imageIndex", group ? 16 : -1);
    cbArchive->setText(group         ? QStringLiteral("Groupe archivé")
                           : company ? QStringLiteral("Société archivée")
                                     : QStringLiteral("Fiche archivée"));
    if (auto* frame = frameOn<TContactLinksFrame>(tsLiens))
        frame->applyKind(m_kind);
    // The first page only when the card opens: "Enregistrer" reloads the
    // record where the user is.
    if (!m_laidOut) {
        // The first pages of pgProp are for persons and have just been hidden, so a company or a
        // group starts on a page that is still visible.
        if (company)
            pgProp->setCurrentWidget(tsInter);
        else if (group)
            pgProp->setCurrentWidget(tsMaintenance);
        pgIndiv->setCurrentWidget(group ? tsGroupe : company ? tsSoc : tsIndiv);
        m_laidOut = true;
    }
    // Recorded here because tab moves made under m_changingPage leave pgIndivChanged early and do
    // not update it.
    m_currentPage = pgIndiv->currentWidget();
}

// Runs at each opening of QDetail, inside SetData and before applyKindLayout. A group skips the
// reference lists and the activity hint.
void TFAM009C::QDetailAfterOpen()
{
    if (m_kind == 0 || m_kind == 1) {
        reopenReferenceLists();
        showActivityHint();
    }
    reopenHistory();
    // Taken from the query's parameter rather than from the row, since a new card has no row yet.
    // A history copy has no history tab of its own.
    const bool copy = QDetail->param(QStringLiteral("pSEQ_INDIV")).toInt() != 0;
    {
        // The rollback restores the earlier value instead of forcing false: when a page change is
        // already saving, the flag stays raised after this block.
        const QScopedValueRollback<bool> quiet(m_changingPage, true);
        pgIndiv->setTabVisible(pgIndiv->indexOf(tsHisto), !copy);
    }
    selectColour();
    showValidationButton();
}

void TFAM009C::reopenReferenceLists()
{
    for (db::Query* list :
         {QRefDiplome, QRefDiplomeGen, QRefNat, QRefTitre, QRefSitFam, QRefStatut, QRefCat601, QInter}) {
        reopen(list);
        list->fetchAll();
    }
}

// The query is open just long enough to copy the label into the tooltip. An empty card searches
// for an empty code, and a code with no match clears the tooltip.
void TFAM009C::showActivityHint()
{
    const QString code = QDetail->isEmpty() ? QString() : QDetail->fieldByName(QStringLiteral("APE_INDIV"))->asString();
    QRefAPE->close();
    QRefAPE->setParam(QStringLiteral("APE_INDIV"), code);
    QRefAPE->open();
    edApe->setToolTip(QRefAPE->isEmpty() ? QString() : QRefAPE->fieldByName(QStringLiteral("LIBELLE_APE"))->asString());
    QRefAPE->close();
}

// For a card that has no number yet, numIndiv gives -1 and the list is asked for that number.
void TFAM009C::reopenHistory()
{
    QHisto->close();
    QHisto->setParam(QStringLiteral("NUM_INDIV"), numIndiv());
    QHisto->open();
}

// Shows the record's colour in the three boxes; a null colour selects the first entry. For a code
// missing from a box of 5 entries, findData gives -1, the code is added as entry 5, the count
// becomes 6 and the index 5. The next call finds the added entry, so it is not added twice.
void TFAM009C::selectColour()
{
    const QVariant code =
        QDetail->isEmpty() ? QVariant() : QDetail->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->value();
    for (QComboBox* box : colourBoxes()) {
        int index = code.isNull() ? 0 : box->findData(code.toInt());
        if (index < 0) {
            // A colour chosen elsewhere than in this list is still shown.
            box->addItem(QStringLiteral("Personnalisée"), code.toInt());
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    }
}

// Visible when three things hold: the record awaits validation, it is the live card and not a
// copy, and the user has level 2 of ADMIN_INDIV.
void TFAM009C::showValidationButton()
{
    const bool waiting = !QDetail->isEmpty() && QDetail->fieldByName(QStringLiteral("A_VALID_INDIV"))->asInteger() != 0;
    btValider->setVisible(waiting && seqIndiv() == 0 && allowed(QStringLiteral("ADMIN_INDIV"), 2));
}

// Last step before the row is written. The length check comes first, so a refused text leaves the
// other fields untouched and the exception stops the post.
void TFAM009C::QDetailBeforePost()
{
    // The observations' box has no length of its own: the database's
    // truncation error would name neither the box nor its limit.
    const db::Field* comment = QDetail->fieldByName(QStringLiteral("COMMENT_INDIV"));
    // A size of 0 means no known limit, and the check is skipped. With a size of 500 and 512
    // characters typed, the message says "512 caractères saisis, 500 au plus".
    if (comment->size() > 0 && comment->asString().size() > comment->size())
        throw text::TextError(QStringLiteral("Observations : %1 caractères saisis, %2 au plus")
                                  .arg(comment->asString().size())
                                  .arg(comment->size()));
    // User and site are set at each post, overwriting the earlier values, whereas the three
    // defaults below fill only null fields.
    QDetail->fieldByName(QStringLiteral("CONS_MOD_INDIV"))->setValue(Session::current().userFullName);
    QDetail->fieldByName(QStringLiteral("COD_SIT_INDIV"))
        ->setValue(TContactCardRules::siteCode(Session::current().departmentCode));
    auto defaultTo = [this](const char* name, const QVariant& value) {
        db::Field* field = QDetail->fieldByName(QString::fromLatin1(name));
        if (field->isNull())
            field->setValue(value);
    };
    // The statement names these columns, so a null would be written as such. A new card becomes
    // sequence 0, not archived, with its kind stored in EST_SOC_INDIV: 1 for a company, which is
    // what savedName tests.
    defaultTo("SEQ_INDIV", 0);
    defaultTo("EST_SOC_INDIV", m_kind);
    defaultTo("ARCHIVE_INDIV", 0);
}

// A missing birth date is passed on as an invalid QDate, leaving it to the rules to word the age.
// The calculated field is set either way.
void TFAM009C::QDetailCalcFields()
{
    db::Field* birth = QDetail->fieldByName(QStringLiteral("DAT_NAISS_INDIV"));
    QDetail->fieldByName(QStringLiteral("AGE_INDIV"))
        ->setValue(TContactCardRules::ageText(birth->isNull() ? QDate() : birth->value().toDate(), today()));
}

// The row's own number wins over the key given by the opener. A new card answers -1 until the row
// holds a number, say 412, and 412 from then on; an edited card whose dataset is closed falls back
// on FKeyValue.
int TFAM009C::numIndiv() const
{
    if (QDetail->active() && !QDetail->isEmpty())
        if (db::Field* number = QDetail->findField(kNum); number && !number->isNull())
            return number->asInteger();
    return FEditMode == ruAppend ? -1 : FKeyValue.toInt();
}

// Same order of sources as numIndiv, but without a case for new cards: with no row the sequence of
// the key is returned.
int TFAM009C::seqIndiv() const
{
    if (QDetail->active() && !QDetail->isEmpty())
        if (db::Field* sequence = QDetail->findField(kSeq); sequence && !sequence->isNull())
            return sequence->asInteger();
    return FKeyValue2.toInt();
}

// Applies the rights on FIC_INDIV in two steps: without level 1 the form is hidden and
// m_dataHidden makes SetData return before it opens anything; with level 1 but not 2 the card is
// locked.
void TFAM009C::FormShow()
{
    TFMainDetData::FormShow();
    // With no record or no stored colour the boxes are put on their first entry.
    if (QDetail->isEmpty() || QDetail->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->isNull())
        for (QComboBox* box : colourBoxes())
            box->setCurrentIndex(0);
    if (!allowed(QStringLiteral("FIC_INDIV"), 1)) {
        m_dataHidden = true;
        panForm->hide();
        HideData(true);
    } else if (!allowed(QStringLiteral("FIC_INDIV"), 2)) {
        LockData(true);
    }
    if (!allowed(QStringLiteral("ADMIN_INDIV"), 2))
        btReattrib->hide();
    auto* followUps = frameOn<TContactFollowUpsFrame>(tsSuivi);
    // What HideMenus returns decides whether the tab is shown; without a frame on the page it is
    // hidden.
    pgIndiv->setTabVisible(pgIndiv->indexOf(tsSuivi), followUps && followUps->HideMenus());
}

// When this window is a copy opened from another card's history, that card's list is read again in
// a renewed transaction. The commits of trHisto and trCommunes end read transactions that would
// otherwise stay open.
void TFAM009C::FormClose()
{
    TFMainDetData::FormClose();
    if (mOpener) {
        if (mOpener->trHisto->active())
            mOpener->trHisto->commit();
        mOpener->reopenHistory();
    }
    if (trHisto->active())
        trHisto->commit();
    if (trCommunes->active())
        trCommunes->commit();
}

// Searches the page's descendants from the last to the first and returns the first that can be
// cast to Frame. The result is null when the page has none, so callers test it.
template <class Frame>
Frame* TFAM009C::frameOn(QWidget* page) const
{
    // The frame put on the page last stands in for the ones before it.
    const QList<QWidget*> children = page->findChildren<QWidget*>();
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (auto* frame = dynamic_cast<Frame*>(*child))
            return frame;
    return nullptr;
}

// Registers the frame with the form's components as well as giving it a parent. A page without a
// layout still gets the frame as a child, but nothing then sizes it.
void TFAM009C::addPageFrame(QWidget* page, QWidget* frame)
{
    frame->setParent(page);
    if (QLayout* layout = page->layout())
        layout->addWidget(frame);
    components().add(frame);
}

// The three kind pages can be entered with a record still unsaved. The others make pgIndivChanged
// save first: links, documents and the log work by contact number, and a new card has only -1 to
// give them.
bool TFAM009C::pageNeedsSavedRecord(QWidget* page) const
{
    return page != tsSoc && page != tsGroupe && page != tsIndiv;
}

// The pager has already moved when this runs, so refusing a change means moving back to
// m_currentPage. An accepted change records the new page, then loads it.
void TFAM009C::pgIndivChanged(int index)
{
    if (m_changingPage)
        return;
    QWidget* target = pgIndiv->widget(index);
    if (pageNeedsSavedRecord(target)) {
        // Raised around the save because it reloads the record and shows or hides tabs, which can
        // move the pager and call this method again.
        m_changingPage = true;
        const bool saved = ChangePage();
        m_changingPage = false;
        if (!saved) {
            // Refused: back to the page the user left, edits kept.
            m_changingPage = true;
            pgIndiv->setCurrentWidget(m_currentPage);
            m_changingPage = false;
            return;
        }
        // Saving reloaded the record and its layout: the user's choice stands.
        m_changingPage = true;
        pgIndiv->setCurrentWidget(target);
        m_changingPage = false;
    }
    // Set after the save, since applyKindLayout may have recorded another page in the meantime.
    m_currentPage = target;
    pgIndivChange();
}

void TFAM009C::pgIndivChange()
{
    arriveAt(pgIndiv->currentWidget());
}

// Loads what a page shows, whichever pager it belongs to. Pages without a branch of their own just
// have their arrival announced by the signal at the end.
void TFAM009C::arriveAt(QWidget* page)
{
    const int number = numIndiv();
    const int sequence = seqIndiv();
    if (page == tsSuivi) {
        if (auto* frame = frameOn<TContactFollowUpsFrame>(tsSuivi))
            frame->SetSuivi(number);
    } else if (page == tsDetail) {
        // The diploma lists are short and reread at each arrival; the communes are opened once and
        // stay open until the window closes.
        for (db::Query* list : {QRefDiplome, QRefDiplomeGen})
            reopen(list);
        if (!QCommuneAll->active())
            QCommuneAll->open();
    } else if (page == TSDoc) {
        // The kind is part of the folder: for a company, with "data/" as resources folder, the
        // path is "data/Files/1/". The folder setting must end with its separator, as none is
        // added.
        if (auto* frame = frameOn<TContactDocumentsFrame>(TSDoc))
            frame->InitDocPanel(Session::current().resourcesFolder + QStringLiteral("Files/") + QString::number(m_kind)
                                    + u'/',
                                QStringLiteral("NUM_INDIV_DOC"), number, *trDetail);
    } else if (page == tsLiens) {
        if (auto* frame = frameOn<TContactLinksFrame>(tsLiens)) {
            // A person gets the tree alone, a group the members alone, and a company both.
            if (m_kind != 2)
                frame->GetTreeIndiv(number, sequence);
            if (m_kind != 0)
                frame->openMembers(m_kind);
        }
    } else if (page == tsMaintenance) {
        if (auto* frame = frameOn<TContactChangeLogFrame>(tsMaintenance))
            frame->SetLog(number, sequence);
    }
    emit pageArrived(page);
}

// The log has to be loaded on arrival, and arriveAt emits pageArrived itself; the other pages emit
// it here, so each change gives one signal.
void TFAM009C::pgPropChange()
{
    if (pgProp->currentWidget() == tsMaintenance)
        arriveAt(tsMaintenance);
    else
        emit pageArrived(pgProp->currentWidget());
}

// Does nothing without a main window, without the panel, or when the panel's tag is 0.
void TFAM009C::refreshSidePanel()
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    if (auto* panel = main->mainWidget()->findChild<TFrmToolIndiv*>())
        if (ui::ComponentList::tagOf(panel) != 0)
            panel->RefreshSearch();
}

// Common to both save buttons and called before SaveData, so the links frame posts its pending
// edits first. A group does not refresh the side panel.
void TFAM009C::saveLinksAndPanel()
{
    if (m_kind == 0 || m_kind == 1)
        refreshSidePanel();
    if (auto* frame = frameOn<TContactLinksFrame>(tsLiens))
        frame->postAndApply();
}

void TFAM009C::btOkClick()
{
    saveLinksAndPanel();
    SaveData(false);
}

// Saves and stays on the card, then loads the current page again. Arriving at tsDetail does not
// reread the log, so a second call is needed when the log is the page showing there.
void TFAM009C::btEnregDetClick()
{
    saveLinksAndPanel();
    SaveData(true);
    arriveAt(pgIndiv->currentWidget());
    if (pgIndiv->currentWidget() == tsDetail && pgProp->currentWidget() == tsMaintenance)
        arriveAt(tsMaintenance);
}

// The links are edited through their own frame, so the lock is passed on to it after the base form
// has applied its own.
void TFAM009C::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    if (auto* links = frameOn<TContactLinksFrame>(tsLiens))
        links->lockLinks();
}

// Makes a history copy in two calls on trHisto: the first draws a new sequence, the second stores
// the copy of the contact under it. The card is saved beforehand because trHisto sees committed
// data only.
void TFAM009C::btHistoClick()
{
    // A read-only card has nothing of its own to save: the copy is made of
    // what is stored.
    if (QDetail->updateObject())
        btEnregDetClick();
    db::Statement sequence(trHisto->database(), trHisto);
    sequence.prepare(QStringLiteral("execute procedure P_INC_NUM_SEQ"));
    sequence.execute();
    // The number is read before unprepare, while the statement still holds its result.
    const int copy = sequence.value(QStringLiteral("NUM_EXPORT")).toInt();
    sequence.unprepare();
    db::Statement history(trHisto->database(), trHisto);
    history.prepare(QStringLiteral("execute procedure P_GEN_HISTO_INDIV(:PNUM_INDIV, :PNUM_HISTO)"));
    history.setParam(QStringLiteral("PNUM_INDIV"), numIndiv());
    history.setParam(QStringLiteral("PNUM_HISTO"), copy);
    history.execute();
    history.unprepare();
    // Committed before the list is reopened, so the copy is stored for good and the list starts
    // from a fresh read that includes it.
    trHisto->commit();
    reopenHistory();
}

// Opens the chosen copy as a card of the same kind, with its sequence as second key. Setting
// mOpener on it lets its FormClose refresh this card's list; a window of another type is left
// without one.
void TFAM009C::BMDBGrid1DblClick()
{
    if (!QHisto->active() || QHisto->isEmpty())
        return;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    TFMainMDI* opened = main->CreateUAM009C(QHisto->fieldByName(kNum)->asInteger(), m_kind, nullptr,
                                            QHisto->fieldByName(QStringLiteral("FULL_NOM_INDIV"))->asString(),
                                            QHisto->fieldByName(kSeq)->asInteger());
    if (auto* copy = qobject_cast<TFAM009C*>(opened))
        copy->mOpener = this;
}

// A title that implies no sex leaves the stored one as it is. The dataset must be in edit mode
// before a field is set, hence the call to edit when it is not.
void TFAM009C::lkTitreChange()
{
    const QString sex = TContactCardRules::sexOfTitle(lkTitre->keyValue().toInt());
    if (sex.isEmpty() || !QDetail->active())
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("SEXE_INDIV"))->setValue(sex);
}

// Writes the colour chosen in one box to the record and repeats it in the other two. A colour
// unknown to another box gives -1 there, which qMax turns into its first entry.
void TFAM009C::edColorChange(QComboBox* box)
{
    if (!QDetail->active())
        return;
    try {
        if (!QDetail->isEditing())
            QDetail->edit();
        QDetail->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->setValue(box->currentData());
        for (QComboBox* other : colourBoxes())
            if (other != box)
                other->setCurrentIndex(qMax(0, other->findData(box->currentData())));
    } catch (const std::exception&) {
        // A read-only card keeps its colour; the choice is simply not taken.
        selectColour();
    }
}

// The rules return no URL when they can make none from the field, and the click then does nothing.
// The web button works the same way.
void TFAM009C::btRunMailClick()
{
    const std::optional<QUrl> url =
        TContactCardRules::mailUrl(QDetail->fieldByName(QStringLiteral("MAIL_INDIV"))->asString());
    if (url)
        openUrl(*url);
}

void TFAM009C::btRunWebClick()
{
    const std::optional<QString> address =
        TContactCardRules::webAddress(QDetail->fieldByName(QStringLiteral("SITE_WEB_INDIV"))->asString());
    if (address)
        openWebPage(*address);
}
