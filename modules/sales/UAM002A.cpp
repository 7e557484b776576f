#include "modules/sales/UAM002A.h"

#include "core/framework/UFormKit.h"

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QToolButton>

namespace {

struct Column {
    const char* field;
    const char* title;
};

const Column Columns[] = {
    {"LIB_TYPE_COM", "Type"},         {"NUM_ADM_COM", "N° Administratif"}, {"DATE_COM", "Date"},
    {"FULL_NOM_INDIV_COM", "Client"}, {"LIBELLE_COM", "Libellé"},          {"TOTAL_HT_NET", "Total HT Net"},
    {"TOTAL_TTC", "Total TTC"},       {"DATE_REGL_COM", "Réglée le"},      {"NUM_COM", "N°"}};

void labelColumns(db::DataSet& dataSet)
{
    for (const Column& column : Columns)
        if (db::Field* field = dataSet.findField(QString::fromLatin1(column.field)))
            field->setDisplayLabel(QString::fromUtf8(column.title));
    for (const char* amount : {"TOTAL_HT_NET", "TOTAL_TTC"})
        if (db::Field* field = dataSet.findField(QString::fromLatin1(amount)))
            field->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
}

} // namespace

TFAM002A::TFAM002A(QWidget* parent) : TFMainLstData(parent)
{
    QStringList fields;
    for (const Column& column : Columns)
        fields << QString::fromLatin1(column.field);
    QData->setSql(QStringList{QStringLiteral("select ") + fields.join(QStringLiteral(", ")),
                              QStringLiteral("from V_FAC_COMMANDE"),
                              QStringLiteral("order by LIB_TYPE_COM,DATE_COM desc, NUM_ADM_COM")});
    QData->setKeyFields(QStringLiteral("NUM_COM"));
    TFormKit::addHandler(QData->events.afterOpen, labelColumns);
    // Deleting a document is the full list's.
    setToolVisible(btDel, false);
}

void TFAM002A::btAddClick()
{
    OpenRecord(QStringLiteral("TFAM002B"), TRecordKey::newRecord(QStringLiteral("NUM_COM")), QStringLiteral("AM002B"),
               QStringLiteral("Nouvelle facture"), kSalesImage);
}

void TFAM002A::btDetailClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM002B"), CurrentRecordKey(QStringLiteral("NUM_COM")), QStringLiteral("AM002B"),
               QStringLiteral("AM002-B:") + QData->fieldByName(QStringLiteral("LIB_TYPE_COM"))->asString()
                   + QStringLiteral(" ") + QData->fieldByName(QStringLiteral("FULL_NOM_INDIV_COM"))->asString(),
               kSalesImage);
}
