#pragma once
// "AM009-A:Individus": every live contact (individuals, companies, groups)
// with one tab per contact status above the grid, the three ways to create a
// contact, the filter on the contacts waiting for validation, and the delete
// of the live record only (history copies stay).

#include "core/framework/UMainLstData.h"

class QTabBar;

class TFAM009A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM009A(QWidget* parent = nullptr);

    void btAddCreate(int kind);
    // The list's own "Ajouter" (its context menu) creates an individual.
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;
    void tsIndivChange(int index);
    void FilterValidClick(bool checked);
    void cbActiviteChangeEx();
    // Tabs of the status category, after "Tous".
    void buildStatusTabs();
    void applyRights();

    // "Plus d'états ...": a template of the contacts' report folder for the
    // current contact ("Fiche_<n>", caption "Fiche individu  <n>", V_NUM_INDIV).
    void btEtatClick();
    struct FicheReport {
        QString id;
        QString caption;
        QString paramName;
        QString paramValue;
    };
    FicheReport ficheReport() const;
    void runFicheReport(const QString& templateFile);

    // Images of the status tabs for 602001 to 602004; -1 for any other.
    static int statusImage(int status);

    QTabBar* tsIndiv;
    QToolButton* btAdd2;
    QMenu* popCreate;
    QAction* Crerunindividu1;
    QAction* Crerunesocit1;
    QAction* Crerungroupe1;
    QAction* FilterValid;

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString FilterValidCondition = QStringLiteral("A_VALID_INDIV = 1");

protected:
    void FormShow() override;

private:
    void buildCreateMenu();
    void drawGrid();
    void refreshSidePanel();
};
