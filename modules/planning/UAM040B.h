#pragma once
// A job sheet ("AM040-B:Prevision N°..."): an adviser's period and the hours
// planned on each programme item ("Affectation"), or, for a group sheet, the
// individual sheets it gathers ("Regroupement") and their summed hours; the
// "Analyse" page draws planned against actual hours and opens them as a
// table. Planned hours and members are written as they are posted, within
// the sheet's transaction: "Ok" or "Enregistrer" keep them, closing without
// saving drops them.

#include "core/framework/UMainDetData.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;
class TBMDBGrid;
class TFAM040C;

namespace ui {
class BarChart;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM040B : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM040B(QWidget* parent = nullptr);

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    void SaveData(bool mStay) override;

    db::Query* QCons;
    db::DataSource* DSCons;
    db::Query* QType;
    db::DataSource* DSType;
    db::Query* QAction;
    db::DataSource* DSAction;
    db::Query* QPrevi;
    db::DataSource* DSPrevi;
    db::UpdateSQL* upPrevi;
    db::Query* QAnalyse;
    db::DataSource* DSAnalyse;
    db::Query* QMembres;
    db::DataSource* DSMembres;
    db::UpdateSQL* upMembres;
    db::Query* QCandidats;

    QTabWidget* pgPrevi;
    QWidget* tsFiche;
    QWidget* tsRegroup;
    QWidget* tsAffect;
    QWidget* tsAnalyse;
    ui::DBEdit* edNum;
    ui::DBLookupComboBox* cbCons;
    ui::DBDateEdit* edDateDeb;
    ui::DBDateEdit* edDateFin;
    ui::DBEdit* edLibelle;
    ui::DBMemo* edObs;
    ui::DBLookupComboBox* cbType;
    ui::DBEdit* edCreate;
    ui::DBEdit* edModif;
    QLabel* lbModifPar;
    QLabel* lbIndividuelle;
    QWidget* panRegroup;
    QComboBox* cbCandidat;
    QPushButton* btAjouter;
    QPushButton* btAjouterTous;
    QPushButton* btRetirer;
    TBMDBGrid* gridMembres;
    QLabel* lbAffect;
    QTabBar* tabAffect;
    TBMDBGrid* gridPrevi;
    QPushButton* btGenerer;
    QTabBar* tabAnalyse;
    ui::BarChart* chart;

    bool isGroup() const;
    int sheetNumber() const;
    // The item chooser, the planned hours and the analysis for the type and
    // the level tabs; then the shown page's data.
    void rebuildQueries();
    // The data of the page shown: the analysis or the planned hours, with
    // the item chooser.
    void openPageData();
    // Group members: the chosen candidate, every candidate, the current member.
    void btAjouterClick();
    void btAjouterTousClick();
    void btRetirerClick();
    void reopenMembers();
    // "Générer un tableau d'analyse".
    TFAM040C* btGenererClick();

    static inline const QString GroupText =
        QStringLiteral("Sur un regroupement il n'est pas possible d'affecter de temps d'activité,  le temps affiché "
                       "est celui des fiches de poste regroupées.");
    static inline const QString IndividualText = QStringLiteral("Affectez ici le temps sur les items d'activité");
    static inline const QString NoGroupText =
        QStringLiteral("Cette fiche est une fiche individuelle ne permettant pas de regroupement.");
    static QString alreadyPlannedText(const QString& item);
    static constexpr int kImage = 182;
    static constexpr int kAnalysisImage = 180;

protected:
    void FormShow() override;

private:
    void buildData();
    QWidget* buildSheetPage();
    QWidget* buildGroupPage();
    QWidget* buildAssignPage();
    QWidget* buildAnalysisPage();
    void pageChanging(int index);
    void reopenConsultants();
    void reopenCandidates();
    void appendMember(const QVariant& member);
    QString levelCondition(const QTabBar* tabs, const QString& field) const;

    int m_page = 0;
    bool m_changingPage = false;
};
