#pragma once
// Prepares the shared script engine for a script of the application: a fresh
// engine state on the process-wide global unit, the application's script
// classes declared once per process, and the one script object under "RUO".
// Every method a script calls on that object comes back to CallFsMethod.
// The main window's Load_FS_Class and CallFsMethod are these.

#include "platform/script/classinfo.h"
#include "platform/script/value.h"

#include "core/framework/UScriptMessageService.h"

#include <QStringList>
#include <memory>

class TRuo;
class TRuoServices;

class TScriptHost {
public:
    static TScriptHost& instance();

    // Call before putting a script's text into the shared engine.
    void Load_FS_Class();

    // What the plug-ins' scripts and the telephony script go through: prepares
    // the engine, compiles the text and runs it when it compiles; otherwise
    // shows the engine's error message in a plain box and runs nothing (false).
    // An error while running reaches the caller as script::RuntimeError.
    bool RunScript(const QString& text);

    // The dispatcher of the script object's methods: MethodName upper-cased,
    // Params in declaration order. Unknown names give 0, and so do the openers
    // (no script relies on the window they open).
    script::Value CallFsMethod(script::Object& Instance, const script::ClassInfo& ClassType, const QString& MethodName,
                               script::CallArguments& Params);

    // The script object; null until the first Load_FS_Class, then the same for the whole run.
    TRuo* Ruo() const { return m_ruo.get(); }

    // What the script object opens (not owned); nullptr goes back to the
    // form factory and the main window's handlers.
    void setServices(TRuoServices* services);

    // The methods of TRuo as declared to the engine.
    static const QStringList& RuoMethodDeclarations();

private:
    TScriptHost();
    void declareClasses();

    std::shared_ptr<TRuo> m_ruo;
    TRuoServices* m_services;
    TScriptMessageService m_messages;
};
