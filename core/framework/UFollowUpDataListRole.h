#pragma once
// What the main window asks of the follow-up data list (class TFAM024H):
// the follow-up type chosen by its label.

#include <QString>

class TFollowUpDataListRole {
public:
    virtual ~TFollowUpDataListRole() = default;

    virtual void ChangeAct(const QString& mACT) = 0;
};
