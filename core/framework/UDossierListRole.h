#pragma once
// What the dossier list opener asks of the list of dossiers (class TFAM024E):
// the follow-up type chosen by its label, the activity it is filtered on, and
// a search started at once.

#include <QString>

class TDossierListRole {
public:
    virtual ~TDossierListRole() = default;

    virtual void ChangeACT(const QString& mACT) = 0;
    virtual void setActivite(int mActivite) = 0;
    virtual void Search(const QString& whereSearch, bool NoWait) = 0;
};
