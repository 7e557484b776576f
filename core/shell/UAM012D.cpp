/*
 * Sets up a list window on the rows of APP_SESSION, newest DATE_SES first and keyed on ID_SES,
 * with its add, delete and detail buttons hidden.
 */
#include "core/shell/UAM012D.h"

#include "platform/db/query.h"

#include <QToolButton>

TFAM012D::TFAM012D(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{
        QStringLiteral("select ID_SES, ID_LOG_SES, DATE_SES, NUM_CONS_SES, NOM_CONS_SES, TYPE_SES, LIBELLE_SES, "
                       "FIN_SES, DUREE_SES"),
        QStringLiteral("from APP_SESSION"), QStringLiteral("order by DATE_SES desc")});
    QData->setKeyFields(QStringLiteral("ID_SES"));
    btAdd->setVisible(false);
    btDel->setVisible(false);
    btDetail->setVisible(false);
}
