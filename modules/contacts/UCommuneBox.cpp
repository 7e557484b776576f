/*
 * Lets its owner refill the list before the popup shows, and stores NUM_INSEE while displaying
 * LIBELLE.
 */
#include "modules/contacts/UCommuneBox.h"

TCommuneBox::TCommuneBox(QWidget* parent) : ui::DBLookupComboBox(parent)
{
    setKeyField(QStringLiteral("NUM_INSEE"));
    setListField(QStringLiteral("LIBELLE"));
    setEmptyValue(QStringLiteral("Commune"));
}

void TCommuneBox::showPopup()
{
    if (beforeDropDown)
        beforeDropDown(*this);
    ui::DBLookupComboBox::showPopup();
}
