/*
 * Lists communes from one of two database views, chosen by a tab bar, and opens, creates or
 * deletes the commune of the current row. The constructor sets the query, the columns and the
 * tabs; a tab change swaps the SQL and searches again with the text already typed. Opening goes
 * through the inherited OpenRecord, while deletion runs its own statements under trDelete and then
 * refreshes the list.
 */
#include "modules/analysis/UAM021A.h"

#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>

namespace {

const std::pair<const char*, const char*> Columns[] = {
    {"NUM_INSEE", "N° INSEE Commune"},
    {"CODE_POSTAL", "Code postal"},
    {"LIBELLE", "Commune"},
    {"CANTON", "Canton"},
    {"P_REGION_AGR", "Petite région agricole"},
};

// Both views must offer the fields named in Columns, since the grid keeps its columns when the
// view changes. The view name is joined into the SQL text, so pass a fixed name here and not
// something typed by a user.
QStringList listSql(const QString& view)
{
    return {QStringLiteral("select *"), QStringLiteral("from ") + view, QStringLiteral("order by CODE_POSTAL")};
}

} // namespace

TFAM021A::TFAM021A(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(listSql(QStringLiteral("V_REF_COMMUNE_CODPOST")));
    QData->setKeyFields(QStringLiteral("NUM_INSEE"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridData->Columns()[0]->SetWidth(120);
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);

    tabCommune = own(new QTabBar(this));
    tabCommune->setObjectName(QStringLiteral("tabCommune"));
    tabCommune->addTab(QStringLiteral("Région"));
    tabCommune->addTab(QStringLiteral("France entière"));
    ToolBarForm->addWidget(tabCommune);
    // Connected after both tabs are added: QTabBar emits currentChanged when its first tab
    // arrives, which would start a search from inside the constructor.
    connect(tabCommune, &QTabBar::currentChanged, this, [this](int) { tabCommuneChange(); });
}

void TFAM021A::ApplyModules()
{
    TFMainLstData::ApplyModules();
    // Hidden after the base call, so that both end up hidden whatever that call does to them.
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM021A::tabCommuneChange()
{
    QData->close();
    QData->setSql(listSql(tabCommune->currentIndex() == 0 ? QStringLiteral("V_REF_COMMUNE_CODPOST")
                                                          : QStringLiteral("V_REF_COMMUNE_CODPOST_ALL")));
    Search(edSearch->text(), true);
}

void TFAM021A::btAddClick()
{
    TFMainLstData::btAddClick();
    OpenRecord(QStringLiteral("TFAM021B"), TRecordKey::newRecord(QStringLiteral("NUM_INSEE_COM")),
               QStringLiteral("AM021B"), QStringLiteral("Nouvelle Commune"), kImage);
}

void TFAM021A::btDetailClick()
{
    TFMainLstData::btDetailClick();
    if (!QData->active() || QData->isEmpty())
        return;
    // The number stays text: an integer would lose the leading zero of
    // departments 01 to 09 and could not hold 2A or 2B.
    const TRecordKey key(QStringLiteral("NUM_INSEE_COM"),
                         QData->fieldByName(QStringLiteral("NUM_INSEE"))->asString().trimmed());
    // The list names the key NUM_INSEE, but the record's query expects NUM_INSEE_COM, hence the
    // other name in the key.
    OpenRecord(QStringLiteral("TFAM021B"), key, QStringLiteral("AM021B"),
               QStringLiteral("AM021-B:") + QData->fieldByName(QStringLiteral("LIBELLE"))->asString(), kImage);
}

void TFAM021A::btDelClick()
{
    TFMainLstData::btDelClick();
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    const QString insee = QData->fieldByName(QStringLiteral("NUM_INSEE"))->asString().trimmed();
    // A failure in one of the three deletes rolls back and passes the exception on, so the commit
    // and the refresh are reached only when all three have run.
    trDelete->ensureStarted();
    // The commune's memberships go with it through the schema's cascading keys.
    try {
        QDelete->setSql(QStringLiteral("delete from REF_COMMUNE where NUM_INSEE_COM=:NUM_INSEE"));
        QDelete->setParam(QStringLiteral("NUM_INSEE"), insee);
        QDelete->execSQL();
        QDelete->setSql(QStringLiteral("delete from REF_COD_POSTAL where NUM_INSEE_COM_CP=:NUM_INSEE"));
        QDelete->setParam(QStringLiteral("NUM_INSEE"), insee);
        QDelete->execSQL();
        QDelete->setSql(QStringLiteral("delete from REF_COM_PRA where NUM_INSEE_COM_PRA=:NUM_INSEE"));
        QDelete->setParam(QStringLiteral("NUM_INSEE"), insee);
        QDelete->execSQL();
    } catch (...) {
        trDelete->rollback();
        throw;
    }
    trDelete->commit();
    RefreshData();
}
