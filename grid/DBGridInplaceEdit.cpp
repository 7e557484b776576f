/*
 * Edits the current cell of the grid, with a button that either calls the grid's EditButtonClick
 * or drops down a list. UpdateContents takes the style from the current column, and SetEditStyle
 * turns it into the active list that the key, mouse and list code work on. DropDown fills, places
 * and shows that list; the editor keeps the focus and hands keys on to it until CloseUp hides it
 * and writes or drops the choice. A pick list writes its text to the field itself, while a lookup
 * list writes the chosen key to the field's key field.
 */
#include "grid/DBGridInplaceEdit.h"

#include "grid/ColumnTitle.h"
#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/GridDataLink.h"
#include "grid/PopupListbox.h"
#include "platform/db/dataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

TDBGridInplaceEdit::TDBGridInplaceEdit(TCustomMDBGrid* grid) : ui::InplaceEditor(grid), m_dbGrid(grid) {}

TDBGridInplaceEdit::~TDBGridInplaceEdit() = default;

void TDBGridInplaceEdit::SetListClock(TPickListSearch::Clock clock)
{
    // Kept for lists not made yet, which get it on creation. Existing lists get a fresh search,
    // which also drops what was typed so far.
    m_listClock = std::move(clock);
    for (TPopupListbox* list : {m_pickList.get(), m_dataList.get()})
        if (list)
            list->Search() = TPickListSearch(m_listClock);
}

void TDBGridInplaceEdit::SetEditStyle(TEditStyle style)
{
    if (style != m_editStyle) {
        m_editStyle = style;
        switch (style) {
        // Each list is made at the first use of its style and then kept, so switching between
        // columns does not rebuild the windows.
        case esPickList:
            if (!m_pickList)
                m_pickList = std::make_unique<TPopupListbox>(this, m_listClock);
            m_activeList = m_pickList.get();
            break;
        case esDataList:
            if (!m_dataList)
                m_dataList = std::make_unique<TPopupListbox>(this, m_listClock);
            m_activeList = m_dataList.get();
            break;
        default: m_activeList = nullptr; break;
        }
    }
    // Done even when the style is unchanged, because the current column may be another one with
    // its own read-only setting.
    TDBGColumn* column = m_dbGrid->CurrentColumn();
    setReadOnly(column && column->ReadOnly());
    setButtonWidth(style == esSimple ? 0 : m_dbGrid->InplaceButtonWidth());
    update();
}

void TDBGridInplaceEdit::UpdateContents()
{
    TDBGColumn* column = m_dbGrid->CurrentColumn();
    SetEditStyle(m_dbGrid->ColumnEditStyle(column));
    if (!column)
        return;
    TCellFont font(column->Font(), palette().color(QPalette::Text));
    QColor background = column->Color();
    // The grid may change the font and background passed here, so both are applied to the editor
    // only after this call.
    m_dbGrid->GetCellParams(column, font, background, ui::CellGrid::Focused);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Text, font.Color);
    setPalette(colours);
}

bool TDBGridInplaceEdit::isGridKey(const QKeyEvent* event) const
{
    // While the list is open no key counts as the grid's, so that arrows and Enter move and close
    // the list instead of leaving the cell.
    if (m_listVisible)
        return false;
    return ui::InplaceEditor::isGridKey(event);
}

bool TDBGridInplaceEdit::HandleDropDownKey(QKeyEvent* event)
{
    if (m_editStyle != esPickList && m_editStyle != esDataList)
        return false;
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Enter accepts the highlighted row and Esc drops it. With Alt held, these keys are not taken
    // here.
    if (m_listVisible && !alt
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
        CloseUp(event->key() != Qt::Key_Escape);
        return true;
    }
    if (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        if (m_listVisible)
            CloseUp(true);
        else
            DropDown();
        return true;
    }
    return false;
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    // The order matters: keys that open or close the list come first, then a typed character may
    // open it, and an open list takes the key before the editor can.
    if (HandleDropDownKey(event))
        return;
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0).isPrint()
        && !(event->modifiers() & Qt::ControlModifier);
    TDBGColumn* column = m_dbGrid->CurrentColumn();
    if (printable && !m_listVisible && m_activeList && column && column->AutoDropDown())
        DropDown();
    // Also reached by the character that just opened the list, so it starts the search. If
    // DropDown found nothing to show, the list is still hidden and the character goes on to the
    // editor.
    if (m_listVisible && m_activeList) {
        m_activeList->HandleKey(event);
        // A lookup shows the highlighted row in the editor while the user moves through the list;
        // CloseUp puts the field's text back if the choice is dropped.
        if (m_activeList == m_dataList.get() && m_activeList->currentItem())
            setText(m_activeList->currentItem()->text());
        return;
    }
    if (m_editStyle == esEllipsis && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ControlModifier)) {
        m_dbGrid->EditButtonClick();
        return;
    }
    // An empty text counts as wholly selected, so Delete clears the lookup there too. With "abc"
    // and the cursor after "a", Delete is ordinary editing.
    const bool wholeTextSelected =
        text().isEmpty() ? cursorPosition() == 0 : selectionStart() == 0 && selectedText() == text();
    if (m_editStyle == esDataList && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier
        && wholeTextSelected) {
        ClearLookup();
        return;
    }
    ui::InplaceEditor::keyPressEvent(event);
}

void TDBGridInplaceEdit::ClearLookup()
{
    db::Field* field = m_dbGrid->SelectedField();
    db::DataSet* set = m_dbGrid->DataSet();
    if (!field || !set)
        return;
    // A lookup field's value follows from its key, so the key field is what gets cleared. Only the
    // first key field name is used.
    db::Field* master = set->findField(db::splitFieldNames(field->keyFields()).value(0));
    // Tested before edit(), so a key that can't be changed does not put the dataset into edit
    // mode.
    if (!master || !master->canModify())
        return;
    set->edit();
    master->clear();
    setText(QString());
    // The lookup text follows the key; nothing typed is left to write back.
    m_dbGrid->setEditTextFromList(QString());
    m_dbGrid->DataLink().ClearModified();
}

void TDBGridInplaceEdit::paintEvent(QPaintEvent* event)
{
    ui::InplaceEditor::paintEvent(event);
    if (m_editStyle == esSimple)
        return;
    QPainter painter(this);
    const QRect button = buttonRect();
    QStyleOptionButton option;
    option.rect = button;
    option.state = QStyle::State_Enabled | (m_pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    option.palette = palette();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    if (m_editStyle == esEllipsis) {
        const int dot = qBound(1, button.width() / 8, 2);
        const int dotHeight = qBound(1, button.height() / 8, 2);
        // Three dots with two gaps of twice a dot's width. A button 17 wide gives dots of 2 and a
        // total of 14, so they start 1 from the left edge, at offsets 1, 7 and 13; pressed, they
        // shift by one pixel.
        const int total = dot * 3 + dot * 4;
        const int x = button.left() + (button.width() - total) / 2 + (m_pressed ? 1 : 0);
        const int y = button.top() + (button.height() - dotHeight) / 2 + (m_pressed ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRect(x + i * dot * 3, y, dot, dotHeight), Qt::black);
        return;
    }
    QStyleOption arrow;
    arrow.rect = button.adjusted(3, 3, -3, -3);
    arrow.state = QStyle::State_Enabled;
    arrow.palette = palette();
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void TDBGridInplaceEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_editStyle != esSimple
        && buttonRect().contains(event->position().toPoint())) {
        // A press on the button with the list open only closes it, without accepting; tracking
        // does not start, so this press can't open the list again.
        if (m_listVisible) {
            CloseUp(false);
            return;
        }
        m_tracking = true;
        m_pressed = true;
        update();
        if (m_activeList)
            DropDown();
        return;
    }
    ui::InplaceEditor::mousePressEvent(event);
}

void TDBGridInplaceEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking) {
        // The button looks pressed only while the pointer is over it, and the release reads the
        // same flag, so dragging off before letting go cancels the click.
        const bool over = buttonRect().contains(event->position().toPoint());
        if (over != m_pressed) {
            m_pressed = over;
            update(buttonRect());
        }
        return;
    }
    ui::InplaceEditor::mouseMoveEvent(event);
}

void TDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tracking) {
        // Saved because the flags are reset before EditButtonClick, which thus finds no button
        // still held, whatever it goes on to do.
        const bool wasPressed = m_pressed;
        m_tracking = false;
        m_pressed = false;
        update(buttonRect());
        if (event->button() == Qt::LeftButton && m_editStyle == esEllipsis && wasPressed)
            m_dbGrid->EditButtonClick();
        return;
    }
    ui::InplaceEditor::mouseReleaseEvent(event);
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a quick pair as a double-click. On the button it is dropped, so
    // the pair clicks once.
    if (m_editStyle != esSimple && buttonRect().contains(event->position().toPoint()))
        return;
    ui::InplaceEditor::mouseDoubleClickEvent(event);
}

void TDBGridInplaceEdit::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus is no choice, so the highlighted row is dropped.
    if (m_listVisible)
        CloseUp(false);
    ui::InplaceEditor::focusOutEvent(event);
}

void TDBGridInplaceEdit::FillPickList()
{
    TDBGColumn* column = m_dbGrid->CurrentColumn();
    m_pickList->clear();
    m_pickList->setFont(font());
    m_pickList->setPalette(palette());
    const QStringList items = column ? column->PickList() : QStringList();
    m_pickList->addItems(items);
    const int itemHeight = TPopupListbox::itemHeight(font());
    for (int i = 0; i < m_pickList->count(); ++i)
        m_pickList->item(i)->setSizeHint(QSize(0, itemHeight));
    const int rows = column ? column->DropDownRows() : 7;
    const int height = TPickListSearch::listHeight(itemHeight, int(items.size()), rows);
    int listWidth = width();
    const QFontMetrics metrics(font());
    // The list is at least as wide as the editor: with an editor of 100 and a longest text of 130
    // it becomes 138.
    for (const QString& item : items)
        listWidth = qMax(listWidth, metrics.horizontalAdvance(item) + 8);
    m_pickList->resize(listWidth, height);
    db::Field* field = m_dbGrid->SelectedField();
    // No row stays selected when the field is null or its text is not in the list; closing then
    // writes nothing. The comparison is exact, and among equal items the last one wins.
    m_pickList->setCurrentRow(-1);
    if (field && !field->isNull())
        for (int i = 0; i < items.size(); ++i)
            if (items[i] == field->asString())
                m_pickList->setCurrentRow(i);
}

void TDBGridInplaceEdit::FillDataList()
{
    TDBGColumn* column = m_dbGrid->CurrentColumn();
    db::Field* field = m_dbGrid->SelectedField();
    m_dataList->clear();
    // Keys runs parallel to the rows, entry i being the key of row i, so both are emptied and
    // filled together. CloseUp finds the key by the row number.
    m_dataList->Keys.clear();
    m_dataList->setFont(font());
    m_dataList->setPalette(palette());
    db::DataSet* lookup = field ? field->lookupDataSet() : nullptr;
    db::DataSet* set = m_dbGrid->DataSet();
    // The list stays empty here, and DropDown then does not show it.
    if (!lookup || !set || !lookup->active())
        return;
    const QString keyName = db::splitFieldNames(field->lookupKeyFields()).value(0);
    db::Field* master = set->fieldByName(db::splitFieldNames(field->keyFields()).value(0));
    const QStringList shown = db::splitFieldNames(column->LookupDisplayFields());
    db::Field* key = lookup->fieldByName(keyName);
    QList<db::Field*> displayFields;
    for (const QString& name : shown)
        displayFields << lookup->fieldByName(name);
    // The scan moves the lookup dataset's own cursor, so its controls are held still and the
    // bookmark brings it back to its row afterwards.
    lookup->disableControls();
    const db::Bookmark back = lookup->bookmark();
    int selected = -1;
    try {
        for (lookup->first(); !lookup->eof(); lookup->next()) {
            QStringList texts;
            for (db::Field* display : displayFields)
                texts << display->displayText();
            m_dataList->addItem(texts.join("  "));
            m_dataList->Keys << key->value();
            if (key->value() == master->value())
                selected = m_dataList->count() - 1;
        }
        lookup->gotoBookmark(back);
    } catch (...) {
        lookup->enableControls();
        throw;
    }
    lookup->enableControls();
    const int rows = column->DropDownRows();
    const int itemHeight = TPopupListbox::itemHeight(font()) + 4;
    const int height = TPickListSearch::listHeight(itemHeight, m_dataList->count(), rows);
    for (int i = 0; i < m_dataList->count(); ++i)
        m_dataList->item(i)->setSizeHint(QSize(0, itemHeight));
    int listWidth = width();
    // A width of -1 fits the display fields: widths of 10 and 20 characters with a digit 7 wide
    // give 74 + 144 = 218, but not less than the editor. A positive width is the inner width, so
    // the frame is added on both sides, and 0 keeps the editor's width.
    if (column->DropDownWidth() == -1) {
        const QFontMetrics metrics(font());
        int computed = 0;
        for (db::Field* display : displayFields)
            computed += display->displayWidth() * metrics.horizontalAdvance('0') + 4;
        listWidth = qMax(width(), computed);
    } else if (column->DropDownWidth() > 0) {
        listWidth = column->DropDownWidth() + 2 * m_dataList->frameWidth();
    }
    m_dataList->resize(listWidth, height);
    m_dataList->setCurrentRow(selected);
}

void TDBGridInplaceEdit::PlaceList()
{
    QPoint position = mapToGlobal(QPoint(0, height()));
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    // Goes above the editor when there is no room below: with the screen's bottom at 1079, an
    // editor at 1000 of height 20 and a list of 120, 1140 is too low, so the list starts at 880.
    if (position.y() + m_activeList->height() > available.bottom())
        position.setY(mapToGlobal(QPoint(0, 0)).y() - m_activeList->height());
    // The width is cut before the shift to the left, which is worked out from it.
    if (m_activeList->width() > available.width())
        m_activeList->resize(available.width(), m_activeList->height());
    if (position.x() + m_activeList->width() > available.right())
        position.setX(available.right() - m_activeList->width());
    m_activeList->move(position);
}

void TDBGridInplaceEdit::DropDown()
{
    if (m_listVisible || !m_activeList)
        return;
    // Filling comes before placing because it sets the list's size, which PlaceList needs.
    if (m_activeList == m_pickList.get())
        FillPickList();
    else
        FillDataList();
    // Nothing to choose from: no empty white box beside the editor.
    if (m_activeList->count() == 0)
        return;
    PlaceList();
    // Letters typed in an earlier opening must not go on as the start of this search.
    m_activeList->Search().clear();
    m_activeList->show();
    m_listVisible = true;
    update();
    // The editor must hold the focus, since its keyPressEvent is what passes keys to the list.
    setFocus();
}

void TDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!m_listVisible || !m_activeList)
        return;
    m_pressed = m_tracking = false;
    TPopupListbox* list = m_activeList;
    // Row, key and text are read before the list is hidden and before a field is written, so
    // nothing that follows can change the choice.
    const int index = list->currentRow();
    QVariant key;
    QString value;
    if (list == m_dataList.get() && index >= 0 && index < list->Keys.size())
        key = list->Keys[index];
    if (index >= 0)
        value = list->item(index)->text();
    list->hide();
    // Reset before the field is touched, so a focus loss from here on does not call CloseUp again.
    m_listVisible = false;
    update();
    db::Field* field = m_dbGrid->SelectedField();
    if (list == m_dataList.get()) {
        // A null key counts as no choice. The text is then taken from the field again, as moving
        // through the list has overwritten it.
        if (accept && field && !key.isNull())
            AcceptDataList(key);
        else if (field)
            setText(field->editText());
        return;
    }
    // An empty text, whether from no row or from an empty item, leaves the field as it is.
    if (accept && !value.isEmpty() && m_dbGrid->CanEditModifyField() && field) {
        field->setEditText(value);
        // Read back from the field, which may hold the text in another form than the list.
        setText(field->editText());
        m_dbGrid->setEditTextFromList(value);
    }
}

void TDBGridInplaceEdit::AcceptDataList(const QVariant& key)
{
    db::Field* field = m_dbGrid->SelectedField();
    db::DataSet* set = m_dbGrid->DataSet();
    // Writes the key field and not the lookup field itself; CloseUp has already checked that the
    // lookup field exists.
    db::Field* master = set ? set->findField(db::splitFieldNames(field->keyFields()).value(0)) : nullptr;
    if (!master || !master->canModify())
        return;
    try {
        set->edit();
        master->setValue(key);
    } catch (...) {
        setText(field->editText() + " ");
        throw;
    }
    setText(field->displayText());
    m_dbGrid->setEditTextFromList(field->editText());
    // The key is already written, so the link must not send the editor's text as well at its next
    // updateData.
    m_dbGrid->DataLink().ClearModified();
}
