#pragma once
// The contacts tests' main window: the stand-in main window of the framework
// whose contact opener is the application's, so that a card opens as it does
// from the main window, and which lists what it opened.

#include "core/framework/UStandInMainWindow.h"
#include "shell/UModuleOpeners.h"

#include <QStringList>

class CardOpeningWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV) override
    {
        opened << QStringLiteral("%1/%2/%3 %4").arg(mNumIndiv).arg(mTypIndiv).arg(mSEQ_INDIV).arg(mCaption);
        return openers.CreateUAM009C(mNumIndiv, mTypIndiv, mParentForm, mCaption, mSEQ_INDIV);
    }
    TModuleOpeners openers{*this};
    // What the cards were opened on: "number/kind/sequence caption".
    QStringList opened;
};
