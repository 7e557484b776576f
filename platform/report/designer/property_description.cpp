/*
 * Builds the property tables for report objects, bands and pages. Each entry joins a caption, a
 * category and an editor with closures that read and write the model, and carries a test for the
 * targets it applies to. Four templates make entries from a pointer to member, and values nested
 * inside a target get handwritten closures. The tables are statics filled on the first call and
 * handed out by reference, so every later caller shares them. The closures do not check the kind
 * of their target, so appliesTo has to be asked before one is used.
 */
#include "platform/report/designer/property_description.h"

#include <QFont>

#include <type_traits>

namespace report {

namespace {

// An entry's category and the list from categories() match by text, so both use these constants.
// The tables copy them on first use, which must come after this file's globals are constructed:
// another global's initialiser must not call objects(), bands() or pages().
const QString kPosition = QStringLiteral("Position");
const QString kText = QStringLiteral("Texte");
const QString kFrame = QStringLiteral("Cadre");
const QString kData = QStringLiteral("Données");
const QString kPage = QStringLiteral("Page");

// Decides which objects get the font, alignment, wrapping and format entries. Only the two memo
// kinds pass; RichText does not count as text here.
bool isText(const ReportObject& object)
{
    return object.kind == ObjectKind::Memo || object.kind == ObjectKind::SystemMemo;
}

// Guards the DataSet and DataField entries. The crossTab part is consulted only when the kind is
// CrossTab: one with fromScript set is refused, one without it is accepted. A Line matches nothing
// and is refused.
bool takesData(const ReportObject& object)
{
    return isText(object) || object.kind == ObjectKind::Picture || object.kind == ObjectKind::CheckBox
        || object.kind == ObjectKind::Barcode || (object.kind == ObjectKind::CrossTab && !object.crossTab.fromScript);
}

// The kind is captured by value because the returned test lives on in the static tables, long
// after this call has ended.
std::function<bool(const ReportObject&)> ofKind(ObjectKind kind)
{
    return [kind](const ReportObject& object) { return object.kind == kind; };
}

// A setting of a cross-tab, chart or barcode: read and written through its own accessors.
PropertyDescription<ReportObject> setting(const QString& name, const QString& category, PropertyEditor editor,
                                          ObjectKind kind, std::function<QVariant(const ReportObject&)> get,
                                          std::function<void(ReportObject&, const QVariant&)> set)
{
    // The empty braces stand for choices, so an Enumeration entry cannot be made through this
    // helper. The accessors arrive by value and are moved on, which spares a second copy of each
    // closure.
    return {name, category, editor, {}, ofKind(kind), std::move(get), std::move(set)};
}

// Reverses the join with "; " that the cross-tab readers use. Parts are trimmed and blank ones
// dropped, so " Region ; ;Year;" gives "Region" and "Year", and an empty text gives an empty list.
// Order and duplicates are kept.
QStringList fieldList(const QVariant& value)
{
    QStringList fields;
    for (const QString& field : value.toString().split(QLatin1Char(';')))
        if (!field.trimmed().isEmpty())
            fields << field.trimmed();
    return fields;
}

// Entries for values that sit in the barcode, crossTab and chart parts of an object, which a
// pointer to a member of ReportObject cannot reach. Their closures touch those parts whatever the
// object's kind; the test that setting() attaches is what ties each entry to its own kind. The
// result is a fresh vector, so objects() can move the entries out of it.
std::vector<PropertyDescription<ReportObject>> addOnSettings()
{
    using Object = ReportObject;
    const auto barcode = ObjectKind::Barcode;
    const auto cross = ObjectKind::CrossTab;
    // Most writers store the converted value as it comes, but Zoom is held between 0.1 and 100.
    // Typing 250 stores 100, and text that is no number converts to 0 and so stores 0.1. Zoom can
    // therefore never become zero or negative through the inspector.
    return {
        setting(
            QStringLiteral("BarType"), kData, PropertyEditor::Text, barcode,
            [](const Object& o) { return QVariant(o.barcode.barType); },
            [](Object& o, const QVariant& v) { o.barcode.barType = v.toString(); }),
        setting(
            QStringLiteral("Expression"), kData, PropertyEditor::Text, barcode,
            [](const Object& o) { return QVariant(o.barcode.expression); },
            [](Object& o, const QVariant& v) { o.barcode.expression = v.toString(); }),
        setting(
            QStringLiteral("Zoom"), kPosition, PropertyEditor::Text, barcode,
            [](const Object& o) { return QVariant(o.barcode.zoom); },
            [](Object& o, const QVariant& v) { o.barcode.zoom = qBound(0.1, v.toDouble(), 100.0); }),
        setting(
            QStringLiteral("ShowText"), kText, PropertyEditor::Boolean, barcode,
            [](const Object& o) { return QVariant(o.barcode.showText); },
            [](Object& o, const QVariant& v) { o.barcode.showText = v.toBool(); }),
        setting(
            QStringLiteral("CalcCheckSum"), kData, PropertyEditor::Boolean, barcode,
            [](const Object& o) { return QVariant(o.barcode.calcCheckSum); },
            [](Object& o, const QVariant& v) { o.barcode.calcCheckSum = v.toBool(); }),
        setting(
            QStringLiteral("RowFields"), kData, PropertyEditor::Text, cross,
            [](const Object& o) { return QVariant(o.crossTab.rowFields.join(QStringLiteral("; "))); },
            [](Object& o, const QVariant& v) { o.crossTab.rowFields = fieldList(v); }),
        setting(
            QStringLiteral("ColumnFields"), kData, PropertyEditor::Text, cross,
            [](const Object& o) { return QVariant(o.crossTab.columnFields.join(QStringLiteral("; "))); },
            [](Object& o, const QVariant& v) { o.crossTab.columnFields = fieldList(v); }),
        setting(
            QStringLiteral("CellFields"), kData, PropertyEditor::Text, cross,
            [](const Object& o) { return QVariant(o.crossTab.cellFields.join(QStringLiteral("; "))); },
            [](Object& o, const QVariant& v) { o.crossTab.cellFields = fieldList(v); }),
        setting(
            QStringLiteral("ShowRowTotal"), kData, PropertyEditor::Boolean, cross,
            [](const Object& o) { return QVariant(o.crossTab.showRowTotal); },
            [](Object& o, const QVariant& v) { o.crossTab.showRowTotal = v.toBool(); }),
        setting(
            QStringLiteral("ShowColumnTotal"), kData, PropertyEditor::Boolean, cross,
            [](const Object& o) { return QVariant(o.crossTab.showColumnTotal); },
            [](Object& o, const QVariant& v) { o.crossTab.showColumnTotal = v.toBool(); }),
        setting(
            QStringLiteral("ChartTitle"), kText, PropertyEditor::Text, ObjectKind::Chart,
            [](const Object& o) { return QVariant(o.chart.title); },
            [](Object& o, const QVariant& v) { o.chart.title = v.toString(); }),
    };
}

// Makes an entry for a double member, for any target type. The pointer to member is captured by
// value, so one template serves Left, Top, Width and Height alike. The number passes through
// unscaled, hence any change of unit belongs to the editor. Text that is no number is written as
// 0.
template <typename Target>
PropertyDescription<Target> length(const QString& name, const QString& category, double Target::*member)
{
    // The initialisers follow the field order of PropertyDescription: name, category, editor,
    // choices, appliesTo, read, write. The two empty braces are choices and appliesTo, so a length
    // applies to every target. Reordering the struct's fields means revisiting each such list.
    return {name,
            category,
            PropertyEditor::Length,
            {},
            {},
            [member](const Target& target) { return QVariant(target.*member); },
            [member](Target& target, const QVariant& value) { target.*member = value.toDouble(); }};
}

// Target is deduced from the member pointer alone. type_identity_t keeps appliesTo out of
// deduction, so that a plain function such as isText can convert to std::function; without it the
// call would not compile. Left out, the test is empty and the flag applies to every target.
template <typename Target>
PropertyDescription<Target> flag(const QString& name, const QString& category, bool Target::*member,
                                 std::type_identity_t<std::function<bool(const Target&)>> appliesTo = {})
{
    return {name,
            category,
            PropertyEditor::Boolean,
            {},
            std::move(appliesTo),
            [member](const Target& target) { return QVariant(target.*member); },
            [member](Target& target, const QVariant& value) { target.*member = value.toBool(); }};
}

// Makes an entry for a QString member. The editor is a parameter because names, data sets and data
// fields are all stored as strings and differ only in how they are edited. As in flag(), appliesTo
// is kept out of deduction.
template <typename Target>
PropertyDescription<Target> text(const QString& name, const QString& category, QString Target::*member,
                                 PropertyEditor editor = PropertyEditor::Text,
                                 std::type_identity_t<std::function<bool(const Target&)>> appliesTo = {})
{
    return {name,
            category,
            editor,
            {},
            std::move(appliesTo),
            [member](const Target& target) { return QVariant(target.*member); },
            [member](Target& target, const QVariant& value) { target.*member = value.toString(); }};
}

// Makes an entry for an enum member, exchanged as its integer value. That integer is also the
// index into choices, so the texts must follow the enumerators in order, starting at 0 with no
// gaps: an HAlign of 2 is read as 2 and shown as "Centre", and writing 2 casts back to the same
// enumerator. The writer does not check the range, so it must be given a valid index.
template <typename Target, typename Enum>
PropertyDescription<Target> choice(const QString& name, const QString& category, Enum Target::*member,
                                   const QStringList& choices,
                                   std::type_identity_t<std::function<bool(const Target&)>> appliesTo = {})
{
    return {name,
            category,
            PropertyEditor::Enumeration,
            choices,
            std::move(appliesTo),
            [member](const Target& target) { return QVariant(int(target.*member)); },
            [member](Target& target, const QVariant& value) { target.*member = Enum(value.toInt()); }};
}

} // namespace

// The order here is the order of display, whatever the order of the entries in the tables. An
// entry with a new category needs its caption added here too. Only the page table uses kPage.
QStringList PropertyDescriptions::categories()
{
    return {kPosition, kText, kFrame, kData, kPage};
}

// Returns one table for all object kinds, the common entries first and the add-on settings after
// them. It is built once and never altered, so references and pointers to its entries stay valid
// until the program's statics are destroyed.
const std::vector<PropertyDescription<ReportObject>>& PropertyDescriptions::objects()
{
    // The first five entries carry no test and so apply to every kind, as do the frame and fill
    // ones further down; the text and data entries are limited by isText and takesData. This
    // static has to be defined before withAddOns, which copies it.
    static const std::vector<PropertyDescription<ReportObject>> descriptions{
        text(QStringLiteral("Name"), kPosition, &ReportObject::name, PropertyEditor::Name),
        length(QStringLiteral("Left"), kPosition, &ReportObject::left),
        length(QStringLiteral("Top"), kPosition, &ReportObject::top),
        length(QStringLiteral("Width"), kPosition, &ReportObject::width),
        length(QStringLiteral("Height"), kPosition, &ReportObject::height),
        text(QStringLiteral("Text"), kText, &ReportObject::text, PropertyEditor::Text, isText),
        {QStringLiteral("Font"),
         kText,
         PropertyEditor::Font,
         {},
         isText,
         [](const ReportObject& object) {
             // The model keeps the font as separate fields while the editor works on a single
             // QFont, so it is assembled here and taken apart in the writer. Qt ignores a point
             // size that is not above zero, in which case the default size is what the editor
             // shows.
             QFont font(object.font.name);
             font.setPointSizeF(object.font.size);
             font.setBold(object.font.bold);
             font.setItalic(object.font.italic);
             font.setUnderline(object.font.underline);
             font.setStrikeOut(object.font.strikeOut);
             return QVariant(font);
         },
         [](ReportObject& object, const QVariant& value) {
             // Each field set by the reader must be stored again here, or an edit to it would be
             // lost. The colour is no part of a QFont and has its own entry, Font.Color. The font
             // has to be sized in points: for one sized in pixels pointSizeF() returns -1.
             const QFont font = value.value<QFont>();
             object.font.name = font.family();
             object.font.size = font.pointSizeF();
             object.font.bold = font.bold();
             object.font.italic = font.italic();
             object.font.underline = font.underline();
             object.font.strikeOut = font.strikeOut();
         }},
        {QStringLiteral("Font.Color"),
         kText,
         PropertyEditor::Color,
         {},
         isText,
         [](const ReportObject& object) { return QVariant(object.font.color); },
         [](ReportObject& object, const QVariant& value) { object.font.color = value.value<QColor>(); }},
        choice(
            QStringLiteral("HAlign"), kText, &ReportObject::horizontalAlign,
            {QStringLiteral("Gauche"), QStringLiteral("Droite"), QStringLiteral("Centre"), QStringLiteral("Justifié")},
            isText),
        choice(QStringLiteral("VAlign"), kText, &ReportObject::verticalAlign,
               {QStringLiteral("Haut"), QStringLiteral("Bas"), QStringLiteral("Centre")}, isText),
        flag(QStringLiteral("WordWrap"), kText, &ReportObject::wordWrap, isText),
        choice(QStringLiteral("StretchMode"), kText, &ReportObject::stretchMode,
               {QStringLiteral("Aucun"), QStringLiteral("Hauteur du texte"), QStringLiteral("Hauteur de la bande")},
               isText),
        text(QStringLiteral("DisplayFormat"), kText, &ReportObject::formatString, PropertyEditor::Text, isText),
        {QStringLiteral("Frame"),
         kFrame,
         PropertyEditor::Enumeration,
         {QStringLiteral("Aucun"), QStringLiteral("Tout autour"), QStringLiteral("Dessous"), QStringLiteral("Dessus")},
         {},
         [](const ReportObject& object) {
             // Translates the set of sides into an index into the four choices above, so the case
             // results must keep step with those texts. A frame with only its bottom side gives 2,
             // "Dessous".
             switch (object.frame.sides) {
             case 0: return QVariant(0);
             case ReportFrame::All: return QVariant(1);
             case ReportFrame::Bottom: return QVariant(2);
             case ReportFrame::Top: return QVariant(3);
             default: return QVariant(); // another combination: shown as none of them
             }
         },
         [](ReportObject& object, const QVariant& value) {
             // The inverse of the reader's switch: the position in the array is the index of the
             // choice. The index is clamped, so 7 is taken as 3 and gives the top side. An invalid
             // value converts to 0 and removes all sides.
             const int sides[] = {0, ReportFrame::All, ReportFrame::Bottom, ReportFrame::Top};
             object.frame.sides = sides[qBound(0, value.toInt(), 3)];
         }},
        {QStringLiteral("Frame.Color"),
         kFrame,
         PropertyEditor::Color,
         {},
         {},
         [](const ReportObject& object) { return QVariant(object.frame.color); },
         [](ReportObject& object, const QVariant& value) { object.frame.color = value.value<QColor>(); }},
        {QStringLiteral("Frame.Width"),
         kFrame,
         PropertyEditor::Text,
         {},
         {},
         [](const ReportObject& object) { return QVariant(object.frame.width); },
         [](ReportObject& object, const QVariant& value) { object.frame.width = value.toDouble(); }},
        {QStringLiteral("Fill"),
         kFrame,
         PropertyEditor::Color,
         {},
         {},
         [](const ReportObject& object) { return QVariant(object.fill); },
         [](ReportObject& object, const QVariant& value) { object.fill = value.value<QColor>(); }},
        text(QStringLiteral("DataSet"), kData, &ReportObject::dataSetName, PropertyEditor::DataSet, takesData),
        text(QStringLiteral("DataField"), kData, &ReportObject::dataFieldName, PropertyEditor::DataField, takesData),
    };
    // Runs once, on the first call. The lambda needs no capture because descriptions is a static.
    static const std::vector<PropertyDescription<ReportObject>> withAddOns = [] {
        // Copied, as the common table is const and cannot be moved from.
        std::vector<PropertyDescription<ReportObject>> all = descriptions;
        // The range-for keeps the returned vector alive for the whole loop, so its entries can be
        // moved out one by one.
        for (auto& description : addOnSettings())
            all.push_back(std::move(description));
        // The add-on entries stay last, in the order addOnSettings() lists them.
        return all;
    }();
    return withAddOns;
}

// Works as objects() does, with one static table for every band kind. DataSet applies only where
// isData() holds and Condition only to group headers; the remaining entries apply to all bands.
const std::vector<PropertyDescription<ReportBand>>& PropertyDescriptions::bands()
{
    static const std::vector<PropertyDescription<ReportBand>> descriptions{
        text(QStringLiteral("Name"), kPosition, &ReportBand::name, PropertyEditor::Name),
        length(QStringLiteral("Height"), kPosition, &ReportBand::height),
        text(QStringLiteral("DataSet"), kData, &ReportBand::dataSetName, PropertyEditor::DataSet,
             std::function<bool(const ReportBand&)>([](const ReportBand& band) { return band.isData(); })),
        text(QStringLiteral("Condition"), kData, &ReportBand::condition, PropertyEditor::Text,
             std::function<bool(const ReportBand&)>(
                 [](const ReportBand& band) { return band.kind == BandKind::GroupHeader; })),
        flag(QStringLiteral("Stretched"), kPosition, &ReportBand::stretch),
        flag(QStringLiteral("KeepTogether"), kPosition, &ReportBand::keepTogether),
        flag(QStringLiteral("StartNewPage"), kPosition, &ReportBand::startNewPage),
        flag(QStringLiteral("ReprintOnNewPage"), kPosition, &ReportBand::reprintOnNewPage),
    };
    return descriptions;
}

// Page entries are for display only: each has the ReadOnly editor and an empty write function.
// Calling an empty std::function throws, so write must be tested before use. The readers return
// finished text rather than numbers.
const std::vector<PropertyDescription<ReportPage>>& PropertyDescriptions::pages()
{
    // Makes the entry for one margin; a margin of 12.5 reads "12.5 mm". The member pointer is
    // copied into the reader, which outlives this helper. The type is spelled out in the return
    // because a lambda cannot deduce one from a bare braced list.
    const auto millimetres = [](double ReportPage::*member, const QString& name) {
        return PropertyDescription<ReportPage>{name,
                                               kPage,
                                               PropertyEditor::ReadOnly,
                                               {},
                                               {},
                                               [member](const ReportPage& page) { return QVariant(QStringLiteral("%1 mm").arg(page.*member)); },
                                               {}};
    };
    // Filled on the first call only, although the helper above is created anew each time.
    static const std::vector<PropertyDescription<ReportPage>> descriptions{
        {QStringLiteral("Name"),
         kPage,
         PropertyEditor::ReadOnly,
         {},
         {},
         [](const ReportPage& page) { return QVariant(page.name); },
         {}},
        {QStringLiteral("Paper"),
         kPage,
         PropertyEditor::ReadOnly,
         {},
         {},
         [](const ReportPage& page) {
             // A width of 210 and a height of 297 give "210 × 297 mm". Each arg() fills the lowest
             // numbered place left, so the width must come first.
             return QVariant(QStringLiteral("%1 × %2 mm").arg(page.paperWidth).arg(page.paperHeight));
         },
         {}},
        {QStringLiteral("Orientation"),
         kPage,
         PropertyEditor::ReadOnly,
         {},
         {},
         [](const ReportPage& page) {
             // Only Portrait is tested; any other value is shown as "Paysage".
             return QVariant(page.orientation == PageOrientation::Portrait ? QStringLiteral("Portrait")
                                                                           : QStringLiteral("Paysage"));
         },
         {}},
        millimetres(&ReportPage::leftMargin, QStringLiteral("LeftMargin")),
        millimetres(&ReportPage::topMargin, QStringLiteral("TopMargin")),
        millimetres(&ReportPage::rightMargin, QStringLiteral("RightMargin")),
        millimetres(&ReportPage::bottomMargin, QStringLiteral("BottomMargin")),
    };
    return descriptions;
}

} // namespace report
