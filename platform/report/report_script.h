#pragma once
// Runs a template's script before the report prepares, with the report's
// own procedures: set('Name', value) stores a variable and get('Name') reads
// one. "set" is a reserved word of the script language (set types), so calls
// written set(...) are renamed before compiling.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace report {

class UserFunctions;

class ReportScript {
public:
    using Setter = std::function<void(const QString& name, const QVariant& value)>;
    using Getter = std::function<QVariant(const QString& name)>;

    // Raises ReportError with the script's message and position.
    // The application's functions are callable from the script as well.
    static void run(const QStringList& lines, const Setter& setter, const Getter& getter, const UserFunctions& functions);
    static QString renameSetCalls(const QString& text);
};

} // namespace report
