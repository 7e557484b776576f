/*
 * Keeps a list of callbacks under the names read from Pascal-style declarations, and calls them by
 * name. add parses the declaration once into a name, a parameter count and defaults; call then
 * uses these to complete a short argument list before running the callback. Names are compared
 * without regard to case, both when adding and when finding.
 */
#include "platform/report/user_functions.h"

#include "platform/report/report_error.h"

#include <QRegularExpression>

namespace report {

// The pattern is not anchored at its end, so a return type after the parentheses is ignored. A
// declaration without parentheses, or with empty ones, gives an entry with no parameters.
UserFunctions::Entry UserFunctions::parseDeclaration(const QString& declaration)
{
    static const QRegularExpression heading(
        QStringLiteral("^\\s*(?:function|procedure)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:\\((.*)\\))?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = heading.match(declaration);
    if (!match.hasMatch())
        throw ReportError(QStringLiteral("Déclaration de fonction incorrecte : %1").arg(declaration));
    Entry entry;
    entry.name = match.captured(1);
    entry.declaration = declaration;
    const QString parameters = match.captured(2).trimmed();
    if (parameters.isEmpty())
        return entry;
    // "N : double;digits : integer=2" makes two groups: N gets an invalid default, digits gets 2,
    // and the count is 2.
    for (const QString& group : parameters.split(';')) {
        const QString declarationPart = group.section(':', 0, 0);
        const QString defaultPart = group.contains('=') ? group.section('=', 1).trimmed() : QString();
        // Names sharing one type share its default too: "a, b : integer=1" adds two parameters,
        // each with 1.
        const int names = int(declarationPart.split(',', Qt::SkipEmptyParts).size());
        for (int index = 0; index < names; ++index) {
            QVariant fallback;
            if (!defaultPart.isEmpty()) {
                bool isNumber = false;
                const double number = defaultPart.toDouble(&isNumber);
                // What does not read as a number is kept as a string without its quotes.
                fallback = isNumber ? QVariant(number) : QVariant(QString(defaultPart).remove('\''));
            }
            // One default is added per parameter, even an invalid one, because call looks defaults
            // up by position.
            entry.defaults.append(fallback);
            ++entry.parameterCount;
        }
    }
    return entry;
}

void UserFunctions::add(const QString& declaration, const QString& category, const QString& description,
                        Callback callback)
{
    // Parsing comes first, so a declaration that raises an error leaves the list untouched.
    Entry entry = parseDeclaration(declaration);
    entry.category = category;
    entry.description = description;
    entry.callback = std::move(callback);
    for (Entry& existing : m_entries)
        if (existing.name.compare(entry.name, Qt::CaseInsensitive) == 0) {
            // Declaring a name again replaces the entry in its place, so the order of entries()
            // holds.
            existing = std::move(entry);
            return;
        }
    m_entries.push_back(std::move(entry));
}

// The pointer leads into m_entries, so a later add can invalidate it or change what it shows.
const UserFunctions::Entry* UserFunctions::find(const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// An empty optional means an unknown name, which differs from a callback that returns an invalid
// QVariant.
std::optional<QVariant> UserFunctions::call(const QString& name, const QVariantList& arguments) const
{
    const Entry* entry = find(name);
    if (!entry)
        return std::nullopt;
    QVariantList complete = arguments;
    // With digits defaulting to 2, the arguments (12) become (12, 2). Without any argument, N has
    // no default and the call raises an error. Surplus arguments are passed on unchanged.
    while (complete.size() < entry->parameterCount) {
        const QVariant fallback = entry->defaults.value(complete.size());
        if (!fallback.isValid())
            throw ReportError(QStringLiteral("Argument manquant pour la fonction %1").arg(entry->name));
        complete.append(fallback);
    }
    return entry->callback(complete);
}

} // namespace report
