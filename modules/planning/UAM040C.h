#pragma once
// "AM040-C: Analyse prévisonnelle": the planned against actual hours of one
// job sheet as a list, the rows its chart draws. Read only; several can be
// open at once, each under its own window name.

#include "core/framework/UMainLstData.h"

class TFAM040C : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM040C(QWidget* parent = nullptr);

    void ApplyModules() override;

    // Shows the rows of a sheet's analysis statement: its first ":NUM_PREVI"
    // (in any case) becomes the sheet's number, and the list keeps to that
    // sheet.
    void showSheet(const QStringList& analysisSql, int sheetNumber);
    // The statement with the first ":NUM_PREVI" replaced by the number.
    static QStringList withSheetNumber(QStringList lines, int sheetNumber);

    static constexpr int kImage = 180;
};
