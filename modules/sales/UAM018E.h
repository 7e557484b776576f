#pragma once
// "Facturer la liste de diffusion...": one sales document per member of the
// mailing list the manager has loaded, all copied from one model, of the
// destination type chosen, each attached to the member's latest open dossier
// of the dossier type chosen, if any. The documents are made by the document
// model on an attachment of its own (a database worker), one transaction per
// member, so that the window answers meanwhile: the progress shows member
// after member, and a cancel stops the run between two members, keeping the
// documents already made.

#include "core/framework/URuoForm.h"
#include "modules/sales/UMailingListInvoicing.h"
#include "platform/db/connection_job.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace db {
class DataSet;
class DataSource;
class Query;
class Transaction;
} // namespace db

namespace ui {
class DBLookupComboBox;
}

class TFAM018E : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM018E(QWidget* parent = nullptr);
    ~TFAM018E() override;

    // Keeps the members of the manager's member query (their NUM_ADR and
    // name, in the query's order) and opens the three lists.
    void InitialiseSend(db::DataSet& mData);
    const QList<sales::mailing::InvoicedMember>& members() const { return m_members; }

    // "&Ok": the checks, the question, then the run.
    void GenerateFacture();
    // The documents list filtered on the type label and the year.
    void OpenFacture(const QString& mType, int mAnnee);

    // The running or last run's job (tests wait for it).
    db::ConnectionJob* invoicingJob() const { return m_job; }
    const sales::mailing::InvoicingOutcome& outcome() const { return *m_outcome; }

    static inline const QString CaptionText = QStringLiteral("Facturer la liste de diffusion...");
    static inline const QString MissingChoiceText =
        QStringLiteral("Il manque le type de facture et/ou le modèle à utiliser");
    static inline const QString DoneQuestion =
        QStringLiteral("Operation terminée ! \r\n\r\nSouhaitez vous accéder le module de facturation ?");
    static inline const QString OpenListQuestion =
        QStringLiteral("\r\n\r\nSouhaitez vous accéder le module de facturation ?");
    static inline const QString ProgressTitle = QStringLiteral("Facturation de la liste de diffusion");
    static QString confirmText(int count);

    db::Transaction* TrPubliFacture;
    db::Query* QRefTypFact;
    db::Query* QRefTypSuiv;
    db::Query* QRefModele;
    db::DataSource* DSRefTypFact;
    db::DataSource* DSRefTypSuiv;
    db::DataSource* DSRefModele;
    ui::DBLookupComboBox* lkTypFact;
    ui::DBLookupComboBox* lkTypSuiv;
    ui::DBLookupComboBox* lkModele;
    QPushButton* btOk;
    QPushButton* btAnnuler;

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void runEnded(bool succeeded, const QString& error);

    QList<sales::mailing::InvoicedMember> m_members;
    sales::mailing::InvoicingChoice m_choice;
    QString m_typeLabel;
    QPointer<db::ConnectionJob> m_job;
    std::shared_ptr<sales::mailing::InvoicingOutcome> m_outcome;
};
