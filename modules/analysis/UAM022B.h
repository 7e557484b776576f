#pragma once
// The company activity cube: one of five fixed activity domains (planning
// time, expenses, resource bookings, sales documents and their lines) read
// for a period into a cube shown as a pivot grid, a chart and its source
// rows, with layouts shared in STAT_CUBE_SCHEMA. The rows are read off the
// GUI thread straight into the cube (no dataset keeps them a second time);
// a cancelled load keeps the cube as it was.

#include "core/framework/UActivityCubeRole.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UReportPicturePublisher.h"
#include "platform/db/connection_job.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class TfrmCube;
class TfrmCubeGraph;

namespace cube {
class SourceTableModel;
}

namespace db {
class ConnectionJob;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TFAM022B : public TFMainMDI, public TActivityCubeRole, public TReportPicturePublisher {
    Q_OBJECT
public:
    explicit TFAM022B(QWidget* parent = nullptr);
    ~TFAM022B() override;

    void setEntrepriseCube(bool mEntrepriseCube) override { EntrepriseCube = mEntrepriseCube; }
    void RunCube() override;
    // The grid as "GridCube" and the chart as "ChartCube", for the "Etats" reports.
    void publishReportPictures(report::Report& report) override;
    static inline const QString GridPicture = QStringLiteral("GridCube");
    static inline const QString ChartPicture = QStringLiteral("ChartCube");

    // The statement of a domain, line by line, and its parameters; none for a
    // domain the mode does not know.
    struct DataQuery {
        QStringList sql;
        QVariantMap params;
    };
    static std::optional<DataQuery> buildQuery(const QString& mDomain, bool mEntreprise, int mUserNumber,
                                               const QDate& mDeb, const QDate& mFin);
    // The captions of a domain's columns, in the order the cube lists them.
    static QList<QPair<QString, QString>> captionTable(const QString& mDomain);

    // Layouts.
    void SauvegarderClick();
    void SauvegarderSousClick();
    void SupprimerClick();
    void loadDomains();
    void loadSchemas();

    QString currentDomain() const;
    int currentSchema() const;
    // The load RunCube started, while it runs.
    db::ConnectionJob* loadJob() const { return m_job; }
    QStringList schemaLabels() const;

    bool EntrepriseCube = false;

    static inline const QString DomainTime = QStringLiteral("ACT_TPS");
    static inline const QString DomainExpenses = QStringLiteral("ACT_FRAIS");
    static inline const QString DomainBookings = QStringLiteral("ACT_RESS");
    static inline const QString DomainSales = QStringLiteral("FINA_FAC");
    static inline const QString DomainSalesLines = QStringLiteral("FINA_FAC_ART");
    static inline const QString NoSchema = QStringLiteral("-- Ne pas charger de modèle --");
    static inline const QString SchemaLoadError = QStringLiteral("Erreur lors du chargement du schéma");
    static inline const QString ResultText = QStringLiteral("Nb d'enregistrements concernés : ");
    static inline const QString DefaultName = QStringLiteral("Nouveau schéma");

    db::Transaction* trData;
    db::Transaction* trSchema;
    db::Query* QSchema;
    db::UpdateSQL* upSchema;
    db::Transaction* trDomaine;
    db::Query* QDomaine;

    QToolBar* ToolBarDomaine;
    QToolButton* btFermerCube;
    QToolButton* btEtats;
    QMenu* popEtats;
    QLabel* lbTitle;
    QLabel* lbHint;
    QDateEdit* dtDeb;
    QDateEdit* dtFin;
    QComboBox* cbSchema;
    QToolButton* btSchema;
    QMenu* popSchema;
    QAction* acSauvegarder;
    QAction* acSauvegarderSous;
    QAction* acSupprimer;
    QComboBox* cbDomaine;
    QPushButton* btAppliquer;
    QLabel* lbResult;
    QTabWidget* pgCube;
    TfrmCube* frmCube;
    TfrmCubeGraph* frmGraph;
    QTableView* gridSource;
    cube::SourceTableModel* sourceModel;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void loaded(bool succeeded, const QString& domain);
    void applyChosenSchema();
    bool findSchema(int number);
    void postSchema(int level);
    int level() const { return EntrepriseCube ? 1 : 2; }

    QPointer<db::ConnectionJob> m_job;
};
