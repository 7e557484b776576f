/*
 * Gives the form notification an empty body, so a plug-in overrides it only when it needs to.
 */
#include "core/framework/RuoPluginEx.h"

TRuoPluginEx::TRuoPluginEx(QObject* AOwner) : TRuoPlugin(AOwner) {}

TRuoPluginEx::~TRuoPluginEx() = default;

void TRuoPluginEx::pl_ShowRuoForm(TRUOForm* mForm, const QString& mFormClass) {}
