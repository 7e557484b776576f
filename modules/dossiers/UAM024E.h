#pragma once
// "Dossiers": every follow-up of the organisation, current, ended or all,
// optionally of one follow-up type; where follow-ups are created, opened and
// deleted, and where the extraction models of the selected row's type are
// run with the values the user types for their parameters and exported.

#include "core/framework/UDossierListRole.h"
#include "core/framework/UMainLstData.h"
#include "platform/db/connection_job.h"

#include <QPointer>
#include <QStringList>

class QMenu;
class QTabBar;

namespace db {
class Query;
class Transaction;
} // namespace db

class TFAM024E : public TFMainLstData, public TDossierListRole {
    Q_OBJECT
public:
    explicit TFAM024E(QWidget* parent = nullptr);
    ~TFAM024E() override;

    // TDossierListRole
    void ChangeACT(const QString& mACT) override;
    void setActivite(int mActivite) override { this->mActivite = mActivite; }
    void Search(const QString& whereSearch, bool NoWait) override { TFMainLstData::Search(whereSearch, NoWait); }

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;
    void btEtatClick();

    // The view of a tab, and the list's statement on it.
    static QString viewOfTab(int tab);
    static QStringList statement(const QString& view);
    void TabSuiviChange(int tab);
    void cbActiviteChangeEx();
    // The "Extractions" submenu, rebuilt from the models of the current row's type.
    void popToolPopup();
    // Asks the parameters, then runs the model as a job under its progress
    // dialog; its rows go to the list export when it ends.
    void RunExtraction(int numSql);
    db::ConnectionJob* extractionJob() const { return m_extraction; }
    // The type of the current row, or the chosen type when the list is empty.
    int currentType() const;
    // The rights and the report folder, after each opening of the list.
    void QDataAfterOpenEx();

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString ExtractionFailed = QStringLiteral("La requête n'a pas réussi à s'exécuter");
    static inline const QString ParameterTitle = QStringLiteral("Valeur du paramètre");

    QString mCurrentView;
    QTabBar* TabSuivi;
    QMenu* Extractions;
    db::Query* QModSQL;
    db::Transaction* trExtract; // read-only: a stored model never writes

protected:
    void FormShow() override;

private:
    QColor endDateColour() const;

    QPointer<db::ConnectionJob> m_extraction;
};
