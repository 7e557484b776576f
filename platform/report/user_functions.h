#pragma once
// Functions the application adds to a report, declared as templates see them
// ("function EnLettre(N : double;digits : integer=2) : string") with a category
// and a description for the designer. Missing trailing arguments take the
// declared default values.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace report {

class UserFunctions {
public:
    using Callback = std::function<QVariant(const QVariantList& arguments)>;
    struct Entry {
        QString name; // as declared
        QString declaration;
        QString category;
        QString description;
        int parameterCount = 0;
        QVariantList defaults; // one per parameter, invalid when none
        Callback callback;
    };

    // Raises ReportError when the declaration cannot be read.
    void add(const QString& declaration, const QString& category, const QString& description, Callback callback);
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(const QString& name) const;
    // Empty when no function of that name is registered.
    std::optional<QVariant> call(const QString& name, const QVariantList& arguments) const;

private:
    static Entry parseDeclaration(const QString& declaration);
    std::vector<Entry> m_entries;
};

} // namespace report
