/*
 * Builds a list window whose rows come from an SQL statement typed in an editor, with a table for
 * the statement's parameters. Text flows from EditorSQL to MemSQL and, where a descendant's
 * ReadSQL calls useEditorAsStatement, on to QData and the rows of LstParam. Running and refreshing
 * take the statement from QData, not from the editor, so ReadSQL has to follow an edit before it
 * counts. Both paths pass through readsRows, which checks the text against the database's
 * procedures and then has the server prepare it to learn its kind.
 */
#include "core/framework/UMainQueryData.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainLstSearch.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/statement.h"
#include "platform/db/statement_kind.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/message_service.h"

#include <Qsci/qscilexersql.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kPanVisible = QStringLiteral("SQL_PAN_VISIBLE");

QToolButton* hintedButton(const TFormKit& kit, QToolBar* bar, const char* name, const QString& text,
                          const QString& hint, int image)
{
    QToolButton* button = kit.toolButton(bar, QString::fromLatin1(name), text, image);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

} // namespace

TFMainQueryData::TFMainQueryData(QWidget* parent) : TFMainLstData(parent)
{
    // The order counts: placeParts moves the panels and the tool bar that the three build methods
    // create, and the header gives their pointers no initial value.
    buildEditorPanel();
    buildQueryToolBar();
    buildParamPanel();
    placeParts();
    gridData->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn*) { gridDataTitleBtnClick(QString()); };
    gridData->OnGetBtnParams = nullptr;
    // The user's statement reads: whatever it calls, nothing of it is ever
    // written, and the list's refresh has nothing to commit.
    trData->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                       QStringLiteral("nowait")});
    SQLFiles = std::make_unique<ui::CodeEditorFiles>(QStringLiteral("Fichier requête SQL (*.sql)|*.sql"),
                                                     QStringLiteral("sql"), this);
}

// Defined here, where ui::CodeEditorFiles is a complete type; the header merely declares it, and
// unique_ptr needs the full type to delete it.
TFMainQueryData::~TFMainQueryData() = default;

// Splits the lexer's first keyword set, one blank-separated string, into upper-case words, then
// adds function calls with their brackets already in place.
QStringList TFMainQueryData::completionWords()
{
    QsciLexerSQL lexer;
    QStringList words;
    for (const QString& word : QString::fromLatin1(lexer.keywords(1)).split(u' ', Qt::SkipEmptyParts))
        words << word.toUpper();
    words << QStringLiteral("COALESCE(,'')") << QStringLiteral("CURRENT_DATE") << QStringLiteral("EXTRACTDAY()")
          << QStringLiteral("EXTRACTMONTH()") << QStringLiteral("EXTRACTYEAR()");
    return words;
}

void TFMainQueryData::buildEditorPanel()
{
    PanTop = own(new QWidget(panForm));
    PanTop->setObjectName(QStringLiteral("PanTop"));
    auto* row = new QHBoxLayout(PanTop);
    row->setContentsMargins(0, 0, 0, 0);
    EditorSQL = own(new ui::CodeEditor(PanTop));
    EditorSQL->setObjectName(QStringLiteral("EditorSQL"));
    EditorSQL->setLanguage(ui::CodeEditor::Language::Sql);
    const QStringList words = completionWords();
    // The list is captured by copy, since the provider outlives this method. Matching ignores
    // case, so extractd offers EXTRACTDAY(), and an empty prefix offers the whole list.
    EditorSQL->setCompletionProvider([words](const QString& prefix) {
        QStringList offered;
        for (const QString& word : words)
            if (word.startsWith(prefix, Qt::CaseInsensitive))
                offered << word;
        return offered;
    });
    connect(EditorSQL, &QsciScintilla::textChanged, this, [this] { EditorSQLChange(); });
    MemSQL = own(new QPlainTextEdit(PanTop));
    MemSQL->setObjectName(QStringLiteral("MemSQL"));
    MemSQL->hide();
    tvDB = own(new QTreeWidget(PanTop));
    tvDB->setObjectName(QStringLiteral("tvDB"));
    tvDB->setHeaderHidden(true);
    tvDB->setMaximumWidth(200);
    row->addWidget(EditorSQL, 1);
    row->addWidget(MemSQL);
    row->addWidget(tvDB);
}

void TFMainQueryData::buildQueryToolBar()
{
    const TFormKit kit(this);
    ToolBarQuery = own(new QToolBar(panForm));
    ToolBarQuery->setObjectName(QStringLiteral("ToolBarQuery"));
    ToolBarQuery->addWidget(new QLabel(QStringLiteral("Moteur statistique :"), ToolBarQuery));
    btOuvrir = hintedButton(kit, ToolBarQuery, "btOuvrir", QString(), QStringLiteral("Ouvrir une requête"), 39);
    btsave = hintedButton(kit, ToolBarQuery, "btsave", QString(), QStringLiteral("Sauvegarder la requête"), 29);
    btSQLVisible = hintedButton(kit, ToolBarQuery, "btSQLVisible", QString(), QString(), 53);
    // The checked state is set before toggled is connected below, so it does not run
    // btSQLVisibleClick while the window is being built.
    btSQLVisible->setCheckable(true);
    btSQLVisible->setChecked(true);
    btRelational = hintedButton(kit, ToolBarQuery, "btRelational", QString(), QStringLiteral("Requête visuelle"), 54);
    btAdvance = hintedButton(kit, ToolBarQuery, "btAdvance", QString(), QStringLiteral("Assistant requête"), 20);
    btUndo = hintedButton(kit, ToolBarQuery, "btUndo", QString(), QString(), 56);
    btRedo = hintedButton(kit, ToolBarQuery, "btRedo", QString(), QString(), 55);
    btQuit = hintedButton(kit, ToolBarQuery, "btQuit", QStringLiteral("Fermer"), QString(), 121);
    connect(btOuvrir, &QToolButton::clicked, this, [this] { btOpenClick(); });
    connect(btsave, &QToolButton::clicked, this, [this] { btSaveClick(); });
    connect(btSQLVisible, &QToolButton::toggled, this, [this](bool down) { btSQLVisibleClick(down); });
    connect(btRelational, &QToolButton::clicked, this, [this] { btRelationalClick(); });
    connect(btAdvance, &QToolButton::clicked, this, [this] { btAdvanceClick(); });
    connect(btUndo, &QToolButton::clicked, this, [this] { btUndoClick(); });
    connect(btRedo, &QToolButton::clicked, this, [this] { btRedoClick(); });
    connect(btQuit, &QToolButton::clicked, this, [this] { ToolButton13Click(); });
}

void TFMainQueryData::buildParamPanel()
{
    const TFormKit kit(this);
    PanParam = own(new QWidget(panForm));
    PanParam->setObjectName(QStringLiteral("PanParam"));
    auto* column = new QVBoxLayout(PanParam);
    column->setContentsMargins(0, 0, 0, 0);
    ToolBarParam = own(new QToolBar(PanParam));
    ToolBarParam->setObjectName(QStringLiteral("ToolBarParam"));
    btRefreshParam = hintedButton(kit, ToolBarParam, "btRefreshParam", QStringLiteral("Paramètres"),
                                  QStringLiteral("Actualiser le paramètres"), 31);
    btExecute = hintedButton(kit, ToolBarParam, "btExecute", QStringLiteral("Executer"), QString(), 52);
    LstParam = own(new QTableWidget(0, 2, PanParam));
    LstParam->setObjectName(QStringLiteral("LstParam"));
    LstParam->setHorizontalHeaderLabels({QStringLiteral("Paramètres"), QStringLiteral("Valeur")});
    LstParam->verticalHeader()->hide();
    LstParam->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(ToolBarParam, 0, Qt::AlignTop);
    column->addWidget(LstParam, 1);
    PanParam->setMaximumWidth(260);
    connect(btRefreshParam, &QToolButton::clicked, this, [this] { btRefreshParamClick(); });
    connect(btExecute, &QToolButton::clicked, this, [this] { btExecuteClick(); });
}

void TFMainQueryData::placeParts()
{
    // The editor goes above the list's grid and the parameters beside it; the
    // list's own bars stay where the list put them.
    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    // The grid's place is read before the grid is taken out. If it was 2, the query bar goes in at
    // 2 and the splitter at 3, and whatever stood below the grid stays below them.
    const int gridAt = content->indexOf(gridData);
    content->removeWidget(gridData);
    AdvSplitter1 = own(new QSplitter(Qt::Vertical, panForm));
    AdvSplitter1->setObjectName(QStringLiteral("AdvSplitter1"));
    AdvSplitter1->setHandleWidth(4);
    AdvSplitter1->addWidget(PanTop);
    auto* lower = new QWidget(AdvSplitter1);
    auto* row = new QHBoxLayout(lower);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PanParam);
    row->addWidget(gridData, 1);
    AdvSplitter1->addWidget(lower);
    AdvSplitter1->setStretchFactor(1, 1);
    content->insertWidget(gridAt, ToolBarQuery);
    content->insertWidget(gridAt + 1, AdvSplitter1, 1);
}

void TFMainQueryData::copyEditorToMemo()
{
    MemSQL->setPlainText(EditorSQL->textLines().join(u'\n'));
}

void TFMainQueryData::ReadSQL(bool)
{
    MemSQL->setPlainText(EditorSQL->text());
}

// The query is closed before its text changes, and the names are read after setSql so that they
// belong to the new statement. With mParam false the rows stay, which keeps the values the user
// has typed.
void TFMainQueryData::useEditorAsStatement(bool mParam)
{
    QData->close();
    QData->setSql(EditorSQL->textLines());
    if (mParam)
        setParamRows(QData->paramNames());
}

void TFMainQueryData::btOpenClick()
{
    // The editor takes the file too (undoable): ReadSQL reads the statement from it.
    if (!SQLFiles->openInto(*EditorSQL))
        return;
    copyEditorToMemo();
    ReadSQL(true);
}

void TFMainQueryData::btSaveClick()
{
    copyEditorToMemo();
    SQLFiles->saveFrom(*EditorSQL);
}

void TFMainQueryData::btRefreshParamClick()
{
    copyEditorToMemo();
    ReadSQL(true);
}

// Brings the statement up to date, checks it, copies the typed values into QData's parameters and
// opens it. A blank text is dropped before readsRows, so the server is not asked to prepare
// nothing.
void TFMainQueryData::btExecuteClick()
{
    // Running is not an edit: the flag gets its former value back at the end, whatever ReadSQL or
    // the opening did to it.
    const bool modified = Modify;
    copyEditorToMemo();
    ReadSQL(false);
    if (!QData->sqlText().trimmed().isEmpty() && readsRows()) {
        // Names come from the statement, not the table, so leftover rows are ignored and a
        // parameter without a row gets an empty string.
        for (const QString& name : QData->paramNames())
            QData->setParam(name, paramValue(name));
        QData->open();
    }
    Modify = modified;
}

// An empty result is the permission that readsRows looks for. The two select kinds alone give it,
// and the default branch refuses kinds not named here, so a new kind stays refused until it is
// given a case.
QString TFMainQueryData::refusalMessage(int statementKind)
{
    const QString start =
        QStringLiteral("Seule une requête de sélection (SELECT) peut être exécutée ici ; celle-ci est ");
    switch (db::StatementKind(statementKind)) {
    case db::StatementKind::Select:
    case db::StatementKind::SelectForUpdate: return QString();
    case db::StatementKind::Insert: return start + QStringLiteral("une insertion (INSERT).");
    case db::StatementKind::Update: return start + QStringLiteral("une mise à jour (UPDATE).");
    case db::StatementKind::Delete: return start + QStringLiteral("une suppression (DELETE).");
    case db::StatementKind::Ddl: return start + QStringLiteral("une modification de la structure de la base (DDL).");
    case db::StatementKind::ExecProcedure: return start + QStringLiteral("un appel de procédure (EXECUTE PROCEDURE).");
    case db::StatementKind::SetGenerator: return start + QStringLiteral("une modification de générateur.");
    case db::StatementKind::StartTransaction:
    case db::StatementKind::Commit:
    case db::StatementKind::Rollback:
    case db::StatementKind::Savepoint: return start + QStringLiteral("une commande de transaction.");
    default: return start + QStringLiteral("d'un type que la liste ne peut pas ouvrir.");
    }
}

// Checks by text what the statement's kind cannot show. The procedure names are read from the
// catalogue on each call, so recently created ones count, and are then compared with the words and
// quoted names of the statement.
QString TFMainQueryData::textRefusal(const QString& sql) const
{
    const QStringList leading = db::SqlLexer::leadingWords(sql, 2);
    if (leading.value(0) == u"EXECUTE" && leading.value(1) == u"BLOCK")
        return ExecuteBlockText;
    QStringList procedures;
    {
        // A transaction of its own keeps this read apart from the one QData uses, and the block
        // releases it before the text is scanned.
        db::Transaction catalogue(QData->database());
        catalogue.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        catalogue.start();
        db::Statement names(QData->database(), &catalogue);
        // Firebird pads system names with blanks, and without trim the comparison below would
        // fail.
        names.prepare(QStringLiteral("select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES"));
        names.execute();
        while (names.fetch())
            procedures << names.value(0).toString();
        names.close();
        catalogue.commit();
    }
    for (const db::SqlToken& token : db::SqlLexer::tokenize(sql)) {
        QString name;
        // Names are brought to the form the catalogue stores: unquoted words go to upper case,
        // while a quoted name keeps its case, loses its outer quotes and has doubled quotes
        // halved. For "My""Proc", 10 characters long, mid takes the 8 inside and the result is
        // My"Proc.
        if (token.kind == db::SqlTokenKind::Word)
            name = sql.mid(token.offset, token.length).toUpper();
        else if (token.kind == db::SqlTokenKind::QuotedName)
            name = sql.mid(token.offset + 1, token.length - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        else
            continue;
        // The test goes by name alone, wherever the word stands, so a column or alias named like a
        // procedure is refused too unless that name is allowed. The comparison is case-sensitive.
        if (procedures.contains(name) && !allowedProcedures.contains(name))
            return ProcedureText.arg(name);
    }
    return {};
}

void TFMainQueryData::RefreshData()
{
    // An empty statement skips the check and goes to the base refresh. For a refused one readsRows
    // has told the user and closed QData; the transaction is then ended here, as the base refresh
    // is not reached.
    if (!QData->sqlText().trimmed().isEmpty() && !readsRows()) {
        if (trData->active())
            trData->commit();
        return;
    }
    TFMainLstData::RefreshData();
}

// Applies the text check first, since a block of instructions would pass the check by kind, then
// prepares the statement with a probe of its own. Preparing does not execute, and QData is left
// closed whatever the answer.
bool TFMainQueryData::readsRows()
{
    QData->close();
    if (const QString refused = textRefusal(QData->sqlText()); !refused.isEmpty()) {
        ui::messages().warning(refused);
        return false;
    }
    db::Statement probe(QData->database(), QData->transaction());
    probe.prepare(QData->sqlText());
    const QString refusal = refusalMessage(int(probe.kind()));
    probe.unprepare();
    if (refusal.isEmpty())
        return true;
    ui::messages().warning(refusal);
    return false;
}

void TFMainQueryData::btSQLVisibleClick(bool down)
{
    PanTop->setVisible(down);
}

void TFMainQueryData::btAdvanceClick()
{
    // The query is declared before the builder that points to it, so it is destroyed after it.
    db::Query query(QData->database(), trData);
    TFMainLstSearch builder(this);
    builder.QData = &query;
    builder.exec();
    const QString lines = builder.memoSQL->text();
    query.close();
    if (lines.isEmpty())
        return;
    const QString text = EditorSQL->text();
    // A line break goes in when the last line has none, so that a text ending in "where" does not
    // run into the first added word.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        EditorSQL->append(QStringLiteral("\n"));
    EditorSQL->append(lines);
}

void TFMainQueryData::btUndoClick()
{
    EditorSQL->undo();
}

void TFMainQueryData::btRedoClick()
{
    EditorSQL->redo();
}

// Starts from an empty table, so earlier values go. Names are read-only because paramRow finds the
// values by them.
void TFMainQueryData::setParamRows(const QStringList& names)
{
    LstParam->setRowCount(0);
    for (const QString& name : names) {
        const int row = LstParam->rowCount();
        LstParam->insertRow(row);
        auto* key = new QTableWidgetItem(name);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        LstParam->setItem(row, 0, key);
        LstParam->setItem(row, 1, new QTableWidgetItem(QString()));
    }
}

QStringList TFMainQueryData::paramRowNames() const
{
    QStringList names;
    for (int row = 0; row < LstParam->rowCount(); ++row)
        names << (LstParam->item(row, 0) ? LstParam->item(row, 0)->text() : QString());
    return names;
}

// Ignores case, so d1 finds a row named D1. The first match wins, and -1 means no row.
int TFMainQueryData::paramRow(const QString& name) const
{
    for (int row = 0; row < LstParam->rowCount(); ++row)
        if (LstParam->item(row, 0) && LstParam->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void TFMainQueryData::setParamValue(const QString& name, const QString& value)
{
    int row = paramRow(name);
    if (row < 0) {
        row = LstParam->rowCount();
        LstParam->insertRow(row);
        LstParam->setItem(row, 0, new QTableWidgetItem(name));
    }
    LstParam->setItem(row, 1, new QTableWidgetItem(value));
}

QString TFMainQueryData::paramValue(const QString& name) const
{
    const int row = paramRow(name);
    if (row < 0 || !LstParam->item(row, 1))
        return QString();
    return LstParam->item(row, 1)->text();
}

void TFMainQueryData::FormShow()
{
    TFMainLstData::FormShow();
    if (TFormServices* s = TFormKit::services())
        if (s->GetParam(kPanVisible) == QStringLiteral("NON")) {
            // Unchecking already runs btSQLVisibleClick through toggled, but toggled stays silent
            // when the button is unchecked beforehand; the explicit hide covers that case.
            btSQLVisible->setChecked(false);
            PanTop->hide();
        }
    AdvSplitter1->setHandleWidth(4);
}

void TFMainQueryData::FormClose()
{
    TFMainLstData::FormClose();
    // The button's state is stored rather than the panel's isVisible, which is also false when the
    // window around it is hidden.
    if (TFormServices* s = TFormKit::services())
        s->SetParam(kPanVisible, btSQLVisible->isChecked() ? QStringLiteral("OUI") : QStringLiteral("NON"));
}
