#pragma once
// The data analyser: a list window over the result of one analysis axis,
// whose rows feed the cube frame, and the cube definitions ("Modèle
// d'analyse...") that keep a layout of that cube for the analysis menu.
// Axis SQL is free text from the domain editor or from other installations'
// domain files: the list opens it, and every search over it, only through
// the axis-query guard (read-only transaction, select only).

#include "core/framework/UDataAnalyserRole.h"
#include "core/framework/UMainLstData.h"

class QMenu;

namespace analysis {
class AxisQuery;
} // namespace analysis

namespace db {
class UpdateSQL;
} // namespace db

class TfrmCube;

class TFAM022C : public TFMainLstData, public TDataAnalyserRole {
    Q_OBJECT
public:
    explicit TFAM022C(QWidget* parent = nullptr);
    ~TFAM022C() override;

    void BuildData(int mNumAxe) override;
    void BuildSchema(int mNumCubeDef) override;
    // The list's permanent condition from a statement: what follows its
    // first outer WHERE, up to an outer ORDER BY or GROUP BY.
    void ExtractWhere(const QString& mSQL);
    static QString whereOf(const QString& mSQL);

    void AjouterClick();
    void RemplacerClick();
    void SupprimerClick();
    void RechargerClick();

    int NumAxe() const { return m_numAxe; }
    int NumCubeDef() const { return m_numCubeDef; }
    TfrmCube* cubeFrame() const;

    static inline const QString SchemaLoadError = QStringLiteral("Erreur lors du chargement du schéma");
    static inline const QString DefaultName = QStringLiteral("Nouveau schéma");

    db::Query* QAxe;
    db::Transaction* trAxe;
    db::Query* QCubeDef;
    db::Transaction* trCubeDef;
    db::UpdateSQL* upCubeDef;
    QToolButton* btModele;
    QToolButton* btOutils;
    QMenu* popModele;
    QAction* acAjouter;
    QAction* acRemplacer;
    QAction* acSupprimer;
    QAction* acRecharger;

private:
    bool findCubeDef(int number);
    void commitCubeDefs();
    void syncModelMenu();
    void loadLayout(const QString& text);

    analysis::AxisQuery* m_guard;
    int m_numAxe = -1;
    int m_numCubeDef = -1;
};
