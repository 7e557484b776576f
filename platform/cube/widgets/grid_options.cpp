/*
 * Converts the grid's options to JSON and back. Writing puts down each option under a fixed key
 * without checks; reading starts from the defaults, replaces what is present and throws a
 * LayoutError at the first bad value, so a caller never gets half-read options. The two functions
 * must agree on the keys: one renamed on a single side would be read back as its default.
 */
#include "platform/cube/widgets/grid_options.h"

#include "platform/cube/layout.h"
#include "platform/cube/layout_error.h"

#include <QJsonArray>

#include <cmath>

namespace cube {

namespace {

// Accepts 100 but refuses 100.5 and text. The bounds are tested on the double, before the
// conversion, so a huge number cannot overflow the int.
int boundedInteger(const QJsonValue& value, int minimum, int maximum, const char* name)
{
    if (!value.isDouble() || value.toDouble() != std::trunc(value.toDouble()) || value.toDouble() < minimum
        || value.toDouble() > maximum)
        throw LayoutError(std::string("option de grille hors de ses bornes : ") + name);
    return int(value.toDouble());
}

// An absent key keeps the fallback, but a key that is present must hold a boolean: null or 1
// throws.
bool boolean(const QJsonObject& json, const char* name, bool fallback)
{
    const QJsonValue value = json.value(QLatin1String(name));
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        throw LayoutError(std::string("option de grille mal formée : ") + name);
    return value.toBool();
}

// Spaces pass, tabs and line breaks do not; an empty text passes too.
bool printable(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

QJsonObject GridOptions::toJson() const
{
    QJsonObject json;
    json.insert("defaultColumnWidth", defaultColumnWidth);
    json.insert("hints", hints);
    json.insert("emptyText", emptyText);
    json.insert("showZeros", showZeros);
    json.insert("automaticHeight", automaticHeight);
    json.insert("measuresInRows", measuresInRows);
    // The hash has no fixed order, but a QJsonObject sorts its keys, so equal options give the
    // same JSON.
    QJsonObject widths;
    for (auto it = columnWidths.begin(); it != columnWidths.end(); ++it)
        widths.insert(it.key(), it.value());
    json.insert("columnWidths", widths);
    json.insert("filterFields", QJsonArray::fromStringList(filterFields));
    return json;
}

GridOptions GridOptions::fromJson(const QJsonObject& json)
{
    GridOptions options;
    // The test for presence is needed: a missing value is not a number and would throw instead of
    // leaving the default.
    if (json.contains("defaultColumnWidth"))
        options.defaultColumnWidth = boundedInteger(json.value("defaultColumnWidth"), minimumColumnWidth,
                                                    maximumColumnWidth, "largeur de colonne");
    options.hints = boolean(json, "hints", options.hints);
    options.showZeros = boolean(json, "showZeros", options.showZeros);
    options.automaticHeight = boolean(json, "automaticHeight", options.automaticHeight);
    options.measuresInRows = boolean(json, "measuresInRows", options.measuresInRows);
    if (json.contains("emptyText")) {
        const QJsonValue value = json.value("emptyText");
        if (!value.isString() || value.toString().size() > maximumEmptyTextSize || !printable(value.toString()))
            throw LayoutError("option de grille hors de ses bornes : texte des cellules vides");
        options.emptyText = value.toString();
    }
    if (json.contains("columnWidths")) {
        const QJsonValue value = json.value("columnWidths");
        // The count is checked before the entries are read. The keys are taken as they are, and
        // each width has the same bounds as the default one.
        if (!value.isObject() || value.toObject().size() > maximumColumnWidths)
            throw LayoutError("option de grille hors de ses bornes : largeurs des colonnes");
        const QJsonObject widths = value.toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            options.columnWidths.insert(
                it.key(), boundedInteger(it.value(), minimumColumnWidth, maximumColumnWidth, "largeur de colonne"));
    }
    if (json.contains("filterFields")) {
        const QJsonValue value = json.value("filterFields");
        if (!value.isArray() || value.toArray().size() > Layout::maximumFieldsPerAxis)
            throw LayoutError("option de grille hors de ses bornes : champs de filtre");
        // The order of the list is kept. A key only has to be a string here; it is not compared
        // with the fields of any data.
        for (const QJsonValue& key : value.toArray()) {
            if (!key.isString())
                throw LayoutError("option de grille mal formée : champs de filtre");
            options.filterFields << key.toString();
        }
    }
    return options;
}

} // namespace cube
