/*
 * Turns the set-up of a slice into JSON text and back. Saving runs capture, which reads the slice
 * into body, then toText, which adds the marker, the version and the two opaque sections. Loading
 * runs fromText, which checks shape and bounds without needing any data, then applyTo, which
 * resolves field names and value types against the slice's own data. Collapsed paths and filter
 * values pass through jsonOf and valueOf, so these two must agree on how each kind is written.
 */
#include "platform/cube/layout.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/layout_error.h"
#include "platform/db/decimal.h"

#include <QDateTime>
#include <QJsonDocument>
#include <cmath>

namespace cube {

namespace {

// Written by toText and compared by fromText, so a change here makes texts already saved
// unreadable.
const char* const formatMarker = "cube-layout";

const char* aggregateName(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Sum: return "sum";
    case Aggregate::Count: return "count";
    case Aggregate::Min: return "min";
    case Aggregate::Max: return "max";
    case Aggregate::Average: return "average";
    }
    // Reached only by a value outside the cases above; an aggregate added without its own case
    // would be saved as a sum.
    return "sum";
}

Aggregate aggregateOf(const QString& name)
{
    // Searches through aggregateName so that both directions share one spelling. A new aggregate
    // must join this list as well as the switch, or its saved name is refused here.
    for (Aggregate aggregate : {Aggregate::Sum, Aggregate::Count, Aggregate::Min, Aggregate::Max, Aggregate::Average}) {
        if (name == QLatin1String(aggregateName(aggregate)))
            return aggregate;
    }
    throw LayoutError("calcul inconnu « " + name.toStdString() + " »");
}

QJsonValue jsonOf(const CubeField& field, const QVariant& value)
{
    if (value.isNull())
        return QJsonValue::Null;
    switch (field.kind) {
    case ValueKind::Integer: return value.toLongLong();
    case ValueKind::Float: return value.toDouble();
    case ValueKind::Boolean: return value.toBool();
    // Decimals travel as text because a JSON number is read back as a double, which cannot hold
    // most decimal fractions exactly.
    case ValueKind::Decimal: return value.value<db::Decimal>().toString();
    case ValueKind::Date: return value.toDate().toString(Qt::ISODate);
    case ValueKind::Time: return value.toTime().toString(Qt::ISODate);
    case ValueKind::DateTime: return value.toDateTime().toString(Qt::ISODate);
    default: return value.toString();
    }
}

// Reverses jsonOf for the field's present kind, which may differ from the kind at saving time: a
// text value for a field that is now Integer raises. Null is accepted for every kind and gives an
// empty QVariant.
QVariant valueOf(const CubeField& field, const QJsonValue& json)
{
    if (json.isNull())
        return {};
    const auto invalid = [] { return LayoutError("une valeur ne correspond pas au type de son champ"); };
    switch (field.kind) {
    case ValueKind::Integer:
        // Below 2^53 a double holds every whole number exactly, so the cast loses nothing. 2024
        // passes; 2024.5 fails the trunc test and 1e16 the range test. Writing the range as a
        // negated "less than" refuses NaN too.
        if (!json.isDouble() || !(std::fabs(json.toDouble()) < 9007199254740992.0)
            || json.toDouble() != std::trunc(json.toDouble()))
            throw invalid();
        return qint64(json.toDouble());
    case ValueKind::Float:
        if (!json.isDouble())
            throw invalid();
        return json.toDouble();
    case ValueKind::Boolean:
        if (!json.isBool())
            throw invalid();
        return json.toBool();
    default: break;
    }
    if (!json.isString())
        throw invalid();
    const QString text = json.toString();
    QVariant value;
    switch (field.kind) {
    case ValueKind::Decimal: {
        bool ok = false;
        const db::Decimal decimal = db::Decimal::fromString(text, &ok);
        if (!ok)
            throw invalid();
        return QVariant::fromValue(decimal);
    }
    case ValueKind::Date: value = QDate::fromString(text, Qt::ISODate); break;
    case ValueKind::Time: value = QTime::fromString(text, Qt::ISODate); break;
    case ValueKind::DateTime: value = QDateTime::fromString(text, Qt::ISODate); break;
    default: return text;
    }
    // Qt's fromString reports unreadable text through an invalid or null result rather than an
    // exception, so a date such as 2024-02-30 is caught here.
    if (!value.isValid() || value.isNull())
        throw invalid();
    return value;
}

QJsonArray keysOf(const QStringList& keys)
{
    return QJsonArray::fromStringList(keys);
}

// The names are keys in the saved text and pair by index with axes below; both arrays must keep
// the same order or rows and columns would swap.
const QString axisNames[2] = {QStringLiteral("rows"), QStringLiteral("columns")};
const Axis axes[2] = {Axis::Rows, Axis::Columns};

QJsonObject member(const QJsonObject& object, const char* key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.type() != type || type != QJsonValue::Object)
        throw LayoutError(std::string("section « ") + key + " » absente ou mal formée");
    return value.toObject();
}

// The limit itself is allowed: with a limit of 32, a list of 32 passes and one of 33 raises. A
// missing key yields an undefined value, which is no array, so it raises too.
QJsonArray array(const QJsonObject& object, const QString& key, int limit)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray() || value.toArray().size() > limit)
        throw LayoutError("liste « " + key.toStdString() + " » absente, mal formée ou trop longue");
    return value.toArray();
}

bool flag(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        throw LayoutError("indicateur « " + key.toStdString() + " » absent ou mal formé");
    return value.toBool();
}

QStringList keyList(const QJsonArray& keys)
{
    QStringList list;
    for (const QJsonValue& key : keys) {
        // Length counts UTF-16 units, so 200 pass and 201 raise. Whether the name exists in the
        // data is left to fieldOf.
        if (!key.isString() || key.toString().isEmpty() || key.toString().size() > 200)
            throw LayoutError("un nom de champ est mal formé");
        list << key.toString();
    }
    return list;
}

int fieldOf(const CubeData& data, const QString& key)
{
    const int field = data.fieldIndex(key);
    if (field < 0)
        throw LayoutError("les données n'ont pas de champ « " + key.toStdString() + " »");
    return field;
}

} // namespace

// Fills only body; gridOptions and chartSettings stay empty for the caller to set before toText.
Layout Layout::capture(const Slice& slice)
{
    const CubeData& data = slice.data();
    Layout layout;
    QJsonObject& body = layout.body;
    QJsonObject totals, subtotals, sort, collapsed;
    for (int side = 0; side < 2; ++side) {
        const Axis axis = axes[side];
        body.insert(axisNames[side], keysOf(slice.fields(axis)));
        totals.insert(axisNames[side], slice.totals(axis));
        subtotals.insert(axisNames[side], slice.subtotals(axis));
        const AxisSort order = slice.sort(axis);
        sort.insert(axisNames[side],
                    QJsonObject{{"by", order.byMeasure ? "measure" : "label"},
                                {"measure", order.measure},
                                {"descending", order.descending}});
        QJsonArray paths;
        const QStringList keys = slice.fields(axis);
        for (const QVariantList& path : slice.collapsed(axis)) {
            QJsonArray values;
            // Level n of a path belongs to field n of the axis, whose kind decides how the value
            // is written. Stopping at the shorter of the two lists keeps both lookups in range.
            for (qsizetype level = 0; level < path.size() && level < keys.size(); ++level) {
                const int field = data.fieldIndex(keys[level]);
                values.append(field >= 0 ? jsonOf(data.field(field), path[level]) : QJsonValue());
            }
            paths.append(values);
        }
        collapsed.insert(axisNames[side], paths);
    }
    QJsonArray measures;
    for (const Measure& measure : slice.measures())
        measures.append(QJsonObject{{"field", measure.field}, {"aggregate", aggregateName(measure.aggregate)}});
    QJsonObject filters;
    const QHash<QString, QVariantList> sliceFilters = slice.filters();
    // The hash has no fixed order, but QJsonObject keeps its keys sorted, so equal filters give
    // equal text. Comparing two captures as text relies on this.
    for (auto it = sliceFilters.begin(); it != sliceFilters.end(); ++it) {
        const int field = data.fieldIndex(it.key());
        QJsonArray values;
        for (const QVariant& value : it.value())
            values.append(field >= 0 ? jsonOf(data.field(field), value) : QJsonValue(value.toString()));
        filters.insert(it.key(), values);
    }
    body.insert("measures", measures);
    body.insert("filters", filters);
    body.insert("totals", totals);
    body.insert("subtotals", subtotals);
    body.insert("sort", sort);
    body.insert("collapsed", collapsed);
    return layout;
}

QString Layout::toText() const
{
    // Works on a copy so that body never holds the four header keys. Sections nobody filled are
    // still written, as empty objects, because fromText requires both.
    QJsonObject object = body;
    object.insert("format", formatMarker);
    object.insert("version", version);
    object.insert("grid", gridOptions);
    object.insert("chart", chartSettings);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Layout Layout::fromText(const QString& text)
{
    // Checked before parsing, so an oversized text costs no JSON tree.
    if (text.size() > maximumTextSize)
        throw LayoutError("le schéma est trop long");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw LayoutError("ce n'est pas un schéma d'analyse");
    QJsonObject object = document.object();
    if (object.value("format").toString() != QLatin1String(formatMarker))
        throw LayoutError("ce n'est pas un schéma d'analyse");
    if (!object.value("version").isDouble() || object.value("version").toDouble() != version)
        throw LayoutError("le schéma vient d'une autre version");
    static const QStringList known{"format", "version",   "rows", "columns",   "measures", "filters",
                                   "totals", "subtotals", "sort", "collapsed", "grid",     "chart"};
    // A section added to capture or toText must also be listed in known, or the class would refuse
    // its own texts.
    for (const QString& key : object.keys()) {
        if (!known.contains(key))
            throw LayoutError("section inconnue « " + key.toStdString() + " »");
    }
    Layout layout;
    // Only required to be objects; their contents are left to the grid and the chart to interpret.
    layout.gridOptions = member(object, "grid", QJsonValue::Object);
    layout.chartSettings = member(object, "chart", QJsonValue::Object);
    // Leaves in body the same sections that capture puts there, so toText and applyTo treat both
    // sources alike.
    object.remove("format");
    object.remove("version");
    object.remove("grid");
    object.remove("chart");
    layout.body = object;
    // Check the shape now; the values are checked against the data when applied.
    for (int side = 0; side < 2; ++side) {
        keyList(array(object, axisNames[side], maximumFieldsPerAxis));
        flag(member(object, "totals", QJsonValue::Object), axisNames[side]);
        flag(member(object, "subtotals", QJsonValue::Object), axisNames[side]);
        const QJsonValue sort = member(object, "sort", QJsonValue::Object).value(axisNames[side]);
        if (!sort.isObject() || !sort["measure"].isDouble() || !sort["descending"].isBool()
            || (sort["by"] != QJsonValue("label") && sort["by"] != QJsonValue("measure")))
            throw LayoutError("un tri est mal formé");
        // Valid indexes run from 0 to 63. The range is tested before the int cast because
        // converting a huge double to int is undefined; the last test then refuses fractions such
        // as 1.5.
        const double measure = sort["measure"].toDouble();
        if (measure < 0 || measure >= maximumMeasures || measure != int(measure))
            throw LayoutError("la mesure d'un tri est hors de ses bornes");
        for (const QJsonValue& path :
             array(member(object, "collapsed", QJsonValue::Object), axisNames[side], maximumListSize)) {
            if (!path.isArray() || path.toArray().size() > maximumFieldsPerAxis)
                throw LayoutError("un membre replié est mal formé");
        }
    }
    for (const QJsonValue& measure : array(object, "measures", maximumMeasures)) {
        if (!measure.isObject() || !measure["field"].isString() || !measure["aggregate"].isString())
            throw LayoutError("une mesure est mal formée");
        // Called only for its exception; applyTo converts the name again when it builds the
        // measures.
        aggregateOf(measure["aggregate"].toString());
    }
    const QJsonObject filters = member(object, "filters", QJsonValue::Object);
    if (filters.size() > maximumFieldsPerAxis * 2)
        throw LayoutError("trop de filtres");
    // Checks only that each filter is a list of bounded length. Its values need the field's kind,
    // so valueOf tests them in applyTo.
    for (const QString& key : filters.keys())
        array(filters, key, maximumListSize);
    return layout;
}

// Works in two stages: everything is first converted into locals, where a LayoutError may be
// raised, and the slice is touched only afterwards. Any new check that can raise belongs before
// beginUpdate, or a refused layout would leave the slice half changed.
void Layout::applyTo(Slice& slice) const
{
    const CubeData& data = slice.data();
    QStringList fields[2];
    bool totals[2], subtotals[2];
    AxisSort sorts[2];
    QList<QVariantList> collapsed[2];
    for (int side = 0; side < 2; ++side) {
        fields[side] = keyList(array(body, axisNames[side], maximumFieldsPerAxis));
        // Data indexes in axis order, so that level n of a collapsed path finds the kind of field
        // n.
        std::vector<int> indexes;
        for (const QString& key : fields[side])
            indexes.push_back(fieldOf(data, key));
        totals[side] = flag(member(body, "totals", QJsonValue::Object), axisNames[side]);
        subtotals[side] = flag(member(body, "subtotals", QJsonValue::Object), axisNames[side]);
        const QJsonObject sort = member(body, "sort", QJsonValue::Object).value(axisNames[side]).toObject();
        sorts[side] = {sort["by"] == QJsonValue("measure"), sort["measure"].toInt(), sort["descending"].toBool()};
        for (const QJsonValue& path :
             array(member(body, "collapsed", QJsonValue::Object), axisNames[side], maximumListSize)) {
            const QJsonArray values = path.toArray();
            // A path may be shorter than the axis but not longer: with REGION and ANNEE on the
            // axis, ["Nord"] and ["Nord", 2024] fit, while a third value would have no field to
            // give its kind.
            if (values.size() > qsizetype(indexes.size()))
                throw LayoutError("un membre replié a plus de niveaux que son axe");
            QVariantList member;
            for (qsizetype level = 0; level < values.size(); ++level)
                member << valueOf(data.field(indexes[size_t(level)]), values[level]);
            collapsed[side] << member;
        }
    }
    std::vector<Measure> measures;
    for (const QJsonValue& measure : array(body, "measures", maximumMeasures)) {
        // The index is dropped; the call is there to raise when the data lacks the field, since
        // the measure itself keeps the name.
        fieldOf(data, measure["field"].toString());
        measures.push_back({measure["field"].toString(), aggregateOf(measure["aggregate"].toString())});
    }
    QHash<QString, QVariantList> filters;
    const QJsonObject filterObject = member(body, "filters", QJsonValue::Object);
    for (const QString& key : filterObject.keys()) {
        const CubeField& field = data.field(fieldOf(data, key));
        QVariantList values;
        for (const QJsonValue& value : array(filterObject, key, maximumListSize))
            values << valueOf(field, value);
        filters.insert(key, values);
    }
    // All names and values from the text have been resolved by now, so the setters below work from
    // finished locals.
    slice.beginUpdate();
    for (int side = 0; side < 2; ++side) {
        slice.setFields(axes[side], fields[side]);
        slice.setTotals(axes[side], totals[side]);
        slice.setSubtotals(axes[side], subtotals[side]);
        slice.setSort(axes[side], sorts[side]);
        slice.setCollapsedMembers(axes[side], collapsed[side]);
    }
    slice.setMeasures(measures);
    slice.setFilters(filters);
    slice.endUpdate();
}

} // namespace cube
