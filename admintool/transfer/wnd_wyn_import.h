#pragma once
// "Import Wizard": a CSV or raw data file into one table. Page 1 takes the
// file and the CSV settings with a preview, page 2 assigns file columns to
// table columns, page 3 the mode, page 4 runs the import as a job on an
// attachment of its own and shows the event log, which can be saved.

#include "admintool/common/event_log.h"
#include "admintool/transfer/field_assignment.h"
#include "admintool/transfer/import_options.h"
#include "admintool/transfer/import_table.h"
#include "admintool/transfer/transfer_connection.h"
#include "platform/ui/job_close_guard.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace db {
class ConnectionJob;
}

namespace wyn {

class EventLogView;

class Twnd_wyn_Import : public QDialog {
    Q_OBJECT
public:
    enum Page { FilePage, AssignmentPage, SettingsPage, ResultPage };

    // The table as ShowImportWizard described it; log is emptied.
    Twnd_wyn_Import(const TransferConnection& connection, const ImportTable& table, TEventLog& log,
                    QWidget* parent = nullptr);
    ~Twnd_wyn_Import() override;

    int currentPage() const;
    bool running() const;
    void waitForImport();
    ImportOptions chosenOptions() const;
    EventLogView* logView() const { return ELBox; }
    // The name "Save to file..." proposes.
    QString proposedLogName() const;

    void reject() override;

private:
    QWidget* buildFilePage();
    QWidget* buildAssignmentPage();
    QWidget* buildSettingsPage();
    QWidget* buildResultPage();
    void showPage(int page);
    void fileNameChanged();
    bool isCsvFile() const;
    void nextClicked();
    void backClicked();
    void LoadTargetFields();
    void LoadCSVHeader(const QString& fileName);
    void startImport();
    void importEnded();
    void saveLog();
    void browse();

    TransferConnection m_connection;
    ImportTable m_table;
    TEventLog& m_log;
    QChar csvs = u';';
    QStringList csvh;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* eFile = nullptr;
    QComboBox* cbTable = nullptr;
    QWidget* m_csvPanel = nullptr;
    QCheckBox* cbxHeader = nullptr;
    QCheckBox* cbxAssign = nullptr;
    QComboBox* cbSep = nullptr;
    QWidget* m_preview = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QTableWidget* sg = nullptr;
    QLabel* m_targetCaption = nullptr;
    QLabel* m_sourceCaption = nullptr;
    QListWidget* bg1 = nullptr;
    QListWidget* bg2 = nullptr;
    QButtonGroup* rgMode = nullptr;
    QCheckBox* cbxUpdate = nullptr;
    QLabel* lProgress = nullptr;
    EventLogView* ELBox = nullptr;
    QPushButton* m_saveLog = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_close = nullptr;

    QPointer<db::ConnectionJob> m_job;
    ui::JobCloseGuard m_closeGuard;
    QDateTime et;
};

} // namespace wyn
