#pragma once
// "Export Wizard": the rows of one SELECT to a CSV file (or its
// two-dimensional pivot), to the raw data file, to XML, or to a print preview.
// Page 1 chooses, page 2 runs the export as a job on an attachment of its
// own and shows its progress; closing during a run asks, then stops it
// between two rows.

#include "admintool/transfer/export_options.h"
#include "admintool/transfer/print_rows.h"
#include "admintool/transfer/statement_description.h"
#include "admintool/transfer/transfer_connection.h"
#include "platform/ui/job_close_guard.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace db {
class ConnectionJob;
}

namespace ui {
class CodeEditor;
}

namespace wyn {

class Twnd_wyn_Export : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSectionName = "wnd_wyn_Export";
    // The preview of a Printer export; tests put their own in place of the dialog.
    using PreviewHandler = std::function<void(const PrintRows& rows, QWidget* parent)>;

    explicit Twnd_wyn_Export(const TransferConnection& connection, QWidget* parent = nullptr);
    ~Twnd_wyn_Export() override;

    // Takes the statement and its description and proposes FName.
    void prepare(const QString& title, const QString& statement, const StatementDescription& description);
    // The save dialog's initial folder, as stored in the settings file.
    QString initialFolder() const { return m_initialFolder; }
    void setInitialFolder(const QString& folder) { m_initialFolder = folder; }
    void loadInitialFolder();
    void saveInitialFolder() const;

    ExportOptions chosenOptions() const;
    bool running() const;
    // Waits for a running export (tests, and a close that was answered yes).
    void waitForExport();
    qint64 exportedRows() const { return m_rows; }

    static PreviewHandler& previewHandler();

    QString FName;

    void reject() override;

private:
    QWidget* buildChoicePage();
    QWidget* buildResultPage();
    QWidget* buildCsvGroup();
    QWidget* buildFilePanel();
    void typeChosen(int typeIndex);
    void browse();
    void nextClicked();
    void backClicked();
    void startExport();
    void exportEnded(const QString& error, bool succeeded);
    void showPage(int page);
    QString typeCaption() const;

    TransferConnection m_connection;
    QString m_initialFolder;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_pages = nullptr;
    ui::CodeEditor* SQLMemo = nullptr;
    QButtonGroup* rg = nullptr;
    QGroupBox* gbCSV = nullptr;
    QComboBox* cbSep = nullptr;
    QCheckBox* cbxQuote = nullptr;
    QCheckBox* cbxTrim = nullptr;
    QCheckBox* cbxCross = nullptr;
    QComboBox* cbHorz = nullptr;
    QComboBox* cbVert = nullptr;
    QComboBox* cbCross = nullptr;
    QWidget* pFile = nullptr;
    QLineEdit* eFile = nullptr;
    QLabel* Progress = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_close = nullptr;

    QPointer<db::ConnectionJob> m_job;
    ui::JobCloseGuard m_closeGuard;
    QDateTime et;
    qint64 m_rows = 0;
};

} // namespace wyn
