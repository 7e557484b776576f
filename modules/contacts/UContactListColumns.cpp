/*
 * Turns a column table into grid columns, builds the select that feeds a contact list, opens
 * contact cards and draws a contact's icon. The functions are static and share no state: the grid,
 * the rows and the painter belong to the caller. Cards go through the main window held by the form
 * environment; while it is null, a request to open one does nothing.
 */
#include "modules/contacts/UContactListColumns.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/sql_quoting.h"
#include "platform/ui/menu_images.h"

#include <QIcon>
#include <QPainter>

void TContactListColumns::addOne(TBMDBGrid* grid, const TContactListColumn& column)
{
    TDBGColumn* added = grid->Columns().Add();
    added->setFieldName(QLatin1String(column.field));
    added->Title()->SetCaption(QString::fromUtf8(column.title));
    if (column.width > 0)
        added->SetWidth(column.width);
}

// A negative activite means no filter. Zero and above are taken as a type to filter on, so 0 does
// not ask for the whole list.
QStringList TContactListColumns::statement(const QString& view, int activite)
{
    const QString quoted = db::quoteIdentifier(view);
    if (activite < 0)
        return {QStringLiteral("select *"), QStringLiteral("from ") + quoted, QStringLiteral("order by NOM_ADR")};
    return {QStringLiteral("select distinct *"),
            QStringLiteral("from ") + quoted,
            QStringLiteral("inner join v_lia_adr_activite"),
            QStringLiteral("on %1.num_adr=v_lia_adr_activite.num_adr_lia and "
                           "%1.SOCIETE_ADR=v_lia_adr_activite.SOCIETE_ADR_LIA")
                .arg(quoted),
            QStringLiteral("where v_lia_adr_activite.num_activite=") + QString::number(activite),
            QStringLiteral("Order by NOM_ADR")};
}

void TContactListColumns::openCard(db::DataSet& rows, TFMainLstData* list)
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !rows.active() || rows.isEmpty())
        return;
    main->CreateUAM009C(rows.fieldByName(QStringLiteral("NUM_ADR"))->asInteger(),
                        rows.fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(), list,
                        rows.fieldByName(QStringLiteral("NOM_ADR"))->asString(), 0);
}

void TContactListColumns::openNewCard(int kind, TFMainLstData* list)
{
    // The number -1 stands for a contact that does not exist yet, and kind takes the place where
    // openCard passes SOCIETE_ADR.
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(-1, kind, list, QStringLiteral("Nouveau"), 0);
}

void TContactListColumns::paintKindIcon(QPainter& canvas, const QRect& rect, int image, int dy)
{
    // The side shrinks with the height left under dy: 20 high with dy 2 gives 16, 12 high gives
    // 10, and nothing is drawn once dy reaches the height.
    const int side = qMin(16, rect.height() - dy);
    if (side <= 0)
        return;
    const QRect place(rect.x() + (rect.width() - side) / 2, rect.y() + dy, side, side);
    ui::MenuImages::instance().icon(image).paint(&canvas, place);
}
