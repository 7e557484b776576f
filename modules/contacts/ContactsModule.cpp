#include "modules/contacts/ContactsModule.h"

#include "core/framework/UModuleForms.h"

void ContactsModule::registerForms(TModuleForms& forms) {}
