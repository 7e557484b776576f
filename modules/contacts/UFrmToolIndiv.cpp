/*
 * Searches the contacts by name, town or number and lists them in a grid from which they can be
 * opened or dragged. A key released in the box reaches edRechercheKeyUp through the event filter
 * and starts a timer, whose end runs the query that feeds the grid. The same filter watches the
 * grid's mouse and keys to keep m_selectionOrder, the order in which rows were picked, and to
 * start a drag. Searching, drawing, opening and dragging all share the one query QSIndiv and its
 * current row, so code that moves it must put it back.
 */
#include "modules/contacts/UFrmToolIndiv.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/RecordmarkList.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// In milliseconds; it holds from construction on and is also the fallback when the option read in
// Load is not set.
constexpr int kDefaultDelay = 600;
constexpr int kRowHeight = 16;
constexpr int kTitleHeight = 18;

struct SearchColumn {
    const char* field;
    const char* title;
    int width;
};

// The query also reads SEQ_ADR and COD_COLOR_INDIV, which have no column here but serve the drags
// and the colours.
constexpr SearchColumn kSearchColumns[] = {
    {"SOCIETE_ADR", " ", 19},
    {"NUM_ADR", "N°", 28},
    {"NOM_ADR", "Nom", 140},
    {"COMMUNE_ADR", "Commune", 150},
};

// Colour codes are stored the way the first clients wrote them: blue in the
// high byte, red in the low one.
QColor colourOfCode(const QVariant& code)
{
    // 33023 is 0x0080FF: red 255, green 128, blue 0, an orange.
    const uint value = code.toUInt();
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Each of the three texts compared under the French collation with the same
// bound pattern; what the user types keeps the wildcards of LIKE.
QString matchOf(const QString& column)
{
    // The column is pasted into the SQL as it stands, so it must come from the code and not from
    // the user. The 260 characters leave room for the 255 the box accepts plus the two "%" added
    // around them.
    return QStringLiteral("upper(%1 collate FR_FR) like upper(cast(:PRECHERCHE as varchar(260) character set "
                          "ISO8859_1) collate FR_FR)")
        .arg(column);
}

} // namespace

TFrmToolIndiv::TFrmToolIndiv(QWidget* parent) : TRUOFrame(parent), mCurrentView(QStringLiteral("V_GEN_ADRESSE"))
{
    setObjectName(QStringLiteral("FrmToolIndiv"));
    // runDrag starts the drag through this member, so another function put here replaces the
    // blocking call.
    m_dragRunner = [](QDrag& drag) { drag.exec(Qt::CopyAction); };
    // Must precede buildGrid, which hands DSSIndiv to the grid.
    buildData();

    tbRecherche = own(new QToolBar(this));
    tbRecherche->setObjectName(QStringLiteral("tbRecherche"));
    lbRecherche = own(new QLabel(Caption, tbRecherche));
    lbRecherche->setObjectName(QStringLiteral("lbRecherche"));
    edRecherche = own(new QLineEdit(tbRecherche));
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    edRecherche->setMaxLength(255);
    edRecherche->installEventFilter(this);
    tbRecherche->addWidget(lbRecherche);
    tbRecherche->addWidget(edRecherche);

    tmSearch = own(new QTimer(this));
    tmSearch->setObjectName(QStringLiteral("tmSearch"));
    // One timeout per start, so a pause in typing leads to a single search.
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(kDefaultDelay);
    connect(tmSearch, &QTimer::timeout, this, [this] { tmSearchTimer(); });

    buildGrid();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbRecherche);
    layout->addWidget(dbgSearch, 1);
}

TFrmToolIndiv::~TFrmToolIndiv() = default;

void TFrmToolIndiv::buildData()
{
    const TFormKit kit(this);
    trSIndiv = kit.transaction(QStringLiteral("trSIndiv"));
    QSIndiv = kit.query(QStringLiteral("QSIndiv"), trSIndiv);
    QSIndiv->setReadOnly(true);
    DSSIndiv = kit.dataSource(QStringLiteral("DSSIndiv"), QSIndiv);
}

void TFrmToolIndiv::buildGrid()
{
    dbgSearch = own(new TBMDBGrid(this));
    dbgSearch->setObjectName(TPersonDrag::SourceName);
    // The options are changed on a copy, which has no effect until SetOptions. dgMultiSelect is
    // what lets a drag carry several rows.
    TDBGridOptions options = dbgSearch->Options();
    options -= dgEditing;
    options -= dgIndicator;
    options += dgRowSelect;
    options += dgMultiSelect;
    options += dgTitles;
    options += dgColumnResize;
    dbgSearch->SetOptions(options);
    dbgSearch->SetReadOnly(true);
    dbgSearch->SetRowsHeight(kRowHeight);
    for (const SearchColumn& column : kSearchColumns) {
        TDBGColumn* added = dbgSearch->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        // The titles are UTF-8 and "N°" goes beyond ASCII, unlike the field names, for which
        // Latin-1 is enough.
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
    }
    drawGrid();
    dbgSearch->OnDblClick = [this](TCustomMDBGrid*) { dbgSearchDblClick(); };
    dbgSearch->SetDataSource(DSSIndiv);
    // Row 0 holds the titles and gets its own height, 18 against 16 for the rows.
    dbgSearch->setRowHeight(0, kTitleHeight);
    // Mouse events arrive at the viewport and key events at the grid itself, so the filter is
    // needed on both.
    dbgSearch->viewport()->installEventFilter(this);
    dbgSearch->installEventFilter(this);
}

void TFrmToolIndiv::drawGrid()
{
    // Both handlers read QSIndiv directly and so rely on it standing on the record being drawn.
    dbgSearch->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor& background,
                                        TCustomMDBGrid::DrawState state) {
        // Shades records 2, 4, 6 and so on; a selected row is left out so that its highlight stays
        // visible.
        if (!state.testFlag(TCustomMDBGrid::Selected) && dbgSearch->DrawingRecNo() % 2 == 0)
            background = palette().color(QPalette::Button);
        // Tested after the stripe, so the contact's own colour wins in this column.
        if (column->FieldName() == QLatin1String("SOCIETE_ADR")) {
            const QVariant code = QSIndiv->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->value();
            if (!code.isNull())
                background = colourOfCode(code);
        }
    };
    dbgSearch->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                         TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("SOCIETE_ADR"))
            return;
        const QVariant code = QSIndiv->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->value();
        // The cell is filled here before the picture is painted; a contact without a colour gets
        // the plain base colour.
        canvas.fillRect(rect, code.isNull() ? palette().color(QPalette::Base) : colourOfCode(code));
        const int kind = QSIndiv->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger();
        ui::MenuImages::instance().icon(kindImage(kind)).paint(&canvas, rect, Qt::AlignCenter);
    };
}

int TFrmToolIndiv::kindImage(int kind)
{
    switch (kind) {
    case 1: return 7;
    case 2: return 145;
    }
    // Any kind other than 1 and 2, 0 included, gets this picture.
    return 3;
}

void TFrmToolIndiv::Load()
{
    // Fills the list at once with whatever the box holds, without waiting for the delay.
    tmSearchTimer();
    ApplyAppStyle();
    TFormServices* services = TFormKit::services();
    if (services) {
        // An unset delay is the frame's own, never an error box on every showing.
        tmSearch->setInterval(services->GetParamInt(QStringLiteral("OPT_TIME_FRAPPE"), kDefaultDelay));
        // Any answer but exactly "OUI", an empty one included, leaves searching to the Enter key.
        optRechFrappe = services->GetParam(QStringLiteral("OPT_RECH_FRAPPE")) == QStringLiteral("OUI");
    }
    ui::ComponentList::setTag(this, 1);
}

void TFrmToolIndiv::tmSearchTimer()
{
    // Load and RefreshSearch call this directly; a timer still running would repeat the search
    // shortly after.
    tmSearch->stop();
    if (trSIndiv->active())
        trSIndiv->commit();
    QSIndiv->close();
    // The view's name is an identifier and cannot be bound as a parameter, so it is quoted into
    // the text.
    QSIndiv->setSql(QStringList{
        QStringLiteral("select SOCIETE_ADR, NUM_ADR, NOM_ADR, SEQ_ADR, COD_COLOR_INDIV, COMMUNE_ADR"),
        QStringLiteral("from ") + db::quoteIdentifier(mCurrentView),
        QStringLiteral("where ") + matchOf(QStringLiteral("NOM_ADR")),
        QStringLiteral("or ") + matchOf(QStringLiteral("COMMUNE_ADR")),
        QStringLiteral("or ") + matchOf(QStringLiteral("cast(NUM_ADR as varchar(50) character set ISO8859_1)")),
        QStringLiteral("order by NOM_ADR"),
    });
    // One value serves all three comparisons: "dup" becomes "%dup%". An empty box gives "%%",
    // which matches any text that is not null.
    QSIndiv->setParam(QStringLiteral("PRECHERCHE"), QStringLiteral("%") + edRecherche->text() + QStringLiteral("%"));
    // The bookmarks belong to the result just closed and mean nothing in the next one.
    m_selectionOrder.clear();
    QSIndiv->open();
    // The first block shows at once; the rest comes as the grid scrolls.
    QSIndiv->ensureRows(kFirstRows);
}

void TFrmToolIndiv::RefreshSearch()
{
    // A new read transaction, or the reopened list would show the old snapshot.
    QSIndiv->close();
    if (trSIndiv->active())
        trSIndiv->commit();
    QSIndiv->open();
    QSIndiv->ensureRows(kFirstRows);
    // When typing alone starts searches, the box may hold text the last search has not used, so
    // the search is built again from it.
    if (optRechFrappe)
        tmSearchTimer();
}

void TFrmToolIndiv::edRechercheKeyUp(int key)
{
    // Stopping before starting makes the delay count from the last key: with 600 ms and releases
    // at 0, 200 and 400, the search runs at 1000. Enter waits for the delay too.
    tmSearch->stop();
    if (optRechFrappe || key == Qt::Key_Return || key == Qt::Key_Enter)
        tmSearch->start();
}

void TFrmToolIndiv::dbgSearchDblClick()
{
    // Without an open query or a row there is no contact to read the fields from.
    if (!QSIndiv->active() || QSIndiv->isEmpty())
        return;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    main->CreateUAM009C(QSIndiv->fieldByName(QStringLiteral("NUM_ADR"))->asInteger(),
                        QSIndiv->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(), nullptr,
                        QSIndiv->fieldByName(QStringLiteral("NOM_ADR"))->asString(), 0);
}

// Reads whatever row the query stands on, so the caller checks that there is one and moves to it
// first.
TDraggedPerson TFrmToolIndiv::personOfCurrentRow() const
{
    return {QSIndiv->fieldByName(QStringLiteral("NUM_ADR"))->asInteger(),
            QSIndiv->fieldByName(QStringLiteral("SEQ_ADR"))->asInteger(),
            QSIndiv->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(),
            QSIndiv->fieldByName(QStringLiteral("NOM_ADR"))->asString()};
}

// The grid keeps its selection in row order; the drop targets get the rows
// in the order the user picked them.
void TFrmToolIndiv::syncSelectionOrder()
{
    const TRecordmarkList& rows = dbgSearch->SelectedRows();
    QList<db::Bookmark> kept;
    // Rows still selected keep their old places, and the loop below adds new ones at the end.
    // Picking row 5 and then row 2 gives 5, 2 where the grid has 2, 5. Several rows picked in one
    // step come in the grid's order.
    for (const db::Bookmark& mark : m_selectionOrder)
        if (rows.IndexOf(mark) >= 0)
            kept.append(mark);
    for (int i = 0; i < rows.Count(); ++i)
        if (!kept.contains(rows.Items(i)))
            kept.append(rows.Items(i));
    m_selectionOrder = kept;
}

TPersonDrag TFrmToolIndiv::draggedPersons()
{
    TPersonDrag drag;
    if (!QSIndiv->active() || QSIndiv->isEmpty())
        return drag;
    syncSelectionOrder();
    drag.current = personOfCurrentRow();
    // Visiting the selected rows moves the query, so the place is noted here and restored after
    // the loop. The controls are off meanwhile, so the grid does not follow the jumps.
    const db::Bookmark here = QSIndiv->bookmark();
    QSIndiv->disableControls();
    // A row that can no longer be reached is left out of the drag.
    for (const db::Bookmark& mark : m_selectionOrder)
        if (QSIndiv->gotoBookmark(mark))
            drag.selected.append(personOfCurrentRow());
    QSIndiv->gotoBookmark(here);
    QSIndiv->enableControls();
    return drag;
}

QDrag* TFrmToolIndiv::createDrag()
{
    const TPersonDrag persons = draggedPersons();
    auto* drag = new QDrag(dbgSearch);
    drag->setMimeData(persons.toMimeData());
    // A single selected row, or none, counts as one person: the current row.
    const bool multiple = dbgSearch->SelectedRows().Count() >= 2;
    const QIcon icon = ui::MenuImages::instance().icon(multiple ? 145 : 3);
    drag->setDragCursor(icon.pixmap(32, 32), Qt::CopyAction);
    drag->setProperty("dragCursor", multiple ? QStringLiteral("multiple") : QStringLiteral("single"));
    return drag;
}

void TFrmToolIndiv::runDrag()
{
    QDrag* drag = createDrag();
    m_dragRunner(*drag);
    // The target is null when the drop ended outside this program or was refused, and the focus
    // then stays as it is.
    if (auto* target = qobject_cast<QWidget*>(drag->target())) {
        if (QWidget* parent = target->parentWidget())
            parent->setFocus();
        target->setFocus();
    }
    drag->deleteLater();
}

bool TFrmToolIndiv::eventFilter(QObject* watched, QEvent* event)
{
    // The box gets its filter before buildGrid makes the grid, so an event may arrive while there
    // is none to compare with.
    if (!dbgSearch)
        return TRUOFrame::eventFilter(watched, event);
    if (watched == edRecherche && event->type() == QEvent::KeyRelease) {
        edRechercheKeyUp(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == dbgSearch->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press of another button clears the flag, so just the left one can start a drag.
            m_leftPressed = mouse->button() == Qt::LeftButton;
            m_pressPosition = mouse->position().toPoint();
            break;
        }
        case QEvent::MouseButtonRelease:
            m_leftPressed = false;
            syncSelectionOrder();
            break;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Small movements remain a click. With a start distance of 10, moving 6 across and 4
            // down is enough.
            if (m_leftPressed
                && (mouse->position().toPoint() - m_pressPosition).manhattanLength()
                    >= QApplication::startDragDistance()) {
                // The drag swallows the button's release, so the flag is cleared by hand;
                // otherwise the next movement would start a second drag.
                m_leftPressed = false;
                syncSelectionOrder();
                runDrag();
                // Keeps this movement from the grid, which would otherwise handle it as well.
                return true;
            }
            break;
        }
        default: break;
        }
    } else if (watched == dbgSearch && event->type() == QEvent::KeyRelease) {
        // Rows can also be selected with the keyboard, so the order is brought up to date here
        // too.
        syncSelectionOrder();
    }
    return TRUOFrame::eventFilter(watched, event);
}
