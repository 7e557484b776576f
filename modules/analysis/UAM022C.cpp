/*
 * Runs the stored statement of one analysis axis, shows its rows in a list and a cube, and keeps
 * cube layouts as rows of STAT_CUBE_DEF. BuildData fetches the axis SQL, opens it in QData and
 * recreates the grid columns; BuildSchema looks up a saved definition, calls BuildData for its
 * axis and then applies its layout. The menu handlers work on m_numAxe and m_numCubeDef, where -1
 * means none, so a builder has to run before they have anything to act on. Axes, definitions and
 * list rows are read under separate transactions.
 */
#include "modules/analysis/UAM022C.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/USqlClauseScanner.h"
#include "core/framework/UStoredSelect.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/analysis/AxisQuery.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/layout_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

namespace {

// Columns handed to upCubeDef for its statements on STAT_CUBE_DEF: the generated key and the three
// values AjouterClick fills in.
const QString kCubeDefColumns[] = {QStringLiteral("NUM_CUBE_DEF"), QStringLiteral("NUM_CUBE_AXE_DEF"),
                                   QStringLiteral("LIB_CUBE_DEF"), QStringLiteral("SCHEMA_CUBE_DEF")};

// Counts nothing but an explicit Yes as agreement.
bool confirmed(const QString& question)
{
    return ui::messages().show(ui::MessageKind::Confirmation, question, ui::MessageButtons::YesNo)
        == ui::MessageAnswer::Yes;
}

} // namespace

TFAM022C::TFAM022C(QWidget* parent) : TFMainLstData(parent)
{
    const TFormKit kit(this);
    // Searches filter the axis result by its column aliases.
    UseAliases = true;
    trAxe = kit.transaction(QStringLiteral("trAxe"));
    QAxe = kit.query(QStringLiteral("QAxe"), trAxe);
    QAxe->setSql(QStringLiteral("select * from STAT_CUBE_AXE where NUM_AXE = :NUM_AXE"));
    trCubeDef = kit.transaction(QStringLiteral("trCubeDef"));
    QCubeDef = kit.query(QStringLiteral("QCubeDef"), trCubeDef);
    QCubeDef->setSql(QStringLiteral("select * from STAT_CUBE_DEF"));
    QCubeDef->setKeyFields(QStringLiteral("NUM_CUBE_DEF"));
    // The number is drawn when a row is appended, so AjouterClick never sets it and can read it
    // back after the post.
    QCubeDef->setGenerator(QStringLiteral("NUM_CUBE_DEF"), QStringLiteral("INC_NUM_CUBE_DEF"),
                           db::GeneratorMode::OnNewRecord);
    upCubeDef = kit.updateSql(QStringLiteral("upCubeDef"));
    upCubeDef->setTableStatements(QStringLiteral("STAT_CUBE_DEF"), {QStringLiteral("NUM_CUBE_DEF")},
                                  QStringList(std::begin(kCubeDefColumns), std::end(kCubeDefColumns)));
    QCubeDef->setUpdateObject(upCubeDef);

    // The list runs axis SQL: read-only, and prepared by the guard before each
    // opening, searches and sorts included.
    trData->setParams(analysis::AxisQuery::readOnlyParams());
    QData->setReadOnly(true);
    m_guard = new analysis::AxisQuery(trData->database(), this);
    // The handler already installed is kept and called after the guard's check; assigning
    // beforeOpen alone would drop it. The SQL text is read at opening time, so the guard sees the
    // statement as it stands then.
    auto listBeforeOpen = QData->events.beforeOpen;
    QData->events.beforeOpen = [this, listBeforeOpen](db::DataSet& dataSet) {
        m_guard->check(QData->sqlText());
        if (listBeforeOpen)
            listBeforeOpen(dataSet);
    };

    popModele = own(new QMenu(this));
    popModele->setObjectName(QStringLiteral("popModele"));
    acAjouter =
        TFormKit::menuEntry(popModele, QStringLiteral("acAjouter"), QStringLiteral("Ajouter au menu \"Analyse\""));
    acRemplacer =
        TFormKit::menuEntry(popModele, QStringLiteral("acRemplacer"), QStringLiteral("Enregister et remplacer"));
    acSupprimer = TFormKit::menuEntry(popModele, QStringLiteral("acSupprimer"), QStringLiteral("Supprimer du menu"));
    acRecharger = TFormKit::menuEntry(popModele, QStringLiteral("acRecharger"), QStringLiteral("Recharger"));
    connect(acAjouter, &QAction::triggered, this, [this] { AjouterClick(); });
    connect(acRemplacer, &QAction::triggered, this, [this] { RemplacerClick(); });
    connect(acSupprimer, &QAction::triggered, this, [this] { SupprimerClick(); });
    connect(acRecharger, &QAction::triggered, this, [this] { RechargerClick(); });
    connect(popModele, &QMenu::aboutToShow, this, [this] { syncModelMenu(); });

    btModele = kit.toolButton(ToolBar1, QStringLiteral("btModele"), QStringLiteral("Modèle d'analyse..."), 158);
    btModele->setMenu(popModele);
    btModele->setPopupMode(QToolButton::InstantPopup);
    // The window's own tools button replaces the inherited one, with the same menu.
    btOutils = kit.toolButton(ToolBar1, QStringLiteral("btOutils"), QStringLiteral("Outils..."), 13);
    btOutils->setToolTip(QStringLiteral("Exporter..."));
    btOutils->setMenu(popTool);
    btOutils->setPopupMode(QToolButton::InstantPopup);
    setToolVisible(btTool, false);
    for (QToolButton* button : {btAdd, btDel, btDetail})
        setToolVisible(button, false);
    syncModelMenu();
}

TFAM022C::~TFAM022C() = default;

// Null when Cube is unset or is another kind of widget; callers that can run in that state test
// for it.
TfrmCube* TFAM022C::cubeFrame() const
{
    return dynamic_cast<TfrmCube*>(Cube);
}

// Replaces the list's statement, columns and cube data with those of the axis. m_numAxe is set
// first, because AjouterClick files new definitions under it.
void TFAM022C::BuildData(int mNumAxe)
{
    m_numAxe = mNumAxe;
    syncModelMenu();
    QAxe->close();
    QAxe->setParam(QStringLiteral("NUM_AXE"), mNumAxe);
    QAxe->open();
    // An unknown axis gives an empty statement, which the guard refuses.
    const QString sql = QAxe->isEmpty() ? QString() : QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString();
    QData->close();
    // The old columns name fields of the previous axis, which the new statement may not return, so
    // they go before it is set.
    gridData->Columns().Clear();
    QData->setSql(QStringList{sql});
    SQLAliases = sql;
    // The statement is already copied into sql, so the axis transaction can end before the list
    // opens.
    if (trAxe->active())
        trAxe->commit();
    QData->open();
    TDBGGridColumns& columns = gridData->Columns();
    columns.Clear();
    // The fields are known once the statement is open, hence one column per result field is added
    // here and none is fixed in advance.
    for (db::Field* field : QData->fields()) {
        TDBGColumn* column = columns.Add();
        column->setFieldName(field->fieldName());
        column->Title()->setTitleButton(true);
    }
    QAction* analysis = menuAction(QStringLiteral("Analyserlesdonnes1"));
    {
        // Checking the entry would otherwise fire its handler; the cube is shown by the direct
        // call below instead.
        const QSignalBlocker quiet(analysis);
        analysis->setChecked(true);
    }
    ShowCube(true);
}

// On true, QCubeDef stands on the wanted row, which callers read, edit or remove straight away. A
// number of -1 gives false without a search.
bool TFAM022C::findCubeDef(int number)
{
    // Read again, so that the definitions other users saved are found.
    if (trCubeDef->active())
        trCubeDef->commit();
    QCubeDef->open();
    return number != -1 && QCubeDef->locate(QStringLiteral("NUM_CUBE_DEF"), number);
}

// Also runs when the user declined or the row was not found; it then just ends the reading
// transaction and refreshes the menu.
void TFAM022C::commitCubeDefs()
{
    if (trCubeDef->active())
        trCubeDef->commit();
    syncModelMenu();
}

// Opens a saved definition: its axis first, then its layout on the loaded cube. The number becomes
// current even if the row is not found, in which case the list and cube stay as they were.
void TFAM022C::BuildSchema(int mNumCubeDef)
{
    m_numCubeDef = mNumCubeDef;
    syncModelMenu();
    if (!findCubeDef(mNumCubeDef))
        return;
    const int axis = QCubeDef->fieldByName(QStringLiteral("NUM_CUBE_AXE_DEF"))->asInteger();
    const QString layout = QCubeDef->fieldByName(QStringLiteral("SCHEMA_CUBE_DEF"))->asString();
    BuildData(axis);
    TfrmCube* frame = cubeFrame();
    if (!frame)
        return;
    gridData->hide();
    if (CubeGraph)
        CubeGraph->hide();
    frame->show();
    frame->LoadDataCube(CubeQuery);
    btCube->setChecked(true);
    loadLayout(layout);
}

// Needs a non-null cubeFrame(), which BuildSchema has checked. Only a LayoutError is absorbed
// here; other exceptions reach the caller.
void TFAM022C::loadLayout(const QString& text)
{
    TfrmCube* frame = cubeFrame();
    try {
        frame->loadLayoutText(text);
    } catch (const cube::LayoutError&) {
        // Never a half-applied slice: the cube starts again from its default layout.
        frame->applyDefaultLayout();
        ui::messages().warning(SchemaLoadError);
    }
}

void TFAM022C::AjouterClick()
{
    if (!confirmed(QStringLiteral("Ajouter le schéma actuel en accès rapide dans RUO ?")))
        return;
    // When the prompt returns no name, the definition is still saved, under DefaultName.
    const QString name =
        ui::messages()
            .input(QStringLiteral("Ajouter le schéma actuel sous..."), QStringLiteral("Nom"), DefaultName)
            .value_or(DefaultName);
    if (!QCubeDef->active())
        QCubeDef->open();
    QCubeDef->append();
    QCubeDef->fieldByName(QStringLiteral("LIB_CUBE_DEF"))->setValue(name);
    QCubeDef->fieldByName(QStringLiteral("NUM_CUBE_AXE_DEF"))->setValue(m_numAxe);
    TfrmCube* frame = cubeFrame();
    // Without a cube frame an empty layout is stored.
    QCubeDef->fieldByName(QStringLiteral("SCHEMA_CUBE_DEF"))->setValue(frame ? frame->layoutText() : QString());
    QCubeDef->post();
    // The new definition becomes the current one before commitCubeDefs refreshes the menu, so that
    // replacing and deleting are enabled for it at once.
    m_numCubeDef = QCubeDef->fieldByName(QStringLiteral("NUM_CUBE_DEF"))->asInteger();
    commitCubeDefs();
}

// Overwrites the layout alone; the label and the axis number of the row are kept. A row that no
// longer exists is passed over without a message.
void TFAM022C::RemplacerClick()
{
    if (m_numCubeDef == -1)
        return;
    if (findCubeDef(m_numCubeDef)) {
        const QString label = QCubeDef->fieldByName(QStringLiteral("LIB_CUBE_DEF"))->asString();
        if (confirmed(QStringLiteral("Enregister et remplacer le schéma \"") + label + QStringLiteral("\" ?"))) {
            TfrmCube* frame = cubeFrame();
            QCubeDef->edit();
            QCubeDef->fieldByName(QStringLiteral("SCHEMA_CUBE_DEF"))->setValue(frame ? frame->layoutText() : QString());
            QCubeDef->post();
        }
    }
    commitCubeDefs();
}

void TFAM022C::SupprimerClick()
{
    if (m_numCubeDef == -1)
        return;
    if (findCubeDef(m_numCubeDef)) {
        const QString label = QCubeDef->fieldByName(QStringLiteral("LIB_CUBE_DEF"))->asString();
        if (confirmed(QStringLiteral("Supprimer le schéma \"") + label + QStringLiteral("\" du menu Tamro ?")))
            QCubeDef->remove();
    }
    // The number stays current: later actions on it find nothing.
    commitCubeDefs();
}

// Rebuilds from the stored row, so rearrangements of the cube not saved since are lost.
void TFAM022C::RechargerClick()
{
    if (m_numCubeDef != -1)
        BuildSchema(m_numCubeDef);
}

// Called after each change of either number and whenever the menu opens. acRecharger is left
// enabled, since its handler ignores -1 itself.
void TFAM022C::syncModelMenu()
{
    const bool current = m_numCubeDef != -1;
    // Before an axis is shown there is no cube to keep (and no axis to keep it under).
    acAjouter->setEnabled(m_numAxe != -1);
    acRemplacer->setEnabled(current);
    acSupprimer->setEnabled(current);
}

// Cuts from the end backwards, so that the last step finds just the condition after WHERE. "select
// A from T where A > 1 group by A order by A" loses its ORDER BY, then its GROUP BY with any
// HAVING behind it, and gives " A > 1 ".
QString TFAM022C::whereOf(const QString& mSQL)
{
    // The clause scanner skips literals, quoted names, comments and
    // sub-selects, where a plain text search would cut in the wrong place.
    QString text = mSQL;
    const int order = TSqlClauseScanner::findOrderBy(text);
    if (order >= 0)
        text.truncate(order);
    const int group = TSqlClauseScanner::findKeywords(text, QStringLiteral("GROUP BY"));
    if (group >= 0)
        text.truncate(group);
    const int where = TSqlClauseScanner::findWhere(text);
    if (where < 0)
        return {};
    // 5 is the length of WHERE; the spaces around the condition are kept.
    return text.mid(where + 5);
}

// Leaves WhereClause empty when the statement has no outer WHERE.
void TFAM022C::ExtractWhere(const QString& mSQL)
{
    WhereClause.clear();
    WhereClause = whereOf(mSQL);
}
