/*
 * Drives a window that edits one record, from locking and loading to saving and closing. SetParam
 * names the window and takes its lock, then SetData binds the key, opens QDetail in trDetail and
 * remembers the key and the parent list. SaveData posts every query, commits, and either closes
 * the window or calls SetData again with the key now held. FormClose rolls back what was not
 * committed, releases the locks and may refresh the list. LockData and HideData restrict the
 * window when another holder or a missing right forbids editing or viewing.
 */
#include "core/framework/UMainDetData.h"

#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportWindowMenus.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UFormTabs.h"
#include "core/framework/UListTools.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UReportBlockRole.h"
#include "grid/BMDBGrid.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_rich_edit.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"
#include "platform/ui/spell_highlighter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace {

TFormServices* services()
{
    return TFormKit::services();
}

using CursorOverride = TFormKit::CursorOverride;

// Lets the dataset methods work on a given component list, or on the window's own when the caller
// passes null.
ui::ComponentList& listOr(ui::ComponentList* given, ui::ComponentList& own)
{
    return given ? *given : own;
}

} // namespace

QString TFMainDetData::historyWarning()
{
    return QStringLiteral("ATTENTION ! Il s'agit d'une fiche historique liée à un dossier.\r\n\r\n"
                          "Celle ci ne représente pas forcément l'état actuel des données");
}

QString TFMainDetData::noModifyRightText()
{
    return QStringLiteral(" Vous n'avez pas les droits nécessaires pour modifier ces informations !");
}

QString TFMainDetData::noViewRightText()
{
    return QStringLiteral(" Vous n'avez pas les droits nécessaires pour visualiser ces informations !");
}

QString TFMainDetData::infoArchiveText()
{
    return QStringLiteral(
        "Vous allez lier un individu, une société ou une exploitation à ce \r\ndossier.\r\n\r\n"
        "Tamro va enregistrer ses informations telles qu'elles sont \r\nactuellement et les associer à ce "
        "dossier.\r\n\r\n"
        "Si vous souhaitez modifier ultérieurement les données individu \r\nou exploitation de ce dossier vous DEVEZ "
        "PASSER PAR CE \r\nDOSSIER. Toutes les modifications effectuées à l'extérieur de \r\ncelui-ci ne seront pas "
        "prises en compte.");
}

TFMainDetData::TFMainDetData(QWidget* parent) : TFMainMDI(parent)
{
    const TFormKit kit(this);
    trDetail = kit.transaction(QStringLiteral("trDetail"));
    upDetail = kit.updateSql(QStringLiteral("upDetail"));
    QDetail = kit.query(QStringLiteral("QDetail"), trDetail);
    // This object is what LockData takes away again to stop changes from being written.
    QDetail->setUpdateObject(upDetail);
    QDetail->events.afterInsert = [this](db::DataSet&) { QDetailAfterInsert(); };
    dsDetail = kit.dataSource(QStringLiteral("dsDetail"), QDetail);
    // Creates popEtats, so it has to run before the report menus are installed on the window.
    buildButtons();
    // The report menu fills itself from the window's report folder when it opens.
    TReportWindowMenus::install(this, TReportDispatch::instance());
}

TFMainDetData::~TFMainDetData() = default;

void TFMainDetData::buildButtons()
{
    // In record windows the button bar sits at the top and keeps its own look.
    ui::ComponentList::setTag(PanBottom, 1);
    ui::ComponentList::setTag(panButton, 1);
    // The bar is moved only when the form's layout is vertical; index 1 makes it the second item
    // from the top.
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout())) {
        layout->removeWidget(PanBottom);
        layout->insertWidget(1, PanBottom);
    }
    auto* bar = qobject_cast<QHBoxLayout*>(PanBottom->layout());
    bar->removeWidget(panButton);
    bar->insertWidget(0, panButton);
    auto* buttons = qobject_cast<QHBoxLayout*>(panButton->layout());

    const TFormKit kit(this);
    btOk = kit.button(panButton, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    btOk->hide();
    btEnregDet = kit.button(panButton, QStringLiteral("btEnregDet"), QStringLiteral("&Enregistrer"), 51);
    btEnregDet->setDefault(true);
    btEtats = kit.button(panButton, QStringLiteral("btEtats"), QStringLiteral("&Etats"), 68);
    popEtats = own(new QMenu(this));
    popEtats->setObjectName(QStringLiteral("popEtats"));
    // The order built here matters: popEtatsPopup keeps the last two entries, the separator and
    // the block entry, and replaces whatever comes before them.
    popEtats->addMenu(QStringLiteral("Etats"));
    popEtats->addSeparator()->setObjectName(QStringLiteral("sepBloc"));
    QAction* blockEntry = TFormKit::menuEntry(popEtats, QStringLiteral("Crerunblocdtats1"),
                                              QStringLiteral("Créer un bloc d'états..."), 69);
    btEtats->setMenu(popEtats);
    // Qt calls slots in the order they were connected, so the menu is rebuilt before any handler
    // attached later to the same signal runs.
    connect(popEtats, &QMenu::aboutToShow, this, [this] { popEtatsPopup(); });
    // The block dialog, as the list windows open it, on this window's report folder.
    const auto blockRegistered = [] {
        return TClassRegistry::instance().IsRegistered(TListTools::reportBlockClassName());
    };
    blockEntry->setEnabled(blockRegistered());
    // Checked again at each opening, so a class registered after this window was built still
    // enables the entry.
    connect(popEtats, &QMenu::aboutToShow, blockEntry,
            [blockEntry, blockRegistered] { blockEntry->setEnabled(blockRegistered()); });
    connect(blockEntry, &QAction::triggered, this, [this] {
        // The smart pointer destroys the dialog on each way out, including the early return when
        // it lacks its role.
        std::unique_ptr<QObject> made(TClassRegistry::instance().Create(TListTools::reportBlockClassName(), this));
        auto* role = dynamic_cast<TReportBlockRole*>(made.get());
        auto* dialog = qobject_cast<QDialog*>(made.get());
        if (!role || !dialog)
            return;
        role->SetReportPath(reportSettings().ReportPath);
        dialog->exec();
    });
    buttons->addWidget(btOk);
    buttons->addWidget(btEnregDet);
    buttons->addWidget(btEtats);

    // The theme's pictures: the fonts at hand have no padlock or warning sign.
    imgClos = kit.label(PanBottom, QStringLiteral("imgClos"), QString());
    imgClos->setPixmap(ui::MenuImages::instance().icon(42).pixmap(16, 16));
    imgClos->hide();
    imgAlert = kit.label(PanBottom, QStringLiteral("imgAlert"), QString());
    imgAlert->setPixmap(ui::MenuImages::instance().icon(78).pixmap(16, 16));
    imgAlert->hide();
    lbInfoPanBot = kit.label(PanBottom, QStringLiteral("lbInfoPanBot"), QString());
    lbInfoPanBot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbInfoPanBot->hide();
    bar->addWidget(imgClos);
    bar->addWidget(imgAlert);
    // The stretch of 1 gives the message the spare width of the bar, while the two pictures keep
    // their own size.
    bar->addWidget(lbInfoPanBot, 1);

    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnregDet, &QPushButton::clicked, this, [this] { btEnregDetClick(); });
}

void TFMainDetData::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                             bool DoRefreshData)
{
    TFMainMDI::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    CursorOverride wait(Qt::WaitCursor);
    QDetail->close();
    // The lock identifier is the window name: two windows on one record share it.
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow) {
        // An empty answer means the lock was granted. Otherwise the window stays open but locked,
        // and false is passed because the cause is another holder, not a missing right.
        const QString holder = main->Lock(objectName(), QString(), true);
        if (!holder.isEmpty())
            LockData(false);
    }
}

void TFMainDetData::SetData(TRUODataMode mMode, const QVariant& mKeyValue, const QString& mKeyField,
                            TFMainLstData* mParentForm, int mKeyValue2, const QString& mKeyField2)
{
    SetData(mMode, TRecordKey(mKeyField, mKeyValue, mKeyField2, mKeyValue2), mParentForm);
}

void TFMainDetData::bindKey(const TRecordKey& mKey)
{
    // The statement decides how much of the key is used: no parameter binds nothing, one takes the
    // first value, and two or more also take the second. The record key chooses which parameter
    // name receives which value.
    const QStringList parameters = QDetail->paramNames();
    if (parameters.isEmpty())
        return;
    QDetail->setParam(mKey.keyParameter(parameters), mKey.value);
    if (parameters.size() > 1)
        QDetail->setParam(mKey.secondParameter(parameters), mKey.value2);
}

void TFMainDetData::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // Worked out before FEditMode is overwritten below. A new record saved with SaveData(true)
    // goes from ruAppend to ruEdit and gives true; the next save goes from ruEdit to ruEdit and
    // gives false, so the lock is not asked for twice.
    const bool firstSaved = FEditMode == ruAppend && mMode == ruEdit && m_savedRecordLock.isEmpty();
    {
        CursorOverride wait(Qt::WaitCursor);
        FEditMode = mMode;
        checkOldValuesOnReadCommitted();
        QDetail->close();
        // Bound between close and open, so that the opening reads the record of the new key.
        bindKey(mKey);
        QDetail->open();
        // Opening may already have put the dataset in insert state; a second append would start
        // another row.
        if (mMode == ruAppend && QDetail->state() != db::DataSetState::Insert)
            QDetail->append();
        // Kept for later steps: SaveData reloads with these values, and FormClose uses them to
        // find the record in the list.
        FFormParent = mParentForm;
        FKeyField = mKey.field;
        FKeyField2 = mKey.field2;
        FKeyValue = mKey.value;
        FKeyValue2 = mKey.value2;
    }
    if (firstSaved)
        lockSavedRecord();
    // A second key above 0 in one of these two fields marks a stored copy; with 0 the record opens
    // without the warning. The test sits outside the block above, so the wait cursor has ended
    // before a message appears.
    if (QDetail->paramCount() > 1
        && (FKeyField2 == QStringLiteral("SEQ_INDIV") || FKeyField2 == QStringLiteral("SEQ_EXP"))
        && FKeyValue2.toInt() > 0)
        showHistoryCopy();
}

void TFMainDetData::lockSavedRecord()
{
    // The factory names a new record's window prefix + "N" + session + "N" + counter.
    static const QRegularExpression temporary(QStringLiteral("^(.+)N\\d+N\\d+$"));
    const QRegularExpressionMatch match = temporary.match(objectName());
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    // Nothing is locked without a main window, for a window not named as a new record, when a lock
    // is already held, or when the key is missing, null or negative.
    if (!main || !match.hasMatch() || !m_savedRecordLock.isEmpty() || !FKeyValue.isValid() || FKeyValue.isNull()
        || FKeyValue.toInt() < 0)
        return;
    // With the name "ABCN12N3" and the key 45, the captured prefix "ABC" gives the lock "ABC45",
    // the name a window on the existing record would use.
    const QString lock = match.captured(1) + FKeyValue.toString();
    // The name is remembered only when the lock is granted, so FormClose does not release one held
    // by somebody else.
    if (main->Lock(lock, QString(), true).isEmpty())
        m_savedRecordLock = lock;
    else
        LockData(false);
}

void TFMainDetData::showHistoryCopy()
{
    ui::messages().warning(historyWarning());
    imgAlert->show();
    TFormTabs::instance().SetTabImage(this, 122);
    const QString dateField =
        FKeyField2 == QStringLiteral("SEQ_INDIV") ? QStringLiteral("DAT_MOD_INDIV") : QStringLiteral("DAT_MOD_EXP");
    db::Field* date = QDetail->findField(dateField);
    // When the statement does not return the date field, the message is shown with the date left
    // blank.
    lbInfoPanBot->setText(QStringLiteral("  Fiche historique du ") + (date ? date->asString() : QString())
                          + QStringLiteral(" liée à un dossier ou un suivi !"));
    lbInfoPanBot->show();
}

void TFMainDetData::QDetailAfterInsert()
{
    // Only the window's own check boxes: frames fill theirs.
    for (ui::DBCheckBox* box : components().ownedOf<ui::DBCheckBox>()) {
        try {
            db::DataSet* data = box->dataLink().dataSet();
            if (!data || !data->active())
                continue;
            db::Field* field = data->findField(box->dataField());
            // Only a null is replaced, so a value already set by a default or another handler
            // survives; 0 shows the box as unchecked.
            if (field && field->isNull())
                field->setValue(0);
        } catch (const std::exception&) {
            // One refusing check box does not keep the others empty.
        }
    }
}

void TFMainDetData::PostAllDataset(ui::ComponentList* mComponent)
{
    // Stores the changes of each query found but does not commit; SaveData does that afterwards.
    listOr(mComponent, components()).walk([](QObject* component) {
        auto* query = qobject_cast<db::Query*>(component);
        if (query)
            query->storeChanges();
    });
}

void TFMainDetData::RefreshSlaveDataset(ui::ComponentList* mComponent)
{
    listOr(mComponent, components()).walk([this](QObject* component) {
        auto* query = qobject_cast<db::Query*>(component);
        // Limited to queries that take dsDetail as their master: closing and opening them reads
        // the rows of the current main record.
        if (query && query->dataSource() == dsDetail) {
            query->close();
            query->open();
        }
    });
}

void TFMainDetData::RefreshAllDataset(ui::ComponentList* mComponent)
{
    listOr(mComponent, components()).walk([](QObject* component) {
        const int tag = ui::ComponentList::tagOf(component);
        if (auto* query = qobject_cast<db::Query*>(component)) {
            // The main record is loaded by SetData, with its key bound, and is left out of this
            // general reload.
            if (query->objectName() == QStringLiteral("QDetail"))
                return;
            query->close();
            if (tag == 125)
                return; // opened by the window itself when needed
            query->open();
            // Tag 126 opens the query without reading it to the end, so its remaining rows are
            // fetched on demand.
            if (tag != 126)
                query->fetchAll();
        } else if (auto* table = qobject_cast<db::MemTable*>(component)) {
            table->close();
            if (tag != 125)
                table->open();
        }
    });
}

void TFMainDetData::ApplyUpdates(db::DataSet& Dataset)
{
    if (Dataset.cachedUpdates() && Dataset.updatesPending())
        Dataset.applyUpdates();
}

void TFMainDetData::SaveData(bool mStay)
{
    // Posting comes before the key is read, because a generated key may not exist until then.
    PostAllDataset();
    if (!mStay) {
        // The list goes back to a new record by the key its generator gave it.
        if (db::Field* key = QDetail->active() ? QDetail->findField(FKeyField) : nullptr)
            FKeyValue = key->value();
        if (trDetail->active())
            trDetail->commit();
        // The commit above must precede closing, since FormClose rolls back a transaction that is
        // still active.
        closeWindow();
        return;
    }
    // One or two parameters lead to a reload below; with none or more than two, the record is
    // saved and committed but not read again.
    const int params = QDetail->paramCount();
    // A new record now carries the key its generator gave it on post.
    if (params > 0 && QDetail->active())
        FKeyValue = QDetail->fieldByName(FKeyField)->value();
    if (params >= 2 && QDetail->active())
        FKeyValue2 = QDetail->fieldByName(FKeyField2)->value();
    if (trDetail->active())
        trDetail->commit();
    // A statement of one parameter has no second key to keep.
    if (params == 1)
        SetData(ruEdit, TRecordKey(FKeyField, FKeyValue), FFormParent);
    else if (params == 2)
        SetData(ruEdit, recordKey(), FFormParent);
}

TRecordKey TFMainDetData::recordKey() const
{
    // A second key that is null or not a number becomes 0.
    return TRecordKey(FKeyField, FKeyValue, FKeyField2, FKeyValue2.toInt());
}

db::DataSet* TFMainDetData::reportDataSet() const
{
    return QDetail;
}

bool TFMainDetData::ChangePage()
{
    // An existing record already has its key, so the page may change with its edits still unsaved.
    // A new one is saved first, and a failed save is shown to the user and answered with false.
    if (FEditMode == ruEdit)
        return true;
    try {
        PostAllDataset();
        SaveData(true);
        return true;
    } catch (const std::exception& error) {
        ui::messages().plain(QString::fromUtf8(error.what()));
        return false;
    }
}

void TFMainDetData::LockData(bool GrantCause)
{
    {
        CursorOverride busy(Qt::BusyCursor);
        // Without an update object a query loses the statements that write its changes. No method
        // of this class puts them back, so the lock lasts as long as the window.
        for (db::Query* query : components().ownedOf<db::Query>())
            query->setUpdateObject(nullptr);
        for (TBMDBGrid* grid : components().ownedOf<TBMDBGrid>())
            grid->SetReadOnly(true);
    }
    imgClos->show();
    // True means a missing right, which is explained in the bar; the callers that failed to obtain
    // a lock pass false and show only the padlock.
    if (GrantCause) {
        lbInfoPanBot->setText(noModifyRightText());
        lbInfoPanBot->show();
    }
    btOk->setEnabled(false);
    btEnregDet->setEnabled(false);
}

void TFMainDetData::HideData(bool GrantCause)
{
    // Goes further than LockData: the data is closed, not just frozen, and the form panel is
    // hidden, leaving the bar to carry the explanation.
    for (db::Query* query : components().ownedOf<db::Query>())
        query->close();
    for (TBMDBGrid* grid : components().ownedOf<TBMDBGrid>())
        grid->setEnabled(false);
    imgClos->show();
    btOk->setEnabled(false);
    btEnregDet->setEnabled(false);
    panForm->hide();
    if (GrantCause) {
        lbInfoPanBot->setText(noViewRightText());
        lbInfoPanBot->show();
        ui::messages().information(
            QStringLiteral("Vous n'avez pas les droits nécessaire pour visualiser ces informations."));
    }
}

void TFMainDetData::InfoArchive(int mNUMSEQ)
{
    // Only a sequence number of 0 brings up the notice; any other value passes silently.
    if (mNUMSEQ == 0)
        ui::messages().information(infoArchiveText());
}

void TFMainDetData::FormShow()
{
    TFMainMDI::FormShow();
    // Done at showing time, when the editors created by a derived window's constructor exist.
    AssocSpell(components());
}

void TFMainDetData::AssocSpell(ui::ComponentList& mComponent)
{
    mComponent.walk([](QObject* component) {
        auto* editor = qobject_cast<ui::DBRichEdit*>(component);
        // The window can be shown more than once, so a document that already has a highlighter is
        // skipped.
        if (!editor || editor->document()->findChild<ui::SpellHighlighter*>())
            return;
        // The document becomes the highlighter's parent and deletes it, which is also how the test
        // above finds it again.
        new ui::SpellHighlighter(editor->document(), ui::SpellHighlighter::frenchAffix(),
                                 ui::SpellHighlighter::frenchDictionary());
    });
}

void TFMainDetData::popEtatsPopup()
{
    // Everything but the separator and "Créer un bloc d'états..." is rebuilt.
    const QList<QAction*> entries = popEtats->actions();
    // With five entries, indexes 0 to 2 are removed and the last two stay. The loop runs over a
    // copy of the list, so removing entries does not shift the indexes.
    for (int i = 0; i + 2 < entries.size(); ++i) {
        popEtats->removeAction(entries.at(i));
        // A sub-menu's action belongs to the sub-menu: the sub-menu itself must go.
        if (QMenu* submenu = entries.at(i)->menu(); submenu && submenu->parent() == popEtats)
            submenu->deleteLater();
        else if (entries.at(i)->parent() == popEtats)
            entries.at(i)->deleteLater();
    }
    QMenu* reports = new QMenu(QStringLiteral("Etats"), popEtats);
    reports->setEnabled(!ReportPath.isEmpty());
    // The separator is first by now, so the new sub-menu goes above it, back in the place the next
    // opening expects.
    popEtats->insertMenu(popEtats->actions().value(0), reports);
}

void TFMainDetData::FormClose()
{
    // Drops whatever was not committed; after SaveData(false) the transaction has already been
    // committed.
    if (trDetail->active())
        trDetail->rollback();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow) {
        // Releases the name locked in SetParam; a record first saved in this window holds a second
        // lock, released just below.
        main->UnLock(objectName(), QString());
        if (!m_savedRecordLock.isEmpty())
            main->UnLock(m_savedRecordLock, QString());
    }
    m_savedRecordLock.clear();
    TFormServices* s = services();
    // Without a parent list or the services that read the option, there is nothing to refresh.
    if (!FFormParent || !s)
        return;
    try {
        // Asked here too: after a lost connection the option cannot be read.
        if (s->GetParam(QStringLiteral("OPT_REFRESH_LISTE")) == QStringLiteral("OUI")) {
            // The key is handed over before the reload, so the list knows which record to return
            // to.
            FFormParent->KeepRecord(recordKey());
            FFormParent->RefreshData();
        }
    } catch (...) {
        // The record is saved; a list that cannot reload now will on its next refresh.
    }
}
