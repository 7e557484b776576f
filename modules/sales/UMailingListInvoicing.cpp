#include "modules/sales/UMailingListInvoicing.h"

#include "modules/sales/USalesDocument.h"
#include "modules/sales/USalesNumbering.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <exception>
#include <memory>

namespace sales::mailing {

QString TListInvoicing::memberName(const InvoicedMember& member)
{
    const QString name = member.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("n° RUO %1").arg(member.number);
    return QStringLiteral("%1 (n° RUO %2)").arg(name).arg(member.number);
}

QString TListInvoicing::progressText(int index, int count, const InvoicedMember& member)
{
    return QStringLiteral("Facture %1 sur %2 : %3").arg(index + 1).arg(count).arg(memberName(member));
}

QString TListInvoicing::failureText(const InvoicedMember& member, const QString& error, int made)
{
    QString before;
    if (made == 0)
        before = QStringLiteral("Aucune facture n'a été générée avant elle.");
    else if (made == 1)
        before = QStringLiteral("La facture générée avant elle reste enregistrée.");
    else
        before = QStringLiteral("Les %1 factures générées avant elle restent enregistrées.").arg(made);
    return QStringLiteral("La facture de %1 n'a pas pu être générée :\r\n%2\r\n\r\n%3")
        .arg(memberName(member), error, before);
}

QString TListInvoicing::cancelledText(int made, int count)
{
    return QStringLiteral("Opération interrompue : %1 factures générées sur %2 !").arg(made).arg(count);
}

int TListInvoicing::invoiceMember(db::Database& database, const InvoicingChoice& choice, int member,
                                  TNumberDrawer& drawer, db::Statement* dossiers)
{
    // The steps of the document window, on the model: the destructor rolls
    // back whatever a failure leaves uncommitted.
    TSalesDocument document(database);
    document.startNew(choice.type, choice.consNumber, choice.userName);
    // The number is drawn in the drawer's own short transaction, so that two
    // workstations invoicing at once never share one; a document rolled
    // back afterwards leaves its number unused.
    document.drawNumber(drawer);
    document.DupliqueFact(choice.model, true);
    document.setCustomer(member, 0);
    if (dossiers) {
        dossiers->setParam(QStringLiteral("PNUM_ACT"), choice.dossierType);
        dossiers->setParam(QStringLiteral("PNUM_INDIV"), member);
        dossiers->execute();
        const QVariant dossier = dossiers->fetch() ? dossiers->value(0) : QVariant();
        dossiers->close();
        if (!dossier.isNull())
            document.setHeaderValue(QStringLiteral("NUM_SUIVI_COM"), dossier);
    }
    document.save();
    return document.number();
}

InvoicingOutcome TListInvoicing::run(db::Database& database, const InvoicingChoice& choice,
                                     const QList<InvoicedMember>& members, job::Progress* progress)
{
    InvoicingOutcome outcome;
    TNumberDrawer drawer(database);
    // The dossiers are read in a transaction of their own, read committed,
    // so that each member sees the dossiers as they stand when it is handled.
    std::unique_ptr<db::Transaction> dossierTransaction;
    std::unique_ptr<db::Statement> dossiers;
    if (choice.dossierType != -1) {
        dossierTransaction = std::make_unique<db::Transaction>(&database);
        dossierTransaction->setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        dossierTransaction->start();
        dossiers = std::make_unique<db::Statement>(&database, dossierTransaction.get());
        dossiers->prepare(DossierSql);
    }
    const int count = int(members.size());
    if (progress)
        progress->setProgress(0, count);
    for (int index = 0; index < count; ++index) {
        if (progress && progress->cancelRequested()) {
            outcome.cancelled = true;
            break;
        }
        const InvoicedMember& member = members.at(index);
        if (progress)
            progress->setText(progressText(index, count, member));
        try {
            outcome.documents << invoiceMember(database, choice, member.number, drawer, dossiers.get());
        } catch (const std::exception& error) {
            // A cancel that stopped a statement of this member's document:
            // the document is rolled back and the run ends as cancelled.
            if (progress && progress->cancelRequested()) {
                outcome.cancelled = true;
                break;
            }
            outcome.failedIndex = index;
            const auto* databaseError = dynamic_cast<const db::DatabaseError*>(&error);
            outcome.failure = databaseError ? databaseError->message() : QString::fromUtf8(error.what());
            break;
        }
        if (progress)
            progress->setProgress(index + 1, count);
    }
    if (dossiers) {
        // Only read through: its end cannot change what was made, and an
        // error there (a cancel that came after the last member reaches the
        // attachment's next call) must not lose the outcome.
        try {
            dossiers.reset();
            if (dossierTransaction->active())
                dossierTransaction->rollback();
        } catch (const std::exception&) {}
    }
    return outcome;
}

} // namespace sales::mailing
