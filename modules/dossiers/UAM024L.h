#pragma once
// The import dialog of a follow-up type file: the file's items as a tick
// list, "Identification du dossier" for the type's codes, and the import of
// what is ticked into the settings window's type when Ok is pressed.

#include "modules/dossiers/UFollowUpTypeFile.h"
#include "modules/dossiers/UFollowUpTypeImport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TFollowUpTypeImportTarget;

class TFAM024L : public QDialog {
    Q_OBJECT
public:
    explicit TFAM024L(QWidget* parent = nullptr);

    void LoadXMLDocument(const TFollowUpTypeFile::Element& mDoc, TFollowUpTypeImportTarget* mFiche);
    // Imports what is ticked; what was left out or emptied is told in one information box.
    TFollowUpTypeImport::Report PushBoutonOK(const TFollowUpTypeFile::Element& mDoc);

    QLabel* lbHeader;
    QLabel* lbIndication;
    QCheckBox* ChkSuiv;
    QListWidget* Chk_XML;
    QPushButton* BtnSelect;
    QPushButton* BtnUnselect;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    int NBChk = 0;

private:
    void setAllTicked(bool ticked);

    TFollowUpTypeImportTarget* mFiche24A = nullptr;
    TFollowUpTypeFile::Element XMLDoc;
};
