/*
 * Edits one stored script through a single editor widget shared by three tabs. ShowScript loads
 * the rows of a level and picks the script, ShowRow carries the current row to the widgets, and
 * StoreEditorText carries the typed text back to the row. Changes then wait in the query's update
 * cache until btEnregistrerClick posts, applies and commits them, in that order, while closing the
 * window drops them. The national or departmental level of the row decides which commands are
 * enabled.
 */
#include "modules/contacts/UAM007A.h"

#include "core/framework/Session.h"
#include "core/framework/UClassIndiv.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFsScript.h"
#include "core/framework/URuoScriptEditor.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The update and insert statements are both built from this list, so a column added here is
// written by both. PELMOR_SCR has to stay first: btCreerClick copies every column after it and
// sets the level itself.
const QStringList kScriptColumns{QStringLiteral("PELMOR_SCR"),  QStringLiteral("NOM_SCR"),
                                 QStringLiteral("LIBELLE_SCR"), QStringLiteral("SCRIPT_SCR"),
                                 QStringLiteral("EXEMPLE_SCR"), QStringLiteral("BASE_SCR")};

// Repeats the pattern once per column with %C replaced by its name. "%C = :%C" joined by ", "
// begins "PELMOR_SCR = :PELMOR_SCR, NOM_SCR = :NOM_SCR".
QString joined(const QString& pattern, const QString& separator)
{
    QStringList parts;
    for (const QString& column : kScriptColumns)
        parts << QString(pattern).replace(QStringLiteral("%C"), column);
    return parts.join(separator);
}

// The text each tab shows.
QString tabField(int tab)
{
    switch (tab) {
    case TFAM007A::TabBase: return QStringLiteral("BASE_SCR");
    case TFAM007A::TabExemple: return QStringLiteral("EXEMPLE_SCR");
    default: return QStringLiteral("SCRIPT_SCR");
    }
}

} // namespace

TFAM007A::TFAM007A(QWidget* parent)
    : TRUOForm(parent),
      m_loadFiles(std::make_unique<ui::CodeEditorFiles>(LoadFilter, QStringLiteral("pas"), this)),
      m_saveFiles(std::make_unique<ui::CodeEditorFiles>(SaveFilter, QStringLiteral("pas"), this)),
      m_testEngine(std::make_unique<script::Engine>())
{
    setObjectName(QStringLiteral("FAM007A"));
    setWindowTitle(QStringLiteral("Editeur de script : "));
    // The subfolder is appended as is, so resourcesFolder has to end with a separator.
    const QString scriptsFolder = Session::current().resourcesFolder + QStringLiteral("Scripts/");
    m_loadFiles->setFolder(scriptsFolder);
    m_saveFiles->setFolder(scriptsFolder);
    // The handlers set in here call ShowRow, which touches widgets created further down, so the
    // query must not be opened before the constructor has finished.
    buildData();

    const TFormKit kit(this);
    lbEntete = kit.label(this, QStringLiteral("lbEntete"), HeaderText);
    btCreer = kit.button(this, QStringLiteral("btCreer"), QStringLiteral("Créer un script départemental"),
                         TFormKit::kNoImage);
    btSupprimer = kit.button(this, QStringLiteral("btSupprimer"), QStringLiteral("Supprimer le script départemental"),
                             TFormKit::kNoImage);
    btEnregistrer =
        kit.button(this, QStringLiteral("btEnregistrer"), QStringLiteral("Enregistrer dans RUO "), TFormKit::kNoImage);
    edNiveau = own(new QLineEdit(this));
    edNiveau->setObjectName(QStringLiteral("edNiveau"));
    edNiveau->setReadOnly(true);
    connect(btCreer, &QPushButton::clicked, this, [this] { btCreerClick(); });
    connect(btSupprimer, &QPushButton::clicked, this, [this] { btSupprimerClick(); });
    connect(btEnregistrer, &QPushButton::clicked, this, [this] { btEnregistrerClick(); });

    buildTools();
    MemoScript = own(new ui::CodeEditor(this));
    MemoScript->setObjectName(QStringLiteral("MemoScript"));
    MemoScript->setLanguage(ui::CodeEditor::Language::Pascal);
    tcScript = own(new QTabBar(this));
    tcScript->setObjectName(QStringLiteral("tcScript"));
    tcScript->setShape(QTabBar::RoundedSouth);
    tcScript->addTab(QStringLiteral("Script à éxecuter"));
    tcScript->addTab(QStringLiteral("Base"));
    tcScript->addTab(QStringLiteral("Exemple"));
    // Connected after the tabs are added, because a QTabBar already emits currentChanged for its
    // first tab.
    connect(tcScript, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Fermer"), 121);
    connect(btFermer, &QPushButton::clicked, this, [this] { reject(); });

    auto* commands = new QHBoxLayout;
    commands->addWidget(btCreer);
    commands->addWidget(btSupprimer);
    commands->addWidget(btEnregistrer);
    commands->addStretch(1);
    commands->addWidget(edNiveau);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbEntete);
    layout->addLayout(commands);
    layout->addWidget(tbScript);
    layout->addWidget(MemoScript, 1);
    layout->addWidget(tcScript);
    layout->addLayout(TFormKit::buttonRow({btFermer}));
    resize(820, 600);
    // No row is open yet, so this leaves the three commands disabled and the editor empty and
    // read-only until ShowScript is called.
    ShowRow();
}

TFAM007A::~TFAM007A() = default;

void TFAM007A::buildData()
{
    const TFormKit kit(this);
    trScript = kit.transaction(QStringLiteral("trScript"));
    QScript = kit.query(QStringLiteral("QScript"), trScript);
    QScript->setSql(QStringList{QStringLiteral("select * from REF_SCRIPT"), QStringLiteral("where PELMOR_SCR=:PPELMOR"),
                                QStringLiteral("order by NOM_SCR, PELMOR_SCR")});
    // A posted row stays in memory until applyUpdates sends it, which is what lets cancelUpdates
    // take back a copy or an edit without touching the database.
    QScript->setCachedUpdates(true);
    QScript->setKeyFields(QStringLiteral("PELMOR_SCR;NOM_SCR"));
    UpdScript = kit.updateSql(QStringLiteral("UpdScript"));
    // The set list writes both key columns too, so the row has to be found by the values it had
    // before the edit.
    const QString oldKey = QStringLiteral(" where PELMOR_SCR = :OLD_PELMOR_SCR and NOM_SCR = :OLD_NOM_SCR");
    UpdScript->setModifySQL(QStringLiteral("update REF_SCRIPT set ")
                            + joined(QStringLiteral("%C = :%C"), QStringLiteral(", ")) + oldKey);
    UpdScript->setInsertSQL(QStringLiteral("insert into REF_SCRIPT (") + kScriptColumns.join(u',')
                            + QStringLiteral(") values (") + joined(QStringLiteral(":%C"), QStringLiteral(",")) + u')');
    UpdScript->setDeleteSQL(QStringLiteral("delete from REF_SCRIPT") + oldKey);
    QScript->setUpdateObject(UpdScript);
    // Opening and moving both redraw, so the widgets follow the current row whichever method
    // changed it.
    TFormKit::addHandler(QScript->events.afterOpen, [this](db::DataSet&) { ShowRow(); });
    TFormKit::addHandler(QScript->events.afterScroll, [this](db::DataSet&) { ShowRow(); });
    DSScript = kit.dataSource(QStringLiteral("DSScript"), QScript);
}

void TFAM007A::buildTools()
{
    tbScript = own(new QToolBar(this));
    tbScript->setObjectName(QStringLiteral("tbScript"));
    const TFormKit kit(this);
    btCharger = kit.toolButton(tbScript, QStringLiteral("btCharger"), QString(), 39);
    btSauver = kit.toolButton(tbScript, QStringLiteral("btSauver"), QString(), 29);
    btCompiler = kit.toolButton(tbScript, QStringLiteral("btCompiler"), QString(), 48);
    btCharger->setToolTip(QStringLiteral("Charger un fichier script"));
    btSauver->setToolTip(QStringLiteral("Sauvegarder le script dans un fichier"));
    btCompiler->setToolTip(QStringLiteral("Compiler (tester la validité du script)"));
    connect(btCharger, &QToolButton::clicked, this, [this] { btChargerClick(); });
    connect(btSauver, &QToolButton::clicked, this, [this] { btSauverClick(); });
    connect(btCompiler, &QToolButton::clicked, this, [this] { btCompilerClick(); });
}

// The script list fills its level column from this as well, so a new wording shows in both
// windows. Level "075" gives "Script du département 075".
QString TFAM007A::LevelText(const QString& level)
{
    if (level == NationalLevel)
        return QStringLiteral("Script National");
    return QStringLiteral("Script du département ") + level;
}

bool TFAM007A::hasRow() const
{
    return QScript->active() && !QScript->isEmpty();
}

// An empty string stands for no row, which lets ShowRow read its fields without testing first.
QString TFAM007A::currentValue(const QString& field) const
{
    return hasRow() ? QScript->fieldByName(field)->asString() : QString();
}

void TFAM007A::ShowScript(const QString& ScriptName, const QString& mPELMOR)
{
    // Ends a transaction still running, with the loss of what it had not committed, before the
    // level is changed and the rows are read.
    if (trScript->active())
        trScript->rollback();
    QScript->setParam(QStringLiteral("PPELMOR"), mPELMOR);
    QScript->open();
    // Without the close, the editor would stay on some other script of the same level. Once
    // closed, hasRow is false and every command is disabled.
    if (!QScript->locate(QStringLiteral("NOM_SCR"), ScriptName))
        QScript->close();
    ShowRow();
}

void TFAM007A::ShowRow()
{
    const QString level = currentValue(QStringLiteral("PELMOR_SCR"));
    const bool national = level == NationalLevel;
    // A departmental row can be saved or deleted and a national one only copied. Without a row the
    // level is empty and so not national, which is why hasRow is tested as well.
    btEnregistrer->setEnabled(hasRow() && !national);
    btSupprimer->setEnabled(hasRow() && !national);
    btCreer->setEnabled(hasRow() && national);
    setWindowTitle(QStringLiteral("Editeur de script : ") + currentValue(QStringLiteral("NOM_SCR")));
    edNiveau->setText(hasRow() ? LevelText(level) : QString());

    // The level plays no part here: the text of a national script can be typed over and compiled,
    // though its save button stays disabled.
    const bool editable = m_shownTab == TabScript && hasRow();
    // Replaces whatever was typed, so text worth keeping must go through StoreEditorText before
    // ShowRow runs.
    MemoScript->loadText(currentValue(tabField(m_shownTab)));
    MemoScript->setReadOnly(!editable);
    MemoScript->setPaperColour(palette().color(editable ? QPalette::Base : QPalette::Button));
    tbScript->setEnabled(editable);
}

// True also when there was nothing to store, so callers can go on; false means that they must stop
// and leave the text in the editor.
bool TFAM007A::StoreEditorText()
{
    if (m_shownTab != TabScript || !hasRow())
        return true;
    const QString text = MemoScript->text();
    if (!TFRuoScriptEditor::CheckScriptLength(text))
        return false;
    db::Field* script = QScript->fieldByName(QStringLiteral("SCRIPT_SCR"));
    // Unchanged text leaves the row out of edit mode, so merely looking through the tabs creates
    // no pending update.
    if (script->asString() == text)
        return true;
    if (!QScript->isEditing())
        QScript->edit();
    script->setValue(text);
    return true;
}

void TFAM007A::tabChanged(int index)
{
    if (index == m_shownTab)
        return;
    if (!StoreEditorText()) {
        // Too long to keep: the user stays on the text to shorten it.
        const QSignalBlocker blocker(tcScript);
        tcScript->setCurrentIndex(m_shownTab);
        return;
    }
    // Changed only now: StoreEditorText needs the tab being left, ShowRow the tab being entered.
    m_shownTab = index;
    ShowRow();
}

void TFAM007A::btEnregistrerClick()
{
    if (!hasRow() || !StoreEditorText())
        return;
    // Post moves the edit into the cache, applyUpdates sends the cache through UpdScript and the
    // commit makes it permanent; none of the steps can change places.
    if (QScript->isEditing())
        QScript->post();
    // Tested apart from edit mode, because a copy made by btCreerClick is already posted and waits
    // in the cache.
    if (QScript->updatesPending())
        QScript->applyUpdates();
    // The retaining commit keeps the transaction going, so the user can continue on the same row.
    trScript->commitRetaining();
}

void TFAM007A::btCreerClick()
{
    if (!hasRow() || currentValue(QStringLiteral("PELMOR_SCR")) != NationalLevel)
        return;
    // Read before the cancels below. Edits that a tab change already stored in the national row
    // thus pass to the copy, while the national row itself loses them and is not updated.
    QStringList copied;
    for (const QString& column : kScriptColumns.mid(1))
        copied << currentValue(column);
    if (QScript->isEditing())
        QScript->cancel();
    QScript->cancelUpdates();
    QScript->append();
    // The level is "0" followed by the department code: code "75" gives "075".
    QScript->fieldByName(QStringLiteral("PELMOR_SCR"))
        ->setValue(QStringLiteral("0") + Session::current().departmentCode);
    // The copied values start at the second column, hence the shift by one: column 1, NOM_SCR,
    // takes copied value 0.
    for (int i = 1; i < kScriptColumns.size(); ++i)
        QScript->fieldByName(kScriptColumns.at(i))->setValue(copied.at(i - 1));
    // The copy goes to the cache only. It reaches the table through btEnregistrerClick and is lost
    // if the window closes first.
    QScript->post();
    // The fields were filled after append had moved to the new row, so the widgets need another
    // pass.
    ShowRow();
}

void TFAM007A::btSupprimerClick()
{
    if (!hasRow() || currentValue(QStringLiteral("PELMOR_SCR")) == NationalLevel)
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // Kept because the row is about to go, and the national script of the same name is shown in
    // its place.
    const QString name = currentValue(QStringLiteral("NOM_SCR"));
    if (QScript->isEditing())
        QScript->cancel();
    QScript->cancelUpdates();
    QScript->remove();
    QScript->applyUpdates();
    // A full commit this time, since ShowScript reads the national level from the start.
    trScript->commit();
    ShowScript(name, NationalLevel);
}

void TFAM007A::btCompilerClick()
{
    // Checks the text in the editor, saved or not, and never runs it. The engine is kept between
    // checks, so it is cleared first of what an earlier one left.
    script::Engine& engine = *m_testEngine;
    engine.clear();
    engine.setText(MemoScript->text());
    engine.setParent(&script::Unit::global());
    // Must be added before compiling, so that a script naming Exploitation can resolve it.
    engine.addObject(QStringLiteral("Exploitation"), TExploitation::create(script::Unit::global()));
    const bool compiled = engine.compile();
    // Taken before the clear below, which empties the engine the text comes from.
    const QString failure = compiled ? QString() : CompileErrorText(engine);
    engine.clear(); // the farm record goes with the check
    if (compiled)
        ui::messages().information(QStringLiteral("Compilation réussie"));
    else
        ui::messages().error(failure);
}

void TFAM007A::btChargerClick()
{
    // The disabled toolbar already prevents this on the other tabs; the test covers direct calls
    // of the method. Loaded text reaches the row only with the next StoreEditorText.
    if (m_shownTab == TabScript && hasRow())
        m_loadFiles->openInto(*MemoScript);
}

void TFAM007A::btSauverClick()
{
    if (m_shownTab == TabScript && hasRow())
        m_saveFiles->saveFrom(*MemoScript);
}

void TFAM007A::discardPending()
{
    // Cached changes go first, while the query is still open, and the transaction after them.
    if (QScript->active()) {
        if (QScript->isEditing())
            QScript->cancel();
        QScript->cancelUpdates();
    }
    if (trScript->active())
        trScript->rollback();
}

// Accepting and rejecting a dialog both end here, so whichever way it closes, unsaved work is
// dropped without a question.
void TFAM007A::done(int result)
{
    discardPending();
    TRUOForm::done(result);
}
