#pragma once
// "Database Properties": the connected database's files, general figures and
// preferences, the operation counts per table of the tool's attachment, the
// connected users, and the space the tables' data takes, worked out on
// request from the statistics service while the dialog stays responsive.

#include "admintool/server/database_dialog_context.h"
#include "admintool/server/database_properties_text.h"
#include "platform/job/job.h"

#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace wyn {

class TdlgDBInfo : public QDialog {
    Q_OBJECT
public:
    TdlgDBInfo(const DatabaseDialogContext& context, QWidget* parent = nullptr);
    ~TdlgDBInfo() override;

    // Reads everything but the data sizes.
    void load();
    void refreshPreferences();
    // Starts the statistics job; its rows fill the lists when it ends.
    void Calculate();
    job::Job* calculation() const { return m_calculation; }
    // Sorts both size lists by the column (again: the other direction).
    void sortBy(int column);

    QTreeWidget* lvFiles = nullptr;
    QListWidget* lbGeneral = nullptr;
    QListWidget* lbPrefs = nullptr;
    QTreeWidget* tvCounts = nullptr;
    QTreeWidget* lvDataSizes = nullptr;
    QTreeWidget* lvSpace = nullptr;
    QTreeWidget* lvUsers = nullptr;
    QTabWidget* pages = nullptr;
    QTabWidget* statisticsPages = nullptr;
    QPushButton* btnCalculate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnSetPrefs = nullptr;

    // The statistics' rows of the last calculation, shown as they are.
    void showSizes(const QList<StatisticsSizeParser::Row>& rows);

private:
    void build();
    void loadFiles();
    void loadGeneral();
    void loadCounts();
    void loadUsers();
    void showSpace(const DatabasePropertiesText::Space& space);
    void sortList(QTreeWidget* list);
    void setPreferences();
    QString systemText(const QString& sql);

    DatabaseDialogContext m_context;
    QPointer<job::Job> m_calculation;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
};

// Shows the dialog modally, with the hourglass until it is shown.
void ShowDatabaseProperties(const DatabaseDialogContext& context, QWidget* parent,
                            const std::function<void(TdlgDBInfo&)>& beforeShow = {});

} // namespace wyn
