#pragma once
// The SQL history window: the recorded statements for reading, searching,
// copying into an SQL editor and adding to the codebase. Its text is a copy:
// edits and "Clear All" stay in the window, and the next opening starts from
// the whole history again. While open it receives new entries at its top.

#include "admintool/shell/child_window.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace ui {
class CodeEditor;
}

namespace wyn {

class MdiHeaderBand;
class SqlHistory;
class TStatusBarPro;
struct TCodebase;

class Twnd_wyn_History : public QWidget, public IChildControls {
    Q_OBJECT
public:
    struct Services {
        const SqlHistory* history = nullptr;
        TCodebase* codebase = nullptr;
        QString codebaseFileName;
        // The SQL editor the selection goes to (the active one, else the highest-numbered, else a new one).
        std::function<ISqlTextSink*()> sqlEditor;
        // WYN.ini, where closing stores the frame's placement; empty: nothing stored.
        QString placementFileName;
    };
    static constexpr const char* kPlacementName = "wnd_wyn_History";

    explicit Twnd_wyn_History(Services services, QWidget* parent = nullptr);

    ui::CodeEditor* buffer() const { return m_buffer; }
    MdiHeaderBand* header() const { return m_header; }
    TStatusBarPro* statusBar() const { return m_sb; }
    QMenu* popupMenu() const { return m_popup; }
    QAction* action(const char* name) const;

    // A new entry's lines, header first, put at the top in their order.
    void insertEntry(const QStringList& lines);

    void SetControls() override;

    void pmCopyToEditClick();
    void mmAddCBClick();
    void cmClearAll();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildPopup();
    void updateCaretStatus();

    Services m_services;
    MdiHeaderBand* m_header;
    ui::CodeEditor* m_buffer;
    TStatusBarPro* m_sb;
    QMenu* m_popup;
};

} // namespace wyn
