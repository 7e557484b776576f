/*
 * Shows a searchable grid of articles and emits the reference of the one double-clicked. Typing
 * restarts a timer, and when it runs out search() replaces the query and reopens it in a new
 * read-only transaction. That transaction stays open between searches because the grid goes on
 * fetching rows as it scrolls. Load() must be called to run the first search and to apply the
 * configured typing delay.
 */
#include "modules/sales/UFrmArticles.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The catalogue can be long: its rows come a packet at a time as the grid
// scrolls to them, never fewer than a packet, so that scrolling a row further
// does not each time go back to the server for a handful.
class TPacketQuery : public db::Query {
public:
    using db::Query::Query;

protected:
    // Rounds the request up to whole packets. With a packet of 100, a request for 101 rows gives
    // (101 + 99) / 100 = 2 packets, so 200 rows; a request for 0 is raised to 1 and still fetches
    // one packet.
    int fetchRows(int count) override
    {
        const int packets = (std::max(count, 1) + TFrmArticles::PacketRecords - 1) / TFrmArticles::PacketRecords;
        return db::Query::fetchRows(packets * TFrmArticles::PacketRecords);
    }
};

} // namespace

TFrmArticles::TFrmArticles(QWidget* parent) : TRUOFrame(parent)
{
    setObjectName(QStringLiteral("FrmArticles"));
    const TFormKit kit(this);
    trSArt = kit.transaction(QStringLiteral("trSArt"));
    // Read committed with rec_version reads the last committed version of a row even while another
    // user is changing it, so browsing does not wait for writers.
    trSArt->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                       QStringLiteral("nowait")});
    QSArt = own(new TPacketQuery(trSArt->database(), trSArt, this));
    QSArt->setObjectName(QStringLiteral("QSArt"));
    QSArt->setReadOnly(true);
    // Rows come as the grid shows them, not the whole catalogue at once.
    QSArt->setFetchOnDemand(true);
    // The formats are set after opening, when the result's fields can be looked up by name, and
    // again each time search() reopens the query.
    QSArt->events.afterOpen = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("MONTANT_UNIT_HT_ART"))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
        data.fieldByName(QStringLiteral("MONTANT_UNIT_TTC_ART"))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
    };
    dsSArt = kit.dataSource(QStringLiteral("dsSArt"), QSArt);

    edRecherche = new QLineEdit(this);
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    edRecherche->setPlaceholderText(QStringLiteral("Rechercher un article"));
    tmSearch = new QTimer(this);
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(600);
    // Each keystroke restarts the single-shot timer, so a word typed quickly causes one query, 600
    // ms after its last letter by default. textEdited reacts only to the user's typing, not to
    // text set by code.
    connect(edRecherche, &QLineEdit::textEdited, this, [this] { tmSearch->start(); });
    connect(tmSearch, &QTimer::timeout, this, [this] { search(); });

    dbgSearch = own(new TBMDBGrid(this));
    dbgSearch->setObjectName(QStringLiteral("dbgSearch"));
    const std::pair<const char*, const char*> columns[] = {{"REF_ART", "Référence"},
                                                           {"LIBELLE_ART", "Désignation"},
                                                           {"NB_STOCK_ART", "Stock"},
                                                           {"MONTANT_UNIT_HT_ART", "Mt unit. HT"},
                                                           {"MONTANT_UNIT_TTC_ART", "Mt unit. TTC"},
                                                           {"ARBO_ART", "Catégorie"}};
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = dbgSearch->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    // Widths match the columns above by position. Adding or removing a column means changing this
    // array and the loop's limit too.
    const int widths[] = {100, 180, 50, 90, 90, 150};
    for (int index = 0; index < 6; ++index)
        dbgSearch->Columns()[index]->SetWidth(widths[index]);
    dbgSearch->SetReadOnly(true);
    dbgSearch->SetDataSource(dsSArt);
    dbgSearch->OnDblClick = [this](TCustomMDBGrid*) {
        // A double-click on an empty grid gives an empty reference, and no signal is sent.
        const QString reference = currentReference();
        if (!reference.isEmpty())
            emit articleChosen(reference);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(edRecherche);
    layout->addWidget(dbgSearch, 1);
    setFrameShape(QFrame::Box);
}

// Ends the read transaction that the last search left open.
TFrmArticles::~TFrmArticles()
{
    if (trSArt->active())
        trSArt->commit();
}

// The first search uses whatever edRecherche holds, normally nothing. OPT_TIME_FRAPPE replaces the
// default delay only when it is a whole number above 0; an empty or non-numeric value leaves the
// timer as it was.
void TFrmArticles::Load()
{
    search();
    ApplyAppStyle();
    if (TFormServices* services = TFormKit::services()) {
        bool ok = false;
        const int delay = services->GetParam(QStringLiteral("OPT_TIME_FRAPPE")).toInt(&ok);
        if (ok && delay > 0)
            tmSearch->setInterval(delay);
    }
    m_loaded = true;
}

// Stopping the timer first keeps a pending keystroke from running the same search again. The old
// transaction is then ended and the query closed before its SQL is changed.
void TFrmArticles::search()
{
    tmSearch->stop();
    if (trSArt->active())
        trSArt->commit();
    QSArt->close();
    // The text typed is a bound value, compared without accents or case.
    const QString match = QStringLiteral("like (upper(cast(:PRECHERCHE as varchar(260) character set ISO8859_1)) "
                                         "COLLATE FR_FR)");
    // The same named parameter appears in both conditions, so the single setParam below serves the
    // reference and the label alike.
    QSArt->setSql(QStringList{
        QStringLiteral(
            "select REF_ART, LIBELLE_ART, MONTANT_UNIT_HT_ART, MONTANT_UNIT_TTC_ART, NB_STOCK_ART, ARBO_ART"),
        QStringLiteral("from V_REF_FAC_ARTICLE "), QStringLiteral("where (UPPER(ref_art) COLLATE FR_FR) ") + match,
        QStringLiteral("or (UPPER(libelle_art) COLLATE FR_FR) ") + match,
        QStringLiteral("order by ARBO_ART,REF_ART,LIBELLE_ART")});
    // The surrounding percent signs find the text anywhere: "vis" becomes "%vis%". An empty box
    // gives "%%", which matches any reference or label that is not null.
    QSArt->setParam(QStringLiteral("PRECHERCHE"), QStringLiteral("%") + edRecherche->text() + QStringLiteral("%"));
    trSArt->start();
    QSArt->open();
}

// Returns an empty string before the first search or when nothing matches, so callers must test
// for it, as the double-click handler does.
QString TFrmArticles::currentReference() const
{
    if (!QSArt->active() || QSArt->isEmpty())
        return {};
    return QSArt->fieldByName(QStringLiteral("REF_ART"))->asString();
}
