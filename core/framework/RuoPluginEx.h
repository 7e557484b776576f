#pragma once
// The extended plug-in base: besides what every plug-in does, it is told of
// each application form as it is created, so that it can extend any window.

#include "core/framework/RuoPlugin.h"

class TRUOForm;

class TRuoPluginEx : public TRuoPlugin {
    Q_OBJECT
public:
    explicit TRuoPluginEx(QObject* AOwner = nullptr);
    ~TRuoPluginEx() override;

    // Called by the base form for every plug-in of this kind, with the new form and its class name.
    virtual void pl_ShowRuoForm(TRUOForm* mForm, const QString& mFormClass);
};
