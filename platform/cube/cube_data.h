#pragma once
// The rows of a dataset kept column by column for analysis: every field's
// distinct values sorted in their type's order, one code per row, and the
// numbers of numeric fields for the measures (NUMERIC as scaled integers, so
// that sums stay exact).

#include "platform/cube/cube_column.h"
#include "platform/cube/cube_field.h"
#include "platform/cube/cube_store.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class DataSet;
class Statement;
} // namespace db

namespace cube {

class CubeData : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool deriveDateParts = true;
        bool loadAllFields = true; // else only the visible fields
        bool reloadOnReopen = true;
    };

    explicit CubeData(QObject* parent = nullptr);
    ~CubeData() override;

    void setOptions(const Options& options) { m_options = options; }
    const Options& options() const { return m_options; }
    // Captions by field name; a field without one takes its display label.
    void setCaptions(const QHash<QString, QString>& captions) { m_captions = captions; }
    void setDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }
    QChar decimalSeparator() const { return m_decimalSeparator; }
    // Shows a numeric field as an amount ("1 234.50 €").
    void setCurrencyFields(const QStringList& names) { m_currencyFields = names; }

    // Loads the rows now and, with reloadOnReopen, every time the dataset opens again.
    void bind(db::DataSet* dataSet);
    // Loads the rows once.
    void load(db::DataSet& dataSet);
    // Reads the rows of an executed select into the store and keeps nothing
    // else; captioned by the column aliases.
    void load(db::Statement& statement);

    // A copy of the column store, for work on another thread (members are shared, not copied).
    CubeStore store() const;
    // Takes a store read from a cube file; the cube then has no dataset to reload from.
    void load(CubeStore store);
    bool hasDataSet() const { return m_source.dataSet() != nullptr; }

    int rowCount() const { return m_rowCount; }
    int fieldCount() const { return int(m_fields.size()); }
    const CubeField& field(int index) const { return m_fields.at(size_t(index)); }
    // -1 when no field has the key.
    int fieldIndex(const QString& key) const;
    // Field indexes in the order of their captions.
    std::vector<int> fieldsByCaption() const;

    // Members: the distinct values of a field, in order; a null is a member of its own.
    int memberCount(int field) const { return int(m_columns[size_t(field)].memberCount()); }
    QVariant memberValue(int field, int code) const
    {
        return m_columns[size_t(field)].memberValue(m_fields[size_t(field)], code);
    }
    QString memberText(int field, int code) const;
    int code(int field, int row) const { return int(m_columns[size_t(field)].codes.at(size_t(row))); }
    // -1 when the value is not a member.
    int codeOf(int field, const QVariant& value) const;
    // What the aggregation reads: the members of a field in their plain form.
    const CubeColumn& column(int field) const { return m_columns[size_t(field)]; }

    bool isNull(int field, int row) const { return m_columns[size_t(field)].isNullCode(quint32(code(field, row))); }
    // For numeric fields: the value as a double, or as units of the field's scale.
    double number(int field, int row) const;
    qint64 units(int field, int row) const;

    QVariant value(int field, int row) const { return memberValue(field, code(field, row)); }
    QString displayText(int field, int row) const { return memberText(field, code(field, row)); }
    QString formatValue(const CubeField& field, const QVariant& value) const;
    QString formatNumber(const CubeField& field, double value) const;
    // The same text from a value held exactly, as units of the field's scale:
    // no rounding through a double, and far cheaper for the many cells of a slice.
    QString formatUnits(const CubeField& field, qint64 units) const;

    // Bytes held by the store beyond the dataset's own rows.
    qint64 memoryBytes() const;

    static QString emptyMemberText() { return QStringLiteral("(vide)"); }

signals:
    void reloaded();

private:
    class ReopenLink;

    void readFields(db::DataSet& dataSet);
    void addDateParts(const CubeField& source);
    void readRows(db::DataSet& dataSet);
    void readStatementFields(db::Statement& statement);
    void readStatementRows(db::Statement& statement);
    void deriveDateParts();
    CubeColumn datePartColumn(const CubeField& part, int sourceField) const;

    Options m_options;
    QHash<QString, QString> m_captions;
    QStringList m_currencyFields;
    QChar m_decimalSeparator = QLatin1Char('.');
    std::vector<CubeField> m_fields;
    std::vector<CubeColumn> m_columns;
    int m_rowCount = 0;
    db::DataSource m_source;
    std::unique_ptr<ReopenLink> m_link;
};

} // namespace cube
