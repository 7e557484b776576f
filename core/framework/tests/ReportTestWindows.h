#pragma once
// Stand-ins for the module windows the report menus treat apart, named as
// the modules name them: the sales-document list and window, the mail
// register, the planning, the cube, the time analyser and the home page.

#include "TestForms.h"

#include "core/framework/UMainMDI.h"
#include "core/framework/UReportWindow.h"

#include <QMenu>

// Remembers what the report menus told it.
class TReportHooksRecorder : public TReportWindow {
public:
    void PrintReport(report::Report* Sender) override { printedReports << Sender; }
    void setNumComPrint(const QString& numCom) override { mNumComPrint = numCom; }
    void setNumComPrintList(const QStringList& numComs) override { mNumComPrintList = numComs; }
    QVariant currentPlanNumber() const override { return planNumber; }

    QList<report::Report*> printedReports;
    QString mNumComPrint;
    QStringList mNumComPrintList;
    QVariant planNumber;
};

class TFAM002A : public TFMainLstData, public TReportHooksRecorder {
    Q_OBJECT
public:
    explicit TFAM002A(QWidget* parent = nullptr) : TFMainLstData(parent)
    {
        QData->setSql(QStringList{QStringLiteral("select NUM_COM, DATE_EDIT_COM"), QStringLiteral("from TEST_COMMANDE"),
                                  QStringLiteral("order by NUM_COM")});
    }
};

class TFAM002B : public TFTestDetail, public TReportHooksRecorder {
    Q_OBJECT
public:
    using TFTestDetail::TFTestDetail;
};

class TFAM006A : public TFTestList {
    Q_OBJECT
public:
    using TFTestList::TFTestList;
};

// A window that is neither a list nor a record, with a menu of its own.
class TFTestPlainWindow : public TFMainMDI, public TReportHooksRecorder {
    Q_OBJECT
public:
    explicit TFTestPlainWindow(QWidget* parent = nullptr) : TFMainMDI(parent)
    {
        popItem = own(new QMenu(this));
        popItem->setObjectName(QStringLiteral("popItem"));
    }
    QMenu* popItem;
};

class TFAM030A : public TFTestPlainWindow {
    Q_OBJECT
public:
    using TFTestPlainWindow::TFTestPlainWindow;
};

class TFAM022A : public TFTestPlainWindow {
    Q_OBJECT
public:
    using TFTestPlainWindow::TFTestPlainWindow;
};

class TFAM022B : public TFTestPlainWindow {
    Q_OBJECT
public:
    using TFTestPlainWindow::TFTestPlainWindow;
};

class TFStart : public TFTestPlainWindow {
    Q_OBJECT
public:
    using TFTestPlainWindow::TFTestPlainWindow;
};
