/*
 * Lists the job sheets in a grid and lets the user open, add or delete them. The tab shown picks a
 * filter, refreshSheets turns it into a where clause, and planning::reloadList reads the view
 * V_GEN_CONS_PREVI again. FormShow sets the buttons and the third tab from the user's rights
 * before it makes its own call to refreshSheets. Opening and adding both go to the window
 * TFAM040B, which does the editing.
 */
#include "modules/planning/UAM040A.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "modules/planning/UPlanningLists.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"

#include <QIcon>
#include <QPainter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Field and heading pairs for the grid. NUM_TYPE_PREVI has a blank heading because drawType paints
// a picture in its cell.
const std::pair<const char*, const char*> Columns[] = {
    {"NUM_PREVI", "N°"},
    {"NUM_TYPE_PREVI", " "},
    {"LIBELLE_TYPE_PREVI", "Type"},
    {"FULL_NOM_CONS_PREVI", "Agent"},
    {"DATE_DEB_PREVI", "Période début"},
    {"DATE_FIN_PREVI", "Fin"},
    {"LIBELLE_PREVI", "Libellé"},
    {"OBS_PREVI", "Observation"},
};

// The current user is the attachment's context variable: the standing
// filters carry no value of their own.
const QString CurrentUser = QStringLiteral("CAST(RDB$GET_CONTEXT('USER_SESSION', 'NUM_CONS') AS INTEGER)");

} // namespace

TFAM040A::TFAM040A(QWidget* parent) : TFMainLstData(parent)
{
    // refreshSheets passes the same select and order to reloadList, so a change here must be made
    // there too.
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_PREVI"),
                              QStringLiteral("order by DATE_FIN_PREVI DESC, DATE_DEB_PREVI DESC")});
    QData->setKeyFields(QStringLiteral("NUM_PREVI"));
    planning::showListColumns(*this, Columns);
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid* grid, QPainter& canvas, const QRect& rect, int,
                                        TDBGColumn* column, TCustomMDBGrid::DrawState) {
        if (column->FieldName() == QLatin1String("NUM_TYPE_PREVI"))
            drawType(canvas, rect, QData->fieldByName(QStringLiteral("NUM_TYPE_PREVI"))->value(),
                     grid->palette().color(QPalette::Base));
    };

    tabPrevi = planning::addListTabs(
        *this, QStringLiteral("tabPrevi"),
        {QStringLiteral("Mes fiches de prévision"), QStringLiteral("Fiches responsable"), QStringLiteral("Toutes")},
        [this] { refreshSheets(); });
}

int TFAM040A::typeImage(const QVariant& type)
{
    if (type.isNull() || !type.isValid())
        return -1;
    // A value that does not convert to a number counts as 0 and falls to the default, so it gets
    // no picture; 970002 gives 185.
    switch (type.toInt()) {
    case kIndividualType: return kImage;
    case kGroupType: return kGroupImage;
    default: return -1;
    }
}

void TFAM040A::drawType(QPainter& canvas, const QRect& rect, const QVariant& type, const QColor& background)
{
    // The background is filled before the type is looked up, so an unknown type leaves a plain
    // cell.
    canvas.fillRect(rect, background);
    const int image = typeImage(type);
    if (image < 0)
        return;
    // The picture shrinks in low rows and stays at 16 in higher ones: in a cell 30 wide and 20
    // high it is 16 square and starts 7 from the left edge.
    const int side = qMin(16, rect.height());
    ui::MenuImages::instance().icon(image).paint(
        &canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
}

void TFAM040A::FormShow()
{
    TFMainLstData::FormShow();
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Previsionnel/");
    ParamName = QStringLiteral("V_NUM_PREVI");
    ParamFieldName = QStringLiteral("NUM_PREVI");
    // Without services the pointer is null and the tests below give false: both buttons are off,
    // the panel and the third tab are hidden.
    TFormServices* s = TFormKit::services();
    btDel->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_PREVI"), 3));
    btAdd->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_PREVI"), 2));
    panForm->setVisible(s && s->AllowAccess(QStringLiteral("FIC_PREVI"), 1));
    tabPrevi->setTabVisible(2, s && s->AllowAccess(QStringLiteral("FIC_PREVI_TOUS"), 1));
    refreshSheets();
}

void TFAM040A::refreshSheets()
{
    // The filter stays empty on the third tab, which shows everybody's sheets. The case numbers
    // follow the order of the labels given to addListTabs.
    QString where;
    switch (tabPrevi->currentIndex()) {
    case 0: where = QStringLiteral("NUM_CONS_PREVI=") + CurrentUser; break;
    case 1:
        where = QStringLiteral("NUM_CONS_PREVI in (select NUM_CONS from P_GEN_CONS_RESP(") + CurrentUser
            + QStringLiteral("))");
        break;
    default: break;
    }
    planning::reloadList(*this,
                         {QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_PREVI"),
                          QStringLiteral("order by DATE_FIN_PREVI DESC, DATE_DEB_PREVI DESC")},
                         where, QString());
}

void TFAM040A::btAddClick()
{
    OpenRecord(QStringLiteral("TFAM040B"), TRecordKey::newRecord(QStringLiteral("NUM_PREVI")), QStringLiteral("AM040A"),
               QStringLiteral("AM040-A:Nouvelle Prevision"), kImage);
}

void TFAM040A::btDetailClick()
{
    planning::openCurrentRow(*this, QStringLiteral("TFAM040B"), QStringLiteral("NUM_PREVI"), QStringLiteral("AM040B"),
                             QStringLiteral("AM040-B:Prevision N°"), kImage);
}

void TFAM040A::btDelClick()
{
    // The rows shown come from the view V_GEN_CONS_PREVI, while the delete names the table
    // GEN_CONS_PREVI.
    planning::deleteCurrentRow(*this, DeleteQuestion, QStringLiteral("GEN_CONS_PREVI"), QStringLiteral("NUM_PREVI"));
}
