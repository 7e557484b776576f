/*
 * Converts chart settings to JSON and back, refusing unknown keys and wrong types by throwing
 * LayoutError, while an absent key keeps its default.
 */
#include "platform/cube/widgets/chart_settings.h"

#include "platform/cube/layout_error.h"

#include <QStringList>

namespace cube {

namespace {

// The order must match BarLayout, because both directions convert between position and enum by a
// cast: "stacked" stands at 1, which is BarLayout::Stacked. These texts are also what saved
// layouts contain.
const QStringList kBarLayoutNames{QStringLiteral("sideBySide"), QStringLiteral("stacked"), QStringLiteral("percent")};

bool boolean(const QJsonObject& json, const char* name, bool fallback)
{
    const QJsonValue value = json.value(QLatin1String(name));
    // Only an absent key falls back; an explicit JSON null is not undefined, so it reaches the
    // type test and throws.
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        throw LayoutError(std::string("réglage du graphique mal formé : ") + name);
    return value.toBool();
}

} // namespace

QJsonObject ChartSettings::toJson() const
{
    return QJsonObject{{"marks", marks}, {"legend", legend}, {"bars", kBarLayoutNames[int(bars)]}};
}

ChartSettings ChartSettings::fromJson(const QJsonObject& json)
{
    // Unknown keys are refused before anything is read, so a new setting has to be added here as
    // well as in toJson.
    for (const QString& key : json.keys()) {
        if (key != QLatin1String("marks") && key != QLatin1String("legend") && key != QLatin1String("bars"))
            throw LayoutError("réglage du graphique inconnu : " + key.toStdString());
    }
    ChartSettings settings;
    settings.marks = boolean(json, "marks", settings.marks);
    settings.legend = boolean(json, "legend", settings.legend);
    if (json.contains("bars")) {
        const qsizetype layout = kBarLayoutNames.indexOf(json.value("bars").toString());
        if (!json.value("bars").isString() || layout < 0)
            throw LayoutError("réglage du graphique hors de ses bornes : bars");
        settings.bars = BarLayout(layout);
    }
    return settings;
}

} // namespace cube
