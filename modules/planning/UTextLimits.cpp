/*
 * Checks typed texts against the column sizes the dataset reports and throws a French message for
 * the first one that is too long.
 */
#include "modules/planning/UTextLimits.h"

#include "platform/db/database_error.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace planning {

QString tooLongText(const QString& label, int length)
{
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères.").arg(label).arg(length);
}

int columnLength(const db::DataSet& data, const QString& field)
{
    const db::Field* column = data.findField(field);
    return column ? column->size() : 0;
}

void refuseLongTexts(const db::DataSet& data, std::initializer_list<TextLimit> limits)
{
    for (const TextLimit& limit : limits) {
        const db::Field* field = data.findField(QLatin1String(limit.field));
        // A missing field, a null value or an unknown size is passed over, so limits may name
        // fields this dataset lacks.
        if (!field || field->isNull() || field->size() <= 0)
            continue;
        // The server counts characters, not the bytes they take.
        if (field->asString().toUcs4().size() > field->size())
            throw db::DatabaseError(tooLongText(QString::fromUtf8(limit.label), field->size()));
    }
}

} // namespace planning
