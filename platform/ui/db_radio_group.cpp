/*
 * Maps a button's id, which is its index in the captions, to a stored value through valueOf(), and
 * uses that in both directions. showField() checks the button whose value equals the field's text,
 * and chosen() writes the clicked button's value at once.
 */
#include "platform/ui/db_radio_group.h"

#include "platform/db/field.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

DBRadioGroup::DBRadioGroup(QWidget* parent) : QGroupBox(parent), m_buttons(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    // idClicked fires for user clicks only, so setChecked() in showField() does not come back to
    // chosen().
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int index) { chosen(index); });
}

void DBRadioGroup::setItems(const QStringList& captions, const QStringList& values)
{
    // buttons() returns a list of its own, so removing and deleting inside the loop does not
    // disturb the iteration.
    for (QAbstractButton* button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    m_values = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), this);
        m_buttons->addButton(button, i);
        layout()->addWidget(button);
    }
    showField();
}

QString DBRadioGroup::valueOf(int index) const
{
    // With the values {"A"}, index 0 gives "A" and index 1 falls back to "1".
    return index < m_values.size() ? m_values.at(index) : QString::number(index);
}

int DBRadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

QString DBRadioGroup::value() const
{
    return itemIndex() < 0 ? QString() : valueOf(itemIndex());
}

void DBRadioGroup::showField()
{
    db::Field* f = m_link.field();
    const QString current = f && !f->isNull() ? f->asString() : QString();
    // Exclusive groups cannot show "none" without this.
    m_buttons->setExclusive(false);
    for (QAbstractButton* button : m_buttons->buttons())
        button->setChecked(!current.isEmpty() && valueOf(m_buttons->id(button)) == current);
    m_buttons->setExclusive(true);
}

void DBRadioGroup::chosen(int index)
{
    if (!m_link.modify()) {
        showField();
        return;
    }
    m_link.field()->setAsString(valueOf(index));
}

} // namespace ui
