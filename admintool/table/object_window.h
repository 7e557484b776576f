#pragma once
// What the domain window and the procedure window share: the header band,
// the description band, the pages, the status bar, the page services the
// table window's pages take, and the placement kept when the window closes.
// Both are read-only: the main window sets the object and calls Refresh.

#include "admintool/metadata/object_type.h"
#include "admintool/shell/child_window.h"
#include "admintool/table/table_page_services.h"

#include <QWidget>

class QLabel;
class QTabWidget;

namespace wyn {

class MdiHeaderBand;
class TStatusBarPro;
class Tdm_wyn_Main;

class TObjectWindow : public QWidget, public IChildControls, public IRefreshable, public IConnectionBound {
    Q_OBJECT
public:
    struct Services {
        Tdm_wyn_Main* dataModule = nullptr;
        // WYN.ini, where the window's placement is kept; empty: not kept.
        QString placementFile;
        // ShowObjectProps of the main window, with no parent.
        std::function<void(TObjectType type, const QString& objectName)> showObjectProps;
        std::function<void(const QString& grantee, TObjectType granteeKind, const QString& objectName,
                           TObjectType objectKind)>
            grantManager;
        // Null: the application's clipboard.
        std::function<void(const QString& text)> clipboard;
        std::function<void(const QString& html, const QString& text)> clipboardPage;
    };

    TObjectWindow(Services services, const char* placementName, QWidget* parent = nullptr);
    ~TObjectWindow() override;

    QString ObjectName;
    QString ParentObject;
    TObjectType ObjectType = otDomain;

    // IChildControls
    void SetControls() override;
    // IConnectionBound: the window closes with the connection.
    Answer disconnecting() override { return Close; }

    QTabWidget* pages() const { return m_pages; }
    MdiHeaderBand* header() const { return m_header; }
    QLabel* descriptionHeader() const { return m_description; }
    TStatusBarPro* statusBar() const { return m_sb; }
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

protected:
    // The status of the page shown, as on a page change.
    virtual void showStatus(int page) = 0;
    // The description band from the catalogue, shown only when there is one.
    void readDescription();
    void showCount(int count);
    TTablePageServices pageServices();
    Tdm_wyn_Main* dataModule() const { return m_services.dataModule; }
    void closeEvent(QCloseEvent* event) override;

private:
    Services m_services;
    QString m_placementName;
    MdiHeaderBand* m_header;
    QLabel* m_description;
    QTabWidget* m_pages;
    TStatusBarPro* m_sb;
};

} // namespace wyn
