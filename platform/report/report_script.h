#pragma once
// A template's script: its main block runs before the report prepares, and
// its event handlers (an object's or a band's OnBeforePrint) run before the
// object or band prints, with the template's objects reachable by name
// (Memo1.Text, Memo1.Visible, Memo1.Font.Color...). The report's own
// procedures: set('Name', value) stores a variable and get('Name') reads one,
// and <Name> or <Dataset."FIELD"> read the report's values as in expressions;
// the application's functions are callable too. "set" is a reserved word of
// the script language (set types), so calls written set(...) are renamed
// before compiling.

#include "platform/script/compileerror.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class ExpressionContext;
struct ReportTemplate;
class UserFunctions;

// One call of a script cross-tab's AddValue: values only, never SQL.
struct CrossTabValues {
    QVariantList rows;
    QVariantList columns;
    QVariantList cells;
};

class ReportScript {
public:
    using Setter = std::function<void(const QString& name, const QVariant& value)>;
    using Getter = std::function<QVariant(const QString& name)>;

    // The template gives the names of the objects and bands the script sees.
    ReportScript(const QStringList& lines, const ReportTemplate& reportTemplate, Setter setter, Getter getter,
                 const UserFunctions& functions);
    ~ReportScript();

    bool isEmpty() const;
    // Compiles and runs the main block; raises ReportError with the
    // script's message and position.
    void runMainBlock();
    // Compiles without running (the designer's check): the first error.
    std::optional<script::CompileError> compileOnly();
    // The objects the names stand for from now on (a pass's own copy of the
    // template), and the run that answers <Variable> and <Dataset."FIELD">.
    void bind(ReportTemplate& working, ExpressionContext* context);
    // Runs a handler procedure with the named object or band as Sender.
    void callHandler(const QString& handler, const QString& senderName);

    // What the script gave the named cross-tab through AddValue: the main
    // block's values, then those its handlers gave in the current pass.
    std::vector<CrossTabValues> crossTabValues(const QString& objectName) const;
    // Forgets the values handlers gave in an earlier pass (the main block's stay).
    void beginPass();

    // set(...) becomes a call of the report's setter; <Name> and
    // <Dataset."FIELD"> become calls that read them from the report.
    static QString renameSetCalls(const QString& text);

private:
    struct Host;
    std::unique_ptr<Host> m_host;
};

} // namespace report
