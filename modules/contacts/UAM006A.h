#pragma once
// "AM006-A:Courrier": the mail register. The searchable list (QData, its grid
// hidden) holds one row per letter and contact concerned, so that a search
// on a contact's name finds the letters that concern him; the letters grid
// shows those letters once each with their number of contacts, and the
// panel on the right the contacts of the current letter. One tab per
// register, a year box, and the outgoing or incoming letters.

#include "core/framework/UMainLstData.h"

class QComboBox;
class QLabel;
class QTabBar;

class TFAM006A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM006A(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    void AdvTabCarnetChange(int index);
    void CBAnneeChange();
    void btSortantClick();
    void btEntrantClick();
    // The register of the selected tab.
    int currentCarnet() const;
    // " ExtractYear(DATE_COU) = <year>" for the chosen year, empty for "Toutes".
    QString yearCondition() const;
    // Sorting of the letters grid and of the contacts grid by a title.
    void GridData2TitleBtnClick(const QString& fieldName);
    void gridIndivTitleBtnClick(const QString& fieldName);
    void gridIndivDblClick();

    // "Plus d'états ...": after the list form's chooser, a template of the
    // mail's report folder for the letter of the letters grid.
    void btEtatCourrierClick();
    struct CourrierReport {
        QString id;
        QString caption;
        QString paramName;
        QString paramValue;
    };
    CourrierReport courrierReport() const;
    void runCourrierReport(const QString& templateFile);
    // Both choosers print for the letter of the letters grid.
    db::DataSet* reportDataSet() const override;

    QString mCurrentView = QStringLiteral("V_GEN_COURRIER_SORTANT");
    QString mAnnee;
    QString TriFieldI[kSortSlots];
    bool TriDescI[kSortSlots] = {};
    bool FCtrlStateI = false;

    QTabBar* AdvTabCarnet;
    QComboBox* CBAnnee;
    QToolButton* btSortant;
    QToolButton* btEntrant;
    TBMDBGrid* GridData2;
    TBMDBGrid* gridIndiv;
    QLabel* lbInterlocuteurs;
    db::Query* QTabs;
    db::Query* QAnnee;
    db::Query* Qdata2;
    db::Query* QIndivs;
    db::DataSource* DSData2;
    db::DataSource* DSIndivs;

    static inline const QString AllYears = QStringLiteral("Toutes");
    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    // The grouped columns of the letters grid's statement.
    static const QString kGroupedColumns;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QDataAfterOpenEx();
    void rebuildLetters();
    void applyYearAndRegister();
    void swapView(const QString& view);
    void sortQuery(db::Query* query, QString* fields, bool* desc, bool ctrl, const QString& fieldName);
    void updateTitle();
    bool m_fillingYears = false;
    bool m_secondChooserConnected = false;
};
