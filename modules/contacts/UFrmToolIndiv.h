#pragma once
// The person search of the main window's "Interlocuteurs" side panel: the
// contacts whose name, commune or number holds the typed text, a double-click
// that opens the card, and the grid persons are dragged from to every module
// (TPersonDrag). Loaded the first time its panel shows.

#include "core/framework/UPersonSearchPanelRole.h"
#include "core/framework/URuoFrame.h"
#include "modules/contacts/UPersonDrag.h"

#include "platform/db/bookmark.h"

#include <QList>
#include <QPoint>

#include <functional>

class QDrag;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFrmToolIndiv : public TRUOFrame, public TPersonSearchPanelRole {
    Q_OBJECT
public:
    explicit TFrmToolIndiv(QWidget* parent = nullptr);
    ~TFrmToolIndiv() override;

    void setCurrentView(const QString& view) override { mCurrentView = view; }
    // Searches with the box's text, then takes the typing delay and the
    // search-as-you-type switch from the parameters; a delay that is not a
    // whole number stops here with its error, the list already shown.
    void Load() override;

    // What the contact windows run after a change: the result reopened, then
    // searched again when search-as-you-type is on, the box's text unchanged.
    void RefreshSearch();

    void tmSearchTimer();
    void edRechercheKeyUp(int key);
    void dbgSearchDblClick();

    // The persons a drag started now carries.
    TPersonDrag draggedPersons();
    // The drag a left press and move start: payload, and the single or the
    // multiple cursor ("dragCursor" property "single" or "multiple").
    QDrag* createDrag();
    // Runs the drag; QDrag::exec unless a test says.
    void setDragRunner(std::function<void(QDrag&)> runner) { m_dragRunner = std::move(runner); }

    // Images of the shared menu list for the contact kinds 0, 1 and 2.
    static int kindImage(int kind);

    QString mCurrentView;
    bool optRechFrappe = false;

    QToolBar* tbRecherche = nullptr;
    QLabel* lbRecherche = nullptr;
    QLineEdit* edRecherche = nullptr;
    TBMDBGrid* dbgSearch = nullptr;
    db::Transaction* trSIndiv = nullptr;
    db::Query* QSIndiv = nullptr;
    db::DataSource* DSSIndiv = nullptr;
    QTimer* tmSearch = nullptr;

    static inline const QString Caption = QStringLiteral("Individus - Sociétés");
    static constexpr int kFirstRows = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildGrid();
    void drawGrid();
    void syncSelectionOrder();
    TDraggedPerson personOfCurrentRow() const;
    void runDrag();

    std::function<void(QDrag&)> m_dragRunner;
    QList<db::Bookmark> m_selectionOrder;
    QPoint m_pressPosition;
    bool m_leftPressed = false;
};
