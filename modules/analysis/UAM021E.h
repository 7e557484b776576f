#pragma once
// The quick import of intercommunalities (modal): an outside table whose
// rows give an administrative number, a label and a member commune's INSEE
// number becomes intercommunalities of the chosen type with their members.
// The import runs on a connection worker of its own, whose one transaction
// holds everything until "Ok" (commit) or any other close (rollback); each
// result line reaches the grid as it comes. The outside source is reached
// through the outside-data layer's access, given to sourceAccess() at start:
// without it the communes windows do not offer the import.

#include "core/framework/URuoForm.h"
#include "modules/analysis/UIntercomImport.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace db {
class ConnectionWorker;
class Transaction;
} // namespace db

class TFAM021E : public TRUOForm {
    Q_OBJECT
public:
    // What the window needs of the outside-data layer.
    struct SourceAccess {
        // The data-source dialog from initialText; nothing when cancelled.
        std::function<std::optional<QString>(QWidget* parent, const QString& initialText)> choose;
        // The source's tables (system tables left out); throws when it cannot be opened.
        std::function<QStringList(const QString& connection)> tables;
        // The table's rows, the first three columns as texts; called on the
        // import's thread, which the source's connection then belongs to.
        std::function<TIntercomImport::Source(const QString& connection, const QString& table)> rows;
    };
    static SourceAccess& sourceAccess();
    static bool available();

    explicit TFAM021E(QWidget* parent = nullptr);
    ~TFAM021E() override;

    // "..." beside the source field.
    void btSourceClick();
    // "Importer...": only with a source open and a table chosen.
    void btImporterClick();
    void btStopClick();
    void btOkClick();
    // Any close but "Ok" drops the import.
    void reject() override;
    bool importRunning() const { return m_running; }
    // Waits (the window responsive) until the running import ends.
    void waitForImport();

    QTabWidget* pgImport;
    QLineEdit* edSource;
    QPushButton* btSource;
    QComboBox* cbTable;
    QComboBox* cbType;
    QPushButton* btImporter;
    QTableWidget* gridResult;
    QProgressBar* pbImport;
    QPushButton* btStop;
    QPushButton* btOk;
    QPushButton* btAnnuler;

    static inline const QStringList HelpLines{
        QStringLiteral("A chaque ligne de votre fichier d'importation,"),
        QStringLiteral("les données à importer doivent impérativement adopter la forme suivante :"),
        QString(),
        QStringLiteral("1er colonne : Numéro administratif d'intercommunalité "),
        QStringLiteral("2eme colonne : Libelle de l'intercommunalité"),
        QStringLiteral("3eme colonne : Numéro INSEE de la commune")};

private:
    void loadTypes();
    void addLine(const TIntercomImport::Line& line);
    void importEnded(bool succeeded, const QString& error);
    // Ends the held transaction on the worker (commit or rollback) and waits.
    void endTransaction(bool commit);
    void refreshIntercomList();

    QString m_connection;
    std::unique_ptr<db::ConnectionWorker> m_worker;
    std::shared_ptr<db::Transaction> m_transaction; // lives on the worker's thread
    std::shared_ptr<std::atomic_bool> m_cancelled;
    bool m_running = false;
    bool m_ended = false;
};
