#include "modules/sales/SalesModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/sales/UAM002A.h"
#include "modules/sales/UAM002B.h"
#include "modules/sales/UAM002C.h"
#include "modules/sales/UAM002D.h"
#include "modules/sales/UAM002E.h"
#include "modules/sales/UAM002F.h"
#include "modules/sales/UAM002G.h"
#include "modules/sales/UAM002H.h"
#include "modules/sales/UAM002I.h"
#include "modules/sales/UAM002J.h"
#include "modules/sales/UAM018B.h"

void SalesModule::registerForms(TModuleForms& forms)
{
    // The document window opens from the documents list.
    forms.addWindow<TFAM002A>(QStringLiteral("TFAM002A"));
    forms.addRecordWindow<TFAM002B>(QStringLiteral("TFAM002B"), QStringLiteral("TFAM002A"));
    // The invoicing parameters, a modal dialog the main window opens by name.
    forms.addWindow<TFAM002C>(QStringLiteral("TFAM002C"));
    // The chooser the copy menus open, created by name by the main window.
    forms.addWindow<TFAM002E>(QStringLiteral("TFAM002E"));
    // The articles, the inventories and the manual stock movement.
    forms.addWindow<TFAM002F>(QStringLiteral("TFAM002F"));
    forms.addRecordWindow<TFAM002G>(QStringLiteral("TFAM002G"), QStringLiteral("TFAM002F"));
    forms.addWindow<TFAM002I>(QStringLiteral("TFAM002I"));
    forms.addRecordWindow<TFAM002J>(QStringLiteral("TFAM002J"), QStringLiteral("TFAM002I"));
    forms.addWindow<TFAM002H>(QStringLiteral("TFAM002H"));
    // The accounting export, a modal dialog the main window opens by name.
    forms.addWindow<TFAM002D>(QStringLiteral("TFAM002D"));
    // The mailing lists manager.
    forms.addWindow<TFAM018B>(QStringLiteral("TFAM018B"));
}
