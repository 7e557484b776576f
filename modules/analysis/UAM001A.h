#pragma once
// The report designer window: the designer on a template file or a new
// report as a window with its tab, its main menu a tool bar of captions
// whose items are the designer's own commands, the application's report
// functions in its expressions and preview, and a close that asks the
// designer first.

#include "core/framework/UMainMDI.h"
#include "core/framework/UReportDesignerRole.h"

#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace os {
class SettingsStore;
}

namespace report {
class Designer;
class Report;
class ThreadPrepareJob;
} // namespace report

class TFAM001A : public TFMainMDI, public TReportDesignerRole {
    Q_OBJECT
public:
    explicit TFAM001A(QWidget* parent = nullptr);
    ~TFAM001A() override;

    // Loads the template (a new report for an empty name) and binds the menu.
    void StartDesigner(const QString& mReportFile) override;

    // The menu items of each menu, by the designer command each stands for.
    struct MenuItem {
        const char* menu;
        const char* item;
        const char* command; // "Exit": the window's own
    };
    static const std::vector<MenuItem>& menuItems();
    // The item of a menu ("Fichier", "Save"); null when not bound.
    QAction* menuItem(const QString& menu, const QString& item) const;
    QMenu* menuOf(const QString& menu) const;

    report::Designer* ReportDesigner;
    // The template's functions: the application's, registered when the window shows.
    std::unique_ptr<report::Report> DesignReport;
    QToolBar* ToolBarMenu;
    QAction* acExit;
    // Set once the designer agreed to close; false while the window shows.
    bool mCanClose = false;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void bindMenu();
    void showPreview(std::unique_ptr<report::Report> prepared, report::ThreadPrepareJob* preparation);

    std::unique_ptr<os::SettingsStore> m_settings;
    QList<QMenu*> m_menus;
};
