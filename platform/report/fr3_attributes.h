#pragma once
// Reading the attributes of a template element: texts, numbers, flags and
// multi-line properties, as every part of the template reader needs them.

#include "platform/report/fr3_names.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace report::fr3 {

inline QString attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

inline bool hasAttribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().hasAttribute(QLatin1String(name));
}

inline double numberAttribute(const QXmlStreamReader& xml, const char* name, double fallback = 0)
{
    return Fr3Names::number(attribute(xml, name), fallback);
}

inline bool booleanAttribute(const QXmlStreamReader& xml, const char* name, bool fallback = false)
{
    return Fr3Names::boolean(attribute(xml, name), fallback);
}

// Multi-line properties are stored with CR LF between lines.
inline QStringList linesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A last empty line is kept: the wizard writes one for an absent ORDER BY.
    return normalised.split('\n');
}

inline QString textOf(const QString& text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (normalised.endsWith('\n'))
        normalised.chop(1);
    return normalised;
}

} // namespace report::fr3
