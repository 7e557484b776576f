#include "modules/sales/UAM002C.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/sales/USalesNumbering.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

const QStringList TypeColumns = {QStringLiteral("LIB_TYP"),      QStringLiteral("NATURE_TYP"),
                                 QStringLiteral("AUTO_MAJ_TYP"), QStringLiteral("MASK_MAJ_TYP"),
                                 QStringLiteral("LOCK_TYP"),     QStringLiteral("ORDER_TYP")};
const QStringList ModeColumns = {QStringLiteral("NUM_REF_SP"),     QStringLiteral("NUM_CAT_REF_SP"),
                                 QStringLiteral("LIBELLE_REF_SP"), QStringLiteral("OBS_REF_SP"),
                                 QStringLiteral("LOCK_REF_SP"),    QStringLiteral("ORDER_REF_SP"),
                                 QStringLiteral("VUE_REF_SP"),     QStringLiteral("NUM_CAT_STAT_REF_SP")};

QString assignments(const QStringList& columns)
{
    QStringList parts;
    for (const QString& column : columns)
        parts << QStringLiteral("%1 = :%1").arg(column);
    return parts.join(QStringLiteral(", "));
}

QString insertSql(const QString& table, const QStringList& columns)
{
    return QStringLiteral("insert into %1 (%2) values (:%3)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

QWidget* namedPage(QWidget* parent, const QString& name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

TBMDBGrid* makeGrid(TFAM002C* form, QWidget* parent, const QString& name, db::DataSource* source)
{
    auto* grid = form->own(new TBMDBGrid(parent));
    grid->setObjectName(name);
    grid->SetDataSource(source);
    return grid;
}

TDBGColumn* addColumn(TBMDBGrid* grid, const char* field, const QString& title, bool readOnly = false)
{
    TDBGColumn* column = grid->Columns().Add();
    column->setFieldName(QLatin1String(field));
    column->Title()->SetCaption(title);
    column->SetReadOnly(readOnly);
    return column;
}

void makeCheckbox(TDBGColumn* column)
{
    column->Checkbox()->setValueTrue(1);
    column->Checkbox()->setValueFalse(0);
    column->Checkbox()->setActive(true);
}

QString selectedColumn(TBMDBGrid* grid)
{
    db::Field* field = grid->SelectedField();
    return field ? field->fieldName() : QString();
}

void selectColumn(TBMDBGrid* grid, const QString& fieldName)
{
    for (int index = 0; index < grid->Columns().Count(); ++index)
        if (grid->Columns()[index]->FieldName() == fieldName)
            grid->SetSelectedIndex(index);
}

// The fields take their columns' titles, so that a refused value names the
// field as the user sees it.
void labelFields(db::DataSet& rows, TBMDBGrid* grid)
{
    for (int index = 0; index < grid->Columns().Count(); ++index) {
        TDBGColumn* column = grid->Columns()[index];
        if (db::Field* field = rows.findField(column->FieldName()))
            if (!column->Title()->Caption().trimmed().isEmpty())
                field->setDisplayLabel(column->Title()->Caption());
    }
}

// A text longer than its column is refused in French before the server
// refuses it in English.
void checkLengths(db::DataSet& rows)
{
    for (db::Field* field : rows.fields()) {
        if (field->dataType() != db::FieldType::String || field->size() <= 0 || field->isNull())
            continue;
        if (field->asString().size() > field->size())
            throw db::DatabaseError(QStringLiteral("Le champ %1 ne peut dépasser %2 caractères.")
                                        .arg(field->displayName())
                                        .arg(field->size()));
    }
}

// Entering a box runs the given action; QLineEdit has no signal for it.
class FocusInWatcher : public QObject {
public:
    FocusInWatcher(QObject* parent, std::function<void()> entered) : QObject(parent), m_entered(std::move(entered)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_entered();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_entered;
};

} // namespace

TFAM002C::TFAM002C(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM002C"));
    setWindowTitle(CaptionText);
    const TFormKit kit(this);
    lbHeader = kit.label(this, QStringLiteral("lbHeader"), HeaderText);
    buildData();
    pgParam = own(new QTabWidget(this));
    pgParam->setObjectName(QStringLiteral("pgParam"));
    tsTypes = namedPage(pgParam, QStringLiteral("tsTypes"));
    tsTva = namedPage(pgParam, QStringLiteral("tsTva"));
    tsModes = namedPage(pgParam, QStringLiteral("tsModes"));
    tsGeneral = namedPage(pgParam, QStringLiteral("tsGeneral"));
    pgParam->addTab(tsTypes, QStringLiteral("Types"));
    pgParam->addTab(tsTva, QStringLiteral("TVA"));
    pgParam->addTab(tsModes, QStringLiteral("Modes de  règlement"));
    pgParam->addTab(tsGeneral, QStringLiteral("Paramètres généraux"));
    buildTypesPage();
    buildTvaPage();
    buildModesPage();
    buildGeneralPage();
    connect(pgParam, &QTabWidget::currentChanged, this, [this] { PageChange(); });

    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    btEnregistrer = kit.button(this, QStringLiteral("btEnregistrer"), QStringLiteral("&Enregistrer"), 51);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnregistrer, &QPushButton::clicked, this, [this] { btEnregistrerClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    layout->addWidget(pgParam, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOk, btEnregistrer}));
    resize(720, 600);
}

TFAM002C::~TFAM002C() = default;

void TFAM002C::buildData()
{
    const TFormKit kit(this);
    trArticle = kit.transaction(QStringLiteral("trArticle"));
    // Never waits for another administrator's pending change: the save fails
    // at once with every edit kept. Read committed, so that a counter drawn
    // by a workstation meanwhile does not make the type's save a conflict.
    trArticle->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    // The datasets write each posted or deleted row at once, inside
    // trArticle; a row the server refuses stays in edit with what was typed.
    QTyp = kit.query(QStringLiteral("QTyp"), trArticle);
    QTyp->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM REF_FAC_TYP"),
                             QStringLiteral("order by ORDER_TYP,LIB_TYP")});
    QTyp->setGenerator(QStringLiteral("NUM_TYP"), QStringLiteral("INC_NUM_TYP_FAC"));
    UpdTyp = kit.updateSql(QStringLiteral("UpdTyp"));
    UpdTyp->setInsertSQL(
        insertSql(QStringLiteral("REF_FAC_TYP"),
                  QStringList{QStringLiteral("NUM_TYP"), QStringLiteral("NUM_EC_MAJ_TYP")} + TypeColumns));
    // The counter is left out: documents draw numbers while the dialog is
    // open, and only "Modifier" may put a value of its own there.
    UpdTyp->setModifySQL(
        QStringLiteral("update REF_FAC_TYP set %1 where NUM_TYP = :OLD_NUM_TYP").arg(assignments(TypeColumns)));
    UpdTyp->setDeleteSQL(QStringLiteral("delete from REF_FAC_TYP where NUM_TYP = :OLD_NUM_TYP"));
    // Another administrator's change to a column this dialog changes too is
    // refused in French rather than overwritten.
    UpdTyp->setCheckOldValues(true);
    QTyp->setUpdateObject(UpdTyp);
    QTyp->events.beforePost = [this](db::DataSet&) { QTypBeforePost(); };
    QTyp->events.beforeEdit = [this](db::DataSet&) { QTypBeforeEdit(); };
    QTyp->events.beforeDelete = [this](db::DataSet&) { QTypBeforeDelete(); };
    DSTyp = kit.dataSource(QStringLiteral("DSTyp"), QTyp);

    QTva = kit.query(QStringLiteral("QTva"), trArticle);
    QTva->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_FAC_TVA"),
                             QStringLiteral("order by CODE_TVA")});
    UpdTva = kit.updateSql(QStringLiteral("UpdTva"));
    UpdTva->setInsertSQL(QStringLiteral("insert into REF_FAC_TVA (CODE_TVA, VAL_TVA) values (:CODE_TVA, :VAL_TVA)"));
    UpdTva->setModifySQL(QStringLiteral(
        "update REF_FAC_TVA set CODE_TVA = :CODE_TVA, VAL_TVA = :VAL_TVA where CODE_TVA = :OLD_CODE_TVA"));
    UpdTva->setDeleteSQL(QStringLiteral("delete from REF_FAC_TVA where CODE_TVA = :OLD_CODE_TVA"));
    UpdTva->setCheckOldValues(true);
    QTva->setUpdateObject(UpdTva);
    DSTva = kit.dataSource(QStringLiteral("DSTva"), QTva);

    QMode = kit.query(QStringLiteral("QMode"), trArticle);
    QMode->setSql(QStringList{QStringLiteral("select * from REF_SP"), QStringLiteral("where NUM_CAT_REF_SP=231"),
                              QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    UpdMode = kit.updateSql(QStringLiteral("UpdMode"));
    UpdMode->setInsertSQL(insertSql(QStringLiteral("REF_SP"), ModeColumns));
    UpdMode->setModifySQL(
        QStringLiteral("update REF_SP set %1 where NUM_REF_SP = :OLD_NUM_REF_SP").arg(assignments(ModeColumns)));
    UpdMode->setDeleteSQL(QStringLiteral("delete from REF_SP where NUM_REF_SP = :OLD_NUM_REF_SP"));
    UpdMode->setCheckOldValues(true);
    QMode->setUpdateObject(UpdMode);
    QMode->events.beforePost = [this](db::DataSet&) { QModeBeforePost(); };
    QMode->events.beforeEdit = [this](db::DataSet&) { QModeBeforeEdit(); };
    QMode->events.beforeDelete = [this](db::DataSet&) { QModeBeforeDelete(); };
    QMode->events.onNewRecord = [](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("LOCK_REF_SP"))->setValue(0);
        rows.fieldByName(QStringLiteral("ORDER_REF_SP"))->setValue(0);
        rows.fieldByName(QStringLiteral("VUE_REF_SP"))->setValue(1);
    };
    QMode->events.afterOpen = [this](db::DataSet&) {
        QMode->fieldByName(QStringLiteral("NUM_REF_SP"))->setDisplayFormat(QStringLiteral("### ###"));
        labelFields(*QMode, DBGridMode);
        mMaxNumRef = 0;
        for (QMode->first(); !QMode->eof(); QMode->next())
            mMaxNumRef = std::max(mMaxNumRef, QMode->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger());
        QMode->first();
    };
    DSMode = kit.dataSource(QStringLiteral("DSMode"), QMode);
}

void TFAM002C::buildTypesPage()
{
    DBGridTyp = makeGrid(this, tsTypes, QStringLiteral("DBGridTyp"), DSTyp);
    addColumn(DBGridTyp, "LIB_TYP", QStringLiteral("Type"));
    TDBGColumn* automatic = addColumn(DBGridTyp, "AUTO_MAJ_TYP", QStringLiteral("Attribution automatique du numéro"));
    makeCheckbox(automatic);
    automatic->SetWidth(200);
    addColumn(DBGridTyp, "ORDER_TYP", QStringLiteral("Ordre"));
    DBGridTyp->OnColExit = [this](TCustomMDBGrid*) {
        const QString column = selectedColumn(DBGridTyp);
        if (QTyp->active() && QTyp->isEditing() && typeLocked()
            && (column == QLatin1String("ORDER_TYP") || column == QLatin1String("AUTO_MAJ_TYP")))
            QTyp->post();
    };

    auto* group = new QGroupBox(QStringLiteral(" Caractéristiques détaillées du type sélectionné "), tsTypes);
    group->setObjectName(QStringLiteral("gbDetail"));
    edMask = own(new ui::DBEdit(group));
    edMask->setObjectName(QStringLiteral("edMask"));
    edMask->setDataSource(DSTyp);
    edMask->setDataField(QStringLiteral("MASK_MAJ_TYP"));
    // Entering the mask box selects the "Type" column, so that editing a locked
    // type's mask is told apart from editing its other columns.
    edMask->installEventFilter(
        new FocusInWatcher(edMask, [this] { selectColumn(DBGridTyp, QStringLiteral("LIB_TYP")); }));
    edNumEc = own(new ui::DBEdit(group));
    edNumEc->setObjectName(QStringLiteral("edNumEc"));
    edNumEc->setDataSource(DSTyp);
    edNumEc->setDataField(QStringLiteral("NUM_EC_MAJ_TYP"));
    edNumEc->setReadOnly(true);
    edNumEc->setToolTip(QStringLiteral("Ce numéro est un numéro automatique,\r\nla prochaine facture du type "
                                       "correspondant\r\nportera ce numéro puis il sera incrémenté."));
    const TFormKit kit(this);
    btModifier = kit.button(group, QStringLiteral("btModifier"), QStringLiteral("Modifier"), TFormKit::kNoImage);
    btModifier->setToolTip(QStringLiteral("Modifier le numéro en cours"));
    edResult = new QLineEdit(group);
    edResult->setObjectName(QStringLiteral("edResult"));
    edResult->setReadOnly(true);
    btTester = kit.button(group, QStringLiteral("btTester"), QStringLiteral("Tester"), TFormKit::kNoImage);
    btTester->setToolTip(QStringLiteral("Calculer le résultat en fonction du masque"));
    cbNature = new QComboBox(group);
    cbNature->setObjectName(QStringLiteral("cbNature"));
    cbNature->addItems({QStringLiteral("Facture avec réglement"), QStringLiteral("Devis - Commande"),
                        QStringLiteral("Modèle de pièce"), QStringLiteral("Bon de livraison")});
    mmHelp = new QPlainTextEdit(MaskHelpText, group);
    mmHelp->setObjectName(QStringLiteral("mmHelp"));
    mmHelp->setReadOnly(true);
    connect(btModifier, &QPushButton::clicked, this, [this] { btModifierClick(); });
    connect(btTester, &QPushButton::clicked, this, [this] { btTesterClick(); });
    connect(cbNature, &QComboBox::activated, this, [this](int index) {
        if (!QTyp->active() || QTyp->isEmpty())
            return;
        try {
            if (!QTyp->isEditing())
                QTyp->edit();
        } catch (const db::Abort&) {
            // A locked type keeps its nature: the list shows it back.
            showNature();
            return;
        }
        QTyp->fieldByName(QStringLiteral("NATURE_TYP"))->setValue(index);
    });
    QTyp->events.afterScroll = [this](db::DataSet&) { showNature(); };
    QTyp->events.afterOpen = [this](db::DataSet& rows) {
        labelFields(rows, DBGridTyp);
        rows.fieldByName(QStringLiteral("MASK_MAJ_TYP"))->setDisplayLabel(QStringLiteral("Masque"));
        showNature();
    };

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Masque :"), edMask);
    auto* counter = new QHBoxLayout;
    counter->addWidget(edNumEc, 1);
    counter->addWidget(btModifier);
    form->addRow(QStringLiteral("Numéro à venir :"), counter);
    auto* result = new QHBoxLayout;
    result->addWidget(edResult, 1);
    result->addWidget(btTester);
    form->addRow(QStringLiteral("Résultat :"), result);
    form->addRow(QStringLiteral("Nature de la pièce :"), cbNature);
    auto* detail = new QHBoxLayout(group);
    detail->addLayout(form, 1);
    detail->addWidget(mmHelp, 1);

    auto* layout = new QVBoxLayout(tsTypes);
    layout->addWidget(new QLabel(QStringLiteral("Types de factures :"), tsTypes));
    layout->addWidget(DBGridTyp, 1);
    layout->addWidget(group);
}

void TFAM002C::buildTvaPage()
{
    DBGridTva = makeGrid(this, tsTva, QStringLiteral("DBGridTva"), DSTva);
    DBGridTva->setToolTip(QStringLiteral("Codes et taux de TVA"));
    addColumn(DBGridTva, "CODE_TVA", QStringLiteral("Code TVA"));
    addColumn(DBGridTva, "VAL_TVA", QStringLiteral("TVA"));
    QTva->events.afterOpen = [this](db::DataSet&) {
        QTva->fieldByName(QStringLiteral("VAL_TVA"))->setDisplayFormat(QStringLiteral("##0.00 %"));
        labelFields(*QTva, DBGridTva);
    };
    QTva->events.beforePost = [this](db::DataSet& rows) { checkLengths(rows); };
    (new QVBoxLayout(tsTva))->addWidget(DBGridTva);
}

void TFAM002C::buildModesPage()
{
    DBGridMode = makeGrid(this, tsModes, QStringLiteral("DBGridMode"), DSMode);
    addColumn(DBGridMode, "LOCK_REF_SP", QStringLiteral(" "), true);
    addColumn(DBGridMode, "ORDER_REF_SP", QStringLiteral("Ordre"));
    addColumn(DBGridMode, "NUM_REF_SP", QStringLiteral("N°"), true);
    addColumn(DBGridMode, "LIBELLE_REF_SP", QStringLiteral("Libelle"));
    addColumn(DBGridMode, "OBS_REF_SP", QStringLiteral("Obs."));
    makeCheckbox(addColumn(DBGridMode, "VUE_REF_SP", QStringLiteral("Voir")));
    addColumn(DBGridMode, "DATE_CRE_REF_SP", QStringLiteral("Créé"), true);
    addColumn(DBGridMode, "DATE_MOD_REF_SP", QStringLiteral("Modifié"), true);
    DBGridMode->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                          TCustomMDBGrid::DrawState) { drawLockCell(canvas, rect, column); };
    DBGridMode->OnColExit = [this](TCustomMDBGrid*) {
        const QString column = selectedColumn(DBGridMode);
        if (QMode->active() && QMode->isEditing() && QMode->fieldByName(QStringLiteral("LOCK_REF_SP"))->asInteger() == 1
            && (column == QLatin1String("ORDER_REF_SP") || column == QLatin1String("VUE_REF_SP")))
            QMode->post();
    };
    (new QVBoxLayout(tsModes))->addWidget(DBGridMode);
}

void TFAM002C::buildGeneralPage()
{
    const char* const labels[4] = {
        "Nb de décimales d'arrondi par ligne HT de facturation  : ",
        "Nb de décimales d'arrondi sur les totaux facturés  : ",
        "Délais de réglement par défaut (en jours) : ",
        "Première relance par défaut (en jours) : ",
    };
    QFormLayout* forms[2];
    QGroupBox* groups[2] = {new QGroupBox(QStringLiteral(" Calculs financiers "), tsGeneral),
                            new QGroupBox(QStringLiteral(" Délais "), tsGeneral)};
    for (int group = 0; group < 2; ++group)
        forms[group] = new QFormLayout(groups[group]);
    for (int box = 0; box < 4; ++box) {
        edParams[box] = new QLineEdit(tsGeneral);
        edParams[box]->setObjectName(QLatin1String(ParamKeys[box]));
        edParams[box]->setAlignment(Qt::AlignRight);
        forms[box / 2]->addRow(QString::fromUtf8(labels[box]), edParams[box]);
    }
    auto* layout = new QVBoxLayout(tsGeneral);
    layout->addWidget(groups[0]);
    layout->addWidget(groups[1]);
    layout->addStretch(1);
}

void TFAM002C::FormShow()
{
    for (int box = 0; box < 4; ++box)
        edParams[box]->setText(TFormKit::services()->GetParam(QLatin1String(ParamKeys[box])));
    CanModify = false;
    mTvaRead = false;
    openData();
}

void TFAM002C::openData()
{
    trArticle->ensureStarted();
    for (db::Query* query : {QTyp, QMode}) {
        query->close();
        query->open();
    }
    if (mTvaRead || pgParam->currentWidget() == tsTva) {
        QTva->close();
        QTva->open();
        mTvaRead = true;
    }
    showNature();
}

void TFAM002C::showNature()
{
    const bool any = QTyp->active() && !QTyp->isEmpty();
    cbNature->setCurrentIndex(any ? QTyp->fieldByName(QStringLiteral("NATURE_TYP"))->asInteger() : -1);
}

bool TFAM002C::typeLocked() const
{
    return QTyp->active() && !QTyp->isEmpty() && QTyp->fieldByName(QStringLiteral("LOCK_TYP"))->asInteger() == 1;
}

void TFAM002C::drawLockCell(QPainter& canvas, const QRect& rect, TDBGColumn* column)
{
    if (column->FieldName() != QLatin1String("LOCK_REF_SP"))
        return;
    canvas.fillRect(rect, column->Color());
    db::Field* lock = column->Field();
    if (!lock || lock->asInteger() != 1)
        return;
    const int side = qMin(16, rect.height());
    ui::MenuImages::instance()
        .icon(kPadlockImage)
        .paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
}

void TFAM002C::btTesterClick()
{
    if (!QTyp->active() || QTyp->isEmpty())
        return;
    if (QTyp->isEditing())
        QTyp->post();
    // A preview only: the counter is shown as stored, never drawn.
    edResult->setText(sales::PreviewNumberMask(QTyp->fieldByName(QStringLiteral("MASK_MAJ_TYP"))->asString(),
                                               QTyp->fieldByName(QStringLiteral("NUM_EC_MAJ_TYP"))->asInteger(),
                                               QDate::currentDate()));
}

void TFAM002C::btModifierClick()
{
    if (!QTyp->active() || QTyp->isEmpty())
        return;
    if (ui::messages().show(ui::MessageKind::Warning, ModifyWarningText, ui::MessageButtons::YesNo)
        != ui::MessageAnswer::Yes)
        return;
    selectColumn(DBGridTyp, QStringLiteral("LIB_TYP"));
    db::Field* counter = QTyp->fieldByName(QStringLiteral("NUM_EC_MAJ_TYP"));
    const std::optional<QString> answer = ui::messages().input(
        QStringLiteral("Nouvelle valeur"), QStringLiteral("Saisir une nouvelle valeur :"), counter->asString());
    if (!answer)
        return;
    bool whole = false;
    const int value = answer->trimmed().toInt(&whole);
    if (!whole)
        throw std::runtime_error(QStringLiteral("'%1' n'est pas une valeur entière valide pour le numéro à venir.")
                                     .arg(*answer)
                                     .toStdString());
    CanModify = true;
    const QStringList plainUpdate = UpdTyp->modifySQL;
    UpdTyp->setModifySQL(QStringLiteral("update REF_FAC_TYP set %1, NUM_EC_MAJ_TYP = :NUM_EC_MAJ_TYP where NUM_TYP = "
                                        ":OLD_NUM_TYP")
                             .arg(assignments(TypeColumns)));
    try {
        QTyp->edit();
        counter->setValue(value);
        QTyp->post();
    } catch (...) {
        UpdTyp->modifySQL = plainUpdate;
        CanModify = false;
        throw;
    }
    UpdTyp->modifySQL = plainUpdate;
    CanModify = false;
}

int TFAM002C::nextFreeOrder()
{
    db::Statement last(TFormKit::runDatabase(), trArticle);
    last.prepare(QStringLiteral("SELECT MAX(ORDER_TYP) LAST_ORDER from ref_fac_typ where LOCK_TYP=0"));
    last.execute();
    int order = 1;
    if (last.fetch() && !last.isNull(0))
        order = last.value(0).toInt() + 1;
    last.close();
    return order;
}

void TFAM002C::QTypBeforePost()
{
    checkLengths(*QTyp);
    db::Field* counter = QTyp->fieldByName(QStringLiteral("NUM_EC_MAJ_TYP"));
    if (counter->isNull())
        counter->setValue(1);
    db::Field* lock = QTyp->fieldByName(QStringLiteral("LOCK_TYP"));
    if (lock->isNull())
        lock->setValue(0);
    db::Field* order = QTyp->fieldByName(QStringLiteral("ORDER_TYP"));
    if (order->isNull())
        order->setValue(nextFreeOrder());
}

void TFAM002C::QTypBeforeEdit()
{
    if (CanModify || !typeLocked())
        return;
    const QString column = selectedColumn(DBGridTyp);
    if (column == QLatin1String("ORDER_TYP") || column == QLatin1String("AUTO_MAJ_TYP") || edMask->hasFocus()
        || btModifier->hasFocus())
        return;
    throw db::Abort();
}

void TFAM002C::QTypBeforeDelete()
{
    if (typeLocked()) {
        ui::messages().show(ui::MessageKind::Warning, LockedDeleteText, ui::MessageButtons::Ok);
        throw db::Abort();
    }
    db::Statement used(TFormKit::runDatabase(), trArticle);
    used.prepare(QStringLiteral("select TYPE_COM from FAC_COMMANDE where TYPE_COM=:NUM_TYP"));
    used.setParam(QStringLiteral("NUM_TYP"), QTyp->fieldByName(QStringLiteral("NUM_TYP"))->asInteger());
    used.execute();
    const bool any = used.fetch();
    used.close();
    if (any) {
        ui::messages().show(ui::MessageKind::Warning,
                            UsedTypeText + QLatin1Char('"') + QTyp->fieldByName(QStringLiteral("LIB_TYP"))->asString()
                                + QStringLiteral("\"."),
                            ui::MessageButtons::Ok);
        throw db::Abort();
    }
    if (ui::messages().show(ui::MessageKind::Confirmation, QStringLiteral("Supprimer l'enregistrement ?"),
                            ui::MessageButtons::YesNo)
        != ui::MessageAnswer::Yes)
        throw db::Abort();
}

void TFAM002C::QModeBeforePost()
{
    checkLengths(*QMode);
    for (const char* column : {"LOCK_REF_SP", "ORDER_REF_SP"}) {
        db::Field* field = QMode->fieldByName(QLatin1String(column));
        if (field->isNull())
            field->setValue(0);
    }
    db::Field* category = QMode->fieldByName(QStringLiteral("NUM_CAT_REF_SP"));
    if (category->isNull())
        category->setValue(kPaymentCategory);
    db::Field* number = QMode->fieldByName(QStringLiteral("NUM_REF_SP"));
    if (!number->isNull())
        return;
    // The number comes from the reference lists' own counter, in a short
    // transaction of its own, so two administrators never share one.
    db::Database* database = TFormKit::runDatabase();
    db::Transaction reserve(database);
    reserve.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    reserve.start();
    {
        db::Statement next(database, &reserve);
        next.prepare(QStringLiteral("select O_NUM_REF_SP from P_REF_SP_NEW_NUM(:P_NUM_CAT, :P_LOADED)"));
        next.setParam(QStringLiteral("P_NUM_CAT"), kPaymentCategory);
        next.setParam(QStringLiteral("P_LOADED"), mMaxNumRef);
        next.execute();
        if (next.fetch())
            mMaxNumRef = next.value(0).toInt();
        next.close();
    }
    reserve.commit();
    number->setValue(mMaxNumRef);
}

void TFAM002C::QModeBeforeEdit()
{
    const QString column = selectedColumn(DBGridMode);
    if (column == QLatin1String("LOCK_REF_SP"))
        throw db::Abort();
    const bool locked = QMode->fieldByName(QStringLiteral("LOCK_REF_SP"))->asInteger() == 1;
    if (locked && column != QLatin1String("ORDER_REF_SP") && column != QLatin1String("VUE_REF_SP"))
        throw db::Abort();
}

void TFAM002C::QModeBeforeDelete()
{
    if (QMode->fieldByName(QStringLiteral("LOCK_REF_SP"))->asInteger() == 1)
        throw db::Abort();
}

void TFAM002C::PageChange()
{
    for (db::Query* query : {QTva, QMode})
        if (query->active() && query->isEditing())
            query->post();
    trArticle->ensureStarted();
    QTva->close();
    QTva->open();
    mTvaRead = true;
}

void TFAM002C::postAll()
{
    for (db::Query* query : {QTyp, QTva, QMode})
        if (query->active() && query->isEditing())
            query->post();
}

void TFAM002C::SaveAll()
{
    postAll();
    // Stored as typed; a parameter the installation lacks is created.
    for (int box = 0; box < 4; ++box)
        TFormKit::services()->SetParam(QLatin1String(ParamKeys[box]), edParams[box]->text());
    if (trArticle->active())
        trArticle->commit();
}

void TFAM002C::btEnregistrerClick()
{
    const QVariant current =
        QTyp->active() && !QTyp->isEmpty() ? QTyp->fieldByName(QStringLiteral("NUM_TYP"))->value() : QVariant();
    SaveAll();
    openData();
    if (current.isValid())
        QTyp->locate(QStringLiteral("NUM_TYP"), current);
}

void TFAM002C::btOkClick()
{
    SaveAll();
    accept();
}

void TFAM002C::btAnnulerClick()
{
    reject();
}

void TFAM002C::done(int result)
{
    if (result != QDialog::Accepted && trArticle->active()) {
        for (db::Query* query : {QTyp, QTva, QMode})
            if (query->active() && query->isEditing())
                query->cancel();
        trArticle->rollback();
    }
    TRUOForm::done(result);
}
