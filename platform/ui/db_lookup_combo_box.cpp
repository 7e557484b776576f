/*
 * Joins two links: ListLink watches the lookup dataset and rebuilds the items through
 * reloadList(), while m_link ties the choice to the edited field. Each item carries its row's key
 * as item data, so showField() can find the row by key and the update callback can store
 * keyValue(). Choices by mouse and by typing both end in chosen().
 */
#include "platform/ui/db_lookup_combo_box.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QKeyEvent>

namespace ui {

// Reloads the list whenever the lookup dataset opens, closes or changes rows.
class DBLookupComboBox::ListLink : public db::DataLink {
public:
    explicit ListLink(DBLookupComboBox& owner) : m_owner(owner) {}

protected:
    void activeChanged() override { m_owner.reloadList(); }
    void dataSetChanged() override { m_owner.reloadList(); }
    void dataSetScrolled(int) override {}
    void recordChanged(db::Field*) override {}

private:
    DBLookupComboBox& m_owner;
};

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), m_listLink(std::make_unique<ListLink>(*this))
{
    setEditable(false);
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setValue(keyValue());
    };
    connect(this, &QComboBox::activated, this, [this](int index) { chosen(index); });
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::setListSource(db::DataSource* source)
{
    m_listLink->setDataSource(source);
    reloadList();
}

db::DataSource* DBLookupComboBox::listSource() const
{
    return m_listLink->dataSource();
}

db::DataSet* DBLookupComboBox::listDataSet() const
{
    return m_listLink->dataSet();
}

void DBLookupComboBox::setKeyField(const QString& name)
{
    m_keyField = name;
    reloadList();
}

void DBLookupComboBox::setListField(const QString& names)
{
    m_listFields = names.split(';', Qt::SkipEmptyParts);
    reloadList();
}

QVariant DBLookupComboBox::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

void DBLookupComboBox::setKeyValue(const QVariant& key)
{
    // Keys are compared as text, so an integer 5 matches a stored "5". The first match wins, and a
    // null or unknown key selects no row.
    int found = -1;
    if (key.isValid() && !key.isNull()) {
        for (int i = 0; i < count() && found < 0; ++i)
            if (itemData(i).toString() == key.toString())
                found = i;
    }
    setCurrentIndex(found);
}

QString DBLookupComboBox::rowText(db::DataSet& data) const
{
    QStringList parts;
    for (const QString& name : m_listFields)
        if (db::Field* f = data.findField(name))
            parts << f->displayText();
    return parts.join(QStringLiteral("  "));
}

void DBLookupComboBox::reloadList()
{
    // A notification raised while the rows are walked must not start a second reload.
    if (m_filling)
        return;
    m_filling = true;
    const QVariant kept = keyValue();
    clear();
    db::DataSet* data = listDataSet();
    db::Field* key = (data && data->active()) ? data->findField(m_keyField) : nullptr;
    if (key && !m_listFields.isEmpty()) {
        // The walk moves the dataset's current row, so its place is saved and controls stay
        // disabled until it is restored.
        const db::Bookmark place = data->bookmark();
        data->disableControls();
        try {
            for (data->first(); !data->eof(); data->next())
                addItem(rowText(*data), key->value());
            if (!place.isNull())
                data->gotoBookmark(place);
        } catch (...) {
            // disableControls() needs its matching call on the error path too, and a flag left set
            // would make later reloads return at once.
            data->enableControls();
            m_filling = false;
            throw;
        }
        data->enableControls();
    }
    // Undoes the selection of the first row, which QComboBox makes by itself when items are added
    // to an empty list.
    setCurrentIndex(-1);
    m_filling = false;
    // A bound field decides the selection; an unbound combo gets back the key it had before
    // clear(), if a row still has it.
    if (m_link.field())
        showField();
    else
        setKeyValue(kept);
}

void DBLookupComboBox::showField()
{
    if (m_link.modified())
        return;
    db::Field* f = m_link.field();
    setKeyValue(f ? f->value() : QVariant());
}

void DBLookupComboBox::chosen(int index)
{
    // The index has already changed at this point, so a refused edit must go back to the field's
    // row. An unbound combo just keeps the choice.
    if (m_link.field() && !m_link.modify()) {
        showField();
        return;
    }
    if (m_link.field())
        m_link.commitPending();
}

void DBLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_typed.clear();
    if (onCloseUp)
        onCloseUp(*this);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        // With rows "Bern" and "Lyon", typing B and then L finds nothing for "BL", so the search
        // restarts with "L" and selects "Lyon".
        m_typed += typed;
        const int match = findText(m_typed, Qt::MatchStartsWith);
        if (match < 0 && m_typed.size() > 1) {
            m_typed = typed;
        }
        const int found = match >= 0 ? match : findText(m_typed, Qt::MatchStartsWith);
        if (found >= 0) {
            setCurrentIndex(found);
            chosen(found);
        }
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape)
        m_typed.clear();
    QComboBox::keyPressEvent(event);
}

} // namespace ui
