/*
 * Runs application scripts on the shared engine and carries their calls on the "RUO" object over
 * to TRuo. Load_FS_Class resets the engine and, while there is no TRuo object yet, has
 * declareClasses set up the global unit and create it. Each method declared there shares one
 * callback, which leads to CallFsMethod, where the method name selects the TRuo call. The services
 * behind TRuo can be exchanged before or after that object exists.
 */
#include "shell/UScriptHost.h"

#include "core/framework/UClassIndiv.h"
#include "core/framework/UClassRuo.h"
#include "core/framework/UFsScript.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/URuoScriptEditor.h"
#include "shell/UFormFactoryRuoServices.h"

#include "platform/script/data/dataaccess.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"
#include "platform/ui/message_service.h"

// Built on first use, and only from then on does the script editor have its preparation callback.
TScriptHost& TScriptHost::instance()
{
    static TScriptHost host;
    return host;
}

// m_services starts on the form factory and is not null afterwards. The callback may keep this
// because the single instance lives until the process ends.
TScriptHost::TScriptHost() : m_services(&TFormFactoryRuoServices::instance())
{
    // The script editor compiles and runs on the engine as every script of the application finds it.
    TFRuoScriptEditor::SetScriptPreparation([this] { Load_FS_Class(); });
}

// CallFsMethod reads arguments by position in these declarations, so the two must change together.
// CreateDetData has eleven parameters, at 0 to 10: mName and mCaption share one type but are 4 and
// 5, and mKeyField2 is 10.
const QStringList& TScriptHost::RuoMethodDeclarations()
{
    // Word for word as the stored scripts were written against.
    static const QStringList declarations = {
        QStringLiteral("function OpenIncommingCall(mNumTel : string):boolean;"),
        QStringLiteral("function OpenNavigator(mUrl : string):boolean;"),
        QStringLiteral("function CreateDetData(mClassName: string; mNum: integer;mKeyField: string; "
                       "mParentForm: TFMainLstData; mName, mCaption: string;mImgIndex: integer; "
                       "DoSetData :boolean=true; mApplyStyle: boolean=true; mKeyValue2: integer=0;"
                       "mKeyField2: string=''): TFMainMDI;"),
        QStringLiteral("function CreateLstData(mClassName, mName, mCaption: string;mImgIndex: integer; "
                       "mApplyStyle, DoRefreshData: Boolean=True): TFMainMDI;"),
        QStringLiteral("procedure CreateModal(mClassName: string);"),
    };
    return declarations;
}

void TScriptHost::setServices(TRuoServices* services)
{
    m_services = services ? services : &TFormFactoryRuoServices::instance();
    // Before the first preparation there is no object to update; declareClasses then passes
    // m_services to the one it creates. The services object must outlive its use here.
    if (m_ruo)
        m_ruo->setServices(m_services);
}

void TScriptHost::declareClasses()
{
    script::Unit& global = script::Unit::global();
    // The stored scripts' data access works on the application's connection.
    script::data::DataAccess::registerClasses(global);
    // The lambda looks up GlobalFunction each time it is called, so the connection need not exist
    // yet when the classes are declared.
    script::data::DataAccess::setDefaultDatabase([] { return GlobalFunction ? GlobalFunction->DBBrelac : nullptr; });
    TExploitation::scriptClass(global);
    script::ClassInfo& ruoClass = global.addClass(QStringLiteral("TRuo"), QStringLiteral("TPersistent"));
    TRuo::registerProperties(ruoClass);
    const script::MethodCallback dispatch = [this](script::Object& instance, const script::ClassInfo& classType,
                                                   const QString& methodName, script::CallArguments& arguments,
                                                   const script::CallContext&) {
        return CallFsMethod(instance, classType, methodName, arguments);
    };
    for (const QString& declaration : RuoMethodDeclarations())
        ruoClass.addMethod(declaration, dispatch);
    m_ruo = std::make_shared<TRuo>(&ruoClass, m_services);
    // The engine gets the address of a member, which stays valid because the host is never
    // destroyed before the process ends.
    script::Engine::setDefaultMessageService(&m_messages);
}

void TScriptHost::Load_FS_Class()
{
    script::Engine& fsScript = SharedScriptEngine();
    fsScript.clear();
    fsScript.setParent(&script::Unit::global());
    // The process's conventions as the start-up set them, whatever the last user of the engine gave it.
    fsScript.setFormatSettings(script::FormatSettings::processDefaults());
    // m_ruo doubles as the mark that the classes are declared, and it must be set before the
    // object is added below.
    if (!m_ruo)
        declareClasses();
    fsScript.addObject(QStringLiteral("RUO"), m_ruo);
}

bool TScriptHost::RunScript(const QString& text)
{
    // Must come before setText, because the preparation clears the engine.
    Load_FS_Class();
    script::Engine& fsScript = SharedScriptEngine();
    fsScript.setText(text);
    if (!fsScript.compile()) {
        ui::messages().plain(fsScript.errorMessage());
        return false;
    }
    // A runtime error leaves through this call, so true means that the script ran to its end.
    fsScript.execute();
    return true;
}

// Adding a method takes both a declaration in RuoMethodDeclarations and a branch here, compared
// with the upper-case name. A declared method without a branch would quietly return 0.
script::Value TScriptHost::CallFsMethod(script::Object& Instance, const script::ClassInfo& ClassType,
                                        const QString& MethodName, script::CallArguments& Params)
{
    script::Value result(0);
    // An instance that is not a TRuo gets 0 and nothing is called.
    auto* ruo = dynamic_cast<TRuo*>(&Instance);
    if (!ruo)
        return result;
    if (MethodName == QLatin1String("OPENINCOMMINGCALL")) {
        result = script::Value(ruo->OpenIncommingCall(Params.at(0).toString()));
    } else if (MethodName == QLatin1String("OPENNAVIGATOR")) {
        result = script::Value(ruo->OpenNavigator(Params.at(0).toString()));
    } else if (MethodName == QLatin1String("CREATEDETDATA")) {
        // The script's parent list form is not handed on: the record window opens without one.
        ruo->CreateDetData(Params.at(0).toString(), int(Params.at(1).toInteger()), Params.at(2).toString(), nullptr,
                           Params.at(4).toString(), Params.at(5).toString(), int(Params.at(6).toInteger()),
                           Params.at(7).toBoolean(), Params.at(8).toBoolean(), int(Params.at(9).toInteger()),
                           Params.at(10).toString());
    } else if (MethodName == QLatin1String("CREATELSTDATA")) {
        // mClassName, mName and mCaption are arguments 0 to 2, the image index is 3, and the two
        // flags are 4 and 5.
        ruo->CreateLstData(Params.at(0).toString(), Params.at(1).toString(), Params.at(2).toString(),
                           int(Params.at(3).toInteger()), Params.at(4).toBoolean(), Params.at(5).toBoolean());
    } else if (MethodName == QLatin1String("CREATEMODAL")) {
        ruo->CreateModal(Params.at(0).toString());
    }
    return result;
}
