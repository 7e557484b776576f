/*
 * Edits one stock inventory, its header on one page and its counted lines on the other, then
 * applies it to the stock. SetData() reads the header and afterRead() brings lines, lock and
 * buttons into line with it. Entering the article page creates the lines on demand, and filter and
 * sort both rebuild the line query through linesSql(). Lines are read and created in trDetail,
 * while btAppliquerClick() saves first and then works in a transaction of its own, kept or dropped
 * as a whole.
 */
#include "modules/sales/UAM002J.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainLstData.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/sales/USalesStock.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/job/local_job.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Here "mm" is the month after "dd/" and the minutes after "hh:"; the Qt format used in
// afterRead() needs "MM" for the month, so the two strings are not interchangeable.
const QString FormDate = QStringLiteral("dd/mm/yyyy hh:mm:ss");

// One column of the line grid. sortable also decides what sortBy() accepts, and title serves as
// the field's label too.
struct LineColumn {
    const char* field;
    const char* title;
    bool sortable;
    bool editable;
};
const LineColumn LineColumns[] = {
    {"REF_ART", "Réf article", true, false},
    {"LIB_ART", "Désignation", false, false},
    {"NB_STOCK_ART", "Nombre actuel en stock", true, false},
    {"NB_REEL_ART", "Nombre réel", true, true},
    {"NB_DIFF_ART", "Différence", false, false},
    {"DATE_SAISIE_ART", "Date de saisie", true, false},
};

} // namespace

TFAM002J::TFAM002J(QWidget* parent) : TFMainDetData(parent)
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_FAC_ART_INV"),
                                QStringLiteral("where NUM_INV = :NUM_INV")});
    QDetail->setKeyFields(QStringLiteral("NUM_INV"));
    // A new inventory has no number until it is posted, which is why number() can return 0 and its
    // callers test it.
    QDetail->setGenerator(QStringLiteral("NUM_INV"), QStringLiteral("INC_NUM_INV"), db::GeneratorMode::OnPost);
    // APPLIED_INV is written by the application only.
    upDetail->setInsertSQL(QStringLiteral("insert into REF_FAC_ART_INV (NUM_INV, LIBELLE_INV, DATE_DEB_INV, "
                                          "DATE_FIN_INV) values (:NUM_INV, :LIBELLE_INV, :DATE_DEB_INV, "
                                          ":DATE_FIN_INV)"));
    upDetail->setModifySQL(QStringLiteral("update REF_FAC_ART_INV set LIBELLE_INV = :LIBELLE_INV, DATE_DEB_INV = "
                                          ":DATE_DEB_INV, DATE_FIN_INV = :DATE_FIN_INV where NUM_INV = :OLD_NUM_INV"));
    upDetail->setDeleteSQL(QStringLiteral("delete from REF_FAC_ART_INV where NUM_INV = :OLD_NUM_INV"));
    upDetail->setRefreshSQL(QStringLiteral("select * from REF_FAC_ART_INV where NUM_INV = :NUM_INV"));
    TFormKit::addHandler(QDetail->events.afterOpen, [](db::DataSet& data) {
        for (const char* name : {"DATE_DEB_INV", "DATE_FIN_INV"})
            data.fieldByName(QLatin1String(name))->setDisplayFormat(FormDate);
        data.fieldByName(QStringLiteral("LIBELLE_INV"))->setDisplayLabel(QStringLiteral("Libellé"));
        data.fieldByName(QStringLiteral("DATE_DEB_INV"))->setDisplayLabel(QStringLiteral("Date de début"));
        data.fieldByName(QStringLiteral("DATE_FIN_INV"))->setDisplayLabel(QStringLiteral("Date de fin"));
    });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { beforeHeaderPost(); });

    QLines = kit.query(QStringLiteral("QLines"), trDetail);
    QLines->setSql(linesSql());
    QLines->setDataSource(dsDetail);
    QLines->setKeyFields(QStringLiteral("NUM_INV_ART;REF_ART"));
    ui::ComponentList::setTag(QLines, 125); // opened once the inventory is read
    upLines = kit.updateSql(QStringLiteral("upLines"));
    // Lines are read from a view but written to REF_FAC_ART_INV_ART, and just the count and its
    // date go back. The difference set on screen is not part of what this statement stores.
    upLines->setModifySQL(QStringLiteral("update REF_FAC_ART_INV_ART set NB_REEL_ART = :NB_REEL_ART, "
                                         "DATE_SAISIE_ART = :DATE_SAISIE_ART where NUM_INV_ART = :OLD_NUM_INV_ART "
                                         "and REF_ART = :OLD_REF_ART"));
    upLines->setRefreshSQL(QStringLiteral("select * from V_REF_FAC_ART_INV_ART where NUM_INV_ART = :NUM_INV_ART and "
                                          "REF_ART = :REF_ART"));
    QLines->setUpdateObject(upLines);
    TFormKit::addHandler(QLines->events.afterOpen, [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("DATE_SAISIE_ART"))->setDisplayFormat(FormDate);
        // A refused count names its column as the grid does.
        for (const LineColumn& column : LineColumns)
            data.fieldByName(QLatin1String(column.field))->setDisplayLabel(QString::fromUtf8(column.title));
        // The input date is the moment a counted quantity is typed.
        data.fieldByName(QStringLiteral("NB_REEL_ART"))->onChange = [&data](db::Field& field) {
            data.fieldByName(QStringLiteral("DATE_SAISIE_ART"))->setValue(QDateTime::currentDateTime());
            db::Field* stock = data.fieldByName(QStringLiteral("NB_STOCK_ART"));
            // With 12 in stock and 10 counted the difference is -2; a cleared count clears it, so
            // an uncounted article does not look like one counted at zero.
            data.fieldByName(QStringLiteral("NB_DIFF_ART"))
                ->setValue(field.isNull() ? QVariant() : QVariant(field.asDouble() - stock->asDouble()));
        };
    });
    dsLines = kit.dataSource(QStringLiteral("dsLines"), QLines);

    pcInventaire = own(new QTabWidget(panForm));
    pcInventaire->setObjectName(QStringLiteral("pcInventaire"));
    pcInventaire->setTabPosition(QTabWidget::West);
    tsInventaire = new QWidget(pcInventaire);
    tsInventaire->setObjectName(QStringLiteral("tsInventaire"));
    tsArticles = new QWidget(pcInventaire);
    tsArticles->setObjectName(QStringLiteral("tsArticles"));
    pcInventaire->addTab(tsInventaire, QStringLiteral("Inventaire"));
    pcInventaire->addTab(tsArticles, QStringLiteral("Articles"));

    const auto edit = [&](const QString& name, const QString& column) {
        auto* made = own(new ui::DBEdit(tsInventaire));
        made->setObjectName(name);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_INV"));
    edNum->setReadOnly(true);
    edNum->setMaximumWidth(100);
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_INV"));
    edLibelle->setMaxLength(50);
    edDateDeb = edit(QStringLiteral("edDateDeb"), QStringLiteral("DATE_DEB_INV"));
    edDateFin = edit(QStringLiteral("edDateFin"), QStringLiteral("DATE_FIN_INV"));
    for (ui::DBEdit* date : {edDateDeb, edDateFin}) {
        date->setEditMask(DateMask);
        date->setMaximumWidth(160);
    }
    btNowDeb = kit.button(tsInventaire, QStringLiteral("btNowDeb"), QStringLiteral("Maintenant"), TFormKit::kNoImage);
    btNowFin = kit.button(tsInventaire, QStringLiteral("btNowFin"), QStringLiteral("Maintenant"), TFormKit::kNoImage);
    connect(btNowDeb, &QPushButton::clicked, this, [this] { btNowDebClick(); });
    connect(btNowFin, &QPushButton::clicked, this, [this] { btNowFinClick(); });
    gbAction = own(new QGroupBox(QStringLiteral(" Action sur les stocks "), tsInventaire));
    gbAction->setObjectName(QStringLiteral("gbAction"));
    btAppliquer = kit.button(gbAction, QStringLiteral("btAppliquer"), QStringLiteral("Appliquer l'inventaire au stock"),
                             TFormKit::kNoImage);
    connect(btAppliquer, &QPushButton::clicked, this, [this] { btAppliquerClick(); });
    (new QHBoxLayout(gbAction))->addWidget(btAppliquer);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("N°"), edNum);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    const auto dateRow = [](QWidget* date, QWidget* now) {
        auto* row = new QHBoxLayout;
        row->addWidget(date);
        row->addWidget(now);
        row->addStretch(1);
        return row;
    };
    form->addRow(QStringLiteral("Date de début"), dateRow(edDateDeb, btNowDeb));
    form->addRow(QStringLiteral("Date de fin"), dateRow(edDateFin, btNowFin));
    auto* page = new QVBoxLayout(tsInventaire);
    page->addLayout(form);
    page->addWidget(gbAction);
    page->addStretch(1);

    edFiltre = own(new QLineEdit(tsArticles));
    edFiltre->setObjectName(QStringLiteral("edFiltre"));
    // textEdited fires for typing only, so text set by code would not rerun the query.
    connect(edFiltre, &QLineEdit::textEdited, this, [this] { edFiltreChange(); });
    gridLines = own(new TBMDBGrid(tsArticles));
    gridLines->setObjectName(QStringLiteral("gridLines"));
    gridLines->setProperty(TRUOForm::RowsFixedProperty, true);
    for (const LineColumn& column : LineColumns) {
        TDBGColumn* added = gridLines->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.field == QLatin1String("LIB_ART") ? 220 : 130);
        added->SetReadOnly(!column.editable);
        if (column.sortable)
            added->Title()->setTitleButton(true);
    }
    gridLines->SetDataSource(dsLines);
    gridLines->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn* column) {
        // Ctrl is read at the moment of the click and handed to the sort state with the column.
        sortBy(column->FieldName(), QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filtrer"), tsArticles));
    filter->addWidget(edFiltre, 1);
    auto* articles = new QVBoxLayout(tsArticles);
    articles->addLayout(filter);
    articles->addWidget(gridLines, 1);

    (new QVBoxLayout(panForm))->addWidget(pcInventaire);
    // Connected last: adding the first tab makes it current and emits this signal, which would
    // otherwise run pageChanged() on a half-built form.
    connect(pcInventaire, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
}

int TFAM002J::number() const
{
    // 0 stands for no usable number: header not open, no row, or a new row not posted yet. Callers
    // open lines or apply only above 0.
    if (!QDetail->active() || QDetail->isEmpty())
        return 0;
    db::Field* key = QDetail->fieldByName(QStringLiteral("NUM_INV"));
    return key->isNull() ? 0 : key->asInteger();
}

QString TFAM002J::linesSql() const
{
    // The constructor calls this before it creates edFiltre, hence the pointer test below.
    // position() gives 0 when the text is absent, so "vis" keeps an article named "Vis 4x20"
    // through VIS, and coalesce lets one without a designation be judged on its reference alone.
    QString sql = QStringLiteral("select *\nfrom V_REF_FAC_ART_INV_ART\nwhere NUM_INV_ART = :NUM_INV");
    // The typed text is a value, compared in upper case with the reference
    // and the designation.
    if (edFiltre && !edFiltre->text().isEmpty())
        sql += QStringLiteral("\nand (position(upper(cast(:PFILTRE as varchar(50))) in upper(REF_ART)) > 0 or "
                              "position(upper(cast(:PFILTRE as varchar(50))) in upper(coalesce(LIB_ART, ''))) > 0)");
    sql += QStringLiteral("\nORDER BY REF_ART");
    return m_sort.apply(sql);
}

void TFAM002J::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The header must be read first: afterRead() takes the number, the end date and the applied
    // flag from it.
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    afterRead();
}

void TFAM002J::afterRead()
{
    // Closed in every case, so a header without a number does not keep the lines of the one shown
    // before.
    QLines->close();
    if (number() > 0)
        QLines->open();
    const bool closed =
        QDetail->active() && !QDetail->isEmpty() && !QDetail->fieldByName(QStringLiteral("DATE_FIN_INV"))->isNull();
    if (closed) {
        // m_closed remembers the lock, so later reads of a closed inventory do not call LockData()
        // again.
        if (!m_closed)
            LockData(false);
        m_closed = true;
        lbInfoPanBot->setText(ClosedText
                              + QDetail->fieldByName(QStringLiteral("DATE_FIN_INV"))
                                    ->asDateTime()
                                    .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        lbInfoPanBot->show();
    }
    btNowDeb->setEnabled(!closed);
    btNowFin->setEnabled(!closed);
    const bool applied = QDetail->active() && !QDetail->isEmpty()
        && QDetail->fieldByName(QStringLiteral("APPLIED_INV"))->asInteger() == 1;
    // Set after the lock so that this line decides. The end date plays no part: a closed inventory
    // keeps the button as long as APPLIED_INV is not 1.
    btAppliquer->setEnabled(!applied && number() > 0);
}

void TFAM002J::beforeHeaderPost()
{
    db::Field* label = QDetail->fieldByName(QStringLiteral("LIBELLE_INV"));
    // Tested here as well as by the edit's maximum length, so a label set another way is also
    // stopped; the exception aborts the post.
    if (label->asString().size() > 50)
        throw db::DatabaseError(QStringLiteral("Le champ « Libellé » ne peut pas dépasser 50 caractères."));
    db::Field* end = QDetail->fieldByName(QStringLiteral("DATE_FIN_INV"));
    // An inventory without an end date posts without a question. Otherwise a missing start or a
    // refusal empties the end date and the rest of the post goes on; with no start the question is
    // not even asked.
    if (end->isNull())
        return;
    // Closing is asked for: without a start there is nothing to close.
    if (QDetail->fieldByName(QStringLiteral("DATE_DEB_INV"))->isNull() || !ui::messages().confirm(EndQuestion))
        end->setValue(QVariant());
}

void TFAM002J::btNowDebClick()
{
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("DATE_DEB_INV"))->setValue(QDateTime::currentDateTime());
}

void TFAM002J::btNowFinClick()
{
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("DATE_FIN_INV"))->setValue(QDateTime::currentDateTime());
    // Saving leads to the post, where beforeHeaderPost() puts the closing question; a refusal
    // empties the date just set.
    SaveData(true);
}

void TFAM002J::pageChanged(int index)
{
    if (pcInventaire->widget(index) != tsArticles)
        return;
    if (!ChangePage())
        return;
    // The lines come once, from the articles stocked now.
    if (number() > 0 && btEnregDet->isEnabled()) {
        TFormKit::CursorOverride wait(Qt::WaitCursor);
        // Reopened only when lines were added, since the open dataset does not contain them. An
        // inventory whose save button is disabled gets none.
        if (sales::createInventoryLines(*TFormKit::runDatabase(), *trDetail, number()) > 0) {
            QLines->close();
            QLines->open();
        }
    }
    if (QLines->active())
        QLines->first();
}

void TFAM002J::edFiltreChange()
{
    // Done before the close, while the dataset can still take in an edit in progress.
    if (QLines->active())
        QLines->storeChanges();
    QLines->close();
    QLines->setSql(linesSql());
    // The parameter is there only when linesSql() added the filter clause.
    if (QLines->hasParam(QStringLiteral("PFILTRE")))
        QLines->setParam(QStringLiteral("PFILTRE"), edFiltre->text());
    if (number() > 0)
        QLines->open();
}

void TFAM002J::sortBy(const QString& field, bool ctrl)
{
    // The field name reaches the sort only if it matches a sortable entry of LineColumns; the
    // designation and the difference end here.
    const auto sortable = std::find_if(std::begin(LineColumns), std::end(LineColumns), [&](const LineColumn& column) {
        return column.sortable && field == QLatin1String(column.field);
    });
    if (sortable == std::end(LineColumns))
        return;
    if (!m_sort.click(field, ctrl)) {
        ui::messages().warning(TFMainLstData::sortLimitMessage());
        return;
    }
    // Rebuilds the statement with the new sort and keeps the filter in force.
    edFiltreChange();
    showSortMarkers();
}

void TFAM002J::showSortMarkers()
{
    for (int i = 0; i < gridLines->Columns().Count(); ++i) {
        TDBGColumn* column = gridLines->Columns()[i];
        // Every column is visited, so one that left the sort loses its marker.
        const int state = m_sort.state(column->FieldName());
        column->Title()->setSortMarker(state == 0 ? smNone : state == 1 ? smUp : smDown);
    }
}

void TFAM002J::btAppliquerClick()
{
    // The header goes first, so that a new inventory has its number before it is read below; 0
    // after this means there is nothing to apply.
    SaveData(true);
    const int inventory = number();
    if (inventory <= 0)
        return;
    db::Database* database = TFormKit::runDatabase();
    // Separate from trDetail, so that the whole application can be undone without touching the
    // form's own work.
    db::Transaction apply(database);
    apply.start();
    sales::StockOutcome outcome;
    bool cancelled = false;
    job::LocalJob work([&](job::Progress& progress) {
        progress.setText(QStringLiteral("Application de l'inventaire"));
        // Returning false from the callback asks applyInventory() to stop, and cancelled records
        // why, so that the check after the job drops the work even if the job itself ended
        // normally.
        outcome = sales::applyInventory(*database, apply, inventory, Session::current().userFullName,
                                        [&](int done, int total) {
                                            progress.setProgress(done, total);
                                            // The dialog paints and its "Annuler" is heard between lines.
                                            QCoreApplication::processEvents();
                                            if (progress.cancelRequested()) {
                                                cancelled = true;
                                                return false;
                                            }
                                            return true;
                                        });
    });
    bool succeeded = false;
    // The events processed during the job could otherwise deliver a second click and start a
    // nested run.
    btAppliquer->setEnabled(false);
    try {
        ui::JobProgressDialog progressWindow(&work, ui::JobProgressDialog::DefaultTitle, this);
        progressWindow.setMinimumDuration(500);
        succeeded = work.exec();
    } catch (...) {
        // Rolled back before afterRead(), which sets the buttons again from the header as loaded.
        apply.rollback();
        afterRead();
        throw;
    }
    if (!succeeded) {
        apply.rollback();
        afterRead();
        // Comes after the rollback and the refresh because it may throw; the return covers the
        // case where it does not.
        work.rethrowError();
        return;
    }
    if (cancelled || !outcome.done) {
        apply.rollback();
        // Shown after the rollback, so the transaction is not held open while the message waits
        // for an answer.
        if (!outcome.warning.isEmpty())
            ui::messages().warning(outcome.warning);
        afterRead();
        return;
    }
    // The work is complete but uncommitted here; the user decides whether it is kept, and a
    // refusal leaves the stock as it was.
    if (ui::messages().confirm(sales::ApplyQuestionText))
        apply.commit();
    else
        apply.rollback();
    SaveData(true);
}
