#pragma once
// The base class of the application's plug-ins: the host hands a plug-in the
// database connection, the resources folder, the user and the style, asks it
// for its actions, and listens to its requests to show or close one of its
// frames as a module window and to its free-form messages (a script to run...).

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace db {
class Database;
}

// Where the plug-in's actions go (the users' or the administration's plug-in menu).
enum TRuoPlugModuleType { pmUser, pmAdmin, pmSpecialUser };

// The application style handed to the plug-in.
enum TRuoPlugStyle { stClassic, stBlue, stOlive, stSilver, stLuna2007, stObsidian2007, stSilver2007 };

class TRuoPlugin;

using TActionList = QList<QAction*>;
using TShowMDIForm = std::function<void(TRuoPlugin* Sender, QWidget* mFrame, const QString& mCaption)>;
using TCloseMDIForm = std::function<void(TRuoPlugin* Sender, QWidget* mFrame)>;
using TMsgToRUO = std::function<void(TRuoPlugin* Sender, const QString& mIdentMsg, const QString& mValMsg)>;

class TRuoPlugin : public QObject {
    Q_OBJECT
public:
    explicit TRuoPlugin(QObject* AOwner = nullptr);
    ~TRuoPlugin() override;

    QString Version() const { return FVersion; }
    void SetVersion(const QString& value) { FVersion = value; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString& value) { FDescription = value; }
    TRuoPlugModuleType ModuleType() const { return FModuleType; }
    void SetModuleType(TRuoPlugModuleType value) { FModuleType = value; }

    db::Database* FBConnexion() const { return FFBConnexion; }
    QString AppliPath() const { return FAppliPath; }
    TRuoPlugStyle PluginStyle() const { return FRuoPlugStyle; }
    int NumConseiller() const { return FNumConseiller; }

    // Virtual so that a plug-in can react when the host assigns them.
    virtual void SetFBConnexion(db::Database* value);
    virtual void SetAppliPath(const QString& value);
    virtual void SetPluginStyle(TRuoPlugStyle value);
    virtual void SetNumConseiller(int value);

    // Called by the host once the properties above are assigned.
    virtual void pl_InitializePlugin();
    // The plug-in's actions; none in the base class.
    virtual TActionList pl_GetActionList();
    // Where the actions go; empty in the base class.
    virtual QString pl_GetActionListLocation();

    const TShowMDIForm& OnShowMDIForm() const { return FOnShowMDIForm; }
    void SetOnShowMDIForm(TShowMDIForm handler) { FOnShowMDIForm = std::move(handler); }
    const TCloseMDIForm& OnCloseMDIForm() const { return FOnCloseMDIForm; }
    void SetOnCloseMDIForm(TCloseMDIForm handler) { FOnCloseMDIForm = std::move(handler); }
    const TMsgToRUO& OnMessageToRUO() const { return FOnMessageToRUO; }
    void SetOnMessageToRUO(TMsgToRUO handler) { FOnMessageToRUO = std::move(handler); }

    // Requests to the host; each does nothing while its event is unassigned.
    void ShowMDIForm(QWidget* mFrame, const QString& mCaption);
    void CloseMDIForm(QWidget* mFrame);
    void SendMessageToRuo(const QString& mIdentMsg, const QString& mValMsg);

protected:
    QString FVersion;
    QString FDescription;
    TActionList FActionList;
    TRuoPlugModuleType FModuleType = pmUser;
    QWidget* FFrame = nullptr;
    db::Database* FFBConnexion = nullptr;
    QString FAppliPath;
    int FNumConseiller = 0;
    TRuoPlugStyle FRuoPlugStyle = stClassic;
    TShowMDIForm FOnShowMDIForm;
    TCloseMDIForm FOnCloseMDIForm;
    TMsgToRUO FOnMessageToRUO;
};
