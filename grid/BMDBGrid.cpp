/*
 * Adds striped rows, checkbox columns, pick lists opened by click or key, and record-wise wheel
 * scrolling to the base grid. Apart from the wheel handler, each event override lets the base
 * class act first. Clicks and keys meet in ShowPickList() and ToggleCurrentField(), while
 * ColEnter() and ColExit() work as a pair through the remembered options.
 */
#include "grid/BMDBGrid.h"

#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "platform/db/datasource.h"

#include <QKeyEvent>
#include <QWheelEvent>

TBMDBGrid::TBMDBGrid(QWidget* parent) : TMDBGrid(parent)
{
    m_rememberedOptions = Options();
}

void TBMDBGrid::SetRowColored(int period)
{
    m_rowColored = period;
    invalidateGrid();
}

void TBMDBGrid::SetRowColor1(const QColor& color)
{
    m_rowColor1 = color;
    invalidateGrid();
}

void TBMDBGrid::SetRowColor2(const QColor& color)
{
    m_rowColor2 = color;
    invalidateGrid();
}

void TBMDBGrid::SetRowColorForce(bool on)
{
    m_rowColorForce = on;
    invalidateGrid();
}

bool TBMDBGrid::IsCheckboxColumn(TDBGColumn* column) const
{
    return column && column->Checkbox()->Active();
}

void TBMDBGrid::GetCellParams(TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State)
{
    TMDBGrid::GetCellParams(Column, AFont, Background, State);
    // A period of 0 turns the stripes off and must leave here, since the period is a divisor
    // below.
    if ((State & Selected) || m_rowColored == 0 || !Column)
        return;
    if (Background == palette().color(QPalette::Highlight))
        return; // a multiply selected record keeps its highlight
    // A column with a colour of its own keeps it unless the stripes are forced.
    if (!m_rowColorForce && Column->Color() != palette().color(QPalette::Base))
        return;
    const int recordNumber = DrawingRecNo();
    // With a period of 3, records 3, 6 and 9 take the first colour and the others the second.
    Background = recordNumber % m_rowColored == 0 ? m_rowColor1 : m_rowColor2;
}

void TBMDBGrid::ShowPickList(TDBGColumn* column)
{
    if (!column || column->ReadOnly() || !m_autoPickList)
        return;
    db::Field* field = column->Field();
    // A lookup field can offer a list even when the column has no entries of its own.
    if (column->PickListCount() == 0 && !(field && field->isLookup()))
        return;
    ShowEditorList();
}

// The data set must already be in an editing state; both callers see to that. A value that does
// not count as checked becomes the checked one.
void TBMDBGrid::ToggleCurrentField()
{
    TDBGColumn* column = CurrentColumn();
    db::Field* field = column ? column->Field() : nullptr;
    if (!field)
        return;
    const TColumnCheckbox& box = *column->Checkbox();
    field->setValue(box.IsChecked(field->value()) ? box.ValueFalse() : box.ValueTrue());
}

void TBMDBGrid::CellClick(TDBGColumn* Column)
{
    TMDBGrid::CellClick(Column);
    if (m_autoReassignFocus && !hasFocus() && !m_doubleClicked) {
        setEnabled(false);
        setEnabled(true);
        setFocus(Qt::MouseFocusReason);
    } else if (m_doubleClicked && !hasFocus()) {
        // After a double click that moved the focus elsewhere, the focus is left there and only
        // the mark is cleared.
        m_doubleClicked = false;
    }
    if (!Column || Column->ReadOnly())
        return;
    ShowPickList(Column);
    if (IsCheckboxColumn(CurrentColumn()) && DataSet()) {
        if (!DataSet()->isEditing())
            DataSet()->edit();
        ToggleCurrentField();
    }
}

void TBMDBGrid::KeyDown(QKeyEvent* event)
{
    TMDBGrid::KeyDown(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    db::DataSource* source = DataSource();
    if (!source || !LinkIsActive())
        return;
    if (enter && m_autoPickListKey && source->state() != db::DataSetState::Inactive)
        ShowPickList(CurrentColumn());
    TDBGColumn* column = CurrentColumn();
    // IsCheckboxColumn() is false for a null column, so it must stand before the ReadOnly() call.
    if ((enter || event->key() == Qt::Key_Space) && m_checkOnKeyPress && IsCheckboxColumn(column)
        && !column->ReadOnly()) {
        if (source->state() != db::DataSetState::Edit && source->state() != db::DataSetState::Insert)
            source->edit();
        ToggleCurrentField();
    }
}

void TBMDBGrid::ColEnter()
{
    TMDBGrid::ColEnter();
    if (IsCheckboxColumn(CurrentColumn()) && Options().contains(dgEditing)) {
        // Saved before dgEditing is removed, so that ColExit() can put the whole set back. The
        // flag tells it that there is something to restore.
        m_rememberedOptions = Options();
        m_editingSwitchedOff = true;
        SetOptions(Options() - dgEditing);
    }
}

void TBMDBGrid::ColExit()
{
    TMDBGrid::ColExit();
    if (m_editingSwitchedOff) {
        m_editingSwitchedOff = false;
        SetOptions(m_rememberedOptions);
    }
}

void TBMDBGrid::DblClick()
{
    TMDBGrid::DblClick();
    m_doubleClicked = true;
}

void TBMDBGrid::DrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State)
{
    TMDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
    // Tested first, so the title is set once and not again for each cell drawn.
    if (m_allTitlesButton && Column && !Column->Title()->TitleButton())
        Column->Title()->setTitleButton(true);
}

void TBMDBGrid::focusInEvent(QFocusEvent* event)
{
    TMDBGrid::focusInEvent(event);
    viewport()->repaint();
}

void TBMDBGrid::wheelEvent(QWheelEvent* event)
{
    db::DataSet* set = DataSet();
    if (!set || !set->active()) {
        // An ignored event goes on to the parent widget, which may scroll instead.
        event->ignore();
        return;
    }
    // One notch of a usual wheel is 120. Finer devices send less, so the rest is carried over:
    // three steps of 50 make 150, which moves one record and leaves 30.
    m_wheelRemainder += event->angleDelta().y();
    while (m_wheelRemainder >= 120) {
        m_wheelRemainder -= 120;
        set->prior();
    }
    while (m_wheelRemainder <= -120) {
        m_wheelRemainder += 120;
        set->next();
    }
    event->accept();
}
