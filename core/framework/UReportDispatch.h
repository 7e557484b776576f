#pragma once
// What a click on a report menu entry does: by the entry's kind (template,
// PDF help document, report block) and by the active window (dashboards and
// home page, analysis cube, planning, sales-document list and window, mail
// register, time analyser, any other record or list window), which template
// runs, with which record key, saved first or not, one report per row of the
// list or one report, and who is told once it was printed. Windows are
// reached through TReportSource and TReportWindow only.

#include "core/framework/UReportMenu.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TReportRunner;
class TReportSource;

namespace report {
class Report;
}

class TReportDispatch : public QObject {
    Q_OBJECT
public:
    // The application's dispatch, over the application's runner.
    static TReportDispatch& instance();

    explicit TReportDispatch(TReportRunner& runner, QObject* parent = nullptr);
    ~TReportDispatch() override;

    // Fills a report menu; without a handler its entries call ClickTree.
    void LoadTreeReport(QMenu* mMenuItem, const QString& mFolderPath, bool mReportListe, int mPile, int mImgReport,
                        const TReportMenu::ClickHandler& mClickEvent = {});

    void ClickTree(QAction* Sender);
    void ClickTreeReport(QAction* Sender);
    void ClickTreePDF(QAction* Sender);
    void ClickTreeBLC(QAction* Sender);

    // The window the entries print for: by default the main window's active MDI window.
    std::function<QWidget*()> activeWindow;
    // Opens a help document; by default the documents window (TFAM015B) when
    // its class is registered, else the desktop's viewer.
    std::function<void(const QString& path)> openDocument;
    // The resources folder and the rights the menus use; by default the session's.
    void setResourcesFolder(const QString& folder) { m_resourcesFolder = folder; }
    void setAccessCheck(TReportMenu::AccessCheck check) { m_accessCheck = std::move(check); }
    QString resourcesFolder() const;
    TReportMenu menuBuilder() const;
    TReportRunner& runner() const { return m_runner; }

    static QString allRowsQuestion();
    // The main window's dashboards menu, whose entries always run as dashboards.
    static constexpr const char* kDashboardsMenu = "popTableaux";

private:
    struct ReportTarget {
        QString id;
        QString path;
        QString caption;
        QString paramName;
        QString paramValue;
        QString paramName2;
        QString paramValue2;
        bool duplicata = false;
    };

    QWidget* currentWindow() const;
    report::Report* run(const ReportTarget& target, bool mPrepare = false, report::Report* prepared = nullptr);
    report::Report* runAllRows(const TReportSource& list, ReportTarget target, const QString& collectedField,
                               QStringList* collected);
    void runForList(const TReportSource& list, const ReportTarget& target, bool allRows);
    void runInvoiceList(const TReportSource& list, ReportTarget target, bool allRows);
    void afterPrint(report::Report* printed, QWidget* window);
    // The key of the list's current row or of the record window's record.
    ReportTarget recordTarget(const TReportSource& window, const QString& path, const QString& caption) const;
    QStringList blockReports(const QString& blockFile, const QString& reportFolder) const;

    TReportRunner& m_runner;
    QString m_resourcesFolder;
    TReportMenu::AccessCheck m_accessCheck;
};
