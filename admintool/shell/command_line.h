#pragma once
// What the tool reads from its command line: a database file to connect to
// at once (the first argument, when it names an existing file) and the
// switch NUC that skips the update check.

#include <QString>
#include <QStringList>

namespace wyn {

class CommandLine {
public:
    // arguments as QCoreApplication::arguments() gives them, program first.
    explicit CommandLine(const QStringList& arguments) : m_arguments(arguments) {}

    // Empty when the first argument is missing or is not an existing file.
    QString databaseFile() const;
    // "/NUC" or "-NUC" in any case, at any position.
    bool skipsUpdateCheck() const { return hasSwitch(QStringLiteral("NUC")); }
    bool hasSwitch(const QString& name) const;

private:
    QStringList m_arguments;
};

} // namespace wyn
