/*
 * Lists the rows of V_GEN_RESSOURCE in a read-only grid and leads from there to the record window,
 * a deletion or a report. The constructor fixes the query, the columns and the drawing of the flag
 * cells; FormShow then applies the user's rights and finds the folder of report templates. Opening
 * and adding go through the main window's CreateUAM038B, with the resource's number or -1. Detail,
 * deletion and reports work on the current row of QData and do nothing when there is none.
 */
#include "modules/planning/UAM038A.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UListRowDelete.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportFolder.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QFileDialog>
#include <QIcon>
#include <QPainter>
#include <QToolButton>

namespace {

const std::pair<const char*, const char*> Columns[] = {
    {"NUM_RES", "N°RUO"},
    {"LIB_TYPE_RES", "Type"},
    {"LIBELLE_RES", "Libellé"},
    {"RESERVATION_RES", "Validation"},
    {"DATE_DEB_RES", "Mise en service"},
    {"DATE_FIN_RES", "Fin de Service"},
    {"FULL_NOM_RESP_RES", "Responsable"},
    {"RESA_RESP_ALERT_RES", "Alerte Resp."},
    {"RESA_RESP_VALID_RES", "Validation Resp."},
    {"NOM_ANTENNE_RES", "Site d'affectation"},
    {"OBS_RES", "Observation"},
};

// Sorted on TYPE_RES, the stored type, not on the LIB_TYPE_RES text shown, so the types need not
// appear in alphabetical order; labels are sorted within each type.
const QStringList kSelect{QStringLiteral("select *"), QStringLiteral("from V_GEN_RESSOURCE"),
                          QStringLiteral("order by TYPE_RES,LIBELLE_RES")};

QString fieldText(db::Query* query, const char* name)
{
    return query->fieldByName(QLatin1String(name))->asString();
}

} // namespace

TFAM038A::TFAM038A(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(kSelect);
    QData->setKeyFields(QStringLiteral("NUM_RES"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridData->SetReadOnly(true);
    // Cells of other fields are left alone here. A flag cell is filled with the palette's base
    // colour whatever its state, since the state argument is not used.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid* grid, QPainter& canvas, const QRect& rect, int,
                                        TDBGColumn* column, TCustomMDBGrid::DrawState) {
        if (isFlagColumn(column->FieldName()))
            drawFlag(canvas, rect, QData->fieldByName(column->FieldName())->value(),
                     grid->palette().color(QPalette::Base));
    };
    // A resource another user is editing refuses its deletion at once
    // rather than freezing the list until that user is done.
    trDelete->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    // "Plus d'états ..." is the list's own: the resource's number and label
    // name the report, which the generic chooser would not.
    for (const QString& name : {QStringLiteral("btEtat"), QStringLiteral("popEtat")})
        if (QAction* more = menuAction(name)) {
            // Links already made from this action to the form are cut first, or one click would
            // also run what they call.
            disconnect(more, &QAction::triggered, this, nullptr);
            connect(more, &QAction::triggered, this, [this] { btEtatClick(); });
        }
}

bool TFAM038A::isFlagColumn(const QString& field)
{
    return field == QLatin1String("RESERVATION_RES") || field == QLatin1String("RESA_RESP_ALERT_RES")
        || field == QLatin1String("RESA_RESP_VALID_RES");
}

int TFAM038A::flagImage(const QVariant& value)
{
    // Exactly 1 counts as set: 0, 2, null and text that is no number all give the clear picture.
    return !value.isNull() && value.isValid() && value.toInt() == 1 ? kFlagSet : kFlagClear;
}

void TFAM038A::drawFlag(QPainter& canvas, const QRect& rect, const QVariant& value, const QColor& background)
{
    canvas.fillRect(rect, background);
    // The side is at most 16 pixels and shrinks to keep the one-pixel gap at the top: a cell 20
    // high gives 16, one 12 high gives 11, and one 1 high gives 0, where nothing is drawn. In a
    // cell 50 wide, a side of 16 starts 17 pixels in.
    const int side = qMin(16, rect.height() - 1);
    if (side <= 0)
        return;
    ui::MenuImages::instance()
        .icon(flagImage(value))
        .paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top() + 1, side, side));
}

void TFAM038A::ApplyModules()
{
    TFMainLstData::ApplyModules();
    // Resources belong to no follow-up type.
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM038A::FormShow()
{
    TFMainLstData::FormShow();
    const TMainWindowInterface::EtatPath folder = TReportFolder::getEtatPath(QStringLiteral("TFAM038A"));
    ReportPath = folder.ReportPath;
    ParamName = QStringLiteral("V_NUM_RESSOURCE");
    ParamFieldName = QStringLiteral("NUM_RES");
    TFormServices* s = TFormKit::services();
    // Deleting needs level 3 on FIC_RESSOURCE, adding level 2 and seeing the panel level 1.
    // Without services all three tests fail, so both buttons are disabled and the panel is hidden.
    btDel->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 3));
    btAdd->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 2));
    panForm->setVisible(s && s->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 1));
}

void TFAM038A::btAddClick()
{
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM038B(-1, this, NewCaption, false);
}

void TFAM038A::btDetailClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM038B(QData->fieldByName(QStringLiteral("NUM_RES"))->asInteger(), this,
                            fieldText(QData, "LIBELLE_RES"), false);
}

void TFAM038A::btDelClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    try {
        // The list reads a view, so the deletion names the table GEN_RESSOURCE; NUM_RES identifies
        // the row in both.
        DeleteListRow(*this, QStringLiteral("GEN_RESSOURCE"), QStringLiteral("NUM_RES"),
                      QData->fieldByName(QStringLiteral("NUM_RES"))->value());
    } catch (const db::DatabaseError&) {
        // Rolled back already; what the list shows is read again before the
        // error reaches the user.
        RefreshData();
        throw;
    }
}

void TFAM038A::btEtatClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    // The dialog starts in ReportPath, which FormShow sets; cancelling returns an empty name and
    // no report runs.
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), ReportPath, TReportWindowMenus::templateFilter());
    if (!chosen.isEmpty())
        runChosenReport(chosen);
}

void TFAM038A::runChosenReport(const QString& templateFile)
{
    // Needs a current row, which btEtatClick has checked. The number serves twice, as the report's
    // parameter and in its identifier: resource 12 gives "Ressource_12" and V_NUM_RESSOURCE = 12.
    const QString number = fieldText(QData, "NUM_RES");
    TReportDispatch::instance().runner().CreateReport(
        reportId(number), templateFile, reportCaption(fieldText(QData, "LIBELLE_RES")),
        QStringLiteral("V_NUM_RESSOURCE"), number, QString(), QString(), QString(), false, nullptr, false);
}
