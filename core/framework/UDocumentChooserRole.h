#pragma once
// What the main window asks of the document chooser (class TFAM002E): which
// documents to list ("Modèle" for models, anything else for other
// documents) and, once closed, the chosen document's NUM_COM (-1 for none;
// callers take any number below 1 as none).

#include <QString>

class TDocumentChooserRole {
public:
    virtual ~TDocumentChooserRole() = default;

    virtual void SetType(const QString& mType) = 0;
    virtual int NUM_SELECT_COM() const = 0;
};
