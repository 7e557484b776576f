/*
 * Lists the intercommunalities of V_REF_COM_INTER and passes the user's clicks on. Adding and
 * opening run the inherited handler, then open the TFAM021D form by name with a NUM_ICOM key;
 * deleting asks first and hands the row to DeleteListRow. The import button's state is set once,
 * in the constructor, and btImportClick() relies on it.
 */
#include "modules/analysis/UAM021C.h"

#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UListRowDelete.h"
#include "modules/analysis/UAM021E.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace {

const std::pair<const char*, const char*> Columns[] = {
    {"NUM_ICOM", "N°RUO"},
    {"NUM_ADM_ICOM", "N° Administratif"},
    {"LIBELLE_ICOM", "Libellé"},
    {"LIBELLE_TYPE_ICOM", "Type"},
};

} // namespace

TFAM021C::TFAM021C(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_REF_COM_INTER"),
                              QStringLiteral("order by LIBELLE_TYPE_ICOM, LIBELLE_ICOM")});
    QData->setKeyFields(QStringLiteral("NUM_ICOM"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    // The first column, NUM_ICOM, stays in view while the others scroll sideways.
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);
    btImport = TFormKit(this).toolButton(ToolBar1, QStringLiteral("btImport"), QStringLiteral("Importation rapide "),
                                         TFormKit::kNoImage);
    // The import reads its rows through the outside-data layer; without it there is nothing to offer.
    btImport->setEnabled(TFAM021E::available());
    connect(btImport, &QToolButton::clicked, this, [this] { btImportClick(); });
}

void TFAM021C::ApplyModules()
{
    TFMainLstData::ApplyModules();
    // Done after the base call so that its setup cannot show these two again.
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM021C::btImportClick()
{
    // The method is public, so it can be called without a click; the button's state then still
    // decides whether the import opens.
    if (!btImport->isEnabled())
        return;
    TFormFactory::instance().CreateModal(QStringLiteral("TFAM021E"));
}

void TFAM021C::btAddClick()
{
    TFMainLstData::btAddClick();
    // The key names its field but no number is given here: the record draws one from its
    // generator.
    OpenRecord(QStringLiteral("TFAM021D"), TRecordKey::newRecord(QStringLiteral("NUM_ICOM")), QStringLiteral("AM021D"),
               QStringLiteral("Nouvelle InterCommunalité"), kImage);
}

void TFAM021C::btDetailClick()
{
    TFMainLstData::btDetailClick();
    if (!QData->active() || QData->isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM021D"), CurrentRecordKey(QStringLiteral("NUM_ICOM")), QStringLiteral("AM021D"),
               QStringLiteral("AM021-D:") + QData->fieldByName(QStringLiteral("LIBELLE_ICOM"))->asString(), kImage);
}

void TFAM021C::btDelClick()
{
    TFMainLstData::btDelClick();
    // Without a current row there is no NUM_ICOM to delete, so the question is not asked either.
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // Its memberships go with it through the schema's cascading keys.
    DeleteListRow(*this, QStringLiteral("REF_COM_INTER"), QStringLiteral("NUM_ICOM"),
                  QData->fieldByName(QStringLiteral("NUM_ICOM"))->value());
}
