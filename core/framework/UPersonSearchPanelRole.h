#pragma once
// What the main window asks of the person search side panel (mFrameIndiv)
// the first time its panel is shown: the view it searches, then its first
// load. The panel's Tag (ui::ComponentList::setTag) marks it loaded.

#include <QString>

class TPersonSearchPanelRole {
public:
    virtual ~TPersonSearchPanelRole() = default;

    virtual void setCurrentView(const QString& mCurrentView) = 0;
    virtual void Load() = 0;
};
