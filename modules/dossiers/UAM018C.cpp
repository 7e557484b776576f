/*
 * Builds an SQL query from a grid of conditions on one follow-up type, shows it in an editable box
 * and applies it in one of two ways, chosen by FromFiche. Picking a type loads its items into
 * m_type, which feeds the pick lists of the grid; a change of the rows runs EcritSQL, which
 * rewrites the box and notes the rows it could not translate. BtCreerClick then takes the text of
 * the box, not the rows. The caller's fields must be set before the first showing, since FormShow
 * reads them to choose the mode.
 */
#include "modules/dossiers/UAM018C.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "modules/dossiers/UConditionGrid.h"
#include "modules/dossiers/UFollowUpFilterTarget.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Values of FromFiche that pick the mode. With another value BtCreer is disabled and BtCreerClick
// returns without applying.
const QString kFilterList = QStringLiteral("24H");
const QString kTimeAnalyser = QStringLiteral("22A");

// The read flag makes the server refuse writes, which matters because addIndividuals runs whatever
// text is in the box. With rec_version a read takes the last committed version of a row instead of
// stopping at another transaction's pending one.
const QStringList kReadOnly{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")};
// nowait makes a conflicting lock fail at once, so the insert ends in the rollback of
// addIndividuals and the dialog does not hang.
const QStringList kWrite{QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                         QStringLiteral("nowait")};

} // namespace

TFAM018C::TFAM018C(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM018C"));
    setWindowTitle(QStringLiteral("Assistant requête"));
    const TFormKit kit(this);
    trData = kit.transaction(QStringLiteral("trData"));
    trData->setParams(kReadOnly);
    trData->setDefaultAction(db::EndAction::Rollback);
    trWrite = kit.transaction(QStringLiteral("trWrite"));
    trWrite->setParams(kWrite);
    trWrite->setDefaultAction(db::EndAction::Rollback);
    QTemp = kit.query(QStringLiteral("QTemp"), trData);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    cbSuivi = own(new QComboBox(this));
    cbSuivi->setObjectName(QStringLiteral("cbSuivi"));
    cbSuivi->setMinimumWidth(200);
    lbSuivi =
        kit.label(this, QStringLiteral("lbSuivi"), QStringLiteral("Choisissez votre suivi dans la liste déroulante"));
    bar->addWidget(cbSuivi);
    bar->addWidget(lbSuivi, 1);
    layout->addLayout(bar);
    // activated comes from a choice by the user, not from setCurrentIndex; FormShow therefore
    // calls cbSuiviChange itself after preselecting a type.
    connect(cbSuivi, &QComboBox::activated, this, [this] { cbSuiviChange(); });

    conditions = new TConditionGrid(TConditionGrid::Kind::Assistant, this);
    conditions->pickList = [this](const QString& fieldName) { return pickList(fieldName); };
    conditions->dateLikeRow = [this] { return dateLikeRow(); };
    // A change of the rows regenerates the whole text, so SQL typed by hand in the box is replaced
    // at the next change in the grid.
    connect(conditions, &TConditionGrid::rowsChanged, this, [this] { EcritSQL(); });
    layout->addWidget(conditions->grid(), 1);

    auto* box = new QGroupBox(QStringLiteral("Mode SQL"), this);
    panSQL = own(box);
    panSQL->setObjectName(QStringLiteral("panSQL"));
    auto* column = new QVBoxLayout(box);
    auto* sqlBar = new QHBoxLayout;
    lbSQL = kit.label(box, QStringLiteral("lbSQL"), QStringLiteral("Requête SQL"));
    btOpen = own(new QToolButton(box));
    btOpen->setObjectName(QStringLiteral("btOpen"));
    TFormKit::setImage(btOpen, 4);
    btSave = own(new QToolButton(box));
    btSave->setObjectName(QStringLiteral("btSave"));
    TFormKit::setImage(btSave, 0);
    sqlBar->addWidget(lbSQL);
    sqlBar->addStretch();
    sqlBar->addWidget(btOpen);
    sqlBar->addWidget(btSave);
    column->addLayout(sqlBar);
    memoSQL = own(new ui::CodeEditor(box));
    memoSQL->setObjectName(QStringLiteral("memoSQL"));
    memoSQL->setLanguage(ui::CodeEditor::Language::Sql);
    memoSQL->setMinimumHeight(120);
    memoSQL->installEventFilter(this);
    column->addWidget(memoSQL);
    layout->addWidget(panSQL);
    m_files = std::make_unique<ui::CodeEditorFiles>(
        QStringLiteral("Fichier script SQL (*.sql)|*.sql|Fichier texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*"),
        QStringLiteral("sql"), this);
    connect(btOpen, &QToolButton::clicked, this, [this] { m_files->openInto(*memoSQL); });
    connect(btSave, &QToolButton::clicked, this, [this] { m_files->saveFrom(*memoSQL); });

    BtCreer = kit.button(this, QStringLiteral("BtCreer"), QStringLiteral("Filtrer la liste"), 12);
    BtCreer->setDefault(true);
    BtAnnul = kit.button(this, QStringLiteral("BtAnnul"), QStringLiteral("Annuler"), 121);
    layout->addLayout(TFormKit::buttonRow({BtAnnul, BtCreer}));
    connect(BtCreer, &QPushButton::clicked, this, [this] { BtCreerClick(); });
    connect(BtAnnul, &QPushButton::clicked, this, [this] { BtAnnulClick(); });
    setFixedSize(600, 520);
}

// Defined here because m_files points to a type the header only declares; destroying it needs the
// complete type.
TFAM018C::~TFAM018C() = default;

void TFAM018C::showEvent(QShowEvent* event)
{
    TRUOForm::showEvent(event);
    // Hiding and showing the dialog again must not wipe the conditions; FormShow sets the flag
    // too, so a direct call counts as the first showing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFAM018C::FormShow()
{
    m_shown = true;
    CodeSQL.clear();
    loadTypes();
    conditions->open();
    conditions->grid()->setEnabled(false);
    if (FromFiche == kFilterList) {
        // findData gives -1 when SUIVI is not among the loaded types; the box then shows nothing,
        // cbSuiviChange is not called and the grid stays disabled.
        cbSuivi->setCurrentIndex(cbSuivi->findData(SUIVI));
        cbSuivi->setEnabled(false);
        lbSuivi->hide();
        BtCreer->setText(QStringLiteral("Filtrer la liste"));
        if (cbSuivi->currentIndex() >= 0)
            cbSuiviChange();
    } else {
        BtCreer->setText(FromFiche == kTimeAnalyser ? QStringLiteral("Ajouter les individus")
                                                    : QStringLiteral("Filtrer la liste"));
        cbSuivi->setCurrentIndex(-1);
        cbSuivi->setFocus();
    }
    // The button is as wide as its caption of the mode.
    BtCreer->setMaximumWidth(QWIDGETSIZE_MAX);
    BtCreer->setMinimumWidth(BtCreer->fontMetrics().horizontalAdvance(BtCreer->text()) + 48);
    layout()->activate();
    // Opened without a caller it has nobody to apply its query for.
    BtCreer->setEnabled(FromFiche == kTimeAnalyser || (FromFiche == kFilterList && Fiche));
}

// QTemp is shared by the loaders, the pick lists and addIndividuals, so each use closes it before
// and after. The type number goes into the item data, where findData and currentData look for it.
void TFAM018C::loadTypes()
{
    const QSignalBlocker quiet(cbSuivi);
    cbSuivi->clear();
    QTemp->close();
    QTemp->setSql(QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 900 "
                                 "order by ORDER_REF_SP, LIBELLE_REF_SP"));
    QTemp->open();
    for (QTemp->first(); !QTemp->eof(); QTemp->next())
        cbSuivi->addItem(QTemp->field(1)->asString(), QTemp->field(0)->asInteger());
    QTemp->close();
}

// Rebuilds m_type from nothing. The label is read from cbSuivi, so the type has to be the current
// entry when this is called. Child items are loaded along with the top-level ones.
void TFAM018C::loadType(int number)
{
    m_type = TConditionSql::Type{};
    m_type.number = number;
    m_type.label = cbSuivi->currentText();
    QTemp->close();
    QTemp->setSql(QStringLiteral("select NUM_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, NUM_PARENT_MOD_DON, "
                                 "NUM_CAT_REF_MOD_DON, ORDER_MOD_DON from REF_MODELE_DON "
                                 "where ACTIVITE_MOD_DON = :TYPE order by ORDER_MOD_DON"));
    QTemp->setParam(QStringLiteral("TYPE"), number);
    QTemp->open();
    for (QTemp->first(); !QTemp->eof(); QTemp->next())
        m_type.items << TConditionSql::Item{QTemp->field(0)->asInteger(), QTemp->field(1)->asString(),
                                            QTemp->field(2)->asString(),  QTemp->field(3)->asInteger(),
                                            QTemp->field(4)->asInteger(), QTemp->field(5)->asInteger()};
    QTemp->close();
}

void TFAM018C::cbSuiviChange()
{
    if (cbSuivi->currentIndex() < 0)
        return;
    memoSQL->clear();
    conditions->grid()->setEnabled(true);
    loadType(cbSuivi->currentData().toInt());
    conditions->clear();
    m_invalidRows.clear();
    if (FromFiche == kTimeAnalyser) {
        CodeSQL = TConditionSql::assistantStartingSql(m_type.number).split(u'\n');
        memoSQL->setText(CodeSQL.join(u'\n'));
    }
}

// Answers the grid for the cell being edited. Operators and values depend on the label already in
// the row, so a row without one gets no operators; a date-like row gets no value list, and before
// a type is chosen the lists are empty.
QStringList TFAM018C::pickList(const QString& fieldName)
{
    if (!m_type.number)
        return {};
    const QString label = conditions->value(TConditionGrid::DONNEE);
    if (fieldName == TConditionGrid::DONNEE)
        return TConditionSql::assistantCatalogue(m_type, FromFiche == kTimeAnalyser);
    const std::optional<TConditionSql::Item> item = TConditionSql::topLevelItemOfLabel(m_type, label);
    if (fieldName == TConditionGrid::OPERATEUR)
        return label.isEmpty() ? QStringList() : TConditionSql::assistantOperators(label, item);
    if (fieldName == TConditionGrid::VALEUR && !dateLikeRow())
        return valuesOf(TConditionSql::assistantValueStatement(m_type, label));
    return {};
}

bool TFAM018C::dateLikeRow() const
{
    const QString label = conditions->value(TConditionGrid::DONNEE);
    if (label.isEmpty())
        return false;
    return TConditionSql::isDateLike(label, TConditionSql::topLevelItemOfLabel(m_type, label));
}

QStringList TFAM018C::valuesOf(const QString& statement)
{
    QStringList values;
    if (statement.isEmpty())
        return values;
    QTemp->close();
    QTemp->setSql(statement);
    QTemp->open();
    QTemp->fetchAll();
    for (QTemp->first(); !QTemp->eof(); QTemp->next())
        values << QTemp->field(0)->asString();
    QTemp->close();
    return values;
}

// Gives nothing both when no row matches and when the first column of the match is null, so
// callers treat the two alike. The value is bound as a parameter, so a name with a quote in it
// needs no escaping.
std::optional<qint64> TFAM018C::lookupNumber(const QString& statement, const QVariant& value)
{
    trData->ensureStarted();
    db::Statement lookup(trData->database(), trData);
    lookup.prepare(statement);
    lookup.setParam(0, value);
    lookup.execute();
    if (!lookup.fetch() || lookup.isNull(0))
        return std::nullopt;
    return lookup.value(0).toLongLong();
}

TConditionSql::Lookups TFAM018C::lookups()
{
    TConditionSql::Lookups lookups;
    lookups.adviser = [this](const QString& name) {
        return lookupNumber(QStringLiteral("select first 1 NUM_CONS from V_GEN_CONSEILLER "
                                           "where FULL_NOM_CONS = :NOM and VISU_LOGGIN_CONS = 1"),
                            name);
    };
    lookups.endReason = [this](const QString& label) {
        return lookupNumber(QStringLiteral("select first 1 NUM_REF_SP from REF_SP "
                                           "where LIBELLE_REF_SP = :LABEL and NUM_CAT_REF_SP = 910"),
                            label);
    };
    lookups.reference = [this](int category, const QString& label) {
        return lookupNumber(TConditionSql::referenceLookupStatement(category), label);
    };
    return lookups;
}

// In the list mode the conditions are written against mCurrentview; otherwise they select
// individuals, and labels are resolved to numbers through lookups. The rows reported invalid are
// kept for refuseInvalidRows.
void TFAM018C::EcritSQL()
{
    if (!m_type.number)
        return;
    const QList<TConditionSql::AssistantRow> rows = conditions->assistantRows();
    const TConditionSql::Result result = FromFiche == kFilterList
        ? TConditionSql::assistantFollowUpSql(rows, m_type, mCurrentview)
        : TConditionSql::assistantIndividualsSql(rows, m_type, lookups());
    m_invalidRows = result.invalidRows;
    CodeSQL = result.text.split(u'\n');
    memoSQL->setText(result.text);
}

bool TFAM018C::refuseInvalidRows()
{
    if (m_invalidRows.isEmpty())
        return false;
    ui::messages().warning(TConditionSql::invalidRowMessage(m_invalidRows));
    return true;
}

// With 10 found and 3 duplicates it reports 7 added and 3 already in the list; without duplicates
// only the first figure is given.
QString TFAM018C::addedNotice(int found, int duplicates)
{
    if (duplicates > 0)
        return QString::number(found - duplicates) + QStringLiteral(" personnes ont été ajoutées à la liste,\r\n")
            + QString::number(duplicates)
            + QStringLiteral(" personnes n'ont pas pu être ajoutées car elle étaient déjà dans la liste");
    return QString::number(found) + QStringLiteral(" personnes ont été ajoutées à la liste\r\n");
}

QString TFAM018C::addIndividuals()
{
    // The box's query is whatever the user left there: it only reads.
    QTemp->close();
    QTemp->setSql(memoSQL->text());
    QTemp->open();
    QTemp->fetchAll();
    // The text has to return a NUM_INDIV column. The numbers are collected before trWrite starts,
    // so a query that fails leaves the selection untouched.
    QList<qint64> found;
    for (QTemp->first(); !QTemp->eof(); QTemp->next())
        found << QTemp->fieldByName(QStringLiteral("NUM_INDIV"))->asLargeInt();
    QTemp->close();
    int duplicates = 0;
    trWrite->start();
    try {
        // Numbers already in the selection, plus those inserted below. With 7 present and 5, 7, 5
        // found, the first 5 is inserted, then 7 and the second 5 count as duplicates, which gives
        // 1 added and 2 refused.
        QSet<qint64> present;
        {
            db::Statement existing(trWrite->database(), trWrite);
            existing.prepare(QStringLiteral("select NUM_TPS_REF from STAT_TPS_REF where NUM_CAT_TPS_REF = 4"));
            existing.execute();
            while (existing.fetch())
                present.insert(existing.value(0).toLongLong());
        }
        db::Statement insert(trWrite->database(), trWrite);
        insert.prepare(QStringLiteral("insert into STAT_TPS_REF (NUM_CAT_TPS_REF, NUM_TPS_REF) values (4, :NUM)"));
        for (qint64 number : found) {
            if (present.contains(number)) {
                ++duplicates;
                continue;
            }
            insert.setParam(0, number);
            insert.execute();
            present.insert(number);
        }
        trWrite->commit();
    } catch (...) {
        // All or nothing: an error on one insert takes back those before it, and the exception
        // goes on to the caller, so the dialog is not accepted.
        trWrite->rollback();
        throw;
    }
    return addedNotice(int(found.size()), duplicates);
}

void TFAM018C::BtCreerClick()
{
    // The row still being typed must reach the grid's data first, otherwise it would be absent
    // from the check and from the query.
    conditions->postPending();
    if (refuseInvalidRows())
        return;
    if (FromFiche == kTimeAnalyser) {
        if (!m_type.number)
            return;
        ui::messages().information(addIndividuals());
        accept();
        return;
    }
    if (FromFiche != kFilterList || !Fiche || !m_type.number)
        return;
    // Replaces the SQL of the caller's own query and reopens it. accept comes last, so if the
    // opening throws, the dialog stays with the text still in the box.
    db::Query& list = Fiche->followUpListQuery();
    list.close();
    list.setSql(TConditionSql::followUpListStatement(mCurrentview, m_type.number, memoSQL->text()).split(u'\n'));
    list.open();
    accept();
}

void TFAM018C::BtAnnulClick()
{
    reject();
}

// accept and reject both end here, so the transactions are closed on either way out. CodeSQL is
// emptied, so a caller cannot read it after the dialog has ended.
void TFAM018C::done(int result)
{
    trData->endWithDefaultAction();
    trWrite->endWithDefaultAction();
    CodeSQL.clear();
    TRUOForm::done(result);
}

bool TFAM018C::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memoSQL && event->type() == QEvent::FocusIn)
        conditions->postPending();
    return TRUOForm::eventFilter(watched, event);
}
