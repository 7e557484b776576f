#pragma once
// A small main window for tests and tools that open module windows without
// the application's TFMainRUO: an MDI area with its tab bar above it, record
// locks taken through the database's lock procedures for one user (with the
// French message), and counters of what the forms asked for.

#include "core/framework/UMainWindowInterface.h"

#include <QHash>
#include <QMainWindow>
#include <QStyle>
#include <QStringList>

namespace db {
class Database;
}

class TStandInMainWindow : public QMainWindow, public TMainWindowInterface {
    Q_OBJECT
public:
    explicit TStandInMainWindow(QWidget* parent = nullptr);
    ~TStandInMainWindow() override;

    // Locks go to this database for this user; without one every lock is granted.
    void setLockDatabase(db::Database* database, int userNumber);

    QWidget* mainWidget() override { return this; }
    QMdiArea* mdiArea() override { return m_area; }
    QTabBar* MDITabSet() override { return m_tabs; }
    QString Lock(const QString& mIDLock, const QString& mSubIDLock, bool mMsgDlg) override;
    void UnLock(const QString& mIDLock, const QString& mSubIDLock) override;
    void HideMenus() override { ++hideMenusCalls; }
    EtatPath getEtatPath(const QString& mClassFormName) override { return etatPaths.value(mClassFormName); }
    bool isClosing() const override { return closing; }
    bool AlterAttrib() override
    {
        ++alterAttribCalls;
        return alterAttribResult;
    }
    void SetStatusPanel3(const QString& text) override { statusPanel3Texts << text; }
    void SetAlertTimerActive(bool active) override { alertTimerStates << active; }
    void ShowOnPLanning(int mNumPlan) override { shownOnPlanning << mNumPlan; }
    void ShowONRessource(int mNumResPlan) override { shownResources << mNumResPlan; }
    void ShowDispoInvitPlanning(int mNumPlan, int mNumCons) override
    {
        shownInvitations << qMakePair(mNumPlan, mNumCons);
    }
    TFMainMDI* CreateUAM030A() override
    {
        ++planningOpenings;
        return planningWindow;
    }
    // One item per origin of contactOrigins, its data the origin's number.
    void LoadMenuContact(QMenu* mMenu, bool ShowFiches, const std::function<void(QAction*)>& mOnCLick) override;
    // One icon for every file type.
    int GetIconIndex(const QString& Extension, unsigned Attribus, QString& TypeFichier) override
    {
        TypeFichier = Extension;
        return 0;
    }
    QIcon systemIcon(int index) override { return index == 0 ? style()->standardIcon(QStyle::SP_FileIcon) : QIcon(); }

    // "Ce formulaire est en cours d'utilisation par <holder>\r\rvotre accès ...".
    static QString lockMessage(const QString& holder);

    QHash<QString, EtatPath> etatPaths;
    bool closing = false;
    int hideMenusCalls = 0;
    int alterAttribCalls = 0;
    bool alterAttribResult = false;
    QStringList statusPanel3Texts;
    QList<bool> alertTimerStates;
    QList<int> shownOnPlanning; // the elements asked to be shown on the planning
    QList<int> shownResources; // the bookings asked to be shown
    QList<QPair<int, int>> shownInvitations; // the invitations asked to be shown (element, invited user)
    int planningOpenings = 0;
    TFMainMDI* planningWindow = nullptr; // what CreateUAM030A gives
    QList<QPair<int, QString>> contactOrigins;
    QList<bool> contactMenuSheets; // ShowFiches of each LoadMenuContact
    QStringList lockCalls;
    QStringList unlockCalls;

private:
    QMdiArea* m_area;
    QTabBar* m_tabs;
    db::Database* m_lockDatabase = nullptr;
    int m_userNumber = 0;
};
