#pragma once
// What the report code reads of a window without knowing its class: whether
// it prints a list (one report per row when asked) or one record, the dataset
// whose current row gives the report's key, the report folder and key
// variables of its class, the menus its report trees fill, and the save a
// record window makes before it prints. Every form has it (TRUOForm); the list
// and record base forms fill it in. Windows that print in a way of their own
// add the hooks of TReportWindow.

#include "core/framework/UMainWindowInterface.h"

#include <QList>

class QMenu;
class QWidget;

namespace db {
class DataSet;
}

class TReportSource {
public:
    enum class ReportKind { None, List, Record };

    virtual ~TReportSource() = default;

    virtual ReportKind reportKind() const { return ReportKind::None; }
    // The window itself: the parent of its dialogs and the context of its connections.
    virtual QWidget* reportWidget() const = 0;
    // The rows (a list) or the record the reports print; nullptr when none.
    virtual db::DataSet* reportDataSet() const { return nullptr; }
    virtual TMainWindowInterface::EtatPath reportSettings() const = 0;
    // The menus that hold the window's report trees.
    virtual QList<QMenu*> reportMenus() const { return {}; }
    // A record window saves its record: the report reads it as the database holds it.
    virtual void saveBeforeReport() {}
};
