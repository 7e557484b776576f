#pragma once
// What a list window asks of the spreadsheet export dialog (class
// TFDialExportXLS) before showing it: the rows to export and the window's
// caption, which the dialog proposes as the sheet's name.

#include <QString>

namespace db {
class DataSet;
}

class TExportXlsRole {
public:
    virtual ~TExportXlsRole() = default;

    virtual void SetDataSet(db::DataSet* mDataSet, const QString& mName) = 0;
};
