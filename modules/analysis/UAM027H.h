#pragma once
// The HILDA export: one year's forecast young-farmer dossiers of the view
// V_EXPORT_HILDA_JA written to a CSV, zipped and uploaded to the national
// collection's server named in its configuration file hilda.xml. When shown,
// the window first brings the view's definition up to date (on a thread of
// its own, the window painted meanwhile), then lists the years and the
// chosen year's dossiers. The export runs as one job on a thread of its own;
// closing the window cancels it.

#include "core/framework/URuoForm.h"
#include "modules/analysis/HildaExport.h"
#include "modules/analysis/HildaSettings.h"

#include <QList>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QThread;
class TBMDBGrid;
class HildaDefinitionUpdate;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFAM027H : public TRUOForm {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Exportation HILDA");

    explicit TFAM027H(QWidget* parent = nullptr);
    ~TFAM027H() override;

    // The year the list opens on: the one before the current year when both
    // are listed, else the first listed (-1 for an empty list).
    static int chooseYearIndex(const QList<int>& years, int currentYear);

    // The save dialog's answer (tests replace it): the chosen path, empty when cancelled.
    std::function<QString(const QString& proposedName)> chooseSavePath;
    // The settings the window reads (from the installation unless set first).
    HildaSettings settings;

    void InstallExportClick();
    void btPrintListClick();
    void btPrintDetClick();
    bool exporting() const { return m_exportThread != nullptr; }
    bool updating() const;

    QComboBox* EdAnnee;
    QLabel* lbInfo;
    QLabel* lbVersion;
    TBMDBGrid* dbgDossiers;
    QPlainTextEdit* memInfo;
    QPushButton* InstallExport;
    QPushButton* btPrintList;
    QPushButton* btPrintDet;
    QPushButton* BtQuitter;

    db::Transaction* trHilda;
    db::Query* QAnnee;
    db::Query* QDossiers;
    db::DataSource* DSDossiers;

signals:
    // The update is over and the year list open.
    void opened();
    void exportEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void openYears();
    void openDossiers();
    void exportEndedOnGuiThread();
    void printReport(const QString& id, const QString& file, const QString& caption);
    void updateButtons();

    bool m_shown = false;
    std::unique_ptr<HildaDefinitionUpdate> m_update;
    QThread* m_exportThread = nullptr;
    std::unique_ptr<hilda::ExportRun> m_export;
    hilda::ExportOutcome m_outcome;
    bool m_closing = false;
};
