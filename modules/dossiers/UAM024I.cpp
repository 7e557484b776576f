/*
 * Shows a read-only list of documents taken from one database view and opens the record the
 * current row is linked to. The constructor sets up columns, grid options, query, icon drawing and
 * size label; SetParam then titles the toolbar and measures the document folder on disk, so the
 * total shown does not come from the listed rows. A detail click reads LINK_DOC on the current
 * row, and opensFor turns it into the form to open.
 */
#include "modules/dossiers/UAM024I.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const struct {
    const char* field;
    const char* title;
    int width;
} kColumns[] = {
    {"NUM_DOC", "N°RUO", 55},
    {"EXT_DOC", "Type", 40},
    {"LIBELLE_DOC", "Nom du fichier", 220},
    {"DATE_DOC", "Date", 110},
    {"OBS_DOC", "Observation", 200},
    {"NUM_SUIVI_DOC", "N°Suivi", 55},
    {"LIB_ACT_DOC", "Suivi", 140},
    {"NUM_INDIV_DOC", "N° Indiv.", 60},
    {"NOM_INDIV_DOC", "Individus", 200},
    {"LIB_LINK_DOC", "Liens", 60},
};

} // namespace

TFAM024I::TFAM024I(QWidget* parent) : TFMainLstData(parent)
{
    // The date column shows the time to the second: at least as wide as that
    // in the grid's own font, which is wider than the one the widths were made for.
    const int dateTimeWidth = gridData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 10;
    // Columns are added in table order, which is the order of the grid. Only DATE_DOC may end up
    // wider than its table entry.
    for (const auto& column : kColumns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        const bool date = qstrcmp(column.field, "DATE_DOC") == 0;
        added->SetWidth(date ? std::max(column.width, dateTimeWidth) : column.width);
    }
    // With editing off and whole rows selected, a click picks a document, and btDetailClick works
    // from that row.
    TDBGridOptions options = gridData->Options();
    options -= dgEditing;
    options += dgRowSelect;
    options += dgAlwaysShowSelection;
    gridData->SetOptions(options);
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    setToolVisible(btClose, false);
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_SUIVI_CONS_DOC"),
                              QStringLiteral("order by LIBELLE_DOC")});

    // Only EXT_DOC is drawn here. The fill comes before the checks, so it covers any text already
    // in the cell, and a row without an extension ends up blank. The value comes from QData, which
    // must therefore stand on the row being drawn.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName().compare(QLatin1String("EXT_DOC"), Qt::CaseInsensitive) != 0)
            return;
        canvas.fillRect(rect, column->Color());
        const QString extension = QData->fieldByName(QStringLiteral("EXT_DOC"))->asString();
        TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
        if (extension.isEmpty() || !main)
            return;
        QString typeName;
        const QIcon icon = main->systemIcon(main->GetIconIndex(extension, 0, typeName));
        // The icon is at most 16 pixels and never taller than the row. In a cell 40 wide and 20
        // high it is 16 pixels, starting 12 from the left edge.
        const int side = qMin(16, rect.height());
        icon.paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
    };

    // This runs before lbSize is created, so ApplyModules must not touch the label.
    TFAM024I::ApplyModules();
    lbSize = own(new QLabel(QStringLiteral("  0 Mo"), panForm));
    lbSize->setObjectName(QStringLiteral("lbSize"));
    if (auto* content = qobject_cast<QVBoxLayout*>(panForm->layout()))
        content->addWidget(lbSize);
}

TFAM024I::~TFAM024I() = default;

qint64 TFAM024I::folderSize(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return -1;
    // An empty folder gives 0, which keeps it distinct from the -1 of a missing one. Hidden files
    // count, symbolic links do not.
    qint64 total = 0;
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

QString TFAM024I::sizeText(qint64 bytes)
{
    // nearbyint rounds a half to the even number under the default rounding mode.
    const qint64 megabytes = bytes < 0 ? 0 : qint64(std::nearbyint(double(bytes) / 1048576.0));
    return u' ' + QString::number(megabytes) + QStringLiteral(" Mo");
}

TFAM024I::Opens TFAM024I::opensFor(int linkDoc)
{
    switch (linkDoc) {
    case 2: return Opens::FollowUp;
    case 1: return Opens::ContactCard;
    default: return Opens::Nothing;
    }
}

void TFAM024I::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                        bool DoRefreshData)
{
    TFMainLstData::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    ToolBarForm->setWindowTitle(QStringLiteral(" Index des documents"));
    // The name is appended as it stands, so resourcesFolder must end with a separator. The whole
    // tree is walked before SetParam returns.
    lbSize->setText(sizeText(folderSize(Session::current().resourcesFolder + QStringLiteral("Files/"))));
}

void TFAM024I::ApplyModules()
{
    // The base goes first so that nothing it shows can undo the hiding below.
    TFMainLstData::ApplyModules();
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM024I::btDetailClick()
{
    TFMainLstData::btDetailClick();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    // Without an open, non-empty list there is no current row to read the fields from.
    if (!main || !QData->active() || QData->isEmpty())
        return;
    switch (opensFor(QData->fieldByName(QStringLiteral("LINK_DOC"))->asInteger())) {
    case Opens::FollowUp:
        main->CreateUAM024F(QData->fieldByName(QStringLiteral("NUM_SUIVI_DOC"))->asInteger(), this, QString(), -1);
        break;
    case Opens::ContactCard:
        main->CreateUAM009C(QData->fieldByName(QStringLiteral("NUM_INDIV_DOC"))->asInteger(),
                            QData->fieldByName(QStringLiteral("EST_SOC_INDIV_DOC"))->asInteger(), this,
                            QData->fieldByName(QStringLiteral("NOM_INDIV_DOC"))->asString(), 0);
        break;
    case Opens::Nothing: break;
    }
}
