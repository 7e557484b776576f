#pragma once
// What the report menus ask of the module windows that print in a way of
// their own: the sales windows stamp their documents' edit dates once a
// report went to the printer, the sales-document list keeps the numbers of
// the documents being printed, and the planning gives its current item.
// A module window implements it beside its form base class; what every
// window gives the report code (its kind, record, settings, menus) is
// TReportSource, which the form base classes implement.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {
class Report;
}

class TReportWindow {
public:
    virtual ~TReportWindow() = default;

    // After-print handler: called once each time the report was printed.
    virtual void PrintReport(report::Report* Sender) { (void)Sender; }
    // The sales-document list: the document printed alone, "-1" after the whole list.
    virtual void setNumComPrint(const QString& mNumComPrint) { (void)mNumComPrint; }
    // The sales-document list: the documents printed together.
    virtual void setNumComPrintList(const QStringList& mNumComPrintList) { (void)mNumComPrintList; }
    // The planning: NUM_PLAN of its current item; invalid when none.
    virtual QVariant currentPlanNumber() const { return {}; }
};
