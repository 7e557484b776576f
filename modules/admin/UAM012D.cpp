/*
 * Shows the rows of APP_SESSION in the shared list form, latest DATE_SES first. The constructor
 * hands the base list its query and key, and ties labelColumns to the dataset's opening. The
 * captions therefore sit on the dataset's fields rather than on grid columns, and are applied
 * again at each opening.
 */
#include "modules/admin/UAM012D.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QToolButton>

#include <algorithm>

namespace {

struct Column {
    const char* field;
    const char* title;
    bool centred;
};

const Column Columns[] = {
    {"ID_SES", "ID Session", false},         {"ID_LOG_SES", "Logiciel", true},     {"DATE_SES", "Date", false},
    {"NUM_CONS_SES", "N°Conseiller", false}, {"NOM_CONS_SES", "Nom", false},       {"TYPE_SES", "Action", true},
    {"LIBELLE_SES", "Type", false},          {"FIN_SES", "Fin session n°", false}, {"DUREE_SES", "Durée (min.)", false},
};

// "lun. 27 déc. 2026 04:39:12" and a little room.
constexpr int kDateWidth = 28;

// A column the dataset lacks is skipped. Widths only grow: "Action" has 6 characters, so TYPE_SES
// gets at least 8, and a field that is already wider keeps its own width.
void labelColumns(db::DataSet& dataSet)
{
    for (const Column& column : Columns) {
        if (db::Field* field = dataSet.findField(QString::fromLatin1(column.field))) {
            const QString title = QString::fromUtf8(column.title);
            field->setDisplayLabel(title);
            // A one-letter column ("Action") would otherwise cut its own title.
            field->setDisplayWidth(std::max(field->displayWidth(), int(title.size()) + 2));
            if (column.centred)
                field->setAlignment(Qt::AlignCenter);
        }
    }
    if (db::Field* date = dataSet.findField(QStringLiteral("DATE_SES"))) {
        date->setDisplayFormat(QStringLiteral("ddd dd mmm yyyy hh:mm:ss"));
        date->setDisplayWidth(std::max(date->displayWidth(), kDateWidth));
    }
}

} // namespace

TFAM012D::TFAM012D(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{
        QStringLiteral("select ID_SES, ID_LOG_SES, DATE_SES, NUM_CONS_SES, NOM_CONS_SES, TYPE_SES, LIBELLE_SES, "
                       "FIN_SES, DUREE_SES"),
        QStringLiteral("from APP_SESSION"), QStringLiteral("order by DATE_SES desc")});
    QData->setKeyFields(QStringLiteral("ID_SES"));
    // Run after opening because labelColumns looks the fields up in the dataset, which has them
    // once the query is open.
    TFormKit::addHandler(QData->events.afterOpen, labelColumns);
    gridData->SetFrozenCols(1);
    for (QToolButton* readOnly : {btAdd, btDel, btDetail})
        setToolVisible(readOnly, false);
}
