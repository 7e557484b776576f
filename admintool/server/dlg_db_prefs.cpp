/*
 * Lets the user edit the connected database's settings and applies them while the dialog is still
 * open. ShowDatabasePreferences fills the dialog from the database's info, hands the change to
 * onApply as a set of steps and runs the dialog. OK calls onApply under the hourglass; an
 * exception from it is kept in m_failure and thrown again to the caller after the dialog has
 * closed. Cancel closes the dialog without calling onApply.
 */
#include "admintool/server/dlg_db_prefs.h"

#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wyn {

namespace {

// The hourglass for the change, restored however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. A copy
    // would restore twice and could take away a cursor set elsewhere.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TdlgDBPrefs::TdlgDBPrefs(const db::DatabaseInfo& info, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDBPrefs"));
    setWindowTitle(QStringLiteral("Database Preferences"));
    edDialect = new QLineEdit(QString::number(info.sqlDialect), this);
    edDialect->setObjectName(QStringLiteral("edDialect"));
    edSweep = new QLineEdit(QString::number(info.sweepInterval), this);
    edSweep->setObjectName(QStringLiteral("edSweep"));
    cbForcedWrites = new QCheckBox(this);
    cbForcedWrites->setObjectName(QStringLiteral("cbForcedWrites"));
    cbForcedWrites->setChecked(info.forcedWrites);
    cbReadOnly = new QCheckBox(this);
    cbReadOnly->setObjectName(QStringLiteral("cbReadOnly"));
    cbReadOnly->setChecked(info.readOnly);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("SQL &Dialect:"), edDialect);
    form->addRow(QStringLiteral("&Sweep Interval:"), edSweep);
    form->addRow(QStringLiteral("&Forced Writes:"), cbForcedWrites);
    form->addRow(QStringLiteral("&Read Only:"), cbReadOnly);

    lbWorking = new QLabel(lc("lc_Working"), this);
    lbWorking->setObjectName(QStringLiteral("lbWorking"));
    lbWorking->hide();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TdlgDBPrefs::okClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbWorking);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// The two numbers leave as typed: nothing here checks or converts them, so the receiver has to
// deal with an empty or non-numeric text.
DatabasePreferencesChange::Wanted TdlgDBPrefs::wanted() const
{
    return {edDialect->text(), edSweep->text(), cbForcedWrites->isChecked(), cbReadOnly->isChecked()};
}

void TdlgDBPrefs::setWorking(bool working)
{
    lbWorking->setVisible(working);
    btnOK->setEnabled(!working);
    btnCancel->setEnabled(!working);
    // onApply runs on this same thread and holds up painting, so the label and the disabled
    // buttons must be drawn now. User input stays queued, so this call handles no click or key.
    if (working)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TdlgDBPrefs::okClicked()
{
    {
        // The inner block ends the hourglass before accept() closes the dialog.
        WaitCursor wait;
        setWorking(true);
        try {
            // Without an onApply, OK just closes the dialog.
            if (onApply)
                onApply();
        } catch (...) {
            // An exception must not cross the event loop: it goes on once the dialog has closed.
            m_failure = std::current_exception();
        }
        // Reached after a failure too, since the catch above takes every exception.
        setWorking(false);
    }
    // A failed change is accepted as well, so Accepted alone does not mean success: failure() must
    // be looked at next.
    accept();
}

bool ShowDatabasePreferences(const DatabaseDialogContext& context, QWidget* parent,
                             const std::function<void(TdlgDBPrefs&)>& beforeShow)
{
    Tdm_wyn_Main& dataModule = *context.dataModule;
    TdlgDBPrefs dialog(dataModule.IBDB->info(), parent);
    DatabasePreferencesChange::Steps steps;
    steps.readInfo = [&] { return dataModule.IBDB->info(); };
    steps.connected = [&] { return dataModule.IBDB->connected(); };
    steps.connect = [&] { dataModule.ConnectDatabase(); };
    steps.disconnect = [&] { dataModule.DisconnectDatabase(); };
    steps.releaseOtherAttachments = context.releaseOtherAttachments;
    steps.useService = [&](const DatabaseDialogContext::ServiceWork& work) {
        context.useService(*context.config, dataModule.ActiveConnection, work);
    };
    // The path the connection names, as its server sees it: never one rebuilt from the file list.
    steps.databasePath = dataModule.ActiveConnection.Filename;

    // Runs before onApply is set below, so an onApply assigned by beforeShow would be replaced.
    if (beforeShow)
        beforeShow(dialog);
    // The boxes are read when OK is clicked, not now. The captured locals are still alive then,
    // because onApply is called only during exec().
    dialog.onApply = [&] { DatabasePreferencesChange(steps).apply(dialog.wanted()); };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.failure())
        std::rethrow_exception(dialog.failure());
    return true;
}

} // namespace wyn
