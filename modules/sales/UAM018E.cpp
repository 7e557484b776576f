/*
 * Takes a copy of the mailing list's members, asks for a destination type, an optional dossier
 * type and a model, then hands the work to a background job. InitialiseSend has to run first,
 * since it fills both the member list and the three combo boxes. GenerateFacture freezes the
 * choices and starts the job, whose finished signal leads to runEnded, where the window decides
 * whether to stay open, report or close. The job and the window share only the outcome object,
 * which is replaced at each run. While a job runs, closing the window only asks the job to stop.
 */
#include "modules/sales/UAM018E.h"

#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "modules/sales/UAM002A.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QCloseEvent>
#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sales::mailing;

namespace {

// The optional dossier type is cleared with Delete or Backspace.
class ClearOnDelete : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes the key, so the combo box never handles Delete or Backspace itself.
    // Other keys and events go on to the base class, which keeps normal keyboard selection
    // working.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                if (auto* combo = qobject_cast<ui::DBLookupComboBox*>(watched))
                    combo->setCurrentIndex(-1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The key field supplies the number that GenerateFacture reads through keyValue(), while the shown
// field is only the label. The list stays unread until InitialiseSend opens the query and calls
// reloadList().
ui::DBLookupComboBox* lookup(QWidget* parent, const QString& name, db::DataSource* source, const QString& key,
                             const QString& shown)
{
    auto* combo = new ui::DBLookupComboBox(parent);
    combo->setObjectName(name);
    combo->setListSource(source);
    combo->setKeyField(key);
    combo->setListField(shown);
    combo->setMinimumWidth(320);
    return combo;
}

} // namespace

QString TFAM018E::confirmText(int count)
{
    return QStringLiteral("Vous allez générer ") + QString::number(count) + QStringLiteral(" nouvelles factures !")
        + QStringLiteral("\r\n\r\n") + QStringLiteral("Etes vous sûr ?");
}

// The outcome is allocated here, before any run, because outcome() dereferences the pointer
// without a test.
TFAM018E::TFAM018E(QWidget* parent) : TRUOForm(parent), m_outcome(std::make_shared<InvoicingOutcome>())
{
    setObjectName(QStringLiteral("FAM018E"));
    setWindowTitle(CaptionText);
    const TFormKit kit(this);
    TrPubliFacture = kit.transaction(QStringLiteral("TrPubliFacture"));
    // A type numbered 12 is listed only if the user has a rights row whose ID_DR is 'FIC_FAC_12'
    // with VOIR_DR=1. The cast to varchar(6) limits the type numbers this comparison can handle to
    // six characters.
    QRefTypFact = kit.query(QStringLiteral("QRefTypFact"), TrPubliFacture);
    // The types for which the user holds the right FIC_FAC_<type> at level see.
    QRefTypFact->setSql(
        QStringList{QStringLiteral("select distinct LIB_TYP,NUM_TYP,NATURE_TYP from ref_fac_typ"),
                    QStringLiteral("where 'FIC_FAC_' || cast(NUM_TYP as varchar(6)) in"),
                    QStringLiteral("(select ID_DR from v_gen_cons_droits where NUM_CONS_DR=:PNUM_CONS"),
                    QStringLiteral("and 'FIC_FAC_' || cast(NUM_TYP as varchar(6))=ID_DR and VOIR_DR=1)"),
                    QStringLiteral("order by LOCK_TYP DESC,ORDER_TYP")});
    QRefTypSuiv = kit.query(QStringLiteral("QRefTypSuiv"), TrPubliFacture);
    QRefTypSuiv->setSql(QStringList{QStringLiteral("SELECT * FROM REF_SP WHERE NUM_CAT_REF_SP=900 and VUE_REF_SP=1"),
                                    QStringLiteral("ORDER BY ORDER_REF_SP,LIBELLE_REF_SP")});
    QRefModele = kit.query(QStringLiteral("QRefModele"), TrPubliFacture);
    QRefModele->setSql(QStringList{
        QStringLiteral("SELECT NUM_COM,LIBELLE_COM,NATURE_TYP_COM FROM V_FAC_COMMANDE WHERE NATURE_TYP_COM=2")});
    DSRefTypFact = kit.dataSource(QStringLiteral("DSRefTypFact"), QRefTypFact);
    DSRefTypSuiv = kit.dataSource(QStringLiteral("DSRefTypSuiv"), QRefTypSuiv);
    DSRefModele = kit.dataSource(QStringLiteral("DSRefModele"), QRefModele);

    lkTypFact =
        lookup(this, QStringLiteral("lkTypFact"), DSRefTypFact, QStringLiteral("NUM_TYP"), QStringLiteral("LIB_TYP"));
    lkTypSuiv = lookup(this, QStringLiteral("lkTypSuiv"), DSRefTypSuiv, QStringLiteral("NUM_REF_SP"),
                       QStringLiteral("LIBELLE_REF_SP"));
    // Only this combo box gets the filter, as the other two choices are required. The filter is a
    // child of the combo box and is destroyed with it.
    lkTypSuiv->installEventFilter(new ClearOnDelete(lkTypSuiv));
    lkModele =
        lookup(this, QStringLiteral("lkModele"), DSRefModele, QStringLiteral("NUM_COM"), QStringLiteral("LIBELLE_COM"));

    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), TFormKit::kNoImage);
    btOk->setDefault(true);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), TFormKit::kNoImage);
    connect(btOk, &QPushButton::clicked, this, [this] { GenerateFacture(); });
    connect(btAnnuler, &QPushButton::clicked, this, &TFAM018E::reject);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(new QLabel(QStringLiteral("Type de facture de destination"), this), lkTypFact);
    form->addRow(new QLabel(QStringLiteral("Type de suivi (optionnel - associe le plus récent si existant )"), this),
                 lkTypSuiv);
    form->addRow(new QLabel(QStringLiteral("Modèle de facture à utiliser"), this), lkModele);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(TFormKit::buttonRow({btOk, btAnnuler}));
    resize(420, 220);
}

TFAM018E::~TFAM018E()
{
    // A run goes on to the end of the member in progress, then stops; the
    // job waits for it.
    if (m_job && m_job->isRunning())
        m_job->requestCancel();
}

// The members are copied, so the run no longer depends on the caller's dataset. An inactive
// dataset, or one with no NUM_ADR field, leaves the list empty; a missing ADRESSE1_ADR only leaves
// the names empty.
void TFAM018E::InitialiseSend(db::DataSet& mData)
{
    m_members.clear();
    if (mData.active()) {
        mData.fetchAll();
        db::Field* number = mData.findField(QStringLiteral("NUM_ADR"));
        db::Field* name = mData.findField(QStringLiteral("ADRESSE1_ADR"));
        if (number) {
            // The walk moves the caller's cursor, so its position is kept here and put back after
            // the loop.
            const auto keep = mData.recNo();
            for (mData.first(); !mData.eof(); mData.next())
                m_members << InvoicedMember{number->asInteger(), name ? name->asString() : QString()};
            mData.setRecNo(keep);
        }
    }
    // The three queries share this transaction. One still active from an earlier call is ended
    // before the lists are opened again.
    if (TrPubliFacture->active())
        TrPubliFacture->commit();
    QRefTypFact->setParam(QStringLiteral("PNUM_CONS"), Session::current().userNumber);
    QRefTypFact->open();
    QRefTypSuiv->open();
    QRefModele->open();
    for (ui::DBLookupComboBox* combo : {lkTypFact, lkTypSuiv, lkModele}) {
        combo->reloadList();
        // Nothing is preselected: GenerateFacture takes a negative index to mean that no choice
        // was made.
        combo->setCurrentIndex(-1);
    }
}

// Nothing is stored or started until the required choices are present and the user has answered
// Yes. After that the order matters: choices, new outcome, job, signal connection, and only then
// the start.
void TFAM018E::GenerateFacture()
{
    // The method is public, so the disabled button alone would not prevent a second run from
    // starting beside the first.
    if (m_job && m_job->isRunning())
        return;
    if (lkTypFact->currentIndex() < 0 || lkModele->currentIndex() < 0) {
        ui::messages().warning(MissingChoiceText);
        return;
    }
    if (ui::messages().show(ui::MessageKind::Confirmation, confirmText(int(m_members.size())),
                            ui::MessageButtons::YesNo)
        != ui::MessageAnswer::Yes)
        return;
    m_choice = InvoicingChoice{};
    m_choice.type = lkTypFact->keyValue().toInt();
    // The label is kept as well as the number because OpenFacture filters the documents list by
    // label once the run is over.
    m_typeLabel = lkTypFact->text();
    m_choice.model = lkModele->keyValue().toInt();
    // The value -1 stands for no dossier type, which is what a combo box cleared with Delete
    // gives.
    m_choice.dossierType = lkTypSuiv->currentIndex() < 0 ? -1 : lkTypSuiv->keyValue().toInt();
    m_choice.consNumber = Session::current().userNumber;
    m_choice.userName = Session::current().userFullName;

    db::Database* database = TrPubliFacture->database();
    // Each run gets a new outcome, so results of an earlier run cannot be mistaken for this one's.
    // The job holds its own shared pointer, which keeps the object alive even if the dialog lets
    // go of its own.
    m_outcome = std::make_shared<InvoicingOutcome>();
    if (m_job)
        m_job->deleteLater();
    // The documents are made on an attachment of their own, with no window
    // bound to their datasets: the main connection stays free for the window.
    m_job = new db::ConnectionJob(
        database->databaseName(), database->params(),
        [choice = m_choice, members = m_members, outcome = m_outcome](db::Database& attachment,
                                                                      job::Progress& progress) {
            // This body works on copies captured by value and leaves the dialog's members alone.
            // The outcome is assigned only when run() returns; if an exception leaves it, the
            // outcome stays as GenerateFacture created it.
            CurrentUser::attach(attachment, choice.consNumber);
            *outcome = TListInvoicing::run(attachment, choice, members, &progress);
        },
        this);
    // The connection is made before start(), so that even a very short run cannot end unnoticed.
    connect(m_job, &job::Job::finished, this, [this](job::Job::Status status, const QString& error) {
        runEnded(status == job::Job::Status::Succeeded, error);
    });
    ui::JobProgressDialog::follow(m_job, ProgressTitle, this);
    // Both buttons stay disabled until runEnded enables them again, whatever the result.
    btOk->setEnabled(false);
    btAnnuler->setEnabled(false);
    m_job->start();
}

// Sorts the end of a run into three cases: nothing made, a failure on one member, or a completed
// or cancelled run. The first keeps the dialog open; the other two close it.
void TFAM018E::runEnded(bool succeeded, const QString& error)
{
    btOk->setEnabled(true);
    btAnnuler->setEnabled(true);
    // All three conditions are needed. A run that did not succeed but left documents or a recorded
    // failure must go on to the cases below, so that the user learns what exists.
    if (!succeeded && m_outcome->documents.isEmpty() && !m_outcome->failed()) {
        // The attachment itself failed (or the run was stopped before it
        // began): nothing was made, the dialog stays for another try.
        if (!error.isEmpty())
            ui::messages().error(error);
        return;
    }
    const InvoicingOutcome& outcome = *m_outcome;
    if (outcome.failed()) {
        // The documents made before stay; the dialog closes so that a second
        // "&Ok" cannot invoice those members twice.
        ui::messages().error(TListInvoicing::failureText(m_members.at(outcome.failedIndex), outcome.failure,
                                                         int(outcome.documents.size())));
        done(QDialog::Rejected);
        return;
    }
    // A run cancelled after 4 of 10 members passes 4 and 10 to cancelledText, then adds the
    // question about opening the documents list. A complete run uses DoneQuestion, which already
    // contains that question.
    const QString question = outcome.cancelled
        ? TListInvoicing::cancelledText(int(outcome.documents.size()), int(m_members.size())) + OpenListQuestion
        : DoneQuestion;
    if (ui::messages().show(ui::MessageKind::Information, question, ui::MessageButtons::YesNo)
        == ui::MessageAnswer::Yes)
        OpenFacture(m_typeLabel, QDate::currentDate().year());
    // The result is Accepted for either answer, and also for a cancelled run, whose documents are
    // kept.
    done(QDialog::Accepted);
}

// If the factory gives no form, or one of another class, the cast yields null and nothing is
// filtered.
void TFAM018E::OpenFacture(const QString& mType, int mAnnee)
{
    auto* list = qobject_cast<TFAM002A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM002A"), QStringLiteral("FAM002A"),
                                               QStringLiteral("AM002-A : Liste des factures"), 15, true, true, false));
    if (list)
        list->OpenFacture(mType, QString::number(mAnnee));
}

// Disabling btAnnuler does not cover other calls to reject(), hence the test here. The request
// only asks the job to stop; runEnded closes the dialog later if there is something to report.
void TFAM018E::reject()
{
    // While the run goes on, the dialog stays: its end says what was made.
    if (m_job && m_job->isRunning()) {
        m_job->requestCancel();
        return;
    }
    TRUOForm::reject();
}

// Follows the same rule as reject() for the window's own close request. Ignoring the event is what
// keeps the window open until the job has ended.
void TFAM018E::closeEvent(QCloseEvent* event)
{
    if (m_job && m_job->isRunning()) {
        m_job->requestCancel();
        event->ignore();
        return;
    }
    TRUOForm::closeEvent(event);
}
