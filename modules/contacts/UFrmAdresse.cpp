/*
 * Shows a contact's addresses read only: one query feeds the memo and the four edits through a
 * shared data source, and a tab bar chooses that query's current row. SetAdresse reruns the query
 * and rebuilds the tabs, storing the row's NUM_CAT_ADR in each. Changing tab locates the row with
 * that number, and the bound boxes follow. The filling flag separates tab changes made by the
 * rebuild from those made by the user.
 */
#include "modules/contacts/UFrmAdresse.h"

#include "core/framework/UFormKit.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// A plain frame has no component list of its own to give the kit.
ui::ComponentList& unlisted()
{
    static ui::ComponentList none;
    return none;
}

} // namespace

TFrmAdresse::TFrmAdresse(QWidget* parent, db::Database* database) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrmAdresse"));
    const TFormKit kit(this, unlisted(), database ? database : TFormKit::runDatabase());
    trAdresse = kit.transaction(QStringLiteral("trAdresse"));
    QAdresse = kit.query(QStringLiteral("QAdresse"), trAdresse);
    // The sequence is fixed at 0 in the text, so PNUM_INDIV is the one value SetAdresse has to
    // supply before opening.
    QAdresse->setSql(QStringList{
        QStringLiteral("select *"), QStringLiteral("from V_GEN_INDIV_ADRESSE_ALL ADR"),
        QStringLiteral("INNER JOIN GEN_INDIV INDIV"), QStringLiteral("on ADR.NUM_INDIV_ADR=INDIV.NUM_INDIV"),
        QStringLiteral("and ADR.SEQ_INDIV_ADR=INDIV.SEQ_INDIV"), QStringLiteral("where num_indiv_adr=:PNUM_INDIV"),
        QStringLiteral("and seq_indiv_adr=0"), QStringLiteral("order by ORDER_ADR")});
    DSAdresse = kit.dataSource(QStringLiteral("DSAdresse"), QAdresse);

    mmAdresse = new ui::DBMemo(this);
    mmAdresse->setObjectName(QStringLiteral("mmAdresse"));
    mmAdresse->setReadOnly(true);
    mmAdresse->setDataSource(DSAdresse);
    mmAdresse->setDataField(QStringLiteral("ADRESSE_POSTAL_ADR"));
    tabSetAdresse = new QTabBar(this);
    tabSetAdresse->setObjectName(QStringLiteral("tabSetAdresse"));
    tabSetAdresse->setShape(QTabBar::RoundedSouth);
    connect(tabSetAdresse, &QTabBar::currentChanged, this, &TFrmAdresse::tabSetAdresseChanging);

    gbContact = new QGroupBox(QStringLiteral(" Contact "), this);
    gbContact->setObjectName(QStringLiteral("gbContact"));
    auto* contact = new QFormLayout(gbContact);
    auto edit = [this, contact](const char* name, const char* field, const char* label) {
        auto* box = new ui::DBEdit(gbContact);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->setDataSource(DSAdresse);
        box->setDataField(QLatin1String(field));
        contact->addRow(QString::fromUtf8(label), box);
        return box;
    };
    edTel = edit("edTel", "NUM_TEL_INDIV", "Tel");
    edFax = edit("edFax", "NUM_FAX_INDIV", "Fax");
    edMail = edit("edMail", "MAIL_INDIV", "Mail");
    edPortable = edit("edPortable", "NUM_PORT_INDIV", "Portable");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mmAdresse, 1);
    layout->addWidget(tabSetAdresse);
    layout->addWidget(gbContact);
}

TFrmAdresse::~TFrmAdresse() = default;

void TFrmAdresse::SetAdresse(int mNumIndiv)
{
    QAdresse->close();
    if (trAdresse->active())
        trAdresse->commit();
    QAdresse->setParam(QStringLiteral("PNUM_INDIV"), mNumIndiv);
    QAdresse->open();
    {
        // Removing tabs and adding the first one both emit currentChanged. Without the flag the
        // slot would call locate and move the cursor in the middle of the loop below. The rollback
        // restores the flag at the end of the block, even if reading a field throws.
        const QScopedValueRollback filling(m_filling, true);
        while (tabSetAdresse->count() > 0)
            tabSetAdresse->removeTab(0);
        for (QAdresse->first(); !QAdresse->eof(); QAdresse->next()) {
            const int tab = tabSetAdresse->addTab(QAdresse->fieldByName(QStringLiteral("LIB_CAT_ADR"))->asString());
            tabSetAdresse->setTabData(tab, QAdresse->fieldByName(QStringLiteral("NUM_CAT_ADR"))->value());
        }
        // The loop leaves the query past its last row. Since the slot is muted here, this call,
        // not the choice of tab 0, brings the boxes to the first address.
        QAdresse->first();
        if (tabSetAdresse->count() > 0)
            tabSetAdresse->setCurrentIndex(0);
    }
}

void TFrmAdresse::tabSetAdresseChanging(int index)
{
    // Qt sends index -1 when the bar loses its last tab, and there is no tab data to look up then.
    if (m_filling || index < 0 || !QAdresse->active())
        return;
    QAdresse->locate(QStringLiteral("NUM_CAT_ADR"), tabSetAdresse->tabData(index));
}
