#pragma once
// "Database Preferences": the SQL dialect, the sweep interval, forced writes
// and read-only mode of the connected database, changed through the
// configuration service on OK.

#include "admintool/server/database_dialog_context.h"
#include "admintool/server/database_preferences_change.h"

#include <QDialog>

#include <exception>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wyn {

class TdlgDBPrefs : public QDialog {
    Q_OBJECT
public:
    explicit TdlgDBPrefs(const db::DatabaseInfo& info, QWidget* parent = nullptr);

    DatabasePreferencesChange::Wanted wanted() const;
    // "Working..." shown and the buttons disabled while the change runs.
    void setWorking(bool working);
    // Run by OK with the dialog still shown; its failure is kept for after the dialog.
    std::function<void()> onApply;
    std::exception_ptr failure() const { return m_failure; }

    QLineEdit* edDialect = nullptr;
    QLineEdit* edSweep = nullptr;
    QCheckBox* cbForcedWrites = nullptr;
    QCheckBox* cbReadOnly = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lbWorking = nullptr;

private:
    void okClicked();
    std::exception_ptr m_failure;
};

// Shows the dialog over the connected database and applies the changes on
// OK; true when closed with OK. Failures go on once the database is back.
bool ShowDatabasePreferences(const DatabaseDialogContext& context, QWidget* parent,
                             const std::function<void(TdlgDBPrefs&)>& beforeShow = {});

} // namespace wyn
