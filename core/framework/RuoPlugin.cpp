/*
 * Gives a plug-in its default behaviour: setters that just store the value, hooks that do nothing
 * or return an empty result, and requests forwarded to the handlers the host assigned. A derived
 * class that overrides a setter must call the inherited one if the matching getter is to return
 * the new value.
 */
#include "core/framework/RuoPlugin.h"

TRuoPlugin::TRuoPlugin(QObject* AOwner) : QObject(AOwner)
{
    FVersion = QStringLiteral("1.1");
    FDescription = QString::fromUtf8("Modèle de base de plugin");
    // Through the writer, like every assignment of the style (a derived class's
    // override is not reached from here: it is not constructed yet).
    SetPluginStyle(stClassic);
}

TRuoPlugin::~TRuoPlugin() = default;

void TRuoPlugin::SetFBConnexion(db::Database* value)
{
    // Only the pointer is kept: the plug-in does not delete the connection.
    FFBConnexion = value;
}

void TRuoPlugin::SetAppliPath(const QString& value)
{
    FAppliPath = value;
}

void TRuoPlugin::SetPluginStyle(TRuoPlugStyle value)
{
    FRuoPlugStyle = value;
}

void TRuoPlugin::SetNumConseiller(int value)
{
    FNumConseiller = value;
}

void TRuoPlugin::pl_InitializePlugin() {}

TActionList TRuoPlugin::pl_GetActionList()
{
    return {};
}

QString TRuoPlugin::pl_GetActionListLocation()
{
    return {};
}

void TRuoPlugin::ShowMDIForm(QWidget* mFrame, const QString& mCaption)
{
    if (FOnShowMDIForm)
        FOnShowMDIForm(this, mFrame, mCaption);
}

void TRuoPlugin::CloseMDIForm(QWidget* mFrame)
{
    if (FOnCloseMDIForm)
        FOnCloseMDIForm(this, mFrame);
}

void TRuoPlugin::SendMessageToRuo(const QString& mIdentMsg, const QString& mValMsg)
{
    if (FOnMessageToRUO)
        FOnMessageToRUO(this, mIdentMsg, mValMsg);
}
