/*
 * Gives a grid column properties that are either its own or inherited. A getter returns the stored
 * value when its flag is in m_assigned, and otherwise asks the field or the grid at that moment,
 * so inherited values stay current. Setters store the value, raise the flag and report through
 * Changed to the collection, which gets either this column or a null pointer for the whole grid.
 * Initialize must have run on both columns before Assign, which uses the title, footer and check
 * box without testing them.
 */
#include "grid/DBGColumn.h"

#include "grid/ColumnCheckbox.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/CustomMDBGrid.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPalette>

TDBGColumn::TDBGColumn(TDBGGridColumns* collection) : m_collection(collection)
{
    // Nothing is assigned and no field is named yet, so the reference width starts as the plain
    // default of 64.
    if (TCustomMDBGrid* grid = Grid())
        m_font = grid->font();
    m_referenceWidth = Width();
}

// Defined here because the unique_ptr members need the complete title, footer and check-box
// classes, which the header only forward-declares.
TDBGColumn::~TDBGColumn() = default;

// Kept out of the constructor because virtual calls made there would stop at this class and ignore
// creators overridden in a subclass.
void TDBGColumn::Initialize()
{
    m_title = CreateTitle();
    m_footer = CreateFooter();
    m_checkbox = CreateCheckbox();
}

std::unique_ptr<TColumnTitle> TDBGColumn::CreateTitle()
{
    return std::make_unique<TColumnTitle>(this);
}
std::unique_ptr<TColumnFooter> TDBGColumn::CreateFooter()
{
    return std::make_unique<TColumnFooter>(this);
}
std::unique_ptr<TColumnCheckbox> TDBGColumn::CreateCheckbox()
{
    return std::make_unique<TColumnCheckbox>(this);
}

TCustomMDBGrid* TDBGColumn::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

int TDBGColumn::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TDBGColumn::SetIndex(int index)
{
    if (m_collection)
        m_collection->Move(Index(), index);
}

QString TDBGColumn::DisplayName() const
{
    return m_fieldName.isEmpty() ? QStringLiteral("TDBGColumn") : m_fieldName;
}

bool TDBGColumn::LayoutFromDataSet() const
{
    TCustomMDBGrid* grid = Grid();
    return grid && grid->LayoutFromDataSet();
}

void TDBGColumn::setFieldName(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    m_field = nullptr;
    // The old field has to be dropped first: Width then looks up the new name and measures the new
    // field. An assigned width is kept as it is.
    m_referenceWidth = Width();
    Changed(true);
}

db::Field* TDBGColumn::Field() const
{
    // Found fields are cached in a QPointer, which turns null when the field is destroyed, so the
    // next call searches again. A failed search is not remembered and is repeated on each call. A
    // closed dataset is searched only if it has persistent fields.
    if (!m_field && !m_fieldName.isEmpty()) {
        TCustomMDBGrid* grid = Grid();
        db::DataSet* dataSet = grid ? grid->DataSet() : nullptr;
        if (dataSet && (dataSet->active() || dataSet->hasPersistentFields()))
            m_field = dataSet->findField(m_fieldName);
    }
    return m_field;
}

void TDBGColumn::SetField(db::Field* field)
{
    if (m_field == field && field)
        return;
    m_field = field;
    // A null field leaves the name in place, so the next call of Field can find a field by that
    // name again.
    if (field)
        m_fieldName = field->fieldName();
    Changed(true);
}

Qt::Alignment TDBGColumn::Alignment() const
{
    if (IsAssigned(cvAlignment))
        return m_alignment;
    if (db::Field* field = Field())
        return field->alignment();
    return Qt::AlignLeft;
}

void TDBGColumn::SetAlignment(Qt::Alignment alignment)
{
    // Unlike SetWidth, this also stores a value equal to the inherited one, which stops the column
    // from following its field's alignment.
    if (IsAssigned(cvAlignment) && m_alignment == alignment)
        return;
    m_alignment = alignment;
    Assigned(cvAlignment);
    Changed(false);
}

QColor TDBGColumn::Color() const
{
    if (IsAssigned(cvColor))
        return m_color;
    if (TCustomMDBGrid* grid = Grid())
        return grid->Color();
    return QApplication::palette().color(QPalette::Base);
}

void TDBGColumn::setColor(const QColor& color)
{
    if (IsAssigned(cvColor) && m_color == color)
        return;
    m_color = color;
    Assigned(cvColor);
    Changed(false);
}

QFont TDBGColumn::Font() const
{
    if (IsAssigned(cvFont))
        return m_font;
    if (TCustomMDBGrid* grid = Grid())
        return grid->font();
    return m_font;
}

void TDBGColumn::setFont(const QFont& font)
{
    // There is no test for an equal font, so each call requests a whole-grid update. The default
    // width is measured with this font.
    m_font = font;
    Assigned(cvFont);
    Changed(true);
}

int TDBGColumn::DefaultWidth() const
{
    TCustomMDBGrid* grid = Grid();
    if (!grid)
        return 64;
    if (db::Field* field = Field()) {
        const QFontMetrics metrics(Font());
        // With digits 7 pixels wide and a display width of 10 characters, the result is 7 * 10 + 4
        // = 74.
        return metrics.horizontalAdvance('0') * field->displayWidth() + 4;
    }
    return grid->DefaultColWidth();
}

int TDBGColumn::Width() const
{
    return IsAssigned(cvWidth) ? m_width : DefaultWidth();
}

void TDBGColumn::SetWidth(int width)
{
    // A width equal to the default leaves the column unassigned and still following its field.
    // Once a width is assigned, this test no longer applies: with a default of 74, setting 100 and
    // then 74 stores 74 as the column's own.
    if (!IsAssigned(cvWidth) && width == DefaultWidth())
        return;
    if (IsAssigned(cvWidth) && m_width == width)
        return;
    m_width = width;
    Assigned(cvWidth);
    Changed(false);
}

bool TDBGColumn::ReadOnly() const
{
    // The column's own value wins in both directions, so an assigned false overrides a read-only
    // grid or field.
    if (IsAssigned(cvReadOnly))
        return m_readOnly;
    TCustomMDBGrid* grid = Grid();
    db::Field* field = Field();
    return (grid && grid->ReadOnly()) || (field && field->readOnly());
}

void TDBGColumn::SetReadOnly(bool readOnly)
{
    if (IsAssigned(cvReadOnly) && m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    Assigned(cvReadOnly);
    Changed(false);
}

bool TDBGColumn::WordWrap() const
{
    if (IsAssigned(cvWordWrap))
        return m_wordWrap;
    db::Field* field = Grid() ? Field() : nullptr;
    if (!field)
        return false;
    switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::Memo: return true;
    default: return false;
    }
}

void TDBGColumn::SetWordWrap(bool wordWrap)
{
    // During loading the value is stored even if it matches the inherited one, which at that point
    // may still depend on a field that is not available.
    const bool loading = Grid() && Grid()->IsLoading();
    if (!loading && !IsAssigned(cvWordWrap) && wordWrap == WordWrap())
        return;
    m_wordWrap = wordWrap;
    Assigned(cvWordWrap);
    Changed(false);
}

QString TDBGColumn::LookupDisplayFields() const
{
    if (IsAssigned(cvLookupDisplayFields))
        return m_lookupDisplayFields;
    if (db::Field* field = Field())
        return field->lookupResultField();
    return {};
}

void TDBGColumn::SetLookupDisplayFields(const QString& fields)
{
    if (!IsAssigned(cvLookupDisplayFields) && fields == LookupDisplayFields())
        return;
    m_lookupDisplayFields = fields;
    Assigned(cvLookupDisplayFields);
    Changed(false);
}

void TDBGColumn::setButtonStyle(TColumnButtonStyle style)
{
    if (m_buttonStyle == style)
        return;
    m_buttonStyle = style;
    Changed(false);
}

QStringList& TDBGColumn::PickList()
{
    // Merely asking creates the list and makes HasPickList true; use PickListCount to look without
    // creating it. Edits through the reference do not call Changed, and the reference dies when
    // setPickList receives null.
    if (!m_pickList)
        m_pickList = std::make_unique<QStringList>();
    return *m_pickList;
}

void TDBGColumn::setPickList(const QStringList* items)
{
    if (!items)
        m_pickList.reset();
    else
        PickList() = *items;
}

void TDBGColumn::setAutoFit(bool on)
{
    if (m_autoFit == on)
        return;
    m_autoFit = on;
    if (on)
        m_referenceWidth = Width();
    TCustomMDBGrid* grid = Grid();
    // This matters when switching off: a column with reference width 80 that was stretched to 120
    // goes back to 80. When switching on, the reference was just set to the current width, so
    // SetWidth returns early.
    if (grid && grid->AutoFitting() && !grid->IsLoading())
        SetWidth(m_referenceWidth);
    Changed(true);
}

void TDBGColumn::setAlwaysShowEditButton(bool on)
{
    if (m_alwaysShowEditButton == on)
        return;
    m_alwaysShowEditButton = on;
    Changed(false);
}

void TDBGColumn::setEndEllipsis(bool on)
{
    if (m_endEllipsis == on)
        return;
    m_endEllipsis = on;
    Changed(false);
}

void TDBGColumn::Changed(bool allColumns)
{
    if (m_collection)
        m_collection->Update(allColumns ? nullptr : this);
}

void TDBGColumn::RestoreDefaults()
{
    const bool fontWasAssigned = IsAssigned(cvFont);
    if (m_title)
        m_title->RestoreDefaults();
    if (m_footer)
        m_footer->RestoreDefaults();
    if (m_checkbox)
        m_checkbox->RestoreDefaults();
    // Read after the check box has restored itself and before the flags are wiped, so this one
    // flag survives the reset. The font flag is read earlier for the same reason, to choose
    // between a column and a whole-grid update.
    const bool keepCheckbox = IsAssigned(cvCheckboxActive);
    m_assigned = {};
    if (keepCheckbox)
        m_assigned += cvCheckboxActive;
    if (TCustomMDBGrid* grid = Grid())
        m_font = grid->font();
    m_pickList.reset();
    m_buttonStyle = cbsAuto;
    Changed(fontWasAssigned);
}

void TDBGColumn::Assign(const TDBGColumn& source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    try {
        // Clearing first lets properties the source has not assigned go back to being inherited.
        // The source must be another column, as its values would be wiped before they are copied.
        RestoreDefaults();
        setFieldName(source.m_fieldName);
        if (source.IsAssigned(cvColor))
            setColor(source.m_color);
        if (source.IsAssigned(cvWidth))
            SetWidth(source.m_width);
        if (source.IsAssigned(cvFont))
            setFont(source.m_font);
        if (source.IsAssigned(cvAlignment))
            SetAlignment(source.m_alignment);
        if (source.IsAssigned(cvReadOnly))
            SetReadOnly(source.m_readOnly);
        m_title->Assign(*source.m_title);
        m_footer->Assign(*source.m_footer);
        m_checkbox->Assign(*source.m_checkbox);
        m_dropDownRows = source.m_dropDownRows;
        m_buttonStyle = source.m_buttonStyle;
        setPickList(source.m_pickList.get());
        m_popupMenu = source.m_popupMenu;
        m_referenceWidth = source.m_referenceWidth;
        m_endEllipsis = source.m_endEllipsis;
        m_dropDownWidth = source.m_dropDownWidth;
        if (source.IsAssigned(cvLookupDisplayFields))
            SetLookupDisplayFields(source.m_lookupDisplayFields);
        m_autoDropDown = source.m_autoDropDown;
        m_alwaysShowEditButton = source.m_alwaysShowEditButton;
        // Copies the effective value, whether assigned or not. It needs the field name set
        // earlier: if the new field already gives the same answer, SetWordWrap leaves the property
        // inherited, except during loading.
        SetWordWrap(source.WordWrap());
    } catch (...) {
        // The collection's update lock must be released on failure too, or it would stay held
        // after the exception leaves.
        if (m_collection)
            m_collection->EndUpdate();
        throw;
    }
    if (m_collection)
        m_collection->EndUpdate();
}
