/*
 * Shows the follow-ups of one type in a grid, with the type's attribute values joined in as
 * further columns, and lets them be edited together. Choosing a type, changing tab or dropping a
 * filter leads to Reload, which passes to LoadType to read the type's items, build the statement
 * and columns and run the search. Edit mode locks the listed follow-ups and moves the grid to an
 * in-memory copy; leaving it writes the copy back unless cancelled, frees the locks and reloads.
 * m_editMode tells the handlers which of the two data sets the grid is on, and Activite holds the
 * loaded type.
 */
#include "modules/dossiers/UAM024H.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UStringClean.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/RecordmarkList.h"
#include "modules/dossiers/UAM018C.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/transaction.h"
#include "platform/job/local_job.h"
#include "platform/job/progress.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kNumSuiv = QStringLiteral("NUM_SUIV");

TFormServices* formServices()
{
    return TFormKit::services();
}

// Runs work as a job under its progress dialog, the windows painted meanwhile.
void runAsJob(const QString& title, QWidget* parent, const std::function<void(job::Progress&)>& work)
{
    // The job refers to work and to the caller's variables by reference; waiting for its end below
    // keeps them alive for as long as it runs.
    job::LocalJob job([&](job::Progress& progress) { work(progress); });
    ui::JobProgressDialog dialog(&job, title, parent);
    dialog.setMinimumDuration(300);
    job.start();
    job.waitForFinished();
    // An error raised inside the work is thrown again here, so the caller meets it as if it had
    // called the work directly.
    if (job.status() == job::Job::Status::Failed)
        job.rethrowError();
}

// The header columns of the grid: field, title, width (0 the default), colour.
enum class Tint { None, ButtonFace, Info };
// The order matters: buildColumns freezes the first three columns, so the two numbers and the name
// stay in view while the attributes scroll.
const struct {
    const char* field;
    const char* title;
    int width;
    Tint tint;
    bool editable;
} kHeaderColumns[] = {
    {"NUM_SUIV", "N°Suivi", 30, Tint::ButtonFace, false},
    {"NUM_ADM_SUIV", "N°Adm.", 75, Tint::ButtonFace, false},
    {"NOM_INDIV_SUIV", "Nom", 155, Tint::Info, false},
    {"NUM_INDIV_SUIV", "N°Indiv", 30, Tint::Info, false},
    {"DATE_DEB_SUIV", "Début suiv.", 0, Tint::None, true},
    {"DATE_FIN_SUIV", "Fin suiv.", 0, Tint::None, true},
    {"LIB_MOTIF_FIN_SUIV", "Motif de fin de suivi", 100, Tint::None, true},
    {"NOM_CONS_SUIV", "Conseiller", 175, Tint::None, true},
};

} // namespace

TFAM024H::TFAM024H(QWidget* parent) : TFMainLstData(parent)
{
    const TFormKit kit(this);
    // The list only reads, whatever the query assistant's filter text says;
    // the edit mode writes in transactions of its own.
    trData->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    gridData->SetRowColored(0);
    mCurrentView = viewOfTab(0);

    TabEch = own(new QTabBar(panForm));
    TabEch->setObjectName(QStringLiteral("TabEch"));
    TabEch->setExpanding(false);
    // Adding the first tab already selects it and emits currentChanged. The signal is connected
    // further down, so that building the window does not start a Reload.
    TabEch->addTab(QStringLiteral("Suivis en cours"));
    TabEch->addTab(QStringLiteral("Suivis terminés"));
    TabEch->addTab(QStringLiteral("Tous les suivis"));
    ToolBarEdit = own(new QToolBar(panForm));
    ToolBarEdit->setObjectName(QStringLiteral("ToolBarEdit"));
    acModif = ToolBarEdit->addAction(QStringLiteral("Modifier les données"));
    acModif->setObjectName(QStringLiteral("acModif"));
    acModif->setCheckable(true);
    acAnnuler = ToolBarEdit->addAction(QStringLiteral("Annuler les modifications"));
    acAnnuler->setObjectName(QStringLiteral("acAnnuler"));
    acAnnuler->setVisible(false);
    acLot = ToolBarEdit->addAction(QStringLiteral("Modification par lot"));
    acLot->setObjectName(QStringLiteral("acLot"));
    acFiltre = ToolBarForm->addAction(QStringLiteral("Filtrer par requête"));
    acFiltre->setObjectName(QStringLiteral("acFiltre"));
    acFiltre->setCheckable(true);
    if (auto* content = qobject_cast<QVBoxLayout*>(panForm->layout())) {
        // Both widgets are inserted at the grid's current index, and the first insertion pushes
        // the grid down: the tabs end on top, then the edit bar, then the grid.
        content->insertWidget(content->indexOf(gridData), TabEch);
        content->insertWidget(content->indexOf(gridData), ToolBarEdit);
    }

    memCopy = own(new db::MemTable(this));
    memCopy->setObjectName(QStringLiteral("memCopy"));
    DSCopy = own(new db::DataSource(this));
    DSCopy->setDataSet(memCopy);

    edDate = new QLineEdit;
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setInputMask(QStringLiteral("99/99/0000;_"));
    // The overlay's column is a raw grid column and must be converted before it indexes Columns();
    // a result outside the range has no data column. The date editor is wanted only in edit mode
    // and only on a date column.
    dateOverlay = new ui::CellOverlay(gridData, edDate, [this](int col, int) {
        if (!m_editMode)
            return false;
        const int dataCol = gridData->RawToDataColumn(col);
        if (dataCol < 0 || dataCol >= gridData->Columns().Count())
            return false;
        return isDateColumn(gridData->Columns()[dataCol]->FieldName());
    });
    connect(dateOverlay, &ui::CellOverlay::placedOnCell, this, [this] {
        if (db::Field* field = gridData->SelectedField())
            edDate->setText(field->asString());
    });
    connect(edDate, &QLineEdit::editingFinished, this, [this] {
        db::Field* field = gridData->SelectedField();
        if (!m_editMode || !field || !isDateColumn(field->fieldName()))
            return;
        // The mask's slashes remain in the text even when nothing is typed, so a text without a
        // digit counts as no date.
        static const QRegularExpression digit(QStringLiteral("\\d"));
        const QString text = edDate->text().contains(digit) ? edDate->text() : QString();
        // Leaving an unchanged cell must not put the copy's row into edit state.
        if (field->asString() == text)
            return;
        if (!memCopy->isEditing())
            memCopy->edit();
        field->setValue(text);
    });

    connect(TabEch, &QTabBar::currentChanged, this, [this](int tab) { TabEchChange(tab); });
    connect(acModif, &QAction::toggled, this, [this](bool on) { acModifToggled(on); });
    connect(acAnnuler, &QAction::triggered, this, [this] { acAnnulerClick(); });
    connect(acLot, &QAction::triggered, this, [this] { acLotClick(); });
    connect(acFiltre, &QAction::toggled, this, [this](bool on) { acFiltreToggled(on); });
    // The list's own buttons go through this window: they leave the query filter first.
    disconnect(btAvancee, nullptr, this, nullptr);
    connect(btAvancee, &QToolButton::clicked, this, [this] { btAvanceeClickEx(); });
    disconnect(btNoFiltre, nullptr, this, nullptr);
    connect(btNoFiltre, &QToolButton::clicked, this, [this] { btNoFiltreClickEx(); });
    disconnect(btSearch, nullptr, this, nullptr);
    connect(btSearch, &QToolButton::clicked, this, [this] {
        // Unchecking runs acFiltreToggled, which reloads the type's plain list; the click
        // therefore ends the query filter and does not search as well.
        if (acFiltre->isChecked()) {
            acFiltre->setChecked(false);
            return;
        }
        btSearchClick();
    });
    // Typing unchecks the filter button silently, otherwise the first key would trigger a Reload.
    // textEdited reports user input only, so the clear() in btNoFiltreClickEx does not come
    // through here.
    connect(edSearch, &QLineEdit::textEdited, this, [this] {
        if (acFiltre->isChecked()) {
            const QSignalBlocker quiet(acFiltre);
            acFiltre->setChecked(false);
        }
    });
    gridData->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn* column) {
        if (column)
            titleClick(column->FieldName());
    };
    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] {
        if (!m_switching)
            Reload();
    });
    TFormKit::addHandler(QActivite->events.afterOpen, [this](db::DataSet&) { typesAfterOpen(); });
    TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet&) { QDataAfterOpenEx(); });
    setListOptions(false);
    // No type is loaded yet. Reload enables the batch and filter actions once there is one;
    // acModif waits for the check of rights in QDataAfterOpenEx.
    acModif->setEnabled(false);
    acLot->setEnabled(false);
    acFiltre->setEnabled(false);
}

TFAM024H::~TFAM024H()
{
    // Covers a window destroyed without FormClose; after a normal close the list of locks is
    // already empty and this does nothing.
    releaseLocks();
}

QString TFAM024H::viewOfTab(int tab)
{
    // Tab 0 and any index without a case of its own, such as -1, fall to the view of the running
    // follow-ups.
    switch (tab) {
    case 1: return QStringLiteral("V_GEN_SUIV_ENTETE_PAS");
    case 2: return QStringLiteral("V_GEN_SUIV_ENTETE_ALL");
    default: return QStringLiteral("V_GEN_SUIV_ENTETE_EC");
    }
}

// Type 12 joins the view to "ATTR_12" on the follow-up number, and a follow-up without a row there
// is not listed. Table names cannot be bound as parameters, so they are quoted as identifiers.
QStringList TFAM024H::statement(const QString& view, int type)
{
    const QString v = db::quoteIdentifier(view);
    return {QStringLiteral("select * from ") + v + QStringLiteral(" inner join  ")
                + db::quoteIdentifier(QStringLiteral("ATTR_") + QString::number(type)) + QStringLiteral(" ATTR on ") + v
                + QStringLiteral(".NUM_SUIV_ET=ATTR.NUM_SUIV"),
            QStringLiteral("ORDER BY NOM_INDIV_SUIV")};
}

void TFAM024H::FormShow()
{
    TFMainLstData::FormShow();
    mFieldAct.clear();
}

// Ends edit mode directly and not through leaveEditMode, which would save the copy and reload a
// list that is about to close.
void TFAM024H::FormClose()
{
    if (m_editMode) {
        // Closing keeps nothing of the copy but never leaves a lock behind.
        m_editMode = false;
        memCopy->close();
    }
    releaseLocks();
    TFMainLstData::FormClose();
}

void TFAM024H::typesAfterOpen()
{
    // Only the types the user may see, with no entry for every type.
    const QSignalBlocker quiet(cbActivite);
    const int all = cbActivite->findText(QStringLiteral("Toutes activités..."));
    if (all >= 0)
        cbActivite->removeItem(all);
    // The user starts with no type chosen. The blocker above covers this and the removal, since
    // either could change the combo's text and start a Reload.
    cbActivite->setCurrentIndex(-1);
}

// The combo is changed silently so that the type is loaded once, by the Reload at the end. A name
// that is not in the list is tried as text, which an editable combo accepts and another ignores.
void TFAM024H::ChangeAct(const QString& mACT)
{
    const int index = cbActivite->findText(mACT);
    {
        const QSignalBlocker quiet(cbActivite);
        if (index >= 0)
            cbActivite->setCurrentIndex(index);
        else
            cbActivite->setCurrentText(mACT);
    }
    Reload();
}

QString TFAM024H::typeLabel() const
{
    return cbActivite->currentText();
}

void TFAM024H::Reload()
{
    // The button is unchecked silently because its signal would call leaveEditMode a second time.
    // leaveEditMode clears m_editMode before it calls Reload again, so the second pass goes on to
    // load the list.
    if (m_editMode) {
        const QSignalBlocker quiet(acModif);
        acModif->setChecked(false);
        leaveEditMode();
        return; // leaving reloads
    }
    cbActiviteChange();
    mFieldAct.clear(); // the join already keeps the rows of the type
    if (mActivite < 0) {
        // No type: nothing to edit, filter or change by batch.
        QData->close();
        gridData->Columns().Clear();
        acModif->setEnabled(false);
        acLot->setEnabled(false);
        acFiltre->setEnabled(false);
        return;
    }
    acLot->setEnabled(true);
    acFiltre->setEnabled(true);
    LoadType(mActivite);
    const QString caption = mCaption.isEmpty() ? windowTitle() : mCaption;
    // Only the part of the caption after the colon is kept: "X : Suivis" gives " Suivis". Without
    // a colon indexOf returns -1, and mid(0) keeps the whole caption.
    ToolBarForm->setWindowTitle(QStringLiteral("  ") + caption.mid(caption.indexOf(u':') + 1) + u' ' + typeLabel());
}

// Collects what the columns need for one type: its top-level items other than "Tableau", their
// choices, the end reasons and the advisers. The items' order becomes the order of the columns. An
// item whose VISIBLE_DON is null or not 1 stays in m_items but gets no column.
void TFAM024H::readItems(int type)
{
    m_items.clear();
    m_endReasons.clear();
    m_advisers.clear();
    // One query object serves all the reads in turn, so each result is closed before the next
    // statement or parameter is set. The choices can be read only after the item loop has
    // finished.
    db::Query query(trData->database(), trData);
    query.setSql(QStringLiteral("select NUM_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, VISIBLE_DON from REF_MODELE_DON "
                                "where ACTIVITE_MOD_DON = :T and NUM_PARENT_MOD_DON is null and "
                                "TYPE_MOD_DON <> 'Tableau' order by ORDER_MOD_DON, LIB_MOD_DON"));
    query.setParam(0, type);
    query.open();
    for (; !query.eof(); query.next())
        m_items.append({query.field(0)->asInteger(),
                        query.field(1)->asString(),
                        query.field(2)->asString(),
                        !query.field(3)->isNull() && query.field(3)->asInteger() == 1,
                        {}});
    query.close();
    query.setSql(QStringLiteral("select LIB_MOD_DON_CH from REF_MODELE_DON_CHOIX where NUM_MOD_DON_CH = :N "
                                "order by ORDER_MOD_DON_CH"));
    for (Item& item : m_items) {
        query.setParam(0, item.number);
        query.open();
        for (; !query.eof(); query.next())
            item.choices << query.field(0)->asString();
        query.close();
    }
    query.setSql(QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 910 order by ORDER_REF_SP"));
    query.open();
    for (; !query.eof(); query.next())
        m_endReasons << query.field(0)->asString();
    query.close();
    query.setSql(QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER order by FULL_NOM_CONS"));
    query.open();
    for (; !query.eof(); query.next())
        m_advisers << query.field(0)->asString();
    query.close();
}

void TFAM024H::LoadType(int type)
{
    // The frozen columns are released before the columns are cleared and rebuilt; buildColumns
    // freezes three again at its end.
    gridData->SetFrozenCols(0);
    // This transaction is opened for reading only, so the rollback loses nothing.
    if (trData->active())
        trData->rollback();
    readItems(type);
    // Must be set before the search opens QData: QDataAfterOpenEx builds the name of the right
    // from it and does nothing while it is negative.
    Activite = type;
    QData->close();
    QData->setSql(statement(mCurrentView, type));
    // The search box looks in the grid's columns: those of this type, before it runs.
    buildColumns(false);
    Search(QString(), true);
    acAnnuler->setVisible(false);
}

void TFAM024H::QDataAfterOpenEx()
{
    if (m_editMode || Activite < 0)
        return;
    const QString right = QStringLiteral("SUIV_") + QString::number(Activite);
    TFormServices* services = formServices();
    // Level 1 of the right, "SUIV_5" for type 5, lets the user see the list and level 2 lets him
    // change it. Without form services both are refused and the grid is hidden.
    const auto allowed = [&](int level) { return services && services->AllowAccess(right, level); };
    if (!allowed(1)) {
        gridData->setVisible(false);
        return;
    }
    gridData->setVisible(true);
    if (!allowed(2)) {
        acModif->setEnabled(false);
        ui::messages().information(NoRightText);
    } else {
        acModif->setEnabled(true);
        QString label;
        if (!QData->isEmpty())
            label = QData->fieldByName(QStringLiteral("LIB_ACT_SUIV"))->asString();
        // No separator is added after resourcesFolder, so the folder must end with one. The label
        // is read from the current row and stays empty for an empty list.
        ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Suivi/") + strRemovePonct(label) + u'/';
    }
    ParamName = QStringLiteral("V_NUM_SUIVI");
    ParamFieldName = kNumSuiv;
}

// Decides where the date editor appears and which fields it may write. An attribute field is named
// after its item, so item 42 of kind "Date" makes "C_42" a date column.
bool TFAM024H::isDateColumn(const QString& fieldName) const
{
    if (fieldName == QStringLiteral("DATE_DEB_SUIV") || fieldName == QStringLiteral("DATE_FIN_SUIV"))
        return true;
    for (const Item& item : m_items)
        if (item.kind == QStringLiteral("Date") && fieldName == QStringLiteral("C_") + QString::number(item.number))
            return true;
    return false;
}

void TFAM024H::setListOptions(bool editing)
{
    // Cell editing and row selection are exchanged as a pair: the copy is edited cell by cell, the
    // list is used by whole rows, which acLotClick collects.
    TDBGridOptions options = gridData->Options();
    if (editing) {
        options += dgEditing;
        options -= dgRowSelect;
    } else {
        options -= dgEditing;
        options += dgRowSelect;
        options += dgAlwaysShowSelection;
    }
    gridData->SetOptions(options);
}

// Relies on readItems having run for this type, as the pick lists and attribute columns come from
// its lists. It runs once for the list and again with editing set for the copy.
void TFAM024H::buildColumns(bool editing)
{
    TDBGGridColumns& columns = gridData->Columns();
    columns.Clear();
    const QColor buttonFace = palette().color(QPalette::Button);
    const QColor info(0xFF, 0xFF, 0xE1);
    for (const auto& header : kHeaderColumns) {
        TDBGColumn* column = columns.Add();
        column->setFieldName(QLatin1String(header.field));
        column->Title()->SetCaption(QString::fromUtf8(header.title));
        if (header.width > 0)
            column->SetWidth(header.width);
        if (header.tint == Tint::ButtonFace)
            column->setColor(buttonFace);
        else if (header.tint == Tint::Info)
            column->setColor(info);
        // The row's key and the administrative number are never written back.
        column->SetReadOnly(!header.editable);
        if (QLatin1String(header.field) == QLatin1String("LIB_MOTIF_FIN_SUIV"))
            column->PickList() = m_endReasons;
        else if (QLatin1String(header.field) == QLatin1String("NOM_CONS_SUIV"))
            column->PickList() = m_advisers;
    }
    for (const Item& item : m_items) {
        if (!item.visible)
            continue;
        TDBGColumn* column = columns.Add();
        column->setFieldName(QStringLiteral("C_") + QString::number(item.number));
        column->Title()->SetCaption(item.label);
        if (item.kind == QStringLiteral("Texte"))
            column->SetWidth(120);
        if (!item.choices.isEmpty())
            column->PickList() = item.choices;
        if (item.kind == QStringLiteral("Oui/Non")) {
            // A "Oui/Non" checkbox works with the texts "1" and "0" on the copy but with the
            // integers 1 and 0 on the query, so the columns are rebuilt when the grid changes its
            // source.
            column->Checkbox()->setValueTrue(editing ? QVariant(QStringLiteral("1")) : QVariant(1));
            column->Checkbox()->setValueFalse(editing ? QVariant(QStringLiteral("0")) : QVariant(0));
            column->Checkbox()->setActive(true);
        }
    }
    gridData->SetFrozenCols(3);
}

void TFAM024H::TabEchChange(int tab)
{
    if (m_editMode) {
        ui::messages().warning(FinishEditText);
        const QSignalBlocker quiet(TabEch);
        TabEch->setCurrentIndex(TabEch->currentIndex() == tab ? 0 : TabEch->currentIndex());
        return;
    }
    // The view is set first because LoadType builds its statement from it.
    mCurrentView = viewOfTab(tab);
    Reload();
}

void TFAM024H::titleClick(const QString& fieldName)
{
    if (m_editMode) {
        ui::messages().information(NoSortText);
        return;
    }
    gridDataTitleBtnClick(fieldName);
}

void TFAM024H::RefreshData()
{
    // A refresh is ignored here because Reload would end edit mode and save the copy.
    if (m_editMode)
        return;
    TFMainLstData::RefreshData();
    Reload();
}

void TFAM024H::btDetailClick()
{
    TFMainLstData::btDetailClick();
    if (m_editMode)
        return;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !QData->active() || QData->isEmpty())
        return;
    const int number = QData->fieldByName(kNumSuiv)->asInteger();
    main->CreateUAM024F(number, this, QString::number(number), -1);
}

void TFAM024H::acModifToggled(bool on)
{
    if (on) {
        // When edit mode is refused the button goes back silently. In the other branch, the test
        // of m_editMode keeps an uncheck from saving when no copy was ever opened.
        if (!enterEditMode()) {
            const QSignalBlocker quiet(acModif);
            acModif->setChecked(false);
        }
    } else if (m_editMode) {
        leaveEditMode();
    }
}

bool TFAM024H::enterEditMode()
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !QData->active() || QData->isEmpty() || Activite < 0)
        return false;
    // The rows must all be fetched before they are counted and walked, or the later ones would be
    // neither locked nor copied.
    QData->fetchAll();
    QList<int> numbers;
    numbers.reserve(QData->recordCount());
    {
        // The walk moves the query's cursor, so the user's row is remembered and restored, with
        // the grid kept from following meanwhile.
        const db::Bookmark place = QData->bookmark();
        QData->disableControls();
        for (QData->first(); !QData->eof(); QData->next())
            numbers << QData->fieldByName(kNumSuiv)->asInteger();
        QData->gotoBookmark(place);
        QData->enableControls();
    }
    bytype::LockOutcome outcome;
    runAsJob(LockingText, this, [&](job::Progress& progress) {
        const qint64 total = numbers.size();
        outcome = bytype::lockAll(*main, numbers, [&](int done) {
            progress.setProgress(done, total);
            return !progress.cancelRequested();
        });
    });
    // A refused lock names the follow-up and its holder. Any other outcome that is not ok, such as
    // the user cancelling, ends without a message.
    if (outcome.refusedNumber >= 0) {
        ui::messages().warning(bytype::lockRefusedText(outcome.refusedNumber, outcome.holder));
        return false;
    }
    if (!outcome.ok())
        return false;
    // From here on this window has locks to give back, through leaveEditMode, FormClose or the
    // destructor.
    m_locks = outcome.taken;
    m_editMode = true;
    acAnnuler->setVisible(true);
    acLot->setVisible(false);
    // The copy is filled before the grid is moved to it. The layout returned is kept because
    // saveCopy needs it to write the same copy back.
    m_layout = bytype::makeCopy(*QData, *memCopy);
    gridData->SetDataSource(DSCopy);
    setListOptions(true);
    buildColumns(true);
    // The query filter and the view tabs both lead to reloading the list, so they are hidden while
    // the copy is open.
    ToolBarForm->setVisible(false);
    TabEch->setVisible(false);
    ui::messages().information(EditNoticeText);
    ToolBarForm->setWindowTitle(QStringLiteral(" Modification : Données attributaires ") + typeLabel());
    return true;
}

void TFAM024H::leaveEditMode()
{
    acAnnuler->setVisible(false);
    acLot->setVisible(true);
    edDate->hide();
    // The row being typed is posted first, otherwise its last changes would be missing from the
    // copy that is saved.
    if (memCopy->active() && memCopy->isEditing())
        memCopy->post();
    // Cleared even when nothing is saved, so that a cancelled edit does not report the failure of
    // an earlier save.
    m_lastSave = {};
    if (!noSave) {
        db::Database* database = trData->database();
        const bytype::HeaderLookups lookups = bytype::HeaderLookups::read(*database);
        runAsJob(SavingText, this, [&](job::Progress& progress) {
            const qint64 total = memCopy->recordCount();
            m_lastSave = bytype::saveCopy(*database, Activite, m_layout, *memCopy, lookups, [&](int done) {
                progress.setProgress(done, total);
                // Either the watcher or the user's cancel stops the save, by returning false to
                // saveCopy.
                if (saveWatch && !saveWatch(done))
                    return false;
                return !progress.cancelRequested();
            });
        });
    }
    // The request to discard holds for one exit only; the next edit saves again.
    noSave = false;
    m_editMode = false;
    // The locks are kept until the save has ended, so the rows stay reserved while they are
    // written.
    releaseLocks();
    TabEch->setVisible(true);
    ToolBarForm->setVisible(true);
    // The grid returns to the query before the copy under it is closed.
    gridData->SetDataSource(DSData);
    memCopy->close();
    setListOptions(false);
    Reload();
    if (QData->active())
        QData->first();
    // The result is told last, when the list is back on screen. A failed row takes precedence over
    // a cancel, and a negative number means that no row failed.
    if (m_lastSave.failedNumber >= 0)
        ui::messages().error(bytype::saveFailedText(m_lastSave.failedNumber, m_lastSave.error));
    else if (m_lastSave.cancelled)
        ui::messages().warning(bytype::saveCancelledText(m_lastSave.saved));
}

void TFAM024H::releaseLocks()
{
    if (m_locks.isEmpty())
        return;
    // The list is emptied before unlocking, so a second call, for instance from the destructor
    // after FormClose, finds nothing left to release.
    const QList<int> held = std::exchange(m_locks, {});
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        bytype::unlockAll(*main, held);
}

void TFAM024H::acAnnulerClick()
{
    // Must be set before the button is unchecked: the toggle runs leaveEditMode at once, and that
    // reads the flag.
    noSave = true;
    acModif->setChecked(false);
}

void TFAM024H::acLotClick()
{
    if (m_editMode || Activite < 0)
        return;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    // Gathers the numbers of the marked rows, or of the current row when none is marked; an empty
    // list passes no number. Visiting the bookmarks moves the cursor, so the place is restored
    // before the current row is read.
    QStringList selected;
    if (QData->active() && !QData->isEmpty()) {
        TRecordmarkList& rows = gridData->SelectedRows();
        const db::Bookmark place = QData->bookmark();
        for (int i = 0; i < rows.Count(); ++i)
            if (QData->gotoBookmark(rows.Items(i)))
                selected << QData->fieldByName(kNumSuiv)->asString();
        QData->gotoBookmark(place);
        if (selected.isEmpty())
            selected << QData->fieldByName(kNumSuiv)->asString();
    }
    // The condition is handed to the batch window only while a filter is in force, and the same
    // answer decides whether to search again after the reload.
    const bool filtered = btNoFiltre->isEnabled() && !mWhere.isEmpty();
    main->CreateUAM024M(Activite, selected, mCurrentView, filtered ? mWhere : QString());
    if (trData->active())
        trData->commit();
    Reload();
    if (filtered)
        Search(mWhere, false);
}

void TFAM024H::acFiltreToggled(bool on)
{
    // Dropping the filter means rebuilding the type's own statement, which Reload does.
    if (!on) {
        Reload();
        return;
    }
    if (Activite < 0 || m_editMode) {
        // The button is put back silently, as its signal would start a Reload.
        const QSignalBlocker quiet(acFiltre);
        acFiltre->setChecked(false);
        return;
    }
    {
        // The assistant is given this window, the view and the type, and exec() holds this method
        // until it closes.
        TFAM018C assistant(this);
        assistant.FromFiche = QStringLiteral("24H");
        assistant.mCurrentview = mCurrentView;
        assistant.SUIVI = Activite;
        assistant.Fiche = this;
        assistant.exec();
    }
    if (trData->active())
        trData->commit();
    // QData is reopened directly and not through Reload, which would replace its statement with
    // the type's plain one.
    QData->close();
    QData->open();
}

void TFAM024H::btAvanceeClickEx()
{
    // The condition is asked for on the unfiltered list. If none is given, the list stays
    // unfiltered.
    btNoFiltreClickEx();
    if (!advancedSearch || !QData->active())
        return;
    const QString condition = advancedSearch(*QData, UseAliases);
    if (condition.isEmpty())
        return;
    Search(condition, false);
    // Set only now because the reset at the top clears the condition and disables the button.
    mWhere = condition;
    btNoFiltre->setEnabled(true);
}

void TFAM024H::btNoFiltreClickEx()
{
    mWhere.clear();
    edSearch->clear();
    gridData->setEnabled(false);
    if (acFiltre->isChecked()) {
        // Unchecked silently, since the Reload below already does what the signal would start.
        const QSignalBlocker quiet(acFiltre);
        acFiltre->setChecked(false);
    }
    Reload();
    btNoFiltre->setEnabled(false);
    gridData->setEnabled(true);
}
