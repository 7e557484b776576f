#pragma once
// The editor of analysis domains, their axes and their cube definitions
// (the analyser menu's entries). Everything done here, a generated domain
// or a loaded domain file included, is one transaction: "&OK" commits it,
// any other way out rolls it back.

#include "core/framework/URuoForm.h"
#include "modules/analysis/AxisSqlBuilder.h"

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

namespace ui {
class CodeEditor;
class CodeEditorFiles;
} // namespace ui

namespace analysis {
class AnalysisDomainDatasets;
}

class TFAM022D : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM022D(QWidget* parent = nullptr);
    ~TFAM022D() override;

    static inline const QString Caption = QStringLiteral("Gestion des domaines et axes d'analyse");
    static inline const QString CubeInsertRefusal = QStringLiteral(
        "Vous ne pouvez pas ajouter de schéma à partir de cette fiche, \r\nUtilisez la commande \"Ajouter au menu "
        "Tamro...\" à partir de la fiche des données.");
    static inline const QString GenerateQuestion =
        QStringLiteral("Avec cette commande vous allez générer automatiquement des axes d'analyse pour un suivi "
                       "existant\r\n\r\nPoursuivre ?");
    static inline const QString GeneratedMessage =
        QStringLiteral("Les axes d'analyses sont désormais définis\r\nATTENTION ! pour être disponibles les vues "
                       "attributaires de ce suivi doivent exister !");
    static inline const QString MissingViewMessage =
        QStringLiteral("Vue attributaire inexistante, vous devez créer des vues attributaires sur ce suivi pour "
                       "pouvoir exploiter cette fonction");
    static inline const QString MissingTypeMessage =
        QStringLiteral("Ce suivi n'existe plus : aucun domaine d'analyse n'est généré.");
    static inline const QString TemplateFileName = QStringLiteral("rc_TemplateSelectAttr.sql");

    // Hooks for the dialogs (tests replace them): the chosen follow-up type
    // (-1 when none), and the chosen domain file (empty when cancelled).
    std::function<int()> chooseFollowUpType;
    std::function<QString(bool forSaving, const QString& proposedName)> chooseDomainFile;
    // Where rc_TemplateSelectAttr.sql is looked for; the program's folder.
    QString templateFolder;

    void btGenererClick();
    void btSauverClick();
    void btChargerClick();
    void btOKClick();
    void ShowSqlEditor();
    void btValiderSqlClick();
    QString axisGroupTitle() const;

    db::Transaction* trDomaine;
    db::Transaction* trGenerer;
    analysis::AnalysisDomainDatasets* FDatasets;
    db::Query* QDomaine;
    db::Query* QAxe;
    db::Query* QCubeDef;
    db::Query* QDroits;
    db::DataSource* DSDomaine;
    db::DataSource* DSAxe;
    db::DataSource* DSCubeDef;
    db::DataSource* DSDroits;
    QGroupBox* gbDomaine;
    QGroupBox* gbAxe;
    QGroupBox* gbCubeDef;
    TBMDBGrid* dbgDomaine;
    TBMDBGrid* dbgAxe;
    TBMDBGrid* dbgCubeDef;
    QPushButton* btGenerer;
    QPushButton* btSauver;
    QPushButton* btCharger;
    QLabel* lbAide;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QWidget* pnSQL;
    ui::CodeEditor* edSQL;
    QLabel* lbEchap;
    QPushButton* btValiderSql;
    QPushButton* btEnregistrerSql;
    QPushButton* btChargerSql;
    ui::CodeEditorFiles* FSqlFiles;
    bool FLoadingDomainFile = false;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildDomainGroup();
    void buildAxisGroup();
    void buildSqlPanel();
    void updateAxisGroupTitle();
    void placeSqlPanel();
    void postOnLeaving(TBMDBGrid* grid);
    // False when the type is not there (nothing is generated).
    bool generateFor(int typeNumber);
    QList<analysis::AttributeDefinition> attributeDefinitions(int typeNumber);
    void buildAxis(const QString& baseSelection, const QString& viewName, const QString& label,
                   const QList<analysis::AttributeDefinition>& attributes);
    QString defaultDomainFile(bool forSaving, const QString& proposedName);
    int defaultFollowUpType();
};
