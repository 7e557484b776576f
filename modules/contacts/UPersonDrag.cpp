/*
 * Carries the dragged persons as compact JSON under the application's MIME type, and tells whether
 * a drop comes from the search grid. The drag's start calls toMimeData; a target calls
 * fromSearchGrid, then fromMimeData to rebuild the persons.
 */
#include "modules/contacts/UPersonDrag.h"

#include <QAbstractScrollArea>
#include <QDropEvent>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace {

// The keys must stay the same as those fromJson reads.
QJsonObject toJson(const TDraggedPerson& person)
{
    return QJsonObject{{QStringLiteral("NUM_ADR"), person.NUM_ADR},
                       {QStringLiteral("SEQ_ADR"), person.SEQ_ADR},
                       {QStringLiteral("SOCIETE_ADR"), person.SOCIETE_ADR},
                       {QStringLiteral("NOM_ADR"), person.NOM_ADR}};
}

// A missing or mistyped value becomes 0 or an empty text, the same as the defaults of
// TDraggedPerson.
TDraggedPerson fromJson(const QJsonObject& object)
{
    return {object.value(QStringLiteral("NUM_ADR")).toInt(), object.value(QStringLiteral("SEQ_ADR")).toInt(),
            object.value(QStringLiteral("SOCIETE_ADR")).toInt(), object.value(QStringLiteral("NOM_ADR")).toString()};
}

} // namespace

QMimeData* TPersonDrag::toMimeData() const
{
    QJsonArray rows;
    for (const TDraggedPerson& person : selected)
        rows.append(toJson(person));
    const QJsonObject payload{{QStringLiteral("current"), toJson(current)}, {QStringLiteral("selected"), rows}};
    auto* data = new QMimeData;
    data->setData(TPersonDrag::MimeType, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return data;
}

TPersonDrag TPersonDrag::fromMimeData(const QMimeData* data)
{
    TPersonDrag drag;
    if (!data || !data->hasFormat(TPersonDrag::MimeType))
        return drag;
    // Unreadable JSON gives an empty object here, so the result is an empty drag and not an error.
    const QJsonObject payload = QJsonDocument::fromJson(data->data(TPersonDrag::MimeType)).object();
    drag.current = fromJson(payload.value(QStringLiteral("current")).toObject());
    for (const QJsonValue& row : payload.value(QStringLiteral("selected")).toArray())
        drag.selected.append(fromJson(row.toObject()));
    return drag;
}

bool TPersonDrag::fromSearchGrid(const QDropEvent* event)
{
    if (!event || !event->mimeData() || !event->mimeData()->hasFormat(MimeType))
        return false;
    // source() is set only for drags this process started.
    const QObject* source = event->source();
    // The name alone is not enough: the source must also be a scroll area, as the grid is.
    return source && source->objectName() == SourceName && qobject_cast<const QAbstractScrollArea*>(source);
}
