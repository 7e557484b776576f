#pragma once
// The object explorer frame of the main window's left panel: a tree over the
// explorer model, with its painting, keys, popup menu and the enabling of the
// menu. A table's record count is counted on an attachment of its own, off
// the window's thread, while its other inner groups show at once.

#include "admintool/metadata/node_data.h"
#include "admintool/shell/child_window.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QModelIndex;
class QTreeView;

namespace db {
class ConnectionWorker;
}

namespace wyn {

class ExplorerNode;
class TObjectExplorerModel;
class Tdm_wyn_Main;
class Twnd_wyn_Main;

class Tfrm_wyn_ObjectExplorer : public QWidget, public IObjectExplorerFrame, public IRefreshable {
    Q_OBJECT
public:
    using ExtractHook = std::function<void(const std::vector<TDBObject>& objects)>;

    Tfrm_wyn_ObjectExplorer(Tdm_wyn_Main& dataModule, Twnd_wyn_Main& mainWindow, QWidget* parent = nullptr);
    ~Tfrm_wyn_ObjectExplorer() override;

    // The extraction wizard's entry, filled by the part that adds the wizard.
    static void setExtractHook(ExtractHook hook);

    void initialise() override { RefreshTree(); }
    void SetControls() override;
    void Refresh() override { cmRefresh(); }

    // The model rebuilt; each node opens again as its Expanded flag says.
    void RefreshTree();
    QTreeView* Tree() const { return m_tree; }
    TObjectExplorerModel* model() const { return m_model.get(); }
    QMenu* popupMenu() const { return m_popup; }
    ExplorerNode* focusedNode() const;
    // A record count is being counted elsewhere.
    bool recordCountRunning() const;
    void cancelRecordCount();
    // The connection closes: the count stops and its attachment goes.
    void disconnecting();

    void cmRefresh();
    void pmCopyClick();
    void cmExtractMetadata();
    // tag 0: the clipboard, 1: the SQL editor.
    void cmActionStmt(int tag);
    void cmDropStmt(int tag);
    void cmExpand();
    void cmProps();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu();
    void restoreExpansion(const QModelIndex& parent);
    void limitSelectionToOneLevel();
    std::vector<const ExplorerNode*> selectedNodes() const;
    void deliver(const QString& text, int tag);
    void startRecordCount(ExplorerNode* node);
    void recordCountFinished(quint64 task, bool succeeded, const QString& error);
    void buttonClicked(const QModelIndex& index);

    Tdm_wyn_Main& m_dataModule;
    Twnd_wyn_Main& m_mainWindow;
    std::unique_ptr<TObjectExplorerModel> m_model;
    QTreeView* m_tree = nullptr;
    QMenu* m_popup = nullptr;
    std::unique_ptr<db::ConnectionWorker> m_worker;
    ExplorerNode* m_countedNode = nullptr;
    quint64 m_countTask = 0;
    std::shared_ptr<std::atomic<qint64>> m_countResult;
    bool m_limitingSelection = false;
};

} // namespace wyn
