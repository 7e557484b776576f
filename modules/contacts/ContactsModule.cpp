/*
 * Registers the contacts windows under their class names and builds two panels for the main
 * window. A record window is registered with a second name, that of the list window it goes with,
 * so a list's name has to stay the same in both calls.
 */
#include "modules/contacts/ContactsModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/contacts/UAM006A.h"
#include "modules/contacts/UAM006B.h"
#include "modules/contacts/UAM007B.h"
#include "modules/contacts/UAM009A.h"
#include "modules/contacts/UAM009B.h"
#include "modules/contacts/UAM009C.h"
#include "modules/contacts/UAM016A.h"
#include "modules/contacts/UAM016B.h"
#include "modules/contacts/UAM019A.h"
#include "modules/contacts/UFrmToolCalendar.h"
#include "modules/contacts/UFrmToolIndiv.h"

void ContactsModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM006A>(QStringLiteral("TFAM006A"));
    // TFAM006A here must match the name registered just above.
    forms.addRecordWindow<TFAM006B>(QStringLiteral("TFAM006B"), QStringLiteral("TFAM006A"));
    forms.addWindow<TFAM007B>(QStringLiteral("TFAM007B"));
    forms.addWindow<TFAM009A>(QStringLiteral("TFAM009A"));
    forms.addWindow<TFAM009B>(QStringLiteral("TFAM009B"));
    forms.addRecordWindow<TFAM009C>(QStringLiteral("TFAM009C"), QStringLiteral("TFAM009A"));
    forms.addWindow<TFAM016A>(QStringLiteral("TFAM016A"));
    forms.addRecordWindow<TFAM016B>(QStringLiteral("TFAM016B"), QStringLiteral("TFAM016A"));
    forms.addWindow<TFAM019A>(QStringLiteral("TFAM019A"));
}

QWidget* ContactsModule::createPersonSearchPanel()
{
    // Created without a parent, so the caller has to place or delete it.
    return new TFrmToolIndiv;
}

QWidget* ContactsModule::createCalendarPanel()
{
    return new TFrmToolCalendar;
}
