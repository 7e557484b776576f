/*
 * Builds a tab bar over an MDI area and answers the forms' requests for contact menus and record
 * locks, noting the calls in public lists for a test to read. Lock and UnLock run the database's
 * procedures, each in a short transaction of its own, once setLockDatabase has been called; before
 * that they only note the call.
 */
#include "core/framework/UStandInMainWindow.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

TStandInMainWindow::TStandInMainWindow(QWidget* parent) : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("MDITabSet"));
    m_area = new QMdiArea(central);
    m_area->setObjectName(QStringLiteral("MDIArea"));
    layout->addWidget(m_tabs);
    // The stretch of 1 gives the area all the height that the tab bar does not need.
    layout->addWidget(m_area, 1);
    setCentralWidget(central);
    resize(1024, 700);
}

TStandInMainWindow::~TStandInMainWindow() = default;

void TStandInMainWindow::setLockDatabase(db::Database* database, int userNumber)
{
    // The pointer is only borrowed, so the database must outlive any later Lock or UnLock.
    m_lockDatabase = database;
    m_userNumber = userNumber;
}

void TStandInMainWindow::LoadMenuContact(QMenu* mMenu, bool ShowFiches, const std::function<void(QAction*)>& mOnCLick)
{
    contactMenuSheets << ShowFiches;
    // Clearing first lets the same menu be loaded again without doubling its items.
    mMenu->clear();
    for (const auto& [number, label] : contactOrigins) {
        QAction* item = mMenu->addAction(label);
        item->setData(number);
        // The lambda holds its own copy of the handler, because the reference passed in may be
        // gone when the item is clicked.
        QObject::connect(item, &QAction::triggered, mMenu, [item, mOnCLick] { mOnCLick(item); });
    }
}

QString TStandInMainWindow::lockMessage(const QString& holder)
{
    return QStringLiteral("Ce formulaire est en cours d'utilisation par ") + holder
        + QStringLiteral("\r\rvotre accès est uniquement autorisé en lecture seule");
}

// An empty result means the lock was granted; otherwise it is the holder's name, first name before
// last name, and the form should stay read-only.
QString TStandInMainWindow::Lock(const QString& mIDLock, const QString& mSubIDLock, bool mMsgDlg)
{
    lockCalls << mIDLock;
    if (!m_lockDatabase)
        return {};
    // The lock row is committed at once so that every other attachment sees it.
    db::Transaction transaction(m_lockDatabase);
    db::Query lock(m_lockDatabase, &transaction);
    lock.setSql(
        QStringLiteral("select O_NOM_CONS, O_PNOM_CONS from P_APP_GET_VERROU(:P_NUM_CONS, :P_SUB_ID_VER, :P_ID_VER)"));
    lock.setParam(QStringLiteral("P_NUM_CONS"), m_userNumber);
    lock.setParam(QStringLiteral("P_SUB_ID_VER"), mSubIDLock);
    lock.setParam(QStringLiteral("P_ID_VER"), mIDLock);
    lock.open();
    QString holder;
    // No row and a blank O_NOM_CONS both mean that nobody else holds the record.
    if (!lock.isEmpty() && !lock.fieldByName(QStringLiteral("O_NOM_CONS"))->asString().trimmed().isEmpty())
        holder = lock.fieldByName(QStringLiteral("O_PNOM_CONS"))->asString().trimmed() + u' '
            + lock.fieldByName(QStringLiteral("O_NOM_CONS"))->asString().trimmed();
    lock.close();
    transaction.commit();
    // The box comes after the commit, so no transaction stays open while the user reads it.
    // Without mMsgDlg the refusal shows only in the result.
    if (!holder.isEmpty() && mMsgDlg)
        ui::messages().show(ui::MessageKind::Information, lockMessage(holder), ui::MessageButtons::Ok);
    return holder;
}

void TStandInMainWindow::UnLock(const QString& mIDLock, const QString& mSubIDLock)
{
    unlockCalls << mIDLock;
    if (!m_lockDatabase)
        return;
    db::Transaction transaction(m_lockDatabase);
    db::Query unlock(m_lockDatabase, &transaction);
    // The two identifiers stand here in the opposite order to the P_APP_GET_VERROU call; binding
    // them by name keeps each in its place.
    unlock.setSql(QStringLiteral("execute procedure P_APP_DEL_VERROU(:P_NUM_CONS, :P_ID_VER, :P_SUB_ID_VER)"));
    unlock.setParam(QStringLiteral("P_NUM_CONS"), m_userNumber);
    unlock.setParam(QStringLiteral("P_ID_VER"), mIDLock);
    unlock.setParam(QStringLiteral("P_SUB_ID_VER"), mSubIDLock);
    unlock.execSQL();
    transaction.commit();
}
