/*
 * Edits one sales document on a set of tabs. The data rules, numbering and totals are asked of
 * m_document; this window builds the controls, opens the lists that depend on the header and
 * decides what may be edited. SetData loads a record, then afterRecordOpen reopens the lists and
 * applies the lock and the layout of the document's type. Saving posts the child rows, then the
 * header, recomputes the totals and hands over to the framework. Stamping, unlocking and
 * generating work outside the window's transaction, so they end it and load the document again.
 */
#include "modules/sales/UAM002B.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UDocumentChooserRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGGridColumns.h"
#include "grid/DBGColumn.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/sales/UFrmArticles.h"
#include "modules/sales/USalesDocument.h"
#include "modules/sales/USalesNumbering.h"
#include "modules/sales/USalesRounding.h"
#include "modules/sales/USalesStock.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"
#include "platform/ui/tree_lookup_combo.h"

#include <QFormLayout>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSizeGrip>
#include <QTabWidget>

#include <utility>
#include <QVBoxLayout>

namespace {

// The info-tip colour the read-only billing controls take while locked.
const char* const LockedStyle = "background-color: #ffffe1;";

// The captions below are UTF-8 literals with accents; reading them as Latin-1 would break every
// accented letter.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TFormServices* services()
{
    return TFormKit::services();
}

} // namespace

// Four decimals give "# ### ##0.00## €", where the last two digits show only if present. Anything
// below two still gives the pattern with two decimals.
QString TFAM002B::amountPattern(int decimals)
{
    // "# ### ##0.00" followed by one "#" for each decimal beyond two.
    return QStringLiteral("# ### ##0.00") + QString(qMax(0, decimals - 2), QLatin1Char('#')) + QStringLiteral(" €");
}

// Groups the whole part by threes from the right: 1234567.891 with 2 decimals becomes
// "1234567.89", then spaces go in at 4 and 1 to give "1 234 567.89 €". The decimal separator is a
// point whatever the system's language, and negative decimals count as 0.
QString TFAM002B::formatAmount(double value, int decimals)
{
    QString digits = QString::number(value, 'f', qMax(0, decimals));
    const bool negative = digits.startsWith(QLatin1Char('-'));
    // The sign is taken off before grouping and put back at the end; left in, "-123456" would
    // count as seven characters and come out as "- 123 456".
    if (negative)
        digits.remove(0, 1);
    const int point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    for (int at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction + QStringLiteral(" €");
}

TFAM002B::TFAM002B(QWidget* parent) : TFMainDetData(parent)
{
    // Comes before buildData and the pages, as both bind to the datasets this object holds. It
    // works on the window's own transaction and header query, so the model and the form see the
    // same record.
    m_document = std::make_unique<sales::TSalesDocument>(*TFormKit::runDatabase(), *trDetail, *QDetail);
    buildData();
    pgFacture = own(new QTabWidget(panForm));
    pgFacture->setObjectName(QStringLiteral("pgFacture"));
    pgFacture->setTabPosition(QTabWidget::West);
    pgFacture->addTab(tsFacture = buildInvoicePage(), text("Facture"));
    pgFacture->addTab(tsIndividu = buildCustomerPage(), text("Individu"));
    pgFacture->addTab(tsTraitement = buildProgressPage(), text("Traitement"));
    pgFacture->addTab(tsDetail = buildDetailPage(), text("Detail"));
    pgFacture->addTab(tsRelances = buildRemindersPage(), text("Relances"));
    pgFacture->addTab(tsMaintenance = buildMaintenancePage(), text("Maintenance"));
    (new QVBoxLayout(panForm))->addWidget(pgFacture);
    // Connected once all tabs exist: adding the first one already changes the current page, and
    // pageChanged must not run on a half-built window.
    connect(pgFacture, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    // "Ok" and "Enregistrer" post the document's datasets and compute its
    // totals before the framework saves.
    disconnect(btOk, &QPushButton::clicked, nullptr, nullptr);
    // With no receiver given, this removes every connection of the button's click, so the save
    // connected below is the one that runs.
    disconnect(btEnregDet, &QPushButton::clicked, nullptr, nullptr);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkSalesClick(); });
    connect(btEnregDet, &QPushButton::clicked, this, [this] { btEnregDetSalesClick(); });
    btOk->show();
    resize(900, 640);
    // The chooser is the main window's dialog, made by its class name.
    chooseDocument = [this](const QString& kind) {
        // The dialog lives for the time of this call and is deleted on return. An unknown class
        // name, or one that is not both a dialog and a chooser, gives -1, which loadFromChooser
        // treats as nothing chosen.
        std::unique_ptr<QObject> made(TClassRegistry::instance().Create(QStringLiteral("TFAM002E"), this));
        auto* role = dynamic_cast<TDocumentChooserRole*>(made.get());
        auto* box = qobject_cast<QDialog*>(made.get());
        if (!role || !box)
            return -1;
        // The kind is set before the dialog runs; an empty one is what the "devis ou autre
        // facture" entry passes, and "Modèle" what the model entry passes.
        role->SetType(kind);
        box->exec();
        return role->NUM_SELECT_COM();
    };
}

TFAM002B::~TFAM002B() = default;

// Creates the queries and data sources the pages bind to, so it has to run before any page is
// built. The statements are only set here; opening them is left to the loading of a document.
void TFAM002B::buildData()
{
    const TFormKit kit(this);
    // The header's statements and rules are the model's.
    m_document->prepareDatasets();
    // The number identifies the document and feeds the query of its child documents, so it is made
    // read only on each opening of the header.
    TFormKit::addHandler(QDetail->events.afterOpen,
                         [](db::DataSet& data) { data.fieldByName(QStringLiteral("NUM_COM"))->setReadOnly(true); });
    // With followsHeader the query takes its parameters from the current header record, which is
    // why they carry the header's column names, such as :TYPE_COM or :NUM_INDIV_COM. These lists
    // must be reopened when the column they follow changes.
    const auto list = [&](const char* name, const QString& sql, bool followsHeader) {
        db::Query* query = kit.query(QString::fromLatin1(name), trDetail);
        query->setSql(sql);
        query->setReadOnly(true);
        if (followsHeader)
            query->setDataSource(dsDetail);
        return query;
    };
    refType =
        list("refType", QStringLiteral("SELECT NUM_TYP,LIB_TYP,NATURE_TYP FROM REF_FAC_TYP ORDER BY ORDER_TYP"), false);
    // Holds the one row describing the document's own type; currentNature and applyTypeView read
    // it, unlike refType, which lists all types for the combo.
    QTyp = list("QTyp", QStringLiteral("SELECT * FROM REF_FAC_TYP WHERE NUM_TYP=:TYPE_COM ORDER BY ORDER_TYP,LIB_TYP"),
                true);
    refREGL = list("refREGL",
                   QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 231 and "
                                  "VUE_REF_SP=1 order by ORDER_REF_SP,LIBELLE_REF_SP"),
                   false);
    QRefCons = list("QRefCons", QStringLiteral("select * from V_GEN_CONSEILLER order by NOM_CONS,PNOM_CONS"), false);
    ui::ComponentList::setTag(QRefCons, 125);
    // Addresses with SOCIETE_ADR 2 are left out here; cbIndivDragDrop turns down the same code, so
    // a dropped person obeys the same rule as a picked one.
    QRefIndiv = list("QRefIndiv",
                     QStringLiteral("select * from V_GEN_ADRESSE where SOCIETE_ADR != 2 AND NUM_ADR = :NUM_INDIV_COM "
                                    "order by NOM_ADR"),
                     true);
    // Offers the customer's dossiers that have no end date or have not passed it, plus the one
    // already on the document even if it has ended, so that its label can still be shown. The
    // coalesce is needed because joining a null number would make the whole label null.
    QRefSuiv = list("QRefSuiv",
                    QStringLiteral("select S.*, S.LIB_ACT_SUIV || ' : ' || coalesce(S.NUM_ADM_SUIV, '') CALCSUIV from "
                                   "V_GEN_SUIV_ALL S where S.NUM_INDIV_SUIV=:NUM_INDIV_COM and (S.DATE_FIN_SUIV is "
                                   "null or (current_date<=S.DATE_FIN_SUIV)) or S.NUM_SUIV=:NUM_SUIVI_COM order by "
                                   "S.LIB_ACT_SUIV"),
                    true);
    refArticle = list("refArticle", QStringLiteral("select * from ref_fac_article order by ref_art"), false);
    refTVA = list("refTVA", QStringLiteral("select * from REF_FAC_TVA"), false);
    RefDevis = list("RefDevis",
                    QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 232 and "
                                   "VUE_REF_SP=1 order by ORDER_REF_SP,LIBELLE_REF_SP"),
                    false);
    // A progress step shows its label; choosing a label sets the step's
    // number. The model's accessor opens its dataset: fields are added closed,
    // and the window reopens every list for the document it shows.
    db::Query& steps = m_document->QAvanceDevis();
    steps.close();
    // The column stores nothing itself: its text is found in RefDevis by matching NUM_STATE_AVC
    // with NUM_REF_SP, and the number stays the stored value.
    steps.addField(QStringLiteral("REF_STATE_AVC"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(RefDevis, QStringLiteral("NUM_STATE_AVC"), QStringLiteral("NUM_REF_SP"),
                    QStringLiteral("LIBELLE_REF_SP"));
    // Both coalesce calls keep the label readable when the parent has no administrative number or
    // no title; one null would otherwise empty all of it.
    QRefParentCom = list("QRefParentCom",
                         QStringLiteral("select fac.lib_type_com || ' ' || coalesce(fac.num_adm_com,'') || ': ' || "
                                        "coalesce(fac.libelle_com,'') as LIB_FAC from v_fac_commande fac where "
                                        "fac.NUM_COM=:NUM_PARENT_COM"),
                         true);
    QRefPieceEnfant =
        list("QRefPieceEnfant",
             QStringLiteral("select * from V_FAC_COMMANDE where NUM_PARENT_COM=:NUM_COM order by DATE_COM DESC"), true);

    // The rows behind these sources belong to the model; the grids and date pickers of the pages
    // are tied to them by name of field.
    dsArticle = kit.dataSource(QStringLiteral("dsArticle"), &m_document->QArticle());
    dsRem = kit.dataSource(QStringLiteral("dsRem"), &m_document->QRem());
    dsRelance = kit.dataSource(QStringLiteral("dsRelance"), &m_document->QRelance());
    dsAvanceDevis = kit.dataSource(QStringLiteral("dsAvanceDevis"), &m_document->QAvanceDevis());
    dsTVA = kit.dataSource(QStringLiteral("dsTVA"), &m_document->QTVA());
}

namespace {

ui::DBEdit* editOf(TFAM002B* form, QWidget* parent, db::DataSource* source, const QString& name, const QString& field)
{
    auto* control = form->own(new ui::DBEdit(parent));
    control->setObjectName(name);
    control->setDataSource(source);
    control->setDataField(field);
    return control;
}

ui::DBDateEdit* dateOf(TFAM002B* form, QWidget* parent, db::DataSource* source, const QString& name,
                       const QString& field)
{
    auto* control = form->own(new ui::DBDateEdit(parent));
    control->setObjectName(name);
    control->setDataSource(source);
    control->setDataField(field);
    return control;
}

ui::DBLookupComboBox* lookupOf(TFAM002B* form, QWidget* parent, db::DataSource* source, const QString& name,
                               const QString& field, db::DataSource* list, const QString& key, const QString& shown)
{
    auto* control = form->own(new ui::DBLookupComboBox(parent));
    control->setObjectName(name);
    control->setListSource(list);
    control->setKeyField(key);
    control->setListField(shown);
    control->setDataSource(source);
    control->setDataField(field);
    return control;
}

// The order of the columns given is binding for the callers, which later reach footers, buttons
// and pick lists by position. dgTabs lets the Tab key move from cell to cell, and the footer line
// is added only on request.
TBMDBGrid* gridOf(TFAM002B* form, QWidget* parent, const QString& name, db::DataSource* source,
                  std::initializer_list<std::pair<const char*, const char*>> columns, bool footers = false)
{
    auto* grid = form->own(new TBMDBGrid(parent));
    grid->setObjectName(name);
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    TDBGridOptions options = grid->Options();
    options += dgTabs;
    if (footers)
        options += dgFooters;
    grid->SetOptions(options);
    grid->SetDataSource(source);
    return grid;
}

} // namespace

// Builds the header page. The controls that depend on the type or on the lock start in a neutral
// state; applyTypeView and applyLock set them once a document is loaded.
QWidget* TFAM002B::buildInvoicePage()
{
    auto* page = new QWidget;
    const TFormKit kit(this);
    auto* dsType = kit.dataSource(QStringLiteral("dsType"), refType);
    auto* dsCons = kit.dataSource(QStringLiteral("dsCons"), QRefCons);
    auto* dsRegl = kit.dataSource(QStringLiteral("dsRegl"), refREGL);
    cbType = lookupOf(this, page, dsDetail, QStringLiteral("cbType"), QStringLiteral("TYPE_COM"), dsType,
                      QStringLiteral("NUM_TYP"), QStringLiteral("LIB_TYP"));
    // The activated signal comes from a choice made by the user, not from a value set by code, so
    // loading a document does not pass through here.
    connect(cbType, &QComboBox::activated, this, [this] {
        // A type chosen: its view, and the number button once a type is set.
        applyTypeView();
        btCalcAdm->setEnabled(!QDetail->fieldByName(QStringLiteral("TYPE_COM"))->isNull());
    });
    edNum = editOf(this, page, dsDetail, QStringLiteral("edNum"), QStringLiteral("NUM_COM"));
    // Read only and out of the focus order, since the number is not for typing; the administrative
    // number beside it is the one a user may enter.
    edNum->setReadOnly(true);
    edNum->setFocusPolicy(Qt::NoFocus);
    edNumAdm = editOf(this, page, dsDetail, QStringLiteral("edNumAdm"), QStringLiteral("NUM_ADM_COM"));
    btCalcAdm = kit.button(page, QStringLiteral("btCalcAdm"), QString(), 146);
    btCalcAdm->setToolTip(text("Attribuer un numéro administratif automatique"));
    connect(btCalcAdm, &QPushButton::clicked, this, [this] { btCalcAdmClick(); });
    btDuplique = kit.button(page, QStringLiteral("btDuplique"), text("Utiliser un modèle"), 17);
    popDuplique = own(new QMenu(this));
    popDuplique->setObjectName(QStringLiteral("popDuplique"));
    TFormKit::menuEntry(popDuplique, QStringLiteral("ChargerNumero"),
                        text("Charger à partir d'un numéro de pièce RUO"));
    popDuplique->addSeparator();
    TFormKit::menuEntry(popDuplique, QStringLiteral("ChargerModele"), text("Charger à partir d'un modèle"));
    TFormKit::menuEntry(popDuplique, QStringLiteral("ChargerPiece"),
                        text("Charger à partir d'un devis ou d'une autre facture"));
    // The separator counts as an action, so the entries are at 0, 2 and 3. A new entry placed
    // before them shifts these positions.
    const QList<QAction*> entries = popDuplique->actions();
    connect(entries.at(0), &QAction::triggered, this, [this] {
        const std::optional<QString> typed =
            ui::messages().input(text("Duplication de facture"), text("Indiquez le numéro de la pièce dupliquer"));
        // No value means the question was cancelled, which is different from an empty or wrong
        // number, answered below with a message.
        if (!typed)
            return;
        // Spaces around the number are accepted, anything else beside the digits is not. The check
        // comes before loadFromNumber because that one begins by saving the document.
        bool ok = false;
        const int number = typed->trimmed().toInt(&ok);
        if (!ok) {
            ui::messages().information(sales::TSalesDocument::MissingSourceText);
            return;
        }
        loadFromNumber(number);
    });
    connect(entries.at(2), &QAction::triggered, this, [this] { loadFromChooser(text("Modèle")); });
    connect(entries.at(3), &QAction::triggered, this, [this] { loadFromChooser(QString()); });
    btDuplique->setMenu(popDuplique);
    edObs = own(new ui::DBMemo(page));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(dsDetail);
    edObs->setDataField(QStringLiteral("OBS_COM"));

    gbEmission = new QGroupBox(text(" Emission "), page);
    edDateCom = dateOf(this, gbEmission, dsDetail, QStringLiteral("edDateCom"), QStringLiteral("DATE_COM"));
    edDateEmi = dateOf(this, gbEmission, dsDetail, QStringLiteral("edDateEmi"), QStringLiteral("DATE_EMI_COM"));
    edDateEch = dateOf(this, gbEmission, dsDetail, QStringLiteral("edDateEch"), QStringLiteral("DATE_ECH_COM"));
    cbCons = lookupOf(this, gbEmission, dsDetail, QStringLiteral("cbCons"), QStringLiteral("NUM_CONS_COM"), dsCons,
                      QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS"));
    edLibelle = editOf(this, gbEmission, dsDetail, QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_COM"));
    auto* emission = new QFormLayout(gbEmission);
    emission->addRow(text("Date de commande"), edDateCom);
    emission->addRow(text("Date d'émission"), edDateEmi);
    emission->addRow(text("Date d'échéance"), edDateEch);
    emission->addRow(text("Agent"), cbCons);
    emission->addRow(text("Libellé"), edLibelle);

    gbReglement = new QGroupBox(text("Règlement "), page);
    edDateRegl = dateOf(this, gbReglement, dsDetail, QStringLiteral("edDateRegl"), QStringLiteral("DATE_REGL_COM"));
    cbModeRegl = lookupOf(this, gbReglement, dsDetail, QStringLiteral("cbModeRegl"), QStringLiteral("MODE_REGL_COM"),
                          dsRegl, QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"));
    edIdRegl = editOf(this, gbReglement, dsDetail, QStringLiteral("edIdRegl"), QStringLiteral("ID_REGL_COM"));
    auto* payment = new QFormLayout(gbReglement);
    payment->addRow(text("Date de règlement"), edDateRegl);
    payment->addRow(text("Mode de règlement"), cbModeRegl);
    payment->addRow(text("ID réglement"), edIdRegl);

    gbEdition = new QGroupBox(text(" Edition de la pièce  "), page);
    edDateEdit = dateOf(this, gbEdition, dsDetail, QStringLiteral("edDateEdit"), QStringLiteral("DATE_EDIT_COM"));
    edDateEdit->setToolTip(text("Ne pas renseigner, date attibuée automatiquement lors de l'impression"));
    // The user does not set this date: PrintReport stamps it after confirmation and btUnlockClick
    // takes it away.
    edDateEdit->setEnabled(false);
    btUnlock = kit.button(gbEdition, QStringLiteral("btUnlock"), text("Annuler l'édition"), 95);
    // Hidden until applyLock finds an edition date on the document.
    btUnlock->hide();
    connect(btUnlock, &QPushButton::clicked, this, [this] { btUnlockClick(); });
    btValid = kit.button(gbEdition, QStringLiteral("btValid"), text("Valider la livraison"), 120);
    // Hidden and disabled until a document of nature 3 is loaded, when applyTypeView decides on
    // both.
    btValid->hide();
    btValid->setEnabled(false);
    connect(btValid, &QPushButton::clicked, this, [this] { btValidClick(); });
    auto* edition = new QHBoxLayout(gbEdition);
    edition->addWidget(edDateEdit);
    edition->addWidget(btUnlock);
    edition->addWidget(btValid);

    auto* header = new QGridLayout;
    header->addWidget(new QLabel(text("Type"), page), 0, 0);
    header->addWidget(cbType, 0, 1);
    header->addWidget(new QLabel(text("N°"), page), 0, 2);
    header->addWidget(edNum, 0, 3);
    header->addWidget(new QLabel(text("N° Administratif"), page), 1, 0);
    header->addWidget(edNumAdm, 1, 1);
    header->addWidget(btCalcAdm, 1, 2);
    header->addWidget(btDuplique, 1, 3);
    auto* groups = new QHBoxLayout;
    groups->addWidget(gbEmission, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(gbReglement);
    right->addWidget(gbEdition);
    groups->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(header);
    layout->addLayout(groups);
    layout->addWidget(new QLabel(text("Observations"), page));
    layout->addWidget(edObs, 1);
    return page;
}

// Builds the customer page: the picker, the dossier, six address lines and the two action trees.
// What is chosen higher up limits what is offered below, so the handlers here clear or reload the
// dependent lists.
QWidget* TFAM002B::buildCustomerPage()
{
    auto* page = new QWidget;
    const TFormKit kit(this);
    auto* dsIndiv = kit.dataSource(QStringLiteral("dsIndiv"), QRefIndiv);
    auto* dsSuiv = kit.dataSource(QStringLiteral("dsSuiv"), QRefSuiv);
    auto* group = new QGroupBox(text("Individu/suivi"), page);
    cbIndiv = lookupOf(this, group, dsDetail, QStringLiteral("cbIndiv"), QStringLiteral("NUM_INDIV_COM"), dsIndiv,
                       QStringLiteral("NUM_ADR"), QStringLiteral("NOM_ADR;ADRESSE4_ADR"));
    cbIndiv->setEmptyValue(text("Saisir la première lettre pour charger la liste"));
    // The window's eventFilter sees the typed letters, which load the customer list, and the
    // persons dropped on the picker.
    cbIndiv->installEventFilter(this);
    cbIndiv->setAcceptDrops(true);
    btIndiv = kit.button(group, QStringLiteral("btIndiv"), QString(), 3);
    btIndiv->setToolTip(text("Fiche de l'individu"));
    connect(btIndiv, &QPushButton::clicked, this, [this] { btIndivClick(); });
    connect(cbIndiv, &QComboBox::activated, this, [this] {
        // Another customer: no dossier yet, the list of his reopens.
        ListIndivCloseUp(cbIndiv);
        // The dataset must be in edit state before a field is changed by code.
        if (!QDetail->isEditing())
            QDetail->edit();
        QDetail->fieldByName(QStringLiteral("NUM_SUIVI_COM"))->clear();
        // Closed so that reopening reads the new customer's number. Without a customer the list is
        // left closed rather than opened on nothing.
        QRefSuiv->close();
        if (!QDetail->fieldByName(QStringLiteral("NUM_INDIV_COM"))->isNull())
            QRefSuiv->open();
    });
    lbCodeCompta = kit.label(group, QStringLiteral("lbCodeCompta"), QString());
    cbSuivi = lookupOf(this, group, dsDetail, QStringLiteral("cbSuivi"), QStringLiteral("NUM_SUIVI_COM"), dsSuiv,
                       QStringLiteral("NUM_SUIV"), QStringLiteral("CALCSUIV"));
    auto* form = new QFormLayout(group);
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(cbIndiv, 1);
    customerRow->addWidget(btIndiv);
    form->addRow(text("Nom"), customerRow);
    form->addRow(text("Code Compta"), lbCodeCompta);
    btSuivi = kit.button(group, QStringLiteral("btSuivi"), QString(), 18);
    btSuivi->setToolTip(text("Ouvrir le suivi"));
    connect(btSuivi, &QPushButton::clicked, this, [this] { btSuiviClick(); });
    auto* dossierRow = new QHBoxLayout;
    dossierRow->addWidget(cbSuivi, 1);
    dossierRow->addWidget(btSuivi);
    form->addRow(text("Suivi"), dossierRow);
    auto* address = new QGroupBox(text("Adresse de facturation "), page);
    auto* lines = new QVBoxLayout(address);
    // The array counts from 0 and the columns from 1: index 0 is edAdresse1, bound to
    // ADRESSE1_COM, and index 5 ends at ADRESSE6_COM.
    for (int index = 0; index < 6; ++index) {
        edAdresse[index] = editOf(this, address, dsDetail, QStringLiteral("edAdresse%1").arg(index + 1),
                                  QStringLiteral("ADRESSE%1_COM").arg(index + 1));
        lines->addWidget(edAdresse[index]);
    }
    // The dossier decides which actions the first tree offers, so choosing another one reruns both
    // queries.
    connect(cbSuivi, &QComboBox::activated, this, [this] { reloadActions(); });

    auto* actions = new QGroupBox(text(" Suivi d'action et des temps "), page);
    // Neither of the two action queries gets a statement here; reloadActions writes it, because it
    // changes with the dossier and the chosen action.
    QRefSuiviTPS = kit.query(QStringLiteral("QRefSuiviTPS"), trDetail);
    QRefSuiviTPS->setReadOnly(true);
    ui::ComponentList::setTag(QRefSuiviTPS, 125);
    QRefSuiviPRG = kit.query(QStringLiteral("QRefSuiviPRG"), trDetail);
    QRefSuiviPRG->setReadOnly(true);
    ui::ComponentList::setTag(QRefSuiviPRG, 125);
    // Both trees differ only in table and column names. A row finds its parent through
    // parentField, and column names the header field that receives the chosen key.
    const auto tree = [&](const char* name, db::Query* list, const char* column, const char* key, const char* label,
                          const char* parentField, const char* icon) {
        auto* control = own(new ui::TreeLookupCombo(actions));
        control->setObjectName(QString::fromLatin1(name));
        control->setListSource(kit.dataSource(QString::fromLatin1(name) + QStringLiteral("List"), list));
        control->setKeyField(QString::fromLatin1(key));
        control->setListField(QString::fromLatin1(label));
        control->setParentField(QString::fromLatin1(parentField));
        control->setImageField(QString::fromLatin1(icon));
        control->setTopValue(1);
        control->setIconForIndex([](int index) { return ui::MenuImages::instance().icon(index); });
        control->setDataSource(dsDetail);
        control->setDataField(QString::fromLatin1(column));
        return control;
    };
    cbActionTps = tree("cbActionTps", QRefSuiviTPS, "NUM_ACTION_TPS_COM", "NUM_ACTION_TPS", "LIBELLE_TPS",
                       "MASTER_ACTION_TPS", "ICON_TPS");
    cbActionPrg = tree("cbActionPrg", QRefSuiviPRG, "NUM_ACTION_PRG_COM", "NUM_ACTION_PRG", "LIBELLE_PRG",
                       "MASTER_ACTION_PRG", "ICON_PRG");
    btClearTps = kit.button(actions, QStringLiteral("btClearTps"), QString(), 89);
    btClearPrg = kit.button(actions, QStringLiteral("btClearPrg"), QString(), 89);
    const auto iconOf = [actions](const char* name) {
        auto* icon = new QLabel(actions);
        icon->setObjectName(QString::fromLatin1(name));
        icon->setFixedSize(18, 18);
        return icon;
    };
    imgActionTps = iconOf("imgActionTps");
    imgActionPrg = iconOf("imgActionPrg");
    // A changed action shows its icon at once.
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet& data) {
        for (const char* column : {"NUM_ACTION_TPS_COM", "NUM_ACTION_PRG_COM"}) {
            db::Field* field = data.findField(QString::fromLatin1(column));
            if (!field)
                continue;
            // The field has room for one handler, so an earlier one is kept and called first;
            // putting ours in its place would silence it.
            db::Field::Handler before = field->onChange;
            field->onChange = [this, before](db::Field& changed) {
                if (before)
                    before(changed);
                showActionIcons();
            };
        }
    });
    // The two buttons share one handler body; each keeps the name of its own column by value, as
    // the loop's variables are gone when the click comes.
    for (auto [button, column] : {std::pair{btClearTps, "NUM_ACTION_TPS_COM"}, {btClearPrg, "NUM_ACTION_PRG_COM"}}) {
        button->setToolTip(text("Effacer l'action"));
        const QString field = QString::fromLatin1(column);
        connect(button, &QPushButton::clicked, this, [this, field] {
            if (!QDetail->active())
                return;
            if (!QDetail->isEditing())
                QDetail->edit();
            QDetail->fieldByName(field)->clear();
        });
    }
    auto* actionForm = new QFormLayout(actions);
    auto* tpsRow = new QHBoxLayout;
    tpsRow->addWidget(imgActionTps);
    tpsRow->addWidget(cbActionTps, 1);
    tpsRow->addWidget(btClearTps);
    auto* prgRow = new QHBoxLayout;
    prgRow->addWidget(imgActionPrg);
    prgRow->addWidget(cbActionPrg, 1);
    prgRow->addWidget(btClearPrg);
    actionForm->addRow(text("Action / tâche au sein du suivi"), tpsRow);
    actionForm->addRow(text("Action / tâche au sein d'un programme"), prgRow);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(address);
    layout->addWidget(actions);
    layout->addStretch(1);
    return page;
}

// Builds the page of progress steps, parent and child documents. applyTypeView shows the steps and
// children for quotes, and the reference for documents that are neither quotes nor models.
QWidget* TFAM002B::buildProgressPage()
{
    auto* page = new QWidget;
    const TFormKit kit(this);
    gbAvancement = new QGroupBox(text(" Avancement du traitement du devis - de la commande "), page);
    dbgAvance = gridOf(this, gbAvancement, QStringLiteral("dbgAvance"), dsAvanceDevis,
                       {{"DATE_AVC", "Date"}, {"REF_STATE_AVC", "Etape"}, {"OBS_AVC", "Observation"}});
    btGenerer = kit.button(gbAvancement, QStringLiteral("btGenerer"), text("Générer..."), 17);
    popGenerer = own(new QMenu(this));
    popGenerer->setObjectName(QStringLiteral("popGenerer"));
    // The entries are made anew at each opening of the menu, so that they follow the table of
    // types.
    connect(popGenerer, &QMenu::aboutToShow, this, [this] { rebuildGenerateMenu(); });
    btGenerer->setMenu(popGenerer);
    auto* stepDate = dateOf(this, dbgAvance, dsAvanceDevis, QStringLiteral("edDateAvc"), QStringLiteral("DATE_AVC"));
    // The date picker lies over a cell from row 1 down, while the first column, the date, is
    // selected and the steps are open.
    ovAvance = new ui::CellOverlay(dbgAvance, stepDate, [this](int, int row) {
        return row > 0 && dbgAvance->SelectedIndex() == 0 && m_document->QAvanceDevis().active();
    });
    auto* progress = new QVBoxLayout(gbAvancement);
    progress->addWidget(dbgAvance, 1);
    progress->addWidget(btGenerer, 0, Qt::AlignLeft);

    gbReference = new QGroupBox(text(" Pièce de référence"), page);
    edParent = editOf(this, gbReference, dsDetail, QStringLiteral("edParent"), QStringLiteral("NUM_PARENT_COM"));
    auto* btParent = kit.button(gbReference, QStringLiteral("btParent"), QString(), 17);
    connect(btParent, &QPushButton::clicked, this, [this] {
        // An empty reference opens nothing; otherwise the parent appears in a window of its own,
        // leaving this document as it is.
        db::Field* parent = QDetail->fieldByName(QStringLiteral("NUM_PARENT_COM"));
        if (!parent->isNull())
            openDocument(parent->asInteger(), text("Facture N°") + parent->asString());
    });
    lbParent = kit.label(gbReference, QStringLiteral("lbParent"), QString());
    auto* reference = new QFormLayout(gbReference);
    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(edParent);
    parentRow->addWidget(btParent);
    reference->addRow(text("N°RUO"), parentRow);
    reference->addRow(text("Libelle"), lbParent);

    gbEnfants = new QGroupBox(text(" Pièces enfants "), page);
    auto* dsEnfant = kit.dataSource(QStringLiteral("dsEnfant"), QRefPieceEnfant);
    dbgEnfants = gridOf(this, gbEnfants, QStringLiteral("dbgEnfants"), dsEnfant,
                        {{"NUM_COM", "N°"},
                         {"NUM_ADM_COM", "N°Admin"},
                         {"LIBELLE_COM", "Libelle"},
                         {"LIB_TYPE_COM", "Type"},
                         {"DATE_COM", "Date"}});
    // These rows are other documents: they are changed in their own window, which a double click
    // opens.
    dbgEnfants->SetReadOnly(true);
    dbgEnfants->OnDblClick = [this](TCustomMDBGrid*) {
        if (!QRefPieceEnfant->active() || QRefPieceEnfant->isEmpty())
            return;
        openDocument(QRefPieceEnfant->fieldByName(QStringLiteral("NUM_COM"))->asInteger(),
                     QRefPieceEnfant->fieldByName(QStringLiteral("LIB_TYPE_COM"))->asString());
    };
    (new QVBoxLayout(gbEnfants))->addWidget(dbgEnfants);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gbAvancement, 1);
    layout->addWidget(gbReference);
    layout->addWidget(gbEnfants, 1);
    return page;
}

// Builds the lines grid with its palette and memo, the VAT breakdown and the totals. Much of the
// page works by column position, and the floating editors are placed over cells instead of taking
// room in the layout.
QWidget* TFAM002B::buildDetailPage()
{
    auto* page = new QWidget;
    const TFormKit kit(this);
    auto* lines = new QGroupBox(text("Articles et prestations"), page);
    // Positions used elsewhere: 1 and 2 open the palette, 3 receives the focus after a choice, 5
    // and 6 hold the footer's caption and sum, 7 has the VAT pick list. OBS_ART stands at 8, and
    // ObsColumn must agree with it.
    dbgArticle = gridOf(this, lines, QStringLiteral("dbgArticle"), dsArticle,
                        {{"ORDER_ART", "Ordre"},
                         {"NUM_ART", "Réf article"},
                         {"LIBELLE_ART", "Désignation"},
                         {"NB_ART", "Quantité"},
                         {"UNITE_ART", "Unité"},
                         {"M_UNIT_HT_ART", "Montant unit. HT"},
                         {"M_TOTAL_HT_ART", "Montant total HT"},
                         {"TVA_ART", "TVA"},
                         {"OBS_ART", "Observation"},
                         {"CODE_CPT_GEST_ART", "Code compta gestion"},
                         {"CODE_CPT_TVA_ART", "Code compta TVA"}},
                        true);
    dbgArticle->Columns()[5]->Footer()->setText(text("Total :"));
    // The reference and designation cells open the article palette.
    dbgArticle->Columns()[1]->setButtonStyle(cbsEllipsis);
    dbgArticle->Columns()[2]->setButtonStyle(cbsEllipsis);
    // The observation cell opens its memo.
    dbgArticle->Columns()[ObsColumn]->setButtonStyle(cbsEllipsis);
    dbgArticle->OnEditButtonClick = [this](TCustomMDBGrid*) {
        const int column = dbgArticle->SelectedIndex();
        if (column == 1 || column == 2)
            showPalette();
        else if (column == ObsColumn)
            showMemo();
    };
    // Moving to another column puts the memo and the palette away.
    dbgArticle->OnColEnter = [this](TCustomMDBGrid*) {
        if (FrmArticles)
            FrmArticles->hide();
        // Gives the Enter key back to the save button; showPalette takes it away while a search is
        // being typed.
        btEnregDet->setDefault(true);
    };
    dbgArticle->OnColExit = [this](TCustomMDBGrid*) {
        if (FrmArticles)
            FrmArticles->hide();
    };
    // One width for each of the eleven columns above, in the same order; a column added there
    // needs a width here and a higher loop limit.
    const int widths[] = {40, 100, 200, 70, 60, 110, 110, 60, 160, 110, 110};
    for (int index = 0; index < 11; ++index)
        dbgArticle->Columns()[index]->SetWidth(widths[index]);
    popArticle = own(new QMenu(this));
    popArticle->setObjectName(QStringLiteral("popArticle"));
    QAction* remove = TFormKit::menuEntry(popArticle, QStringLiteral("SupprimerArticle"), text("Supprimer l'artilce"));
    connect(remove, &QAction::triggered, this, [this] {
        // Deletes the grid's current line; an empty or closed dataset and a locked document leave
        // the entry without effect.
        db::Query& rows = m_document->QArticle();
        if (rows.active() && !rows.isEmpty() && !Locked)
            rows.remove();
    });
    dbgArticle->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgArticle, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popArticle->exec(dbgArticle->mapToGlobal(at)); });
    // Lets eventFilter start a first line when the grid of a document without lines receives the
    // focus.
    dbgArticle->installEventFilter(this);
    (new QVBoxLayout(lines))->addWidget(dbgArticle);

    panMemo = new QFrame;
    panMemo->setObjectName(QStringLiteral("panMemo"));
    panMemo->setFrameShape(QFrame::Box);
    panMemo->setAutoFillBackground(true);
    edMemo = new QPlainTextEdit(panMemo);
    edMemo->setObjectName(QStringLiteral("edMemo"));
    // The filter handles Escape, the start of editing on focus and the emptied memo on leaving.
    edMemo->installEventFilter(this);
    barMemo = new QWidget(panMemo);
    barMemo->setObjectName(QStringLiteral("barMemo"));
    auto* hint = kit.label(barMemo, QStringLiteral("lbMemoHint"), text("Echap : valider "));
    btMemoClose = new QToolButton(barMemo);
    btMemoClose->setObjectName(QStringLiteral("btMemoClose"));
    btMemoClose->setAutoRaise(true);
    btMemoClose->setIcon(ui::MenuImages::instance().icon(121));
    btMemoClose->setToolTip(text("Fermer"));
    connect(btMemoClose, &QToolButton::clicked, this, [this] { closeMemo(); });
    auto* bar = new QHBoxLayout(barMemo);
    bar->setContentsMargins(2, 0, 0, 0);
    bar->addWidget(hint, 1);
    bar->addWidget(btMemoClose);
    auto* memoLayout = new QVBoxLayout(panMemo);
    memoLayout->setContentsMargins(1, 1, 1, 1);
    memoLayout->setSpacing(0);
    memoLayout->addWidget(edMemo, 1);
    memoLayout->addWidget(barMemo);
    connect(edMemo, &QPlainTextEdit::textChanged, this, [this] {
        // Filling the memo from the line also changes its text, so m_memoFilling keeps that from
        // being written back. Text is passed on only while the line is in edit state, which
        // eventFilter sees to when the memo gets the focus.
        db::Query& rows = m_document->QArticle();
        if (!m_memoFilling && rows.active() && rows.isEditing())
            rows.fieldByName(QStringLiteral("OBS_ART"))->setValue(edMemo->toPlainText());
    });
    // Decides on each refresh whether the memo is shown. The overlay gives the grid's raw column,
    // which is converted before it is compared with ObsColumn, a position among the data columns.
    ovMemo = new ui::CellOverlay(dbgArticle, panMemo, [this](int col, int row) {
        // Once its cell is left the memo stays away until asked for again.
        if (m_memoWanted && (row != m_memoRow || dbgArticle->RawToDataColumn(col) != ObsColumn))
            m_memoWanted = false;
        return m_memoWanted;
    });
    ovMemo->setPlacement([this](const QRect& cell) {
        bool above = false;
        const QRect placed = memoRect(cell, dbgArticle->height(), &above);
        // The hint bar sits on the side away from the cell's line.
        auto* memoLayout = static_cast<QVBoxLayout*>(panMemo->layout());
        // The bar is moved only if it is on the wrong side: index 0 means it is on top, which is
        // right when the memo stands above its line and wrong when it hangs below.
        if ((memoLayout->indexOf(barMemo) == 0) != above) {
            memoLayout->removeWidget(barMemo);
            memoLayout->insertWidget(above ? 0 : 1, barMemo);
        }
        return placed;
    });

    auto* vat = new QGroupBox(text("Décompte de TVA"), page);
    dbgTVA = gridOf(this, vat, QStringLiteral("dbgTVA"), dsTVA,
                    {{"BASE_HT", "Base HT"}, {"TVA_ART", "Taux"}, {"M_TOTAL_TVA_ART", "Montant"}}, true);
    dbgTVA->SetReadOnly(true);
    dbgTVA->Columns()[1]->Footer()->setText(text("Total :"));
    (new QVBoxLayout(vat))->addWidget(dbgTVA);

    auto* summary = new QGroupBox(text("Récapitulatifs"), page);
    // The labels keep this starting text until showTotals writes the figures of the model.
    const auto total = [&](const char* name) {
        QLabel* label = kit.label(summary, QString::fromLatin1(name), text("0.00 €"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    lbTotalBrut = total("lbTotalBrut");
    lbTotalNet = total("lbTotalNet");
    lbTotalTVA = total("lbTotalTVA");
    lbTotalTTC = total("lbTotalTTC");
    lbNetAPayer = total("lbNetAPayer");
    btCalc = kit.button(summary, QStringLiteral("btCalc"), text("Re-calculer"), 52);
    connect(btCalc, &QPushButton::clicked, this, [this] { btCalcClick(); });
    dbgRem = gridOf(this, summary, QStringLiteral("dbgRem"), dsRem,
                    {{"ORDER_REM", "Ordre"},
                     {"LIB_REM", "Libellé remise globale"},
                     {"POURCENT_REM", "%"},
                     {"MONTANT_HT_REM", "Montant"}},
                    true);
    // The caption goes under the percentage so that the sum can stand next to it, in column 3,
    // where showTotals writes it.
    dbgRem->Columns()[2]->Footer()->setText(text("Total :"));
    auto* figures = new QFormLayout;
    figures->addRow(text("Total HT Brut :"), lbTotalBrut);
    figures->addRow(text("Total HT Net :"), lbTotalNet);
    figures->addRow(text("Total TVA :"), lbTotalTVA);
    figures->addRow(text("Total TTC :"), lbTotalTTC);
    figures->addRow(text("Net à payer :"), lbNetAPayer);
    auto* summaryLayout = new QHBoxLayout(summary);
    summaryLayout->addWidget(dbgRem, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(figures);
    right->addWidget(btCalc);
    summaryLayout->addLayout(right, 1);

    lbBanner = kit.label(page, QStringLiteral("lbBanner"),
                         text("Cliquez sur re-calculer ou enregistrer pour faire apparaitre des totaux corrects"));
    lbBanner->setAlignment(Qt::AlignCenter);
    lbBanner->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lines, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(vat, 1);
    bottom->addWidget(summary, 2);
    layout->addLayout(bottom, 2);
    layout->addWidget(lbBanner);
    return page;
}

// Builds the reminder dates. Its grid is not among those applyLock makes read only, so reminders
// can still be entered on an edited document.
QWidget* TFAM002B::buildRemindersPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(text(" Indiquez les dates d'alertes de relance ci après "), page);
    dbgRelance = gridOf(this, group, QStringLiteral("dbgRelance"), dsRelance,
                        {{"DATE_REL", "Date de relance"}, {"OBS_REL", "Observation"}});
    (new QVBoxLayout(group))->addWidget(dbgRelance);
    auto* picker = dateOf(this, dbgRelance, dsRelance, QStringLiteral("edDateRel"), QStringLiteral("DATE_REL"));
    // Same rule as for the progress steps: the picker covers the date column from row 1 down while
    // the dataset is open.
    ovRelance = new ui::CellOverlay(dbgRelance, picker, [this](int, int row) {
        return row > 0 && dbgRelance->SelectedIndex() == 0 && m_document->QRelance().active();
    });
    (new QVBoxLayout(page))->addWidget(group);
    return page;
}

QWidget* TFAM002B::buildMaintenancePage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const std::pair<const char*, const char*> fields[] = {{"DATE_CRE_COM", "Date de création"},
                                                          {"DATE_MOD_COM", "Date de modification"},
                                                          {"CONS_MOD_COM", "Dernière modification"}};
    for (const auto& [field, label] : fields) {
        // The control is named after its column, for example edDATE_CRE_COM, and is read only
        // since it reports on the record.
        ui::DBEdit* edit =
            editOf(this, page, dsDetail, QStringLiteral("ed") + QLatin1String(field), QLatin1String(field));
        edit->setReadOnly(true);
        form->addRow(text(label), edit);
    }
    return page;
}

// The user is given to the model before the base class opens or creates the record, so the name is
// known if a rule needs it during loading. followHeader comes after, once there is a header to
// follow, and before afterRecordOpen opens the child rows.
void TFAM002B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    m_document->setUser(Session::current().userNumber, Session::current().userFullName);
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    m_document->followHeader();
    afterRecordOpen();
}

// Gives the nature of the document's type, or -1 when no type is chosen or the type has none. As
// tests look for 1, 2 or 3, -1 leads to the layout of an ordinary document.
int TFAM002B::currentNature()
{
    if (!QTyp->active())
        QTyp->open();
    if (QTyp->isEmpty())
        return -1;
    db::Field* nature = QTyp->fieldByName(QStringLiteral("NATURE_TYP"));
    return nature->isNull() ? -1 : nature->asInteger();
}

// Brings the whole window in line with the record just loaded. The order counts: datasets first,
// then formats and pick lists that need them, then the lock, then the type's layout, which can add
// to the lock, and last the single controls that refine both.
void TFAM002B::afterRecordOpen()
{
    // Every list follows the document now shown.
    m_document->openChildDatasets();
    RefreshAllDataset();
    if (QDetail->active()) {
        // The adviser already on the document is passed along with the access right when the
        // list's statement is prepared, then the list is read in full.
        const int adviser = QDetail->fieldByName(QStringLiteral("NUM_CONS_COM"))->asInteger();
        TMainData::GetSQLCons(QRefCons, QStringLiteral("FIC_FACTURE"), adviser);
        QRefCons->open();
        QRefCons->fetchAll();
    }
    if (!QRefIndiv->active())
        QRefIndiv->open();
    applyLinePatterns();
    // The pick lists of the reference and VAT columns.
    RefPickList.clear();
    // The grid is given the address of these lists, so they are members refilled in place; a local
    // list would be gone while the grid still used it.
    for (refArticle->first(); !refArticle->eof(); refArticle->next())
        RefPickList << refArticle->fieldByName(QStringLiteral("REF_ART"))->asString();
    TvaPickList.clear();
    for (refTVA->first(); !refTVA->eof(); refTVA->next())
        TvaPickList << refTVA->fieldByName(QStringLiteral("VAL_TVA"))->asString();
    dbgArticle->Columns()[1]->setPickList(&RefPickList);
    dbgArticle->Columns()[7]->setPickList(&TvaPickList);
    // Taken from the model at each load, so a lock left by the previous document does not carry
    // over.
    Locked = m_document->locked();
    applyLock(Locked);
    applyTypeView();
    db::Field* type = QDetail->active() ? QDetail->fieldByName(QStringLiteral("TYPE_COM")) : nullptr;
    // A document's type is chosen once.
    cbType->setEnabled(!type || type->isNull());
    // A number can be drawn only once there is a type and while the number is blank; spaces alone
    // count as blank.
    btCalcAdm->setEnabled(type && !type->isNull()
                          && QDetail->fieldByName(QStringLiteral("NUM_ADM_COM"))->asString().trimmed().isEmpty());
    // An automatic type's number is drawn, never typed.
    if (!QTyp->isEmpty() && QTyp->fieldByName(QStringLiteral("AUTO_MAJ_TYP"))->asInteger() == 1) {
        edNumAdm->setReadOnly(true);
        edNumAdm->setStyleSheet(QString::fromLatin1(LockedStyle));
    } else if (!Locked) {
        edNumAdm->setReadOnly(false);
        edNumAdm->setStyleSheet(QString());
    }
    // Shows the parent's title, or nothing when the document has no parent or the parent is not
    // found.
    lbParent->setText(QRefParentCom->active() && !QRefParentCom->isEmpty()
                          ? QRefParentCom->fieldByName(QStringLiteral("LIB_FAC"))->asString()
                          : QString());
    if (QRefIndiv->active() && !QRefIndiv->isEmpty()) {
        db::Field* code = QRefIndiv->findField(QStringLiteral("CODE_COMPTA_INDIV"));
        lbCodeCompta->setText(code ? code->asString() : QString());
    } else {
        lbCodeCompta->clear();
    }
    const int nature = currentNature();
    btValid->setVisible(nature == 3);
    // Comes last, as it reads the dossier and actions of the header now loaded.
    reloadActions();
}

// Rebuilds and reopens the lists behind both action trees. With a dossier the first tree is
// limited to that dossier's activity; without one it depends on what the current user may see.
void TFAM002B::reloadActions()
{
    if (!QDetail->active())
        return;
    // A missing action is passed as -1, so that the conditions compare with a number and not with
    // null.
    const auto keyOf = [this](const char* column) {
        db::Field* field = QDetail->fieldByName(QString::fromLatin1(column));
        return field->isNull() ? QVariant(-1) : field->value();
    };
    // The chosen action, its parent and its grandparent stay offered even
    // when archived or not visible.
    const auto chain = [](const char* table, const char* key, const char* master) {
        return QStringLiteral("(%2 = :pNumAction or %2 = (select %3 from %1 where %2 = :pNumAction) or %2 = (select %3 "
                              "from %1 where %2 = (select %3 from %1 where %2 = :pNumAction)))")
            .arg(QLatin1String(table), QLatin1String(key), QLatin1String(master));
    };
    QRefSuiviPRG->close();
    QRefSuiviPRG->setSql(QStringLiteral("select * from REF_PLAN_TPS_PRG where (archive_prg = 0 or %1) order by "
                                        "LIBELLE_PRG")
                             .arg(chain("ref_plan_tps_prg", "num_action_prg", "master_action_prg")));
    QRefSuiviPRG->setParam(QStringLiteral("pNumAction"), keyOf("NUM_ACTION_PRG_COM"));
    QRefSuiviPRG->open();

    const QVariant dossier = QDetail->fieldByName(QStringLiteral("NUM_SUIVI_COM"))->value();
    // A dossier stored as 0 counts as none, just like a null.
    FlagFiltre = !dossier.isNull() && dossier.toInt() != 0;
    QRefSuiviTPS->close();
    if (FlagFiltre) {
        // The actions are those of the dossier's activity that are not archived. "first 1" keeps
        // the inner select to a single value, which the comparison requires even if the view
        // returns several rows.
        QRefSuiviTPS->setSql(QStringLiteral("select * from REF_PLAN_TPS_SUIVI where NUM_ACTIVITE_TPS = (select "
                                            "first 1 NUM_ACT_SUIV from V_GEN_SUIV_ALL where NUM_SUIV = :pNumSuivi) "
                                            "and archive_tps = 0 order by LIBELLE_TPS"));
        QRefSuiviTPS->setParam(QStringLiteral("pNumSuivi"), dossier);
    } else {
        // The same condition goes into the statement twice, once past the visibility rules and
        // once past the archive rule. For activity 12 the user needs the right "SUIV_12" with
        // VOIR_DR at 1, and the activity itself must be visible.
        const QString chosen = chain("ref_plan_tps_suivi", "num_action_tps", "master_action_tps");
        QRefSuiviTPS->setSql(
            QStringLiteral("select * from REF_PLAN_TPS_SUIVI T where ((exists (select 1 from REF_SP S where "
                           "S.NUM_REF_SP = T.NUM_ACTIVITE_TPS and S.VUE_REF_SP = 1) and exists (select 1 from "
                           "v_gen_cons_droits D where D.NUM_CONS_DR = :pNumConseiller and D.ID_DR = 'SUIV_' || "
                           "T.num_activite_tps and D.VOIR_DR = 1)) or %1) and (T.archive_tps = 0 or %1) order by "
                           "T.LIBELLE_TPS")
                .arg(chosen));
        QRefSuiviTPS->setParam(QStringLiteral("pNumAction"), keyOf("NUM_ACTION_TPS_COM"));
        QRefSuiviTPS->setParam(QStringLiteral("pNumConseiller"), Session::current().userNumber);
    }
    QRefSuiviTPS->open();
    // The icons are looked up in the two lists, so they can be set only after both are open.
    showActionIcons();
}

// Shows the icon of each chosen action. The label is emptied first, so that a cleared action, a
// closed list or an action absent from the list leaves no earlier icon behind.
void TFAM002B::showActionIcons()
{
    const auto show = [this](QLabel* icon, db::Query* list, const char* column, const char* key, const char* image) {
        icon->clear();
        if (!QDetail->active() || !list->active())
            return;
        const QVariant chosen = QDetail->fieldByName(QString::fromLatin1(column))->value();
        if (chosen.isNull())
            return;
        const QVariant index = list->lookup(QString::fromLatin1(key), {chosen}, QString::fromLatin1(image));
        if (!index.isNull())
            icon->setPixmap(ui::MenuImages::instance().icon(index.toInt()).pixmap(16, 16));
    };
    show(imgActionTps, QRefSuiviTPS, "NUM_ACTION_TPS_COM", "NUM_ACTION_TPS", "ICON_TPS");
    show(imgActionPrg, QRefSuiviPRG, "NUM_ACTION_PRG_COM", "NUM_ACTION_PRG", "ICON_PRG");
}

// Sets the number formats on the fields of the open datasets. It is called after a load and again
// after each refresh of the rows; VAT and discount rows are handled only if they are open.
void TFAM002B::applyLinePatterns()
{
    // The decimals of the line amounts come from a parameter of their own; the totals use another
    // one in showTotals.
    const int decimals = m_document->wholeParam(QStringLiteral("FAC_DECIM_LIGNE"));
    db::Query& lines = m_document->QArticle();
    if (!lines.active())
        return;
    const QString amount = amountPattern(decimals);
    lines.fieldByName(QStringLiteral("M_UNIT_HT_ART"))->setDisplayFormat(amount);
    lines.fieldByName(QStringLiteral("M_TOTAL_HT_ART"))->setDisplayFormat(amount);
    lines.fieldByName(QStringLiteral("NB_ART"))->setDisplayFormat(QStringLiteral("# ##0.00#"));
    lines.fieldByName(QStringLiteral("TVA_ART"))->setDisplayFormat(QStringLiteral("##0.00 %"));
    db::Query& vat = m_document->QTVA();
    if (vat.active()) {
        vat.fieldByName(QStringLiteral("BASE_HT"))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
        vat.fieldByName(QStringLiteral("M_TOTAL_TVA_ART"))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
        vat.fieldByName(QStringLiteral("TVA_ART"))->setDisplayFormat(QStringLiteral("##0.00 %"));
    }
    db::Query& discounts = m_document->QRem();
    if (discounts.active()) {
        discounts.fieldByName(QStringLiteral("POURCENT_REM"))->setDisplayFormat(QStringLiteral("##0.00 %"));
        discounts.fieldByName(QStringLiteral("MONTANT_HT_REM"))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
    }
}

// Arranges the window for the type's nature: 1 is a quote, 2 a model and 3 a delivery note. It
// runs after a load and when the user picks a type.
void TFAM002B::applyTypeView()
{
    // Closed and reopened so that the query reads the type now in the header, which may have been
    // chosen a moment ago.
    QTyp->close();
    QTyp->open();
    const QString label = QTyp->isEmpty() ? QString() : QTyp->fieldByName(QStringLiteral("LIB_TYP"))->asString();
    pgFacture->setTabText(0, label.isEmpty() ? text("Pièce") : label);
    const int nature = currentNature();
    const bool quote = nature == 1;
    const bool model = nature == 2;
    // The payment box is hidden for natures 1, 2 and 3, which leaves it to invoices and to
    // documents without a type.
    gbReglement->setVisible(!quote && nature != 3 && !model);
    gbReference->setVisible(!quote && !model);
    gbAvancement->setVisible(quote);
    gbEnfants->setVisible(quote);
    for (QWidget* date : std::initializer_list<QWidget*>{edDateCom, edDateEmi, edDateEch}) {
        date->setVisible(!model);
        // Hiding a field does not hide its caption in a form layout, so the label is found and
        // hidden with it.
        if (auto* form = qobject_cast<QFormLayout*>(gbEmission->layout()))
            if (QWidget* label = form->labelForField(date))
                label->setVisible(!model);
    }
    pgFacture->setTabVisible(pgFacture->indexOf(tsIndividu), !model);
    pgFacture->setTabVisible(pgFacture->indexOf(tsRelances), !model);
    if (model)
        cbType->setEnabled(false);
    btValid->setVisible(nature == 3);
    if (nature == 3) {
        const bool validated = QDetail->fieldByName(QStringLiteral("VALID_BL_COM"))->asInteger() == 1;
        // Validated once: the stock has moved and the note stays locked.
        btValid->setEnabled(!validated && btEnregDet->isEnabled());
        // Locks a validated note that the model did not already report as locked. Locked itself
        // must change too, since the palette, the memo and the drop of a person test it rather
        // than the controls.
        if (validated && !Locked) {
            Locked = true;
            applyLock(true);
        }
    }
}

// Applies a lock, or lifts one, on the controls of the document. It does not change Locked, so the
// callers set that first. Reminders, progress steps and observations are not touched here.
void TFAM002B::applyLock(bool locked)
{
    imgClos->setVisible(locked);
    // Kept apart from locked: a delivery note can be locked by its validation without an edition
    // date, and then there is no edition to cancel.
    const bool edited = QDetail->active() && !QDetail->fieldByName(QStringLiteral("DATE_EDIT_COM"))->isNull();
    btUnlock->setVisible(edited);
    if (edited) {
        lbInfoPanBot->setText(sales::TSalesDocument::LockedText);
        lbInfoPanBot->show();
    } else if (lbInfoPanBot->text() == sales::TSalesDocument::LockedText) {
        // The panel is cleared only when it holds the lock's own text, so that a message from
        // elsewhere is not wiped out.
        lbInfoPanBot->clear();
        lbInfoPanBot->hide();
    }
    // An empty style sheet gives the controls their normal look back.
    const QString style = locked ? QString::fromLatin1(LockedStyle) : QString();
    for (ui::DBEdit* edit : {edNumAdm, edLibelle})
        edit->setReadOnly(locked);
    for (ui::DBEdit* line : edAdresse)
        line->setReadOnly(locked);
    for (QWidget* control : std::initializer_list<QWidget*>{cbType, edNumAdm, edLibelle, cbCons, edDateCom, edDateEmi,
                                                            edDateEch, cbIndiv}) {
        control->setStyleSheet(style);
    }
    // The date and lookup controls have to be disabled, whereas the plain edits above become read
    // only and their text can still be selected.
    for (QWidget* control : std::initializer_list<QWidget*>{edDateCom, edDateEmi, edDateEch, cbCons, cbIndiv})
        control->setEnabled(!locked);
    // The type is only ever disabled here; whether it opens again depends on the document already
    // having one, which afterRecordOpen decides.
    if (locked)
        cbType->setEnabled(false);
    btDuplique->setEnabled(!locked);
    // The same conditions as at loading, with the lock added: a type is set and the number is
    // still blank.
    btCalcAdm->setEnabled(!locked && QDetail->active() && !QDetail->fieldByName(QStringLiteral("TYPE_COM"))->isNull()
                          && QDetail->fieldByName(QStringLiteral("NUM_ADM_COM"))->asString().trimmed().isEmpty());
    for (TBMDBGrid* grid : {dbgArticle, dbgRem})
        grid->SetReadOnly(locked);
}

void TFAM002B::FormShow()
{
    // The base class shows the form first, and the restriction is laid on top of it. Here, missing
    // form services restrict nothing, contrary to the list window.
    TFMainDetData::FormShow();
    // Without the modify right the window only shows the document.
    TFormServices* s = services();
    if (s && !s->AllowAccess(QStringLiteral("FIC_FACTURE"), 2)) {
        // A disabled picker also turns away dropped persons, as eventFilter tests for it.
        cbIndiv->setEnabled(false);
        btValid->setEnabled(false);
        LockData(true);
    }
}

// Gathers the special handling of the customer picker, the memo and the lines grid. Returning true
// swallows the event; other cases go on to the base class, so the control still receives its key
// or focus.
bool TFAM002B::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbIndiv && event->type() == QEvent::KeyPress) {
        // Control keys give no printable text and are passed over. The letter loads the list and
        // is then left to the picker itself.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !Locked)
            ListIndivKeyPress(cbIndiv, typed.at(0));
    }
    if (watched == cbIndiv
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        // Only the side panel's search grid of this application gives persons.
        auto* drop = static_cast<QDropEvent*>(event);
        // Three things must agree: the data format, a source widget, which is null for a drag from
        // another application, and the name of that source.
        const bool fromSearch = drop->mimeData() && drop->mimeData()->hasFormat(TPersonDrag::MimeType) && drop->source()
            && drop->source()->objectName() == TPersonDrag::SourceName;
        if (!fromSearch || Locked || !cbIndiv->isEnabled()) {
            // A refused drag is ignored and swallowed, which keeps the picker's own drop handling
            // from accepting it.
            drop->ignore();
            return true;
        }
        // Entering and moving have to be accepted as well, otherwise the drop itself does not
        // come. The person is read out only at the drop.
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            const TPersonDrag persons = TPersonDrag::fromMimeData(drop->mimeData());
            cbIndivDragDrop(persons.current.NUM_ADR, persons.current.SOCIETE_ADR);
        }
        return true;
    }
    if (watched == edMemo) {
        db::Query& rows = m_document->QArticle();
        // Focus puts the line in edit state, which the memo's text handler needs before it writes
        // anything.
        if (event->type() == QEvent::FocusIn && rows.active() && !rows.isEmpty() && !rows.isEditing())
            rows.edit(); // the memo edits its line
        if (event->type() == QEvent::FocusOut && m_memoWanted && edMemo->toPlainText().isEmpty())
            writeMemo(); // an emptied memo clears the observation
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeMemo();
            return true;
        }
    }
    if (watched == dbgArticle && event->type() == QEvent::FocusIn) {
        // Entering the lines of a document without lines starts one.
        db::Query& lines = m_document->QArticle();
        // A line needs a saved document to belong to, hence the test on the number; a read-only or
        // locked grid stays empty.
        if (lines.active() && lines.isEmpty() && !Locked && !dbgArticle->ReadOnly() && m_document->number() > 0)
            lines.append();
    }
    return TFMainDetData::eventFilter(watched, event);
}

// Called after the tab has already changed. If ChangePage refuses, the earlier tab is put back;
// that raises this signal again, and m_pageGuard stops the second round.
void TFAM002B::pageChanged(int index)
{
    if (m_pageGuard)
        return;
    // A new document is saved as it leaves its first page.
    if (!ChangePage()) {
        m_pageGuard = true;
        pgFacture->setCurrentIndex(m_lastPage);
        m_pageGuard = false;
        return;
    }
    // Recorded only once the change is accepted, so it is the tab to return to on a refusal.
    m_lastPage = index;
    // The figures of the detail page are worked out as it comes into view, so edits made on other
    // tabs are included.
    if (pgFacture->widget(index) == tsDetail)
        CalculTOTAL();
}

// Writes the model's figures into the labels and the grid footers. The net to pay arrives as text
// prepared by the model and only receives its currency sign.
void TFAM002B::showTotals(const sales::TSalesTotals& totals)
{
    const int decimals = m_document->wholeParam(QStringLiteral("FAC_DECIM_TOTAL"));
    lbTotalBrut->setText(formatAmount(totals.gross, decimals));
    lbTotalNet->setText(formatAmount(totals.net, decimals));
    lbTotalTVA->setText(formatAmount(totals.vat, decimals));
    lbTotalTTC->setText(formatAmount(totals.ttc, decimals));
    lbNetAPayer->setText(totals.netToPayText + QStringLiteral(" €"));
    dbgArticle->Columns()[6]->Footer()->setText(formatAmount(totals.gross, decimals));
    dbgRem->Columns()[3]->Footer()->setText(formatAmount(totals.totalDiscount, decimals));
    dbgTVA->Columns()[2]->Footer()->setText(formatAmount(totals.vat, decimals));
    // The footers are painted by the grids, so a repaint is asked for after their texts change.
    dbgArticle->viewport()->update();
    dbgRem->viewport()->update();
    dbgTVA->viewport()->update();
}

// Has the model compute the totals and then shows them. A document without a number has no stored
// lines to add up, so nothing happens until it is saved.
void TFAM002B::CalculTOTAL()
{
    if (!QDetail->active() || m_document->number() <= 0)
        return;
    const sales::TSalesTotals totals = m_document->CalculTOTAL();
    // The rows are read again after the computation, so that the grids show what the model wrote;
    // the display formats are then set again on them.
    m_document->refreshDatasets();
    applyLinePatterns();
    showTotals(totals);
}

// Moving the focus to the grid ends the cell or memo being typed, and posting writes it; only then
// do the totals include the last entry.
void TFAM002B::btCalcClick()
{
    TFormKit::CursorOverride wait(Qt::WaitCursor);
    dbgArticle->setFocus();
    m_document->postDatasets();
    CalculTOTAL();
}

// Saves in a fixed order: child rows, header, totals, framework. On a database refusal it warns
// and returns normally, so a caller that needs a stored document must check number() afterwards,
// as btValidClick and loadFromNumber do. With stay true the callers here go on working with the
// window open.
void TFAM002B::saveDocument(bool stay)
{
    try {
        TFormKit::CursorOverride wait(Qt::WaitCursor);
        if (pgFacture->currentWidget() == tsDetail)
            dbgArticle->setFocus(); // a cell being typed ends
        m_document->postDatasets();
        if (QDetail->isEditing())
            QDetail->post();
        // A header just posted may have received its number, so the child rows are tied to it
        // before the totals are computed.
        m_document->followHeader();
        // Totals come before SaveData, so they are stored in the same save as the lines they add
        // up.
        CalculTOTAL();
        SaveData(stay);
    } catch (const db::Abort&) {
        // Caught ahead of the database errors so that an abort goes on to the caller without a
        // warning.
        throw;
    } catch (const db::DatabaseError& error) {
        // Refused by the database: the window stays open with every edit.
        ui::messages().warning(error.message());
    }
}

// Validates a delivery note: saves what is typed, moves the stock, sets the flag and saves again.
// The stock is moved before the flag is set, so that a refused movement leaves the note
// unvalidated.
void TFAM002B::btValidClick()
{
    if (!QDetail->active() || !ui::messages().confirm(sales::DeliveryQuestionText))
        return;
    if (pgFacture->currentWidget() == tsDetail)
        dbgArticle->setFocus(); // a cell being typed ends
    m_document->postDatasets();
    if (QDetail->isEditing())
        QDetail->post();
    // A new note is saved first to obtain its number. If that save was refused the number is still
    // missing, and the test below stops before any stock moves.
    if (m_document->number() <= 0)
        saveDocument(true);
    if (m_document->number() <= 0)
        return;
    // Both passes in the window's transaction: its save commits the
    // movements with the flag, closing the window without saving undoes them.
    const sales::StockOutcome outcome = sales::moveDeliveryNote(*TFormKit::runDatabase(), *trDetail,
                                                                m_document->number(), Session::current().userFullName);
    if (!outcome.done) {
        // The reason for the refusal comes from the stock routine; the flag and the lock are not
        // touched.
        ui::messages().warning(outcome.warning);
        return;
    }
    QDetail->edit();
    QDetail->fieldByName(QStringLiteral("VALID_BL_COM"))->setValue(1);
    // Disabled before the save, so that a second click cannot move the stock again.
    btValid->setEnabled(false);
    saveDocument(true);
    // Locks the window at once, without loading the document again; at the next load applyTypeView
    // reaches the same state from the flag.
    Locked = true;
    applyLock(true);
}

void TFAM002B::btCalcAdmClick()
{
    if (!QDetail->active())
        return;
    // A number already present is kept: the button is merely switched off.
    if (!QDetail->fieldByName(QStringLiteral("NUM_ADM_COM"))->asString().trimmed().isEmpty()) {
        btCalcAdm->setEnabled(false);
        return;
    }
    // The header is posted and followed first, so that the number is drawn for the type and values
    // now on screen.
    if (QDetail->isEditing())
        QDetail->post();
    m_document->followHeader();
    TFormServices* s = services();
    // Without form services the user counts as allowed to modify, the same choice as in FormShow.
    const bool canModify = !s || s->AllowAccess(QStringLiteral("FIC_FACTURE"), 2);
    sales::TNumberDrawer drawer(*TFormKit::runDatabase());
    m_document->drawNumber(drawer, canModify);
    btCalcAdm->setEnabled(false);
}

// Takes the edition date off the document and loads it again, which lifts the lock that came from
// that date.
void TFAM002B::btUnlockClick()
{
    if (!ui::messages().confirm(text("Etes-vous sûr de vouloir annuler l'édition de cette pièce ?")))
        return;
    // Kept in a local, as the document is closed and reopened below.
    const int number = m_document->number();
    sales::TSalesDocument::cancelEdition(*TFormKit::runDatabase(), number);
    btUnlock->hide();
    // Ends the window's transaction so that SetData reads the header afresh, with the date gone.
    if (trDetail->active())
        trDetail->commit();
    SetData(ruEdit, TRecordKey(QStringLiteral("NUM_COM"), number), FFormParent);
}

// Stamps the edition date after a print, once and with the user's consent; a document that has a
// date already is left as it is.
void TFAM002B::PrintReport(report::Report* Sender)
{
    (void)Sender;
    if (!QDetail->active() || !QDetail->fieldByName(QStringLiteral("DATE_EDIT_COM"))->isNull())
        return;
    if (!ui::messages().confirm(text("Confirmez vous l'édition de cette piéce ?\r\n\r\nCette action entraînera "
                                     "l'attribution d'une date d'édition")))
        return;
    const int number = m_document->number();
    // The stamp updates the same record without using trDetail. Pending work there is committed
    // first, so that the two do not meet on one row.
    if (trDetail->active())
        trDetail->commit();
    sales::TSalesDocument::stampEdition(*TFormKit::runDatabase(), number);
    // The reload picks up the new date, and with it the lock and the button that cancels the
    // edition.
    SetData(ruEdit, TRecordKey(QStringLiteral("NUM_COM"), number), FFormParent);
}

// Copies another document into this one. The target is saved before, to have a number, and after,
// to store the copy; a database error in between rolls back to the first save.
void TFAM002B::loadFromNumber(int sourceNumber)
{
    try {
        // Saved first, so that a new target has its number.
        saveDocument(true);
        // saveDocument reports a refusal itself and returns, so a number still missing here means
        // there is no target to copy into.
        if (m_document->number() <= 0)
            return;
        // The model decides when something has to be asked and calls back with the question, which
        // keeps the dialogs on this side.
        m_document->DupliqueFact(sourceNumber, false,
                                 [](const QString& question) { return ui::messages().confirm(question); });
        saveDocument(true);
        ui::messages().information(sales::TSalesDocument::CopyDoneText);
    } catch (const db::DatabaseError& error) {
        ui::messages().warning(error.message());
        // Nothing half copied: the document as it was saved comes back.
        if (trDetail->active())
            trDetail->rollback();
        // The rollback closes the ground under the open datasets, so the document is loaded again
        // by its number.
        SetData(ruEdit, TRecordKey(QStringLiteral("NUM_COM"), m_document->number()), FFormParent);
    }
}

void TFAM002B::loadFromChooser(const QString& kind)
{
    if (!ui::messages().confirm(
            text("Vous allez écraser toutes les données actuelles de cette facture !\r\n\r\nPoursuivre ?")))
        return;
    // A missing chooser, a cancelled one or a result below 1 all end here without changing the
    // document.
    const int chosen = chooseDocument ? chooseDocument(kind) : -1;
    if (chosen >= 1)
        loadFromNumber(chosen);
}

void TFAM002B::rebuildGenerateMenu()
{
    popGenerer->clear();
    db::Query types(TFormKit::runDatabase(), trDetail);
    // Offers types of nature 0 and 3; quotes and models, natures 1 and 2, are not made from a
    // quote.
    types.setSql(QStringLiteral("select NUM_TYP, LIB_TYP from REF_FAC_TYP where NATURE_TYP in (0, 3) order by "
                                "ORDER_TYP, LIB_TYP"));
    types.open();
    for (types.first(); !types.eof(); types.next()) {
        const int type = types.fieldByName(QStringLiteral("NUM_TYP"))->asInteger();
        QAction* entry =
            popGenerer->addAction(text("Générer ") + types.fieldByName(QStringLiteral("LIB_TYP"))->asString());
        // The type's number is captured by value, because the query it was read from ends with
        // this method while the entry lives on.
        connect(entry, &QAction::triggered, this, [this, type] {
            if (!ui::messages().confirm(text("Créer une nouvelle pièce à partir de ces éléments ?")))
                return;
            const int created = generate(type);
            if (created > 0)
                openDocument(created, text("Nouvelle facture"));
        });
    }
}

// Saves the quote, makes a new document from it and returns that document's number, or -1 after a
// database refusal, which it reports itself.
int TFAM002B::generate(int type)
{
    try {
        saveDocument(true);
        sales::TNumberDrawer drawer(*TFormKit::runDatabase());
        const int quote = m_document->number();
        // The new document is generated outside trDetail, so the quote is committed before it is
        // read there.
        if (trDetail->active())
            trDetail->commit();
        const int created =
            sales::TSalesDocument::GenerateFromQuote(*TFormKit::runDatabase(), quote, type, drawer,
                                                     Session::current().userNumber, Session::current().userFullName);
        // Loading the quote again reopens its list of child documents, where the new one can
        // appear.
        SetData(ruEdit, TRecordKey(QStringLiteral("NUM_COM"), quote), FFormParent);
        return created;
    } catch (const db::DatabaseError& error) {
        ui::messages().warning(error.message());
        return -1;
    }
}

void TFAM002B::openDocument(int number, const QString& caption)
{
    TFormFactory::instance().CreateDetData(QStringLiteral("TFAM002B"), number, QStringLiteral("NUM_COM"), nullptr,
                                           QStringLiteral("AM002B"), caption, 146, true, true, 0, QString());
}

void TFAM002B::showPalette()
{
    if (Locked || !btEnregDet->isEnabled())
        return;
    // Built at the first use and then kept, so its articles are loaded once; later calls just move
    // and show it.
    if (!FrmArticles) {
        FrmArticles = own(new TFrmArticles(tsDetail));
        FrmArticles->Load();
        connect(FrmArticles, &TFrmArticles::articleChosen, this,
                [this](const QString& reference) { paletteChosen(reference); });
        auto* grip = new QSizeGrip(FrmArticles);
        FrmArticles->layout()->addWidget(grip);
        FrmArticles->layout()->setAlignment(grip, Qt::AlignRight | Qt::AlignBottom);
    }
    // The line being typed is posted before another reference is chosen.
    db::Query& lines = m_document->QArticle();
    if (lines.isEditing())
        lines.post();
    const QRect cell = dbgArticle->cellRect(dbgArticle->col(), dbgArticle->row());
    // The cell's position is converted from the grid to the page, because the page is the
    // palette's parent and its geometry is counted from there.
    ColTreeRect = QRect(dbgArticle->mapTo(tsDetail, cell.topLeft()), cell.size());
    FrmArticles->setGeometry(ColTreeRect.left(), ColTreeRect.top() + 20, 560, 240);
    FrmArticles->show();
    FrmArticles->raise();
    // While the palette is open, Enter must not press the save button; paletteChosen and leaving
    // the column give that role back.
    btEnregDet->setDefault(false);
    FrmArticles->edRecherche->setFocus();
}

// Places the memo over its cell, hanging down if the grid has room for it from the cell's top,
// else rising. Supposing a memo height of 100, a cell at top 180 and 20 high in a grid of 250
// leaves 70: the memo then starts at 181 + 20 + 2 - 100 = 103 and ends level with the cell.
QRect TFAM002B::memoRect(const QRect& cellInGrid, int gridHeight, bool* above)
{
    const int width = cellInGrid.width() + 2;
    const bool roomBelow = gridHeight - cellInGrid.top() >= MemoHeight;
    if (above)
        *above = !roomBelow;
    if (roomBelow)
        return QRect(cellInGrid.left() + 1, cellInGrid.top() + 1, width, MemoHeight);
    // Ending where an editor laid on the cell would end.
    return QRect(cellInGrid.left() + 1, cellInGrid.top() + 1 + cellInGrid.height() + 2 - MemoHeight, width, MemoHeight);
}

void TFAM002B::showMemo()
{
    db::Query& rows = m_document->QArticle();
    if (Locked || dbgArticle->ReadOnly() || !rows.active() || rows.isEmpty())
        return;
    // The line being typed is posted before its observation is written.
    if (rows.isEditing())
        rows.post();
    if (FrmArticles)
        FrmArticles->hide();
    // Setting the text raises textChanged; the flag marks it as loaded from the line, not typed by
    // the user.
    m_memoFilling = true;
    edMemo->setPlainText(rows.fieldByName(QStringLiteral("OBS_ART"))->asString());
    m_memoFilling = false;
    // The row and the wish to show the memo are set before the refresh, as the overlay's condition
    // reads both and would otherwise hide it at once.
    m_memoRow = dbgArticle->row();
    m_memoWanted = true;
    ovMemo->refresh();
    edMemo->setFocus();
    edMemo->moveCursor(QTextCursor::End);
}

// Writes the memo into the current line without posting it. An emptied memo becomes a null
// observation instead of an empty text.
void TFAM002B::writeMemo()
{
    db::Query& rows = m_document->QArticle();
    if (!rows.active() || rows.isEmpty())
        return;
    if (!rows.isEditing())
        rows.edit();
    db::Field* observation = rows.fieldByName(QStringLiteral("OBS_ART"));
    const QString typed = edMemo->toPlainText();
    if (typed.isEmpty())
        observation->clear();
    else
        observation->setValue(typed);
}

void TFAM002B::closeMemo()
{
    // Written back only while the memo is in use; otherwise its text could belong to a line
    // already left.
    if (m_memoWanted)
        writeMemo();
    // Dropped before the focus moves: leaving an empty memo would otherwise write it a second time
    // in eventFilter.
    m_memoWanted = false;
    panMemo->hide();
    dbgArticle->setFocus();
    dbgArticle->SetSelectedIndex(ObsColumn);
}

void TFAM002B::paletteChosen(const QString& reference)
{
    db::Query& lines = m_document->QArticle();
    // The first choice on a document without lines creates the line; on an existing line the
    // reference is replaced.
    if (lines.isEmpty())
        lines.append();
    else if (!lines.isEditing())
        lines.edit();
    lines.fieldByName(QStringLiteral("NUM_ART"))->setValue(reference);
    FrmArticles->hide();
    btEnregDet->setDefault(true);
    dbgArticle->setFocus();
    dbgArticle->SetSelectedIndex(3); // on to the quantity
}

// Makes a dropped person the document's customer. A group is refused with a message, and a number
// of 0 or less or a closed header is passed over in silence.
void TFAM002B::cbIndivDragDrop(int numAdr, int societeAdr)
{
    if (societeAdr == 2) {
        ui::messages().information(sales::TSalesDocument::GroupCustomerText);
        return;
    }
    if (!QDetail->active() || numAdr <= 0)
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("SEQ_INDIV_COM"))->setValue(0);
    // Setting the customer can be refused with a database error; the message is shown and the
    // picker is not updated.
    try {
        QDetail->fieldByName(QStringLiteral("NUM_INDIV_COM"))->setValue(numAdr);
    } catch (const db::DatabaseError& error) {
        ui::messages().information(error.message());
        return;
    }
    // The picker shows the person dropped.
    ListIndivCloseUp(cbIndiv);
}

void TFAM002B::btSuiviClick()
{
    if (!QDetail->active())
        return;
    const QVariant dossier = QDetail->fieldByName(QStringLiteral("NUM_SUIVI_COM"))->value();
    // A dossier that is null or 0 counts as none, as in reloadActions, and opens nothing.
    if (dossier.isNull() || dossier.toInt() == 0)
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM024F(dossier.toInt(), nullptr, QString::number(dossier.toInt()), -1);
}

void TFAM002B::btIndivClick()
{
    // The person's sheet is opened from the address row found for the document, which supplies the
    // number, the kind and the name; without that row there is nothing to open.
    if (!QRefIndiv->active() || QRefIndiv->isEmpty())
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(QRefIndiv->fieldByName(QStringLiteral("NUM_ADR"))->asInteger(),
                            QRefIndiv->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(), nullptr,
                            QRefIndiv->fieldByName(QStringLiteral("NOM_ADR"))->asString(), 0);
}
