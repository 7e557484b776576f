#pragma once
// Builds the SQL of a generated axis: a base selection followed by one
// captioned item per attribute column of a follow-up type's view. Captions
// must stay valid aliases for the server: within 31 bytes once converted to
// its UTF-8 metadata set, unique within the list, inner quotes doubled.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace analysis {

struct AttributeDefinition {
    int number = 0; // NUM_MOD_DON
    QString code; // CODE_DEP_DON, may be empty
    QString label; // LIB_MOD_DON
};

class AxisSqlBuilder {
public:
    static constexpr int kLabelLength = 50;
    static constexpr int kAliasCharacters = 30;
    static constexpr int kNameBytes = 31;

    // The whole axis text: base, the kept columns of the view, "from view".
    static QString build(const QString& baseSelection, const QString& viewName, const QStringList& viewColumns,
                         const QList<AttributeDefinition>& attributes);

    // The view of a follow-up type ("V_ATTR_DEP_" + code, or + number when
    // the code is empty), and of one of its table items; empty when the name
    // would not be a plain name the server can hold.
    static QString typeViewName(const QString& typeCode, int typeNumber);
    static QString tableItemViewName(const QString& typeCode, int typeNumber, const AttributeDefinition& item);
    static bool isSafeViewName(const QString& name);

    // A label cut to the columns' 50 characters.
    static QString fittedLabel(const QString& prefix, const QString& label);
    // The caption as an alias, before quoting: apostrophes to blanks,
    // "Attr : " prefix, cut to 30 characters and 31 bytes of UTF-8.
    static QString aliasFor(const QString& caption);

private:
    static std::optional<QString> captionOf(const QString& column, const QList<AttributeDefinition>& attributes);
    static QString cutToNameLimits(const QString& text);
    static QString uniqueAlias(const QString& alias, const QStringList& taken);
};

} // namespace analysis
