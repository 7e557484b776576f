/*
 * Ties each administration window class to the text name it is registered under, so that a single
 * call hands the whole set to the TModuleForms it is given.
 */
#include "modules/admin/AdminModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/admin/UAM003A.h"
#include "modules/admin/UAM005A.h"
#include "modules/admin/UAM011A.h"
#include "modules/admin/UAM012B.h"
#include "modules/admin/UAM012C.h"
#include "modules/admin/UAM012D.h"
#include "modules/admin/UAM012E.h"
#include "modules/admin/UAM012F.h"
#include "modules/admin/UAM013A.h"
#include "modules/admin/UAbout.h"

void AdminModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM003A>(QStringLiteral("TFAM003A"));
    forms.addWindow<TFAM005A>(QStringLiteral("TFAM005A"));
    forms.addWindow<TFAM011A>(QStringLiteral("TFAM011A"));
    forms.addWindow<TFAM012B>(QStringLiteral("TFAM012B"));
    // A record window also names a second window, here the one registered just above. The link is
    // plain text, so the compiler will not notice if one side is renamed alone.
    forms.addRecordWindow<TFAM012C>(QStringLiteral("TFAM012C"), QStringLiteral("TFAM012B"));
    forms.addWindow<TFAM012D>(QStringLiteral("TFAM012D"));
    forms.addWindow<TFAM012E>(QStringLiteral("TFAM012E"));
    forms.addRecordWindow<TFAM012F>(QStringLiteral("TFAM012F"), QStringLiteral("TFAM012E"));
    forms.addWindow<TFAM013A>(QStringLiteral("TFAM013A"));
    forms.addWindow<TFAbout>(QStringLiteral("TFAbout"));
}
