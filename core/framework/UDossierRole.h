#pragma once
// What the dossier opener asks of the dossier window (class TFAM024F)
// before it loads the record through TRecordWindow: the activity the new or
// opened dossier belongs to.

class TDossierRole {
public:
    virtual ~TDossierRole() = default;

    virtual void setNUM_ACTIVITE(int mActivite) = 0;
};
