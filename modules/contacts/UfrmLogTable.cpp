/*
 * Shows the change history of one contact version in a grid that cannot be edited. The constructor
 * links transaction, query, data source and grid but reads nothing. SetLog then binds the two key
 * values and opens the query, whose rows reach the grid through the data source. Calling it again
 * reuses the same objects for another record.
 */
#include "modules/contacts/UfrmLogTable.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct LogColumn {
    const char* field;
    const char* title;
    int width;
};

// Table order is column order on screen; each field name must exist in the view the query reads.
constexpr LogColumn kColumns[] = {
    {"DATE_LOG", "Date", 120},
    {"LIB_OPERATION_LOG", "Opération", 90},
    {"LIB_FIELD_NAME_LOG", "Champs", 140},
    {"OLD_VALUE_LOG", "Ancienne valeur", 140},
    {"OLD_REF_VALUE_LOG", "Ancienne réf.", 110},
    {"NEW_VALUE_LONG", "Nouvelle valeur", 140},
    {"NEW_REF_VALUE_LOG", "Nouvelle réf.", 110},
    {"NOM_CONS_LOG", "Agent", 120},
};

// A plain frame has no component list of its own to give the kit.
ui::ComponentList& unlisted()
{
    // One list shared by the frames built here; being static, it outlives them, so the returned
    // reference stays valid.
    static ui::ComponentList none;
    return none;
}

} // namespace

TfrmLogTable::TfrmLogTable(QWidget* parent, db::Database* database) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmLogTable"));
    const TFormKit kit(this, unlisted(), database ? database : TFormKit::runDatabase());
    trLog = kit.transaction(QStringLiteral("trLog"));
    QLog = kit.query(QStringLiteral("QLog"), trLog);
    // Both key parts must match: the number alone would mix the log of all versions of a contact.
    QLog->setSql(QStringList{QStringLiteral("select * "), QStringLiteral("from V_APP_LOG_TABLE_INDIV"),
                             QStringLiteral("where NUM_INDIV_LOG=:PNUM_INDIV"),
                             QStringLiteral("and SEQ_INDIV_LOG=:PSEQ_INDIV"),
                             QStringLiteral("order by DATE_LOG DESC")});
    DSLog = kit.dataSource(QStringLiteral("DSLog"), QLog);

    Panel1 = new QLabel(QStringLiteral("Historique des modifications de données"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    gridLog = new TBMDBGrid(this);
    gridLog->setObjectName(QStringLiteral("gridLog"));
    for (const LogColumn& column : kColumns) {
        TDBGColumn* added = gridLog->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
        added->SetReadOnly(true);
    }
    gridLog->SetDataSource(DSLog);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(gridLog, 1);
}

TfrmLogTable::~TfrmLogTable() = default;

void TfrmLogTable::SetLog(int mKeyValueField1, int mKeyValueField2)
{
    QLog->close();
    // The query is closed first, then its transaction ended; with none running, the commit is
    // skipped. Both parameters are set before reopening.
    if (trLog->active())
        trLog->commit();
    QLog->setParam(QStringLiteral("PNUM_INDIV"), mKeyValueField1);
    QLog->setParam(QStringLiteral("PSEQ_INDIV"), mKeyValueField2);
    QLog->open();
}
