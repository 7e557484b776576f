#include "modules/contacts/ContactsModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/contacts/UAM007B.h"

void ContactsModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM007B>(QStringLiteral("TFAM007B"));
}
