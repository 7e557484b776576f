/*
 * Turns the contact list into the archive list by replacing the view once the base constructor has
 * run.
 */
#include "modules/contacts/UAM019A.h"

TFAM019A::TFAM019A(QWidget* parent) : TFAM018A(parent)
{
    setView(QStringLiteral("V_ARC_ADRESSE"));
}
