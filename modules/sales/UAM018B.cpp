/*
 * Shows the mailing lists the connected user may see as a tree of folders, static lists and
 * dynamic lists, with the members of one loaded list in the base form's grid. QPub feeds the tree
 * through trPub, and QData feeds the grid through trData. Selecting an element only prepares the
 * screen and the SQL; LoadList then opens QData, and the actions on members require isLoaded().
 * Changes to elements, rights and members go through m_store or the wizard dialog, and ReloadTree
 * or LoadList reads the data again afterwards. m_loading ties these paths together: it lets QData
 * open, and it silences the tree's selection signal while the tree is rebuilt.
 */
#include "modules/sales/UAM018B.h"

#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStoredSelect.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UAM006B.h"
#include "modules/contacts/UContactListColumns.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/sales/UAM018D.h"
#include "modules/sales/UAM018E.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

using namespace sales::mailing;

namespace {

// One grid column: the field names are plain ASCII and read as Latin-1, while the titles hold
// accents and must be read as UTF-8.
struct Column {
    const char* field;
    const char* title;
    int width;
};
// Grid columns in display order. The first one stays frozen when scrolling and is painted as an
// icon instead of its number, so moving SOCIETE_ADR changes what is frozen.
const Column Columns[] = {
    {"SOCIETE_ADR", "Type", 40},
    {"NUM_ADR", "N° RUO", 60},
    {"ADRESSE1_ADR", "Destinataire", 160},
    {"ADRESSE2_ADR", "Point de remise", 120},
    {"ADRESSE3_ADR", "Cplt. de localisation", 120},
    {"ADRESSE4_ADR", "N° et rue", 140},
    {"ADRESSE5_ADR", "Cplt localisation de voie", 120},
    {"ADRESSE6_ADR", "Commune", 140},
    {"MAIL_ADR", "eMail", 140},
    {"NUM_TEL_ADR", "Téléphone", 100},
    {"NUM_FAX_ADR", "Fax", 100},
    {"NUM_PORT_ADR", "Portable", 100},
    {"ADRESSE_POSTAL_ADR", "Adresse postale", 200},
};

// Display labels put on the fields of QData after each open. They are separate from the grid
// titles and some differ: NUM_ADR is "N° RUO" in the grid but "N°" here.
const struct {
    const char* field;
    const char* label;
} Labels[] = {
    {"ADRESSE1_ADR", "Destinataire"},
    {"ADRESSE2_ADR", "Point de remise"},
    {"ADRESSE3_ADR", "Cplt de localisation"},
    {"ADRESSE4_ADR", "N° et rue"},
    {"ADRESSE5_ADR", "Cplt localisation de voie"},
    {"ADRESSE6_ADR", "Commune"},
    {"NUM_ADR", "N°"},
    {"SOCIETE_ADR", "Type"},
    {"MAIL_ADR", "eMail"},
    {"NUM_TEL_ADR", "Téléphone"},
    {"NUM_FAX_ADR", "Fax"},
    {"NUM_PORT_ADR", "Portable"},
    {"ADRESSE_POSTAL_ADR", "Adresse postale"},
};

// Member query shared by all static lists. The join on both NUM_ADR and SEQ_ADR keeps only the
// addresses recorded in gen_pub_detail for the list; num_pub appears twice but is one named
// parameter, bound with pcat_adr in QData's beforeOpen handler.
const QStringList StaticSql = {QStringLiteral("select *"),
                               QStringLiteral("from p_v_gen_adresse_pub(:num_pub,:pcat_adr) v"),
                               QStringLiteral("inner join gen_pub_detail p"),
                               QStringLiteral("on v.NUM_ADR=p.NUM_ADR_PDET"),
                               QStringLiteral("and v.SEQ_ADR=p.SEQ_ADR_PDET"),
                               QStringLiteral("and p.NUM_PUB_PDET=:num_pub"),
                               QStringLiteral("order by nom_adr")};

// Both texts are inserted as HTML, so the caller must escape whatever comes from the database. The
// two-argument arg() substitutes in one pass: a list name containing "%2" is shown as it is and
// not replaced by the text.
QString panel(const QString& title, const QString& text)
{
    return QStringLiteral("<font face=\"Arial\" size=\"4\">%1</font><br><font face=\"Arial\" size=\"2\">%2</font>")
        .arg(title, text);
}

// Reads the connected user's name in a short read-only transaction of its own, leaving trData and
// trPub alone. The result is empty when the user has no GEN_CONSEILLER row. Each coalesce keeps
// one missing part from making the whole concatenation null, and the trim then removes the lone
// space: a null first name and "X" give "X".
QString userFullName(db::Database& database)
{
    const int user = CurrentUser::attached(database);
    db::Transaction transaction(&database);
    transaction.setParams(TStoredSelect::readOnlyParams());
    transaction.start();
    db::Statement query(&database, &transaction);
    query.prepare(QStringLiteral("select trim(coalesce(PNOM_CONS, '') || ' ' || coalesce(NOM_CONS, '')) "
                                 "from GEN_CONSEILLER where NUM_CONS = ?"));
    query.setParam(0, user);
    query.execute();
    const QString name = query.fetch() ? query.value(0).toString() : QString();
    query.close();
    transaction.commit();
    return name;
}

} // namespace

TFAM018B::TFAM018B(QWidget* parent) : TFMainLstData(parent)
{
    const TFormKit kit(this);
    setWindowTitle(CaptionText);
    m_store = std::make_unique<TMailingListStore>(*TFormKit::runDatabase());
    // The two outside effects of mailing, opening the line and finding the mail program, are held
    // in replaceable functions. StrictMode rejects a malformed URL, so the line passed in must
    // already be correctly encoded.
    openLine = [](const QString& line) { QDesktopServices::openUrl(QUrl(line, QUrl::StrictMode)); };
    mailHandler = [] { return defaultMailHandler(); };

    QData->setSql(StaticSql);
    QData->setKeyFields(QStringLiteral("NUM_ADR"));
    // The member query opens only for a list chosen and loaded by "Charger la liste".
    TFormKit::addHandler(QData->events.beforeOpen, [this](db::DataSet&) {
        // Every open of QData passes here, including one started by the base form. Without
        // m_loading, a list kind and some SQL, the open is aborted, which is what keeps a mere
        // selection from reading members.
        const Element element = currentElement();
        if (!m_loading || (element.kind != StaticList && element.kind != DynamicList) || QData->sqlText().isEmpty())
            throw db::Abort();
        if (element.kind == DynamicList) {
            // Anyone may have written the stored text; it may only read.
            TStoredSelect::check(*trData, QData->sqlText(), TStoredSelect::MailingListNotASelect,
                                 QStringLiteral("NUM_ADR"), TStoredSelect::MailingListWithoutNumAdr);
        }
        // The SQL of a dynamic list may use both parameters, one or none, so each is bound only if
        // the text names it. A static list has both.
        if (QData->hasParam(QStringLiteral("num_pub")))
            QData->setParam(QStringLiteral("num_pub"), element.number);
        if (QData->hasParam(QStringLiteral("pcat_adr")))
            QData->setParam(QStringLiteral("pcat_adr"), category());
    });
    // The labels are set after each open because the fields depend on the SQL that was run. A
    // dynamic list may return fewer columns, hence findField and the null test.
    TFormKit::addHandler(QData->events.afterOpen, [](db::DataSet& data) {
        for (const auto& label : Labels)
            if (db::Field* field = data.findField(QLatin1String(label.field)))
                field->setDisplayLabel(QString::fromUtf8(label.label));
    });
    for (const Column& column : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
    }
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);
    // Replaces the SOCIETE_ADR number with a company or person icon. The cell is filled first so
    // that nothing shows behind the icon, which is centred on a height of 16: a row of 20 gives an
    // offset of 2, and a row of 12 would give -2 and is held at 0.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("SOCIETE_ADR") || !QData->active() || QData->isEmpty())
            return;
        db::Field* kind = QData->findField(QStringLiteral("SOCIETE_ADR"));
        if (!kind)
            return;
        canvas.fillRect(rect, column->Color());
        TContactListColumns::paintKindIcon(canvas, rect, kindImage(kind->asInteger()),
                                           qMax(0, (rect.height() - 16) / 2));
    };
    // Persons dropped from the side panel's search join a static list.
    gridData->setAcceptDrops(true);
    // Qt delivers drag events of a scroll area to its viewport, so the viewport must accept drops
    // too, and it is the object that eventFilter() compares with.
    gridData->viewport()->setAcceptDrops(true);
    gridData->viewport()->installEventFilter(this);

    trPub = kit.transaction(QStringLiteral("trPub"));
    // The tree is only read through this transaction; changes to elements are made through
    // m_store, after which ReloadTree ends this transaction and reads again.
    trPub->setParams(TStoredSelect::readOnlyParams());
    QPub = kit.query(QStringLiteral("QPub"), trPub);
    // Returns the elements on which at least one of the user's groups has a right. The distinct
    // matters: a user in two groups that both have a right on the same list would otherwise get
    // that list twice in the tree. No group column may be added to the select, or the duplicates
    // come back.
    QPub->setSql(QStringLiteral(
        "select distinct LIACG.num_cons_lia, CONS.nom_cons || COALESCE(' ' || CONS.pnom_cons,''), NUM_PUB, "
        "MASTER_PUB, LIBELLE_PUB, DAT_CRE_PUB, DAT_MOD_PUB, CONSEILLER_MOD_PUB, ICON_PUB, CODE_SQL_PUB, "
        "COMMENTAIRE_PUB, CAT_ADR_PUB from GEN_PUB_CAT PUB inner join GEN_PUB_DROIT LIA on "
        "PUB.num_pub=LIA.num_pub_pdr inner join gen_cons_group GRP on LIA.num_grp_pdr=GRP.num_grp inner join "
        "lia_cons_grp LIACG on GRP.num_grp=LIACG.num_grp_lia inner join gen_conseiller CONS on "
        "LIACG.num_cons_lia=CONS.num_cons where cons.num_cons=:pNUM_CONS order by MASTER_PUB,LIBELLE_PUB"));
    QPub->setKeyFields(QStringLiteral("NUM_PUB"));
    QPub->setReadOnly(true);
    // The user is bound at each open, so a reload follows the user attached to the database at
    // that moment.
    TFormKit::addHandler(QPub->events.beforeOpen, [](db::DataSet& data) {
        static_cast<db::Query&>(data).setParam(QStringLiteral("pNUM_CONS"),
                                               CurrentUser::attached(*TFormKit::runDatabase()));
    });
    DSPub = kit.dataSource(QStringLiteral("DSPub"), QPub);

    auto* treePanel = new QWidget(panForm);
    TreePub = own(new ui::DataTree(treePanel));
    TreePub->setObjectName(QStringLiteral("TreePub"));
    // Elements whose MASTER_PUB is 0 are the top level of the tree; the others hang below the
    // element whose NUM_PUB they carry.
    TreePub->setTopValue(0);
    TreePub->setKeyField(QStringLiteral("NUM_PUB"));
    TreePub->setParentField(QStringLiteral("MASTER_PUB"));
    TreePub->setListField(QStringLiteral("LIBELLE_PUB"));
    // ICON_PUB does double duty: it selects the node's picture here and is the element's kind in
    // currentElement().
    TreePub->setImageField(QStringLiteral("ICON_PUB"));
    TreePub->setDataSource(DSPub);
    TreePub->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rebuilding the tree changes the current item several times over. Those signals are ignored
    // while m_loading is set, and ReloadTree calls TreePubClick itself once the final node is
    // current.
    connect(TreePub, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_loading)
            TreePubClick();
    });
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(TreePub, 1);

    popPub = own(new QMenu(this));
    popPub->setObjectName(QStringLiteral("popPub"));
    acNewFolder = TFormKit::menuEntry(popPub, QStringLiteral("acNewFolder"), QStringLiteral("Nouveau dossier"));
    acDelFolder = TFormKit::menuEntry(popPub, QStringLiteral("acDelFolder"), QStringLiteral("Supprimer le dossier"));
    mnDroits = popPub->addMenu(QStringLiteral("Droits de l'élément"));
    mnDroits->setObjectName(QStringLiteral("mnDroits"));
    popPub->addSeparator();
    acWizard = TFormKit::menuEntry(popPub, QStringLiteral("acWizard"), QStringLiteral("Assitant nouvelle liste..."));
    mnNewList = popPub->addMenu(QStringLiteral("Nouvelle liste de publipostage"));
    mnNewList->setObjectName(QStringLiteral("mnNewList"));
    connect(mnNewList->addAction(QStringLiteral("Statique")), &QAction::triggered, this,
            [this] { NewList(StaticList); });
    connect(mnNewList->addAction(QStringLiteral("Dynamique")), &QAction::triggered, this,
            [this] { NewList(DynamicList); });
    acRename = TFormKit::menuEntry(popPub, QStringLiteral("acRename"), QStringLiteral("Renommer la liste"));
    acDelList = TFormKit::menuEntry(popPub, QStringLiteral("acDelList"), QStringLiteral("Supprimer la liste"));
    connect(acWizard, &QAction::triggered, this, [this] { OpenListWizard(0); });
    connect(acRename, &QAction::triggered, this, [this] { OpenListWizard(6); });
    connect(acNewFolder, &QAction::triggered, this, [this] { newFolder(); });
    connect(acDelFolder, &QAction::triggered, this, [this] { deleteCurrent(); });
    connect(acDelList, &QAction::triggered, this, [this] { deleteCurrent(); });
    // The entries are adjusted each time the menu opens, since both the rights and the allowed
    // actions depend on the current element. New elements can only go into a folder, and the root
    // folder cannot be deleted.
    connect(popPub, &QMenu::aboutToShow, this, [this] {
        LoadRightsMenu();
        const Element element = currentElement();
        const bool folder = element.kind == Folder;
        acNewFolder->setEnabled(folder);
        acDelFolder->setEnabled(folder && element.number != RootNumber);
        mnNewList->setEnabled(folder);
        acDelList->setEnabled(!folder);
        acRename->setEnabled(!folder);
        acWizard->setEnabled(folder);
    });
    // A double click edits the SQL of a dynamic list, as "Modifier" does; on other kinds it adds
    // nothing to the tree's own behaviour.
    connect(TreePub, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (currentElement().kind == DynamicList)
            OpenListWizard(4);
    });
    connect(TreePub, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popPub->popup(TreePub->mapToGlobal(at)); });

    // The right side: information panel, command rows, members, comment.
    auto* right = new QWidget(panForm);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    lbInfo = kit.label(right, QStringLiteral("lbInfo"), QString());
    lbInfo->setTextFormat(Qt::RichText);
    lbInfo->setWordWrap(true);
    rightLayout->addWidget(lbInfo);

    btWizard =
        kit.button(right, QStringLiteral("btWizard"), QStringLiteral("Assistant nouvelle liste"), TFormKit::kNoImage);
    btLoad = kit.button(right, QStringLiteral("btLoad"), QStringLiteral("Charger la liste"), TFormKit::kNoImage);
    btModify = kit.button(right, QStringLiteral("btModify"), QStringLiteral("Modifier"), TFormKit::kNoImage);
    btAddQuery =
        kit.button(right, QStringLiteral("btAddQuery"), QStringLiteral("Ajout par requete"), TFormKit::kNoImage);
    btRemove = kit.button(right, QStringLiteral("btRemove"), QStringLiteral("Retirer de la liste"), TFormKit::kNoImage);
    btDiffusion = kit.button(right, QStringLiteral("btDiffusion"), QStringLiteral("Diffusion..."), TFormKit::kNoImage);
    btOutils = kit.button(right, QStringLiteral("btOutils"), QStringLiteral("Outils..."), TFormKit::kNoImage);
    lbAddNum = kit.label(right, QStringLiteral("lbAddNum"), QStringLiteral(" Ajout par N°RUO :  "));
    edAddNum = own(new QLineEdit(right));
    edAddNum->setObjectName(QStringLiteral("edAddNum"));
    cbCatAdr = own(new QComboBox(right));
    cbCatAdr->setObjectName(QStringLiteral("cbCatAdr"));
    // The item data is what category() returns and what pcat_adr receives: -1 for the main
    // address, otherwise the NUM_REF_SP of the row read below.
    cbCatAdr->addItem(QStringLiteral("Adresse principale"), -1);
    {
        // The block closes the statement and ends its transaction as soon as the combo box is
        // filled, so nothing stays open for the life of the window.
        db::Transaction transaction(TFormKit::runDatabase());
        transaction.setParams(TStoredSelect::readOnlyParams());
        transaction.start();
        db::Statement read(TFormKit::runDatabase(), &transaction);
        read.prepare(QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 108 and "
                                    "VUE_REF_SP = 1 order by ORDER_REF_SP, LIBELLE_REF_SP"));
        read.execute();
        while (read.fetch())
            cbCatAdr->addItem(read.value(1).toString(), read.value(0));
        read.close();
        transaction.commit();
    }
    auto* row1 = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{btWizard, btLoad, btModify, cbCatAdr, btDiffusion, btOutils})
        row1->addWidget(widget);
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{lbAddNum, edAddNum, btAddQuery, btRemove})
        row2->addWidget(widget);
    row2->addStretch(1);
    rightLayout->addLayout(row1);
    rightLayout->addLayout(row2);
    // The base form has already placed gridData in panForm's layout. It is taken out and put in
    // the right pane, which also gives it a new parent. The layout must be a QVBoxLayout, because
    // the cast result is used directly.
    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    content->removeWidget(gridData);
    rightLayout->addWidget(gridData, 1);
    memoComment = kit.label(right, QStringLiteral("memoComment"), QString());
    memoComment->setWordWrap(true);
    rightLayout->addWidget(memoComment);
    // Keeps the panel and the commands at the top while a folder hides the grid.
    rightLayout->addStretch(0);
    auto* splitter = new QSplitter(Qt::Horizontal, panForm);
    splitter->addWidget(treePanel);
    splitter->addWidget(right);
    // Only the right pane has a stretch factor, so widening the window from the initial 240 and
    // 760 gives the extra room to the members and leaves the tree's width alone.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 760});
    content->addWidget(splitter, 1);

    connect(btWizard, &QPushButton::clicked, this, [this] { OpenListWizard(0); });
    connect(btModify, &QPushButton::clicked, this, [this] { OpenListWizard(4); });
    connect(btAddQuery, &QPushButton::clicked, this, [this] { OpenListWizard(2); });
    connect(btLoad, &QPushButton::clicked, this, [this] { LoadList(); });
    connect(btRemove, &QPushButton::clicked, this, [this] { removeMember(); });
    connect(edAddNum, &QLineEdit::returnPressed, this, [this] { addByNumber(); });
    // Connected after the combo box is filled, so that adding the items does not trigger it.
    // Changing the category unloads the members: m_loadedList returns to -1 and isLoaded() is
    // false until the user loads again, which keeps mailings from using addresses of the former
    // category.
    connect(cbCatAdr, &QComboBox::currentIndexChanged, this, [this] {
        // The members are read again in the new category at the next load.
        QData->close();
        m_loadedList = -1;
        if (trData->active())
            trData->commit();
    });
    connect(btOutils, &QPushButton::clicked, this,
            [this] { popTool->popup(btOutils->mapToGlobal(QPoint(0, btOutils->height()))); });

    popDiffusion = own(new QMenu(this));
    popDiffusion->setObjectName(QStringLiteral("popDiffusion"));
    // An empty separator means that a message is to be opened; the two entries below pass ";" or
    // "," to copy the addresses joined that way instead.
    connect(popDiffusion->addAction(QStringLiteral("Envoyer un Email à cette liste de diffusion")), &QAction::triggered,
            this, [this] { SendMailToList(QString()); });
    connect(popDiffusion->addAction(QStringLiteral("\"Copier\" les adresses Mail au format Outlook")),
            &QAction::triggered, this, [this] { SendMailToList(QStringLiteral(";")); });
    connect(popDiffusion->addAction(QStringLiteral("\"Copier\" les adresses Mail au format Thunderbird")),
            &QAction::triggered, this, [this] { SendMailToList(QStringLiteral(",")); });
    connect(popDiffusion->addAction(QStringLiteral("\"Copier\" les numéros de téléphone")), &QAction::triggered, this,
            [this] { CopyColumnToClipboard(QStringLiteral("NUM_TEL_ADR")); });
    connect(popDiffusion->addAction(QStringLiteral("\"Copier\" les numéros de fax")), &QAction::triggered, this,
            [this] { CopyColumnToClipboard(QStringLiteral("NUM_FAX_ADR")); });
    connect(popDiffusion->addAction(QStringLiteral("\"Copier\" les numéros de portable")), &QAction::triggered, this,
            [this] { CopyColumnToClipboard(QStringLiteral("NUM_PORT_ADR")); });
    acMailRecord = popDiffusion->addAction(QStringLiteral("Envoyer un courrier à cette liste de diffusion..."));
    acInvoice = popDiffusion->addAction(QStringLiteral("Facturer cette liste de diffusion..."));
    connect(acMailRecord, &QAction::triggered, this, [this] { mailRecord(); });
    connect(acInvoice, &QAction::triggered, this, [this] { invoiceList(); });
    // Invoicing depends on what is loaded and on the user's rights, and mailing on the presence of
    // a main window, so both are evaluated at each opening.
    connect(popDiffusion, &QMenu::aboutToShow, this, [this] {
        acMailRecord->setEnabled(TFormEnvironment::current().mainWindow != nullptr);
        acInvoice->setEnabled(canInvoice());
    });
    connect(btDiffusion, &QPushButton::clicked, this,
            [this] { popDiffusion->popup(btDiffusion->mapToGlobal(QPoint(0, btDiffusion->height()))); });
}

TFAM018B::~TFAM018B() = default;

void TFAM018B::FormShow()
{
    TFMainLstData::FormShow();
    // The element's number reaches the window's reports, whatever list is loaded.
    ParamName = QStringLiteral("V_NUM_PUB");
    // This names a column of QPub, the data set that reportDataSet() returns, and not one of the
    // members.
    ParamFieldName = QStringLiteral("NUM_PUB");
}

// Only 1 is a company; every other value, 0 included, gets the person icon.
int TFAM018B::kindImage(int kind)
{
    return kind == 1 ? CompanyImage : PersonImage;
}

db::DataSet* TFAM018B::reportDataSet() const
{
    // The members carry no list number: the tree's current element does.
    return QPub;
}

// The base class applies its rules first, then the tools that make no sense here are hidden, so
// the order must stay. This is also where the tree is first read: the constructor prepares QPub
// without opening it.
void TFAM018B::ApplyModules()
{
    TFMainLstData::ApplyModules();
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    setToolVisible(btDetail, false);
    ReloadTree(-1, false);
}

// Returns 0 when no node is current or its key is null. Callers treat any number of 0 or less as
// "no element".
int TFAM018B::currentNumber() const
{
    const QVariant key = TreePub->currentKey();
    return key.isValid() && !key.isNull() ? key.toInt() : 0;
}

// Builds the element from the rows QPub already holds, looked up by NUM_PUB, so it does not depend
// on which record QPub is on. Without a selection, or while QPub is closed, it returns an empty
// element. The values date from the last ReloadTree, including the SQL that LoadList will run.
Element TFAM018B::currentElement() const
{
    const int number = currentNumber();
    if (number <= 0 || !QPub->active())
        return Element{0, 0, -1, {}, {}, {}};
    Element element;
    element.number = number;
    element.kind = QPub->lookup(QStringLiteral("NUM_PUB"), {number}, QStringLiteral("ICON_PUB")).toInt();
    element.parent = QPub->lookup(QStringLiteral("NUM_PUB"), {number}, QStringLiteral("MASTER_PUB")).toInt();
    element.name = QPub->lookup(QStringLiteral("NUM_PUB"), {number}, QStringLiteral("LIBELLE_PUB")).toString();
    element.sql = QPub->lookup(QStringLiteral("NUM_PUB"), {number}, QStringLiteral("CODE_SQL_PUB")).toString();
    element.comment = QPub->lookup(QStringLiteral("NUM_PUB"), {number}, QStringLiteral("COMMENTAIRE_PUB")).toString();
    return element;
}

// Falls back to -1, the main address, when the current entry carries no data.
int TFAM018B::category() const
{
    return cbCatAdr->currentData().isValid() ? cbCatAdr->currentData().toInt() : -1;
}

// An open QData is not enough: it must belong to the element now selected. With list 12 loaded and
// 15 selected the answer is false, which keeps an action from writing to one list while showing
// another. m_loadedList is -1 when nothing is loaded, so "no element" never matches.
bool TFAM018B::isLoaded() const
{
    return QData->active() && m_loadedList == currentNumber() && m_loadedList > 0;
}

void TFAM018B::showInfo(const QString& html)
{
    lbInfo->setText(html);
}

// Sets the controls shared by the three states of the screen: list shows the grid and its tools,
// editable opens the changes to members, loadable allows "Charger la liste". The buttons
// btAddQuery, btModify and btWizard are not covered, so each caller must set them as well.
void TFAM018B::setListControls(bool list, bool editable, bool loadable)
{
    gridData->setVisible(list);
    btDiffusion->setEnabled(list);
    cbCatAdr->setEnabled(list);
    btOutils->setEnabled(list);
    btRemove->setEnabled(editable);
    edAddNum->setEnabled(editable);
    edAddNum->setReadOnly(!editable);
    lbAddNum->setEnabled(editable);
    btLoad->setEnabled(loadable);
}

// Brings the screen to the state of the newly selected element. QData is closed and trData
// committed before anything else, because the branches below change the SQL and the transaction's
// parameters, which must be in place before the next start.
void TFAM018B::TreePubClick()
{
    const Element element = currentElement();
    // Selecting a list never loads it.
    QData->close();
    m_loadedList = -1;
    if (trData->active())
        trData->commit();
    memoComment->setText(element.comment);
    // The name is typed by users and lbInfo shows rich text, so it is escaped to keep an angle
    // bracket in a name from being read as formatting.
    const QString quoted = QStringLiteral("\"") + element.name.toHtmlEscaped() + QStringLiteral("\"");
    switch (element.kind) {
    case StaticList:
        setListControls(true, true, true);
        btAddQuery->setEnabled(true);
        btModify->setEnabled(false);
        btWizard->setEnabled(false);
        trData->setParams({});
        QData->setSql(StaticSql);
        showInfo(panel(QStringLiteral("Liste <b>statique</b>: ") + quoted,
                       QStringLiteral("Cette liste de publipostage est figée, elle n'évolue pas<br>et reste conforme "
                                      "à la liste constituée au moment de sa construction")));
        break;
    case DynamicList:
        btAddQuery->setEnabled(false);
        btWizard->setEnabled(false);
        btModify->setEnabled(!element.sql.trimmed().isEmpty());
        if (!element.sql.trimmed().isEmpty()) {
            setListControls(true, false, true);
            // The SQL of a dynamic list comes from the database, so it runs in a read-only
            // transaction, in addition to the check made when QData opens. The static branch puts
            // the ordinary parameters back; without that, the setting would carry over from one
            // list to the next.
            trData->setParams(TStoredSelect::readOnlyParams());
            QData->setSql(element.sql.split(QStringLiteral("\r\n")));
            showInfo(panel(QStringLiteral("Liste <b>dynamique</b>: ") + quoted,
                           QStringLiteral("Cette liste de publipostage évolue automatiquement <br>en fonction des "
                                          "critères  de sélections déterminés.")));
        } else {
            setListControls(false, false, false);
            QData->setSql(QStringList{});
            showInfo(panel(QStringLiteral("Liste <b>dynamique</b>"),
                           QStringLiteral("Pas de critères déterminés pour générer la liste.  ")));
        }
        break;
    // Folders and the absence of a selection both end here; only a folder enables the wizard,
    // since a new list needs a destination.
    default:
        setListControls(false, false, false);
        btAddQuery->setEnabled(false);
        btModify->setEnabled(false);
        btWizard->setEnabled(element.kind == Folder);
        showInfo(panel(QStringLiteral("<b>") + WelcomeTitle + QStringLiteral("</b>"),
                       QStringLiteral("Sélectionnez une liste dans l'arborescence de gauche, puis cliquez sur le "
                                      "bouton \"Charger la liste\" pour en voir le contenu <br>ou créez une nouvelle "
                                      "liste en sélectionnant le dossier de destination.")));
        break;
    }
}

// Opens the members of the selected list, or reads them again after a change. It relies on
// TreePubClick having set trData's parameters for this kind of list, and does nothing on a folder.
void TFAM018B::LoadList()
{
    const Element element = currentElement();
    if (element.kind != StaticList && element.kind != DynamicList)
        return;
    // Ending the transaction makes the members be read in a new one, instead of continuing in the
    // one used for the previous read.
    if (trData->active())
        trData->commit();
    // The assignment yields m_loading itself, to which flag is bound, so the destructor resets it
    // on every way out, exceptions included. Were it left true, QData could open without a load
    // being asked for, and tree selections would be ignored.
    struct Loading {
        bool& flag;
        ~Loading() { flag = false; }
    } loading{m_loading = true};
    if (element.kind == StaticList) {
        WhereClause.clear();
        QData->setSql(StaticSql);
        Search(QString(), true);
    } else {
        // The stored text is cut at its line ends, so "select *" and "from t" separated by CR LF
        // become two SQL lines. Its own where clause is extracted and handed to Search, whereas a
        // static list passes an empty one.
        WhereClause.clear();
        QData->setSql(element.sql.split(QStringLiteral("\r\n")));
        Search(extractWhere(element.sql), true);
    }
    // If the open was aborted QData is inactive, and -1 records that nothing is loaded.
    m_loadedList = QData->active() ? element.number : -1;
}

// Opens the wizard on the current element: mode 0 creates a list in a folder, 2 adds members by
// query, 4 edits the SQL and 6 renames. Returns true when the tree was reloaded, false when the
// mode does not apply, the preparation is refused or there is no resulting element.
bool TFAM018B::OpenListWizard(int mode)
{
    const Element element = currentElement();
    if (element.number <= 0)
        return false;
    TFAM018D wizard(this);
    // NumNewPub tells what to select afterwards. Creation leaves it at -1, so the tree is reloaded
    // only if it received a number while the dialog was up; the other modes preset the element's
    // own number, so they reload unless it is put back to -1.
    NumNewPub = -1;
    try {
        switch (mode) {
        case 0:
            if (element.kind != Folder)
                return false;
            wizard.SetParam2(this, 0, QStringLiteral("Nouvelle Liste"), -1);
            break;
        case 4:
            NumNewPub = element.number;
            wizard.SetParam2(this, 1, QStringLiteral("Edition code SQL - ") + element.name, element.number);
            break;
        case 2:
            NumNewPub = element.number;
            wizard.SetParam2(this, 1, QStringLiteral("Ajout par requête - ") + element.name, element.number);
            break;
        case 6:
            NumNewPub = element.number;
            wizard.SetParam2(this, 0, QStringLiteral("Renommer ") + element.name, element.number);
            break;
        default: return false;
        }
    } catch (const EMailingList& refusal) {
        ui::messages().warning(refusal.message());
        return false;
    }
    wizard.RQReload = true;
    // When set, wizardShown receives the prepared dialog instead of the modal exec(); the handling
    // of NumNewPub below is the same either way.
    if (wizardShown)
        wizardShown(wizard);
    else
        wizard.exec();
    if (NumNewPub == -1)
        return false;
    ReloadTree(NumNewPub, true);
    return true;
}

// Reads the tree again, selects the given element (-1 for none in particular) and, if load is set,
// opens its members. Whatever was loaded before is closed by TreePubClick, so callers that want
// the members back must ask for them.
void TFAM018B::ReloadTree(int element, bool load)
{
    if (trData->active())
        trData->commit();
    {
        // This scope is narrower than the function on purpose: m_loading must be false again
        // before TreePubClick and LoadList run, as LoadList sets and clears the flag itself.
        struct Loading {
            bool& flag;
            ~Loading() { flag = false; }
        } loading{m_loading = true};
        // QPub is closed and its transaction ended before the reopening, so the rows are read in a
        // new transaction. All of them are fetched before the rebuild, so that the tree is built
        // from the complete set.
        QPub->close();
        if (trPub->active())
            trPub->commit();
        QPub->open();
        QPub->fetchAll();
        TreePub->rebuild(true);
        TreePub->expandFirstNode();
        // locate() can fail, for example when the element has been deleted or the user no longer
        // has a right on it; the tree then keeps the node it has after the rebuild.
        if (element != -1 && TreePub->locate(element)) {
            if (QTreeWidgetItem* item = TreePub->findNode(element); item && item->parent())
                item->parent()->setExpanded(true);
        }
    }
    TreePubClick();
    if (load)
        LoadList();
}

// Both values must be taken before the reload, which closes QData and resets m_loadedList. A list
// that was loaded is loaded again; one that was only selected stays unloaded.
void TFAM018B::RefreshData()
{
    const int keep = currentNumber();
    const bool wasLoaded = isLoaded();
    ReloadTree(keep > 0 ? keep : -1, wasLoaded);
}

// Cancelling and a name made only of spaces both end here without a message. The folder is created
// under the current element, and its number, returned by the store, becomes the new selection.
void TFAM018B::newFolder()
{
    const std::optional<QString> answer =
        ui::messages().input(QStringLiteral("Insérer un nouveau dossier"), QStringLiteral("Nom du nouveau dossier"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    try {
        ReloadTree(m_store->createElement(currentNumber(), *answer, Folder, userFullName(*TFormKit::runDatabase())),
                   false);
    } catch (const EMailingList& refusal) {
        ui::messages().warning(refusal.message());
        ReloadTree(-1, false);
    }
}

// Works like newFolder(), but asks for the new list to be loaded at once, so that members can be
// added to a static list without another click. After a refusal the tree is read again without a
// chosen element.
void TFAM018B::NewList(int kind)
{
    const std::optional<QString> answer =
        ui::messages().input(QStringLiteral("Insérer une nouvelle liste"), QStringLiteral("Nom de la liste"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    try {
        ReloadTree(m_store->createElement(currentNumber(), *answer, kind, userFullName(*TFormKit::runDatabase())),
                   true);
    } catch (const EMailingList& refusal) {
        ui::messages().warning(refusal.message());
        ReloadTree(-1, false);
    }
}

// The element is copied before the deletion because its parent is needed afterwards: deleting list
// 12 of folder 5 selects folder 5, and an element without a parent leads to the root. The root
// itself is refused here as well as in the menu. The reload also follows a refusal.
void TFAM018B::deleteCurrent()
{
    const Element element = currentElement();
    if (element.number <= 0 || element.number == RootNumber)
        return;
    const QString question = element.kind == Folder
        ? QStringLiteral("Supprimer le dossier \"") + element.name
            + QStringLiteral("\" ainsi que toutes les listes qu'il contient ?")
        : QStringLiteral("Supprimer la liste \"") + element.name + QStringLiteral("\"");
    if (ui::messages().show(ui::MessageKind::Warning, question, ui::MessageButtons::YesNo) != ui::MessageAnswer::Yes)
        return;
    try {
        m_store->deleteElement(element.number);
    } catch (const EMailingList& refusal) {
        ui::messages().warning(refusal.message());
    }
    ReloadTree(element.parent > 0 ? element.parent : RootNumber, false);
}

// Rebuilds the submenu from the store with one checkable entry per group. The group number is
// captured by value, since the right read in the loop is gone by the time the entry is clicked.
void TFAM018B::LoadRightsMenu()
{
    mnDroits->clear();
    const int number = currentNumber();
    if (number <= 0)
        return;
    for (const GroupRight& right : m_store->rights(number)) {
        QAction* entry = mnDroits->addAction(right.name);
        entry->setCheckable(true);
        entry->setChecked(right.granted);
        entry->setData(right.group);
        connect(entry, &QAction::triggered, this,
                [this, group = right.group](bool checked) { MenuDroits_Click(group, checked); });
    }
}

// The click has already switched the check mark when this runs. After a refusal the mark is not
// put back here; the submenu is rebuilt from the store the next time the menu opens. The store is
// also told whether the user has the ADMIN_RUO access.
void TFAM018B::MenuDroits_Click(int group, bool granted)
{
    try {
        m_store->setRight(currentNumber(), group, granted,
                          TFormKit::services()->AllowAccess(QStringLiteral("ADMIN_RUO"), 1));
    } catch (const EMailingList& refusal) {
        ui::messages().warning(refusal.message());
    }
}

// The box is emptied and focused before any test, so the next number can be typed at once even
// after a refusal. The members are read again only when the addition went through.
void TFAM018B::addByNumber()
{
    const QString text = edAddNum->text();
    edAddNum->clear();
    edAddNum->setFocus();
    if (!isLoaded()) {
        ui::messages().information(NotLoadedMessage);
        return;
    }
    if (currentElement().kind != StaticList)
        return;
    try {
        m_store->addByNumber(currentNumber(), text);
    } catch (const EMailingList& refusal) {
        ui::messages().error(refusal.message());
        return;
    }
    LoadList();
}

// Unlike addByNumber(), this reads the members again even after a refusal, so the grid shows what
// the list holds once the attempt is over.
void TFAM018B::addDropped(const QList<DroppedRow>& rows)
{
    if (!isLoaded()) {
        ui::messages().information(NotLoadedMessage);
        return;
    }
    if (currentElement().kind != StaticList)
        return;
    try {
        m_store->addDropped(currentNumber(), rows);
    } catch (const EMailingList& refusal) {
        ui::messages().warning(refusal.message());
    }
    LoadList();
}

// Acts on the grid's current row, and only for a loaded static list, since the members of a
// dynamic one come from its query. The name is read before the question and serves only to show
// which member is meant.
void TFAM018B::removeMember()
{
    if (!isLoaded() || QData->isEmpty() || currentElement().kind != StaticList)
        return;
    const QString name = QData->fieldByName(QStringLiteral("ADRESSE1_ADR"))->asString();
    if (!ui::messages().confirm(QStringLiteral("Retirer ") + name + QStringLiteral(" de la liste ?")))
        return;
    m_store->removeMember(currentNumber(), QData->fieldByName(QStringLiteral("NUM_ADR"))->asInteger());
    LoadList();
}

// Returns one value per member in grid order, without filtering. It moves through QData itself,
// the data set the grid displays, so the record number is saved after fetchAll and restored at the
// end to leave the user on the same row.
QStringList TFAM018B::memberValues(const QString& field) const
{
    QStringList values;
    if (!QData->active())
        return values;
    QData->fetchAll();
    const auto keep = QData->recNo();
    for (QData->first(); !QData->eof(); QData->next())
        values << QData->fieldByName(field)->asString();
    QData->setRecNo(keep);
    return values;
}

// With a separator the addresses are only copied. Without one, a message is opened in the mail
// program, using the separator that program expects. If the line would be too long, the user is
// told and the clipboard receives the text prepared for that case, before the line is opened
// anyway.
void TFAM018B::SendMailToList(const QString& separator)
{
    if (!isLoaded() || QData->isEmpty())
        return;
    const QStringList addresses = memberValues(QStringLiteral("MAIL_ADR"));
    if (!separator.isEmpty()) {
        QApplication::clipboard()->setText(joinedAddresses(addresses, separator));
        ui::messages().information(CopiedMailsMessage);
        return;
    }
    const MailtoLine line = mailtoLine(addresses, mailSeparatorFor(mailHandler()), currentElement().name);
    if (line.tooLong) {
        ui::messages().information(TooLongMessage);
        QApplication::clipboard()->setText(line.clipboard);
    }
    openLine(line.line);
}

void TFAM018B::CopyColumnToClipboard(const QString& field)
{
    if (!isLoaded())
        return;
    QApplication::clipboard()->setText(clipboardColumn(memberValues(field)));
    ui::messages().information(CopiedColumnMessage);
}

// Handles drags over the member grid. Only persons from the search grid, over a static list, are
// accepted; an unloaded list still accepts the drop, and addDropped() then tells the user to load
// it. Returning true keeps the grid from processing these events itself.
bool TFAM018B::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridData->viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        // One cast serves the three event types, because QDragEnterEvent and QDragMoveEvent both
        // derive from QDropEvent.
        auto* drop = static_cast<QDropEvent*>(event);
        if (!TPersonDrag::fromSearchGrid(drop) || currentElement().kind != StaticList) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            const TPersonDrag persons = TPersonDrag::fromMimeData(drop->mimeData());
            QList<DroppedRow> rows;
            // A drag without a multiple selection carries only the current person, who is then
            // added alone.
            for (const TDraggedPerson& person :
                 persons.selected.isEmpty() ? QList<TDraggedPerson>{persons.current} : persons.selected)
                rows << DroppedRow{person.NUM_ADR, person.SOCIETE_ADR};
            addDropped(rows);
        }
        return true;
    }
    return TFMainLstData::eventFilter(watched, event);
}

// Needs a selected element but not a loaded one, as only the list's number is passed on. The cast
// yields null if no window of the expected type was opened, and nothing is then filled in.
void TFAM018B::mailRecord()
{
    const int list = currentNumber();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (list <= 0 || !main)
        return;
    TFMainMDI* opened = main->CreateUAM006B(-1, this, QStringLiteral("Nouveau courrier"), QStringLiteral("S"), 960001);
    if (auto* mail = qobject_cast<TFAM006B*>(opened))
        mail->SetNewFromPub(list);
}

// Requires members on screen as well as level 2 access to FIC_FACTURE, since the invoicing dialog
// is given QData itself.
bool TFAM018B::canInvoice() const
{
    return isLoaded() && !QData->isEmpty() && TFormKit::services()->AllowAccess(QStringLiteral("FIC_FACTURE"), 2);
}

// The condition is tested again here, so the method does not depend on the state the menu entry
// had. The dialog works from the loaded members, and invoicingShown, when set, takes the place of
// the modal exec().
void TFAM018B::invoiceList()
{
    if (!canInvoice())
        return;
    TFAM018E dialog(this);
    dialog.InitialiseSend(*QData);
    if (invoicingShown)
        invoicingShown(dialog);
    else
        dialog.exec();
}
