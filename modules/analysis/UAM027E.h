#pragma once
// The RMA import (modal): the organisation's copy of the RMA services
// replaced, from the outside RMA database (the installation's connection
// string) or from an Access archive the user chooses. The import runs on a
// connection worker of its own (the application's database with the main
// connection's parameters), the source opened on that thread; its labels
// and progress come back here as they arrive. "&Fermer" during a run first
// cancels it, which rolls its one transaction back: the previous copy stays
// whole. The main window's alert timer is stopped while the window is open.

#include "core/framework/URuoForm.h"
#include "modules/analysis/RmaImport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace db {
class ConnectionWorker;
}

class TFAM027E : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM027E(QWidget* parent = nullptr);
    ~TFAM027E() override;

    void btImportClick();
    void btFermerClick();
    void reject() override;
    void done(int result) override;

    bool importRunning() const { return m_running; }
    // Keeps the events going until the running import has ended.
    void waitForImport();
    int mode() const;

    // The archive file the user picks; std::nullopt when the dialog is cancelled. Tests put their own.
    using ArchiveChooser = std::function<std::optional<QString>(QWidget* parent)>;
    static ArchiveChooser& archiveChooser();
    // The connection of each mode; tests put their own in place of the ODBC drivers.
    using Connection = std::function<QString(RmaImport::Mode mode, const QString& archive)>;
    static Connection& connection();

    static inline const QString Caption = QStringLiteral("Import RMA");
    static inline const QString HeadingText = QStringLiteral(" Rapatriement des prestations RMA");
    static inline const QString ChooseTitle = QStringLiteral("Choisir la base Access RMA");
    static inline const QString ChooseFilter = QStringLiteral("Base de donnée Microsoft Access (*.mdb)");
    static inline const QString ArchiveFailedText = QStringLiteral("La connexion avec la base Access RMA à echoué !");
    static inline const QString DatabaseFailedText = QStringLiteral("La connexion avec la base RMA a échoué.");
    static inline const QString NoConnectionText =
        QStringLiteral("La connexion à la base RMA n'est pas définie dans les paramètres de l'installation.");
    static inline const QString DoneText = QStringLiteral("Importation réalisée");
    static inline const QString CancelledText = QStringLiteral("Importation annulée");

    QLabel* lbTexte;
    QLabel* lbTitre;
    QGroupBox* rgMode;
    QRadioButton* rbRma;
    QRadioButton* rbArchive;
    QLabel* lbProgress;
    QProgressBar* pbImport;
    QPushButton* btImport;
    QPushButton* btFermer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setRunning(bool running);
    void importEnded(const QString& failure, bool connectionFailed, bool cancelled);

    QButtonGroup* m_modes;
    std::unique_ptr<db::ConnectionWorker> m_worker;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    RmaImport::Mode m_runningMode = RmaImport::Mode::Database;
    bool m_running = false;
    bool m_alertTimerHeld = false;
    bool m_closeWhenEnded = false;
};
