#pragma once
// One column of a dataset as forms and grids see it: its presentation (label,
// width, format, alignment, visibility) and typed access to the value of the
// dataset's active row. Data fields read the row; calculated fields get their
// value from the dataset's OnCalcFields handler; lookup fields find it in another
// dataset through key fields.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {

class DataSet;
class Decimal;

enum class FieldType {
    Unknown,
    String, // VARCHAR
    FixedChar, // CHAR: trailing blanks are not part of the value
    SmallInt,
    Integer,
    BigInt,
    Float, // FLOAT and DOUBLE PRECISION
    Decimal, // NUMERIC/DECIMAL with a scale: exact, as db::Decimal
    Date,
    Time,
    DateTime,
    Boolean,
    Memo, // text BLOB
    Blob // binary BLOB
};

enum class FieldKind { Data, Calculated, Lookup };

class Field : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Field& field)>;
    // displayText: true for the display text, false for the edit text.
    using GetTextHandler = std::function<void(Field& field, QString& text, bool displayText)>;
    using SetTextHandler = std::function<void(Field& field, const QString& text)>;

    // Fields are made by their dataset (DataSet::addField or when it opens).
    Field(DataSet* dataSet, const QString& fieldName, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    ~Field() override;

    DataSet* dataSet() const { return m_dataSet; }
    QString fieldName() const { return m_fieldName; }
    FieldType dataType() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    // Position in the dataset's field list.
    int index() const { return m_index; }
    // Created by the program rather than from the result columns at open.
    bool isPersistent() const { return m_persistent; }

    // Characters for text fields, 0 otherwise.
    int size() const { return m_size; }
    int precision() const { return m_precision; }
    int scale() const { return m_scale; } // decimal places of a Decimal field
    void setPrecision(int precision, int scale)
    {
        m_precision = precision;
        m_scale = scale;
    }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString& label);
    QString displayName() const { return displayLabel(); }
    int displayWidth() const;
    void setDisplayWidth(int characters);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    // Number formats such as "# ##0.00", "### ###", "0.000" and date formats such
    // as "dd.mm.yyyy"; texts use the French separators (blank and comma).
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format);
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& format) { m_editFormat = format; }
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString& mask) { m_editMask = mask; }
    // Characters an editor may accept; empty = any.
    QString validChars() const;
    void setValidChars(const QString& characters)
    {
        m_validChars = characters;
        m_validCharsSet = true;
    }
    bool isValidChar(QChar character) const;
    // Texts shown for true and false, "Vrai;Faux" by default.
    void setBooleanTexts(const QString& trueText, const QString& falseText);

    // Lookup fields: this dataset's keyFields ("A;B") are matched with the
    // lookup dataset's lookupKeyFields and the row's resultField is the value.
    void setLookup(DataSet* lookupDataSet, const QString& keyFields, const QString& lookupKeyFields,
                   const QString& resultField);
    DataSet* lookupDataSet() const { return m_lookupDataSet; }
    QString keyFields() const { return m_keyFields; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }

    // False when the field or its dataset cannot be changed.
    bool canModify() const;

    QVariant value() const;
    void setValue(const QVariant& value);
    // Value of the row before the edit being posted (what :OLD_ parameters get).
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }

    QString asString() const;
    void setAsString(const QString& text);
    int asInteger() const;
    qint64 asLargeInt() const;
    double asDouble() const;
    Decimal asDecimal() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    bool asBoolean() const;

    // Formatted with displayFormat; "(MEMO)"/"(memo)" and "(BLOB)"/"(blob)" for
    // BLOB fields (filled or empty), whose text is asString().
    QString displayText() const;
    QString editText() const;
    // Parses the text the user typed (French separators) into the value.
    void setEditText(const QString& text);

    Handler onChange; // after the value of the active row changed
    Handler onValidate; // before a new value is taken; may raise to refuse it
    GetTextHandler onGetText;
    SetTextHandler onSetText;
    bool hasSetTextHandler() const { return bool(onSetText); }

    // Converts a value to this field's type; raises DatabaseError when it cannot.
    QVariant coerce(const QVariant& value) const;

    // For the dataset: which result column feeds the field (-1 = none).
    int columnIndex() const { return m_columnIndex; }
    void setColumnIndex(int column) { m_columnIndex = column; }
    void setPersistent(bool persistent) { m_persistent = persistent; }
    void setSize(int size) { m_size = size; }
    void setIndex(int index) { m_index = index; }
    // Asks the controls showing the field to take the focus.
    void focusControl();

private:
    QString textOf(const QVariant& value, bool display) const;
    QString plainText(const QVariant& value) const;

    QPointer<DataSet> m_dataSet;
    QString m_fieldName;
    FieldType m_type;
    FieldKind m_kind;
    int m_size = 0;
    int m_precision = 0;
    int m_scale = 0;
    int m_columnIndex = -1;
    int m_index = -1;
    bool m_persistent = false;

    QString m_displayLabel;
    int m_displayWidth = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    Qt::Alignment m_alignment;
    bool m_alignmentSet = false;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_editMask;
    QString m_validChars;
    bool m_validCharsSet = false;
    QString m_trueText = QStringLiteral("Vrai");
    QString m_falseText = QStringLiteral("Faux");

    QPointer<DataSet> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

// Splits "A;B" field lists.
QStringList splitFieldNames(const QString& names);

} // namespace db
