/*
 * Runs one query to its end and keeps the rows in memory under an upper-cased column index. Row
 * then finds a value by column name and row number. A Row only points into its CatalogueRows, so
 * that object must outlive it and stay in place.
 */
#include "admintool/extract/catalogue_rows.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"

namespace wyn {

QVariant CatalogueRows::Row::value(const char* column) const
{
    // The key is not upper-cased here, so callers have to pass the name in capitals.
    const auto found = m_rows->m_columns.constFind(QString::fromLatin1(column));
    if (found == m_rows->m_columns.constEnd())
        throw db::DatabaseError(
            QStringLiteral("Column unknown in the catalogue query: %1").arg(QString::fromLatin1(column)));
    return m_rows->m_values[size_t(m_index)][size_t(*found)];
}

qint64 CatalogueRows::Row::number(const char* column, qint64 whenNull) const
{
    const QVariant found = value(column);
    return found.isNull() ? whenNull : found.toLongLong();
}

CatalogueRows CatalogueRows::read(db::Database* database, db::Transaction* transaction, const QString& sql,
                                  const QVariantMap& params)
{
    CatalogueRows rows;
    db::Statement statement(database, transaction);
    statement.prepare(sql);
    for (auto param = params.constBegin(); param != params.constEnd(); ++param) {
        // Text parameters lose their surrounding blanks, like the text values read back.
        const QVariant value = param.value();
        statement.setParam(param.key(),
                           value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value);
    }
    const int columnCount = statement.columnCount();
    for (int column = 0; column < columnCount; ++column) {
        const QString name = statement.column(column).displayName().toUpper();
        // When two columns share a name, the first one keeps it.
        if (!rows.m_columns.contains(name))
            rows.m_columns.insert(name, column);
    }
    statement.execute();
    while (statement.fetch()) {
        std::vector<QVariant> values(static_cast<size_t>(columnCount));
        for (int column = 0; column < columnCount; ++column) {
            // A null stays a default QVariant, which is what isNull() and number() test for.
            if (statement.isNull(column))
                continue;
            QVariant value = statement.value(column);
            if (value.typeId() == QMetaType::QString)
                value = value.toString().trimmed();
            values[size_t(column)] = value;
        }
        rows.m_values.push_back(std::move(values));
    }
    return rows;
}

} // namespace wyn
