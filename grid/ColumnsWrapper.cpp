/*
 * Saves a column set as JSON and loads it again. Writing turns each column into an object whose
 * optional keys appear only for assigned values, and reading calls a setter only for the keys it
 * finds, so the difference between assigned and default survives the round trip. Key names are
 * shared by columnToJson and columnFromJson and must be changed in both. The "Class" entry marks
 * the stream as a column set and is checked before anything is replaced.
 */
#include "grid/ColumnsWrapper.h"

#include "grid/ColumnCheckbox.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {

// Enumerations and alignments are written as their integer values, so renumbering one of those
// types would change the meaning of sets already saved.
QJsonObject columnToJson(const TDBGColumn& column)
{
    QJsonObject json;
    json["FieldName"] = column.FieldName();
    // The value is computed by the caller before this test, so the getters run even for values
    // that are then left out.
    auto put = [&](TColumnValue value, const char* name, const QJsonValue& stored) {
        if (column.IsAssigned(value))
            json[name] = stored;
    };
    put(cvColor, "Color", column.Color().name(QColor::HexArgb));
    put(cvWidth, "Width", column.Width());
    put(cvFont, "Font", column.Font().toString());
    put(cvAlignment, "Alignment", int(column.Alignment()));
    put(cvReadOnly, "ReadOnly", column.ReadOnly());
    put(cvWordWrap, "WordWrap", column.WordWrap());
    put(cvLookupDisplayFields, "LookupDisplayFields", column.LookupDisplayFields());
    put(cvTitleCaption, "Title.Caption", column.Title()->Caption());
    put(cvTitleAlignment, "Title.Alignment", int(column.Title()->Alignment()));
    put(cvTitleColor, "Title.Color", column.Title()->Color().name(QColor::HexArgb));
    put(cvTitleFont, "Title.Font", column.Title()->Font().toString());
    put(cvFooterText, "Footer.Text", column.Footer()->Text());
    put(cvFooterAlignment, "Footer.Alignment", int(column.Footer()->Alignment()));
    put(cvFooterFont, "Footer.Font", column.Footer()->Font().toString());
    put(cvCheckboxActive, "Checkbox.Active", column.Checkbox()->Active());
    put(cvCheckboxColor, "Checkbox.Color", column.Checkbox()->Color().name(QColor::HexArgb));
    put(cvCheckboxType, "Checkbox.CheckType", int(column.Checkbox()->CheckType()));
    // Check values keep their JSON kind, text or number. A number may come back as another numeric
    // type, which does not disturb SameValue, as it compares numbers by value.
    put(cvCheckboxValueTrue, "Checkbox.ValueTrue", QJsonValue::fromVariant(column.Checkbox()->ValueTrue()));
    put(cvCheckboxValueFalse, "Checkbox.ValueFalse", QJsonValue::fromVariant(column.Checkbox()->ValueFalse()));
    // From here on the settings have no assigned flag, so they are written for each column,
    // whatever their value.
    json["Title.TitleButton"] = column.Title()->TitleButton();
    json["Title.SortMarker"] = int(column.Title()->SortMarker());
    json["Title.EndEllipsis"] = column.Title()->EndEllipsis();
    json["ButtonStyle"] = int(column.ButtonStyle());
    json["DropDownRows"] = column.DropDownRows();
    json["DropDownWidth"] = column.DropDownWidth();
    // PickList cannot be called on a const column, hence the cast. HasPickList is asked first, so
    // a column without a list writes no key, and reading then leaves the list unset.
    if (column.HasPickList())
        json["PickList"] = QJsonArray::fromStringList(const_cast<TDBGColumn&>(column).PickList());
    json["AutoFit"] = column.AutoFit();
    json["AlwaysShowEditButton"] = column.AlwaysShowEditButton();
    json["EndEllipsis"] = column.EndEllipsis();
    json["AutoDropDown"] = column.AutoDropDown();
    return json;
}

QFont fontOf(const QJsonValue& value)
{
    QFont font;
    font.fromString(value.toString());
    return font;
}

// Meant for a newly added column: keys that are absent are skipped and do not reset anything.
// Calling a setter with a default instead would raise the assigned flag and cut the column off
// from the grid's or field's value.
void columnFromJson(TDBGColumn& column, const QJsonObject& json)
{
    column.setFieldName(json["FieldName"].toString());
    if (json.contains("Color"))
        column.setColor(QColor(json["Color"].toString()));
    if (json.contains("Width"))
        column.SetWidth(json["Width"].toInt());
    if (json.contains("Font"))
        column.setFont(fontOf(json["Font"]));
    if (json.contains("Alignment"))
        column.SetAlignment(Qt::Alignment(json["Alignment"].toInt()));
    if (json.contains("ReadOnly"))
        column.SetReadOnly(json["ReadOnly"].toBool());
    if (json.contains("WordWrap"))
        column.SetWordWrap(json["WordWrap"].toBool());
    if (json.contains("LookupDisplayFields"))
        column.SetLookupDisplayFields(json["LookupDisplayFields"].toString());
    TColumnTitle& title = *column.Title();
    if (json.contains("Title.Caption"))
        title.SetCaption(json["Title.Caption"].toString());
    if (json.contains("Title.Alignment"))
        title.setAlignment(Qt::Alignment(json["Title.Alignment"].toInt()));
    if (json.contains("Title.Color"))
        title.setColor(QColor(json["Title.Color"].toString()));
    if (json.contains("Title.Font"))
        title.setFont(fontOf(json["Title.Font"]));
    title.setTitleButton(json["Title.TitleButton"].toBool());
    title.setSortMarker(TSortMarker(json["Title.SortMarker"].toInt()));
    title.setEndEllipsis(json["Title.EndEllipsis"].toBool());
    TColumnFooter& footer = *column.Footer();
    if (json.contains("Footer.Text"))
        footer.setText(json["Footer.Text"].toString());
    if (json.contains("Footer.Alignment"))
        footer.setAlignment(Qt::Alignment(json["Footer.Alignment"].toInt()));
    if (json.contains("Footer.Font"))
        footer.setFont(fontOf(json["Footer.Font"]));
    TColumnCheckbox& box = *column.Checkbox();
    if (json.contains("Checkbox.Active"))
        box.setActive(json["Checkbox.Active"].toBool());
    if (json.contains("Checkbox.Color"))
        box.setColor(QColor(json["Checkbox.Color"].toString()));
    if (json.contains("Checkbox.CheckType"))
        box.setCheckType(TCheckType(json["Checkbox.CheckType"].toInt()));
    if (json.contains("Checkbox.ValueTrue"))
        box.setValueTrue(json["Checkbox.ValueTrue"].toVariant());
    if (json.contains("Checkbox.ValueFalse"))
        box.setValueFalse(json["Checkbox.ValueFalse"].toVariant());
    // Absent keys fall back here to the given defaults: 7 drop-down rows, AutoFit on, and zero or
    // false for the others.
    column.setButtonStyle(TColumnButtonStyle(json["ButtonStyle"].toInt()));
    column.setDropDownRows(json["DropDownRows"].toInt(7));
    column.setDropDownWidth(json["DropDownWidth"].toInt());
    if (json.contains("PickList")) {
        QStringList items;
        for (const QJsonValue& item : json["PickList"].toArray())
            items << item.toString();
        column.setPickList(&items);
    }
    column.setAutoFit(json["AutoFit"].toBool(true));
    column.setAlwaysShowEditButton(json["AlwaysShowEditButton"].toBool());
    column.setEndEllipsis(json["EndEllipsis"].toBool());
    column.setAutoDropDown(json["AutoDropDown"].toBool());
}

} // namespace

void TColumnsWrapper::Write(const TDBGGridColumns& columns, QIODevice& stream)
{
    QJsonArray items;
    for (int i = 0; i < columns.Count(); ++i)
        items.append(columnToJson(*columns.Items(i)));
    QJsonObject root;
    root["Class"] = "TColumnsWrapper";
    root["Columns"] = items;
    stream.write(QJsonDocument(root).toJson());
}

void TColumnsWrapper::Read(TDBGGridColumns& columns, QIODevice& stream)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stream.readAll(), &error);
    // All tests come before Clear, so a stream that is no column set throws and leaves the present
    // columns untouched.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || document.object()["Class"] != "TColumnsWrapper")
        throw std::runtime_error("The stream holds no column set");
    columns.Clear();
    for (const QJsonValue& item : document.object()["Columns"].toArray())
        columnFromJson(*columns.Add(), item.toObject());
}
