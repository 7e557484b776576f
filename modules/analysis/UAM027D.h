#pragma once
// The generic import wizard (modal): an outside source chosen in the
// data-source dialog, its tables mapped to the contact and follow-up columns
// in two grids, then one import that the user confirms or cancels as a
// whole. The wizard works on a connection worker of its own (the
// application's database with the main connection's parameters): it clears
// the import identifiers there at opening, holds the import and look-up
// transactions there, and runs the import there with the source opened on
// that thread; pane lines and progress come back as they arrive, and the
// duplicate question is asked here while the import waits. The application
// lock "FAM027D" keeps a second workstation from clearing the identifiers
// of an import in progress.

#include "core/framework/URuoForm.h"
#include "modules/analysis/GenericImport.h"

#include <QStringList>

#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TBMDBGrid;

namespace db {
class ConnectionWorker;
class DataSource;
class MemTable;
class Transaction;
} // namespace db

class TFAM027D : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM027D(QWidget* parent = nullptr);
    ~TFAM027D() override;

    void showPage(int page);
    void EdConnectionStringButtonClick();
    void cbADOIndivChange();
    void cbNumSuiviChange();
    void cbConseillerChange();
    void cbADOSuiviChange();
    void btImportClick();
    void reject() override;

    bool canImport() const { return m_canImport; }
    bool importRunning() const { return m_running; }
    void waitForImport();
    QList<GenericImport::Mapping> mappingRows(db::MemTable* table) const;

    static inline const QString ConnectionErrorText =
        QStringLiteral("Erreur de connexion à la base de données, veuillez réessayer plus tard.");
    static QString lockHeldText(const QString& holder);
    static inline const QString ConfirmText = QStringLiteral("Etes vous sûr de vouloir importer\nces données ?");
    static inline const QString SucceededLine = QStringLiteral("- Importation terminée avec succès -");
    static inline const QString CancelledLine = QStringLiteral("- Importation annulée -");
    static inline const QStringList ErrorLines{QStringLiteral("- ******************************** -"),
                                               QStringLiteral("- Une erreur s'est produite lors de l'import -"),
                                               QStringLiteral("- ******************************** -")};

    QListWidget* routeMap;
    QStackedWidget* pages;
    QLineEdit* EdConnectionString;
    QPushButton* btConnectionString;
    QComboBox* cbADOIndiv;
    TBMDBGrid* gridIndiv;
    db::MemTable* memIndiv;
    QComboBox* cbNumSuivi;
    QComboBox* cbADOSuivi;
    QComboBox* cbConseiller;
    TBMDBGrid* gridSuivi;
    db::MemTable* memSuivi;
    QLabel* lbProgress;
    QProgressBar* pbImport;
    QPushButton* btImport;
    QPlainTextEdit* memInfo;
    QPushButton* btPremier;
    QPushButton* btDernier;
    QPushButton* btPrecedent;
    QPushButton* btSuivant;
    QPushButton* btTerminer;
    QPushButton* btAnnuler;
    QPushButton* btAide;

private:
    QWidget* buildSourcePage();
    QWidget* buildIndividualsPage();
    QWidget* buildFollowUpsPage();
    QWidget* buildEndPage();
    TBMDBGrid* mappingGrid(const QString& name, db::MemTable*& table, const QString& commentTitle,
                           const QStringList& bold);
    void loadRows(db::MemTable* table, const QList<GenericImport::Mapping>& rows);
    void setSourceColumns(TBMDBGrid* grid, const QStringList& columns);
    void openWizardConnection();
    // Runs a task on the worker and waits (the window responsive); returns its error.
    QString runOnWorker(const std::function<void(db::Database&)>& task);
    void importEnded(const QString& failure, bool cancelled);
    void showError(const QString& failure);
    void addLine(const QString& line) const;

    std::unique_ptr<db::ConnectionWorker> m_worker;
    // Live on the worker's thread, touched only by its tasks.
    std::shared_ptr<db::Transaction> m_importTransaction;
    std::shared_ptr<db::Transaction> m_lookupTransaction;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QString m_connection;
    bool m_locked = false;
    bool m_canImport = false;
    bool m_running = false;
    bool m_settled = false;
};
