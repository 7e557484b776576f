/*
 * Lists follow-ups from one of three views, one per tab, and adds opening, creating, deleting,
 * reporting and data extraction to the base list window. Tab and type changes both end in a
 * search, and each opening of QData recomputes the access rights and the report folder from the
 * current row's type. The tools menu rebuilds its extraction entries from QModSQL each time it is
 * shown, and RunExtraction later looks the chosen model up in that still open query. Extractions
 * run in a background job on a separate attachment, and their rows come back to the window as an
 * in-memory table.
 */
#include "modules/dossiers/UAM024E.h"

#include "core/framework/Session.h"
#include "core/framework/UDossierRole.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UListTools.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/URecordWindow.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "core/framework/UStringClean.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database.h"
#include "platform/db/connection_job.h"
#include "platform/db/database_error.h"
#include "platform/db/memtable.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QTabBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matters: TabSuiviChange reaches DATE_FIN_SUIV by its position, index 3, so a column
// inserted before it means changing endColumn too.
const struct {
    const char* field;
    const char* title;
    int width;
} kColumns[] = {
    {"NUM_SUIV", "N° Dossier", 70},         {"NUM_ADM_SUIV", "N°Administratif", 120},
    {"DATE_DEB_SUIV", "Date début", 80},    {"DATE_FIN_SUIV", "Date fin", 80},
    {"NUM_INDIV_SUIV", "N°Indiv", 60},      {"NOM_INDIV_SUIV", "Nom indiv.", 220},
    {"LIB_ACT_SUIV", "Type de suivi", 160}, {"NOM_CONS_SUIV", "Nom agent", 160},
};

const QString kEndDate = QStringLiteral("DATE_FIN_SUIV");

TFormServices* formServices()
{
    return TFormKit::services();
}

} // namespace

TFAM024E::TFAM024E(QWidget* parent) : TFMainLstData(parent)
{
    for (const auto& column : kColumns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
    }
    mCurrentView = viewOfTab(0);
    QData->setSql(statement(mCurrentView));

    TabSuivi = own(new QTabBar(panForm));
    TabSuivi->setObjectName(QStringLiteral("TabSuivi"));
    TabSuivi->setExpanding(false);
    TabSuivi->addTab(QStringLiteral("Suivis en cours "));
    TabSuivi->addTab(QStringLiteral("Suivis terminés "));
    TabSuivi->addTab(QStringLiteral("Tous les suivis"));
    if (auto* content = qobject_cast<QVBoxLayout*>(panForm->layout()))
        content->insertWidget(content->indexOf(gridData), TabSuivi);
    connect(TabSuivi, &QTabBar::currentChanged, this, [this](int tab) { TabSuiviChange(tab); });

    const TFormKit kit(this);
    trExtract = kit.transaction(QStringLiteral("trExtract"));
    // This transaction serves to read a model's parameter names and to find the database. The
    // extraction itself runs in a transaction of its own, set up the same way inside the job.
    trExtract->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    trExtract->setDefaultAction(db::EndAction::Rollback);
    QModSQL = kit.query(QStringLiteral("QModSQL"), trData);
    QModSQL->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM REF_MODELE_SQL"),
                                QStringLiteral("WHERE ACTIVITE_SQL =:NUM_ACT_SUIV"),
                                QStringLiteral("ORDER BY ORDER_SQL")});

    popTool->addSeparator();
    Extractions = popTool->addMenu(QStringLiteral("Extractions"));
    Extractions->setObjectName(QStringLiteral("Extractions"));
    // The entries are built when the menu opens, because they depend on the type of the row that
    // is current at that moment.
    connect(popTool, &QMenu::aboutToShow, this, [this] { popToolPopup(); });

    // The follow-up's own reports take the place of the base list's.
    for (QAction* more : {menuAction(QStringLiteral("btEtat")), menuAction(QStringLiteral("popEtat"))}) {
        if (!more)
            continue;
        // Drops every connection from this action to this window, so that one click does not also
        // run the base list's report handler. Connections to other receivers stay.
        disconnect(more, &QAction::triggered, this, nullptr);
        connect(more, &QAction::triggered, this, [this] { btEtatClick(); });
    }
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        if (QAction* wizard = main->actionByName(QStringLiteral("acFRWizard"))) {
            popEtats->addSeparator();
            popEtats->addAction(wizard);
        }

    // Rights and report path follow the rows, so they are worked out again after every opening,
    // whether a tab, a type or a refresh caused it.
    TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet&) { QDataAfterOpenEx(); });
    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] { cbActiviteChangeEx(); });
    // The first tab became current before the signal was connected, so its handler is called by
    // hand. This gives the end date column its colour, and no search runs unless the list is
    // already open.
    TabSuiviChange(0);
}

TFAM024E::~TFAM024E() = default;

QString TFAM024E::viewOfTab(int tab)
{
    switch (tab) {
    case 1: return QStringLiteral("V_GEN_SUIV_PASSE");
    case 2: return QStringLiteral("V_GEN_SUIV_ALL");
    default: return QStringLiteral("V_GEN_SUIV_EN_COURS");
    }
}

QStringList TFAM024E::statement(const QString& view)
{
    return {QStringLiteral("select *"), QStringLiteral("from ") + db::quoteIdentifier(view),
            QStringLiteral("order by DATE_DEB_SUIV DESC")};
}

QColor TFAM024E::endDateColour() const
{
    // Taken from the palette rather than fixed, so the grey follows the window's colours.
    return palette().color(QPalette::Inactive, QPalette::Mid);
}

void TFAM024E::FormShow()
{
    TFMainLstData::FormShow();
    mFieldAct = QStringLiteral("num_act_suiv");
    // A list that is already open gets its rights and report path again, now that the base has
    // finished showing the window.
    if (QData->active())
        QDataAfterOpenEx();
}

void TFAM024E::TabSuiviChange(int tab)
{
    mCurrentView = viewOfTab(tab);
    // Read before setSql, so the answer does not depend on what a new statement does to an open
    // query. A closed list only takes the statement and is not opened by a tab change.
    const bool shown = QData->active();
    QData->setSql(statement(mCurrentView));
    // Only the current follow-ups have an end date still to come: it is greyed there.
    const int endColumn = 3;
    TDBGColumn* column = gridData->Columns()[endColumn];
    // The column object is shared by the three tabs, so leaving tab 0 must put the grid's base
    // colour back.
    if (tab == 0)
        column->setColor(endDateColour());
    else
        column->setColor(gridData->palette().color(QPalette::Base));
    if (shown)
        Search(QString(), true);
}

void TFAM024E::cbActiviteChangeEx()
{
    mFieldAct = QStringLiteral("num_act_suiv");
    ToolBarForm->setWindowTitle(QStringLiteral("  "));
    // The title is built from mCaption when there is one, so the previous type's name is not
    // carried along. Text up to the first colon is dropped: "X : Suivis" with type "Aide" gives "
    // Suivis Aide". Without a colon indexOf returns -1, and mid(0) keeps the whole caption.
    const QString caption = mCaption.isEmpty() ? windowTitle() : mCaption;
    const int colon = caption.indexOf(u':');
    setWindowTitle(caption.mid(colon + 1) + u' ' + cbActivite->currentText());
    Search(QString(), true);
}

void TFAM024E::ChangeACT(const QString& mACT)
{
    // The base takes the chosen type from the combo's text, then this list searches.
    const int index = cbActivite->findText(mACT);
    // Choosing another index makes the combo emit its signal, which runs the handlers. When the
    // type is already chosen, or its text is not in the combo, no signal comes, so both steps are
    // called directly, the base's first.
    if (index >= 0 && index != cbActivite->currentIndex())
        cbActivite->setCurrentIndex(index);
    else {
        cbActiviteChange();
        cbActiviteChangeEx();
    }
}

int TFAM024E::currentType() const
{
    // The current row's own type wins over the filter, since the list can hold several types.
    // mActivite serves only when there is no row to read.
    if (QData->active() && !QData->isEmpty())
        return QData->fieldByName(QStringLiteral("NUM_ACT_SUIV"))->asInteger();
    return mActivite;
}

void TFAM024E::QDataAfterOpenEx()
{
    // The right is named after the type, for example SUIV_12 for type 12. Level 1 shows the grid,
    // level 2 allows adding and level 3 deleting. Without form services all three are refused.
    const QString right = QStringLiteral("SUIV_") + QString::number(currentType());
    TFormServices* services = formServices();
    const auto allowed = [&](int level) { return services && services->AllowAccess(right, level); };
    btDel->setEnabled(allowed(3));
    btAdd->setEnabled(allowed(2));
    gridData->setVisible(allowed(1));
    QString label;
    if (QData->active() && !QData->isEmpty())
        label = QData->fieldByName(QStringLiteral("LIB_ACT_SUIV"))->asString();
    // btEtatClick opens its file dialog in this folder, which is named after the type's label with
    // strRemovePonct applied.
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Suivi/") + strRemovePonct(label) + u'/';
    ParamName = QStringLiteral("V_NUM_SUIVI");
    ParamFieldName = QStringLiteral("NUM_SUIV");
}

void TFAM024E::btAddClick()
{
    TFMainLstData::btAddClick();
    // One window per follow-up, whichever list or frame opens it: the main
    // window's opener brings an open one to the front.
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    // The number -1 asks for a new follow-up, so the type must be given here. btDetailClick does
    // the reverse: a real number, and -1 for the type.
    main->CreateUAM024F(-1, this, QStringLiteral("Nouveau suivi"), currentType());
}

void TFAM024E::btDetailClick()
{
    TFMainLstData::btDetailClick();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !QData->active() || QData->isEmpty())
        return;
    const int number = QData->fieldByName(QStringLiteral("NUM_SUIV"))->asInteger();
    main->CreateUAM024F(number, this, QString::number(number), -1);
}

void TFAM024E::btDelClick()
{
    TFMainLstData::btDelClick();
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // Number and type are read before anything is deleted, while the row is still the current one.
    const int number = QData->fieldByName(QStringLiteral("NUM_SUIV"))->asInteger();
    const int type = QData->fieldByName(QStringLiteral("NUM_ACT_SUIV"))->asInteger();
    const QString table = QStringLiteral("ATTR_") + QString::number(type);
    // Work left open in trDelete is committed first, so that the rollback below undoes these two
    // deletions and nothing older.
    if (trDelete->active())
        trDelete->commit();
    trDelete->start();
    try {
        db::Statement follow(trDelete->database(), trDelete);
        // The follow-up must go before its attributes: the second deletion removes the rows whose
        // NUM_SUIV is no longer in GEN_SUIVI_INDIV. Deleting follow-up 345 of type 12 first makes
        // its ATTR_12 row an orphan, then clears it, along with any orphan left there earlier.
        // Both run in one transaction, so the second sees the first's effect before the commit.
        follow.prepare(QStringLiteral("delete from GEN_SUIVI_INDIV where NUM_SUIV = :NUM_SUIV"));
        follow.setParam(0, number);
        follow.execute();
        // A type without items has no attribute table: nothing of it to clear.
        db::Statement exists(trDelete->database(), trDelete);
        // The table name is a value in this catalogue query and can be bound. In the deletion it
        // is an identifier, so it has to be quoted into the text.
        exists.prepare(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"));
        exists.setParam(0, table);
        exists.execute();
        if (exists.fetch()) {
            exists.close();
            db::Statement attributes(trDelete->database(), trDelete);
            attributes.prepare(QStringLiteral("delete from ") + db::quoteIdentifier(table)
                               + QStringLiteral(" where NUM_SUIV not in (select NUM_SUIV from GEN_SUIVI_INDIV)"));
            attributes.execute();
        }
        trDelete->commit();
    } catch (...) {
        // A failure in either step restores both the follow-up and its attributes. The exception
        // goes on to the caller, and the list is not refreshed.
        trDelete->rollback();
        throw;
    }
    RefreshData();
}

void TFAM024E::btEtatClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), ReportPath, TReportWindowMenus::templateFilter());
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // The report receives only the follow-up's number, as V_NUM_SUIVI. The number is also part of
    // the report's name and title, which keeps those of two follow-ups apart.
    const QString number = QData->fieldByName(QStringLiteral("NUM_SUIV"))->asString();
    TReportDispatch::instance().runner().CreateReport(
        QStringLiteral("Doc_Suivi") + number, chosen, QStringLiteral("Doc. suivi ") + number,
        QStringLiteral("V_NUM_SUIVI"), number, QString(), QString(), QString(), false, nullptr, false);
}

void TFAM024E::popToolPopup()
{
    Extractions->clear();
    // Closed before the type parameter changes, and left closed when the list has no row.
    // RunExtraction then finds nothing to run.
    QModSQL->close();
    if (!QData->active() || QData->isEmpty()) {
        Extractions->setEnabled(false);
        return;
    }
    QModSQL->setParam(QStringLiteral("NUM_ACT_SUIV"), QData->fieldByName(QStringLiteral("NUM_ACT_SUIV"))->asInteger());
    QModSQL->open();
    QModSQL->fetchAll();
    for (QModSQL->first(); !QModSQL->eof(); QModSQL->next()) {
        const int numSql = QModSQL->fieldByName(QStringLiteral("NUM_SQL"))->asInteger();
        QAction* entry = Extractions->addAction(QModSQL->fieldByName(QStringLiteral("LIBELLE_SQL"))->asString());
        entry->setData(numSql);
        // The entry captures the model's number, not the query's position, because the loop leaves
        // QModSQL at its end. RunExtraction moves back to the right row with locate.
        connect(entry, &QAction::triggered, this, [this, numSql] { RunExtraction(numSql); });
    }
    // A type without models leaves the submenu visible but disabled.
    Extractions->setEnabled(!Extractions->isEmpty());
}

void TFAM024E::RunExtraction(int numSql)
{
    if (!QModSQL->active() || !QModSQL->locate(QStringLiteral("NUM_SQL"), numSql))
        return;
    // One extraction at a time per window: a second request is ignored until the running job has
    // finished.
    if (m_extraction && !m_extraction->isFinished())
        return;
    const QString code = QModSQL->fieldByName(QStringLiteral("CODE_SQL"))->asString();
    const QString caption = QModSQL->fieldByName(QStringLiteral("LIBELLE_SQL"))->asString();
    QStringList names;
    {
        // This query is never opened. It takes the model's text only to list its parameter names,
        // and ends with the block before the questions are asked.
        db::Query statement(trExtract->database(), trExtract);
        statement.setSql(code);
        names = statement.paramNames();
    }
    // Each parameter asked in the statement's order, a name right after
    // itself once; the answer is bound as typed (a cancelled box: empty).
    QList<QPair<QString, QString>> values;
    QString lastName;
    QString lastAnswer;
    for (const QString& name : names) {
        // Only neighbours share an answer: the names A, A, B, A bring up three boxes, for A, B and
        // A, but give four entries in values. The isEmpty test makes sure the first name is asked.
        if (name != lastName || lastName.isEmpty()) {
            lastAnswer = ui::messages().input(ParameterTitle, name, QString()).value_or(QString());
            lastName = name;
        }
        values.append({name, lastAnswer});
    }
    // A stored model may read the whole base: it runs on an attachment of its
    // own, read-only, and its cancel stops the running statement.
    auto rows = std::make_shared<std::unique_ptr<db::MemTable>>();
    // The window's thread is noted here, before the job starts, as the place the result must move
    // to.
    QThread* here = thread();
    // The work captures copies and touches neither the window nor its queries, which belong to
    // another thread.
    const auto work = [code, values, rows, here](db::Database& database, job::Progress&) {
        db::Transaction transaction(&database);
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        auto table = std::make_unique<db::MemTable>();
        {
            // The inner block destroys the query before its transaction is rolled back. The rows
            // survive because copyFrom has put them in the table by then.
            db::Query extraction(&database, &transaction);
            extraction.setSql(code);
            for (const auto& value : values)
                extraction.setParam(value.first, value.second);
            extraction.open();
            extraction.fetchAll();
            table->copyFrom(extraction);
        }
        transaction.rollback();
        // Qt lets an object be moved only from the thread it lives in, so the job hands the table
        // over itself, before publishing it in rows.
        table->moveToThread(here);
        *rows = std::move(table);
    };
    db::Database* database = trExtract->database();
    m_extraction = new db::ConnectionJob(database->databaseName(), database->params(), work, this);
    // Connected before the start, so that even a very short job cannot finish unnoticed.
    connect(m_extraction, &job::Job::finished, this, [this, rows, caption](job::Job::Status status, const QString&) {
        if (status == job::Job::Status::Succeeded && *rows) {
            // The exporter is a replaceable hook: when none is set, the rows are dropped without a
            // message.
            if (TListTools::listExporter())
                TListTools::listExporter()(**rows, caption, this);
        } else if (status == job::Job::Status::Failed) {
            ui::messages().warning(ExtractionFailed);
        }
        // A cancelled extraction ends quietly.
    });
    // The progress dialog is attached before the start too, so it follows the job from its
    // beginning.
    ui::JobProgressDialog::follow(m_extraction, caption, this);
    m_extraction->start();
}
