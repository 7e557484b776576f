#pragma once
// What the forms ask of the main window: the MDI area their windows live in
// and its tab bar, the record locks for the current user (with the French
// message), the menu re-filtering, the report folder of a form class,
// whether the application is closing, the attribute table generator and the
// status bar's free text. TFMainRUO implements it; tests use
// TStandInMainWindow.

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QTabBar;
class QWidget;
class TFMainLstData;
class TAlertLists;
class TFMainMDI;

class TMainWindowInterface {
public:
    virtual ~TMainWindowInterface() = default;

    // The parent of module windows and the area and tab bar that show them.
    virtual QWidget* mainWidget() = 0;
    virtual QMdiArea* mdiArea() = 0;
    virtual QTabBar* MDITabSet() = 0;

    // Empty when granted, otherwise the holder's name; with mMsgDlg the holder
    // is told to the user ("Ce formulaire est en cours d'utilisation par ...").
    virtual QString Lock(const QString& mIDLock, const QString& mSubIDLock, bool mMsgDlg) = 0;
    virtual void UnLock(const QString& mIDLock, const QString& mSubIDLock) = 0;

    virtual void HideMenus() = 0;

    struct EtatPath {
        QString ReportPath;
        QString ParamName;
        QString ParamFieldName;
        QString ParamName2;
        QString ParamFieldName2;
    };
    virtual EtatPath getEtatPath(const QString& mClassFormName) = 0;

    // Set while the main window closes every window at shut-down.
    virtual bool isClosing() const = 0;

    // A form was created: the main window tells its extended plug-ins
    // (pl_ShowRuoForm), in load order. Nothing by default.
    virtual void ShowRuoForm(QWidget* form, const QString& className) {}

    // A command of the main window's action list by its name ("acIndiv"), for
    // forms that offer it on buttons of their own (ui::ActionLink); none by default.
    virtual QAction* actionByName(const QString& name) { return nullptr; }
    // Brings the follow-up attribute tables in line with the types and their
    // items; true when a table was made or dropped or a column was missing.
    virtual bool AlterAttrib() = 0;
    // The contact card opener every module's person lists and frames share
    // (mTypIndiv 0 individual, 1 company, 2 group); none by default.
    virtual TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                                     int mSEQ_INDIV)
    {
        return nullptr;
    }
    // The follow-up record opener (mNumSuivi -1 for a new follow-up of type
    // mActivite); none by default.
    virtual TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite)
    {
        return nullptr;
    }
    // The resource record opener (mNumRes -1 for a new resource); mCarnet
    // shows the log book of a window it newly opens. None by default.
    virtual TFMainMDI* CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet)
    {
        return nullptr;
    }
    // The report designer window on a template file (empty: a new report);
    // none by default.
    virtual TFMainMDI* CreateUAM001A(const QString& mReportName) { return nullptr; }
    // Opens the planning window on one element (its adviser, its day); none
    // by default.
    virtual void ShowOnPLanning(int mNumPlan) {}
    // Opens the planning window on one resource booking (the resource view,
    // its type and site, from the day before); none by default.
    virtual void ShowONRessource(int mNumResPlan) { (void)mNumResPlan; }
    // Opens the planning window on the invited user's days around an
    // invitation; none by default.
    virtual void ShowDispoInvitPlanning(int mNumPlan, int mNumCons)
    {
        (void)mNumPlan;
        (void)mNumCons;
    }
    // The index of the shell's icon of a file type (".pdf" or "pdf") in the
    // system image list, -1 when there is none; TypeFichier gets the type's name.
    virtual int GetIconIndex(const QString& Extension, unsigned Attribus, QString& TypeFichier) { return -1; }
    // The icon of that index in the system image list (a null icon outside it).
    virtual QIcon systemIcon(int index) { return {}; }
    // The mail record opener (mNumCou -1 for a new letter of type
    // mTypeCourrier in register mNumCarnet); none by default.
    virtual TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                                     const QString& mTypeCourrier, int mNumCarnet)
    {
        return nullptr;
    }
    // The batch modification of the follow-ups a list by type shows (type
    // mACT, the rows selected, its view and advanced-search condition),
    // modal; nothing by default.
    virtual void CreateUAM024M(int mACT, const QStringList& list, const QString& view, const QString& mWhere) {}
    // The planning window (class TFAM030A), opened or brought forward; none
    // by default.
    virtual TFMainMDI* CreateUAM030A() { return nullptr; }
    // Fills mMenu with the contact-request origins (after the sheets entry
    // when ShowFiches), each item's data an origin, mOnCLick run on a click;
    // nothing by default.
    virtual void LoadMenuContact(QMenu* mMenu, bool ShowFiches, const std::function<void(QAction*)>& mOnCLick) {}
    // The free text of the status bar's panel 3; empty clears it.
    virtual void SetStatusPanel3(const QString& text) = 0;
    // The alert timer is held while a window changes the structure under it.
    virtual void SetAlertTimerActive(bool active) = 0;
    // The user's current alerts of the last pass; none by default.
    virtual const TAlertLists* alertLists() const { return nullptr; }
    // Reads the alerts again (the alert manager, after acting on one); nothing by default.
    virtual void LoadAlertesEx(bool mHtml) {}
};
