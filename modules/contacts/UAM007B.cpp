/*
 * Shows the stored scripts in a read-only grid and opens the chosen one in a modal editor. The
 * query reads in a transaction of its own, which is ended before each new reading so that the list
 * picks up what the editor committed in its separate transaction. Two of the grid's columns are
 * calculated fields added to the query, one for the level's wording and one as a place to draw the
 * picture. Closing the window ends the reading too.
 */
#include "modules/contacts/UAM007B.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UAM007A.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A grid column whose width is given in characters, so that it follows the grid's font.
struct ScriptColumn {
    const char* field;
    const char* title;
    int characters;
};

// ICONE and NIVEAU are the calculated fields added in buildData, so their names must match there.
// The others come from the query.
const ScriptColumn kScriptColumns[] = {
    {"ICONE", "", 3},
    {"NOM_SCR", "Nom", 24},
    {"LIBELLE_SCR", "Libellé", 36},
    {"NIVEAU", "Niveau", 26},
};

const QStringList kApplyingScripts{QStringLiteral("select * from V_REF_SCRIPT"),
                                   QStringLiteral("order by NOM_SCR, PELMOR_SCR")};
// A name can occur here at several levels, and the second sort key gives those rows a fixed order.
const QStringList kEveryScript{QStringLiteral("select * from REF_SCRIPT"),
                               QStringLiteral("order by NOM_SCR, PELMOR_SCR")};

} // namespace

TFAM007B::TFAM007B(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM007B"));
    setWindowTitle(QStringLiteral("Choix du Script à éditer"));
    // Comes before buildGrid, which attaches the grid to the data source made here.
    buildData();

    const TFormKit kit(this);
    lbEntete = kit.label(this, QStringLiteral("lbEntete"), HeaderText);
    buildGrid();
    // The edit picture of the list windows.
    btEditer = kit.button(this, QStringLiteral("btEditer"), QStringLiteral("Editer"), 66);
    btVoirTout = kit.button(this, QStringLiteral("btVoirTout"),
                            QStringLiteral("Voir tous les scripts de la base de données"), TFormKit::kNoImage);
    btVoirTout->setVisible(false);
    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Fermer"), 121);
    connect(btEditer, &QPushButton::clicked, this, [this] { btEditerClick(); });
    connect(btVoirTout, &QPushButton::clicked, this, [this] { btVoirToutClick(); });
    connect(btFermer, &QPushButton::clicked, this, [this] { reject(); });

    auto* commands = new QHBoxLayout;
    commands->addWidget(btEditer);
    commands->addWidget(btVoirTout);
    commands->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbEntete);
    layout->addWidget(dbgScripts, 1);
    layout->addLayout(commands);
    layout->addLayout(TFormKit::buttonRow({btFermer}));
    resize(640, 420);
}

TFAM007B::~TFAM007B() = default;

void TFAM007B::buildData()
{
    const TFormKit kit(this);
    trScripts = kit.transaction(QStringLiteral("trScripts"));
    QScripts = kit.query(QStringLiteral("QScripts"), trScripts);
    QScripts->setSql(kApplyingScripts);
    QScripts->setReadOnly(true);
    // Never given a value: it exists so that the grid has a column in which to paint the picture.
    QScripts->addField(QStringLiteral("ICONE"), db::FieldType::String, 1, db::FieldKind::Calculated);
    QScripts->addField(QStringLiteral("NIVEAU"), db::FieldType::String, 60, db::FieldKind::Calculated);
    // Works out the wording for each row from its level, with the function the editor uses for its
    // own level box.
    QScripts->events.onCalcFields = [](db::DataSet& scripts) {
        scripts.fieldByName(QStringLiteral("NIVEAU"))
            ->setValue(TFAM007A::LevelText(scripts.fieldByName(QStringLiteral("PELMOR_SCR"))->asString()));
    };
    DSScripts = kit.dataSource(QStringLiteral("DSScripts"), QScripts);
}

void TFAM007B::buildGrid()
{
    dbgScripts = own(new TBMDBGrid(this));
    dbgScripts->setObjectName(QStringLiteral("dbgScripts"));
    TDBGridOptions options = dbgScripts->Options();
    // Without cell editing and with whole rows selected, a double click is free to open the
    // script.
    options -= dgEditing;
    options += dgRowSelect;
    dbgScripts->SetOptions(options);
    dbgScripts->SetReadOnly(true);
    for (const ScriptColumn& column : kScriptColumns) {
        TDBGColumn* added = dbgScripts->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        // Titles hold accented letters and are read as UTF-8, whereas field names are plain ASCII.
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        // With digits 7 pixels wide, the 24 characters of "Nom" give 24 * 7 + 4 = 172 pixels.
        added->SetWidth(dbgScripts->fontMetrics().horizontalAdvance(u'0') * column.characters + 4);
    }
    // Every row carries the script picture, centred in the first column. The
    // cell keeps the column's own colour on the selected row too: the
    // theme's dark strokes vanish into the selection's colour.
    dbgScripts->OnDrawColumnCell = [](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                      TCustomMDBGrid::DrawState) {
        // The other columns keep the grid's own drawing.
        if (column->FieldName() != QLatin1String("ICONE"))
            return;
        canvas.fillRect(rect, column->Color());
        ui::MenuImages::instance().icon(ScriptImage).paint(&canvas, rect, Qt::AlignCenter);
    };
    dbgScripts->OnDblClick = [this](TCustomMDBGrid*) { btEditerClick(); };
    dbgScripts->SetDataSource(DSScripts);
}

void TFAM007B::FormShow()
{
    reopen();
}

// The query is read-only, so the commit writes nothing and merely ends the reading. With no
// transaction running this does nothing, so it can be called at any time.
void TFAM007B::endReading()
{
    if (trScripts->active())
        trScripts->commit();
}

// Ending the old transaction first makes the query read in a new one, where rows saved or deleted
// by the editor show.
void TFAM007B::reopen()
{
    endReading();
    QScripts->open();
}

void TFAM007B::btEditerClick()
{
    if (!QScripts->active() || QScripts->isEmpty())
        return;
    // Both values are copied out now, because the name is needed again after the list has been
    // reread and its position lost.
    const QString name = QScripts->fieldByName(QStringLiteral("NOM_SCR"))->asString();
    const QString level = QScripts->fieldByName(QStringLiteral("PELMOR_SCR"))->asString();
    {
        // The inner block destroys the editor, along with its query and transaction, before the
        // list is read again.
        TFAM007A editor(this);
        editor.ShowScript(name, level);
        editor.exec();
    }
    reopen();
    // Searched by name alone, since the level may have changed meanwhile: after a departmental
    // copy, the row that was "ALL" can come back as "075".
    QScripts->locate(QStringLiteral("NOM_SCR"), name);
}

void TFAM007B::btVoirToutClick()
{
    endReading();
    // The statement stays in place, so a later reopen, such as the one after editing, goes on
    // showing every level.
    QScripts->setSql(kEveryScript);
    QScripts->open();
}

// Ends the reading before the base class closes the dialog, whatever the result.
void TFAM007B::done(int result)
{
    endReading();
    TRUOForm::done(result);
}
