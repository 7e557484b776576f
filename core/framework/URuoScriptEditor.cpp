/*
 * Edits one REF_SCRIPT row of level ALL and compiles or runs its text. LoadScript opens the query,
 * a data link ties the editor to SCRIPT_SCR, and saving posts the row and commits trScript.
 * Compiling and running use the shared engine, prepared anew each time, and take the text from the
 * editor rather than from the table. Accepting and rejecting both end in done, which rolls back a
 * transaction still active.
 */
#include "core/framework/URuoScriptEditor.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFsScript.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_data_link.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The update and the insert are both built from this list, so a further column is written only
// once its name stands here.
const QStringList kScriptColumns{QStringLiteral("PELMOR_SCR"),  QStringLiteral("NOM_SCR"),
                                 QStringLiteral("LIBELLE_SCR"), QStringLiteral("SCRIPT_SCR"),
                                 QStringLiteral("EXEMPLE_SCR"), QStringLiteral("BASE_SCR")};

// Returns a reference, so that SetScriptPreparation and PrepareSharedEngine work on the same
// function. The local static is created at first use and is therefore ready however early the
// setter is called.
std::function<void()>& scriptPreparation()
{
    static std::function<void()> prepare;
    return prepare;
}

// Puts each column name in place of %C and joins the results: "%C = :%C" with ", " gives
// "PELMOR_SCR = :PELMOR_SCR, NOM_SCR = :NOM_SCR" and so on. The pattern is copied for each column
// because replace changes the string it is called on.
QString joined(const QString& pattern, const QString& separator)
{
    QStringList parts;
    for (const QString& column : kScriptColumns)
        parts << QString(pattern).replace(QStringLiteral("%C"), column);
    return parts.join(separator);
}

QTreeWidgetItem* branch(QTreeWidgetItem* parent, const QString& text)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    return item;
}

// A missing type and a type without a name are both shown as Variant.
QString typeName(const script::TypeInfo* type)
{
    return type && !type->name.isEmpty() ? type->name : QStringLiteral("Variant");
}

void addClasses(QTreeWidgetItem* root, const script::Unit& unit)
{
    for (const script::ClassInfo& classInfo : unit.classes()) {
        QString title = classInfo.name();
        if (classInfo.ancestor())
            title += QStringLiteral(" (") + classInfo.ancestor()->name() + u')';
        QTreeWidgetItem* item = branch(root, title);
        for (const script::PropertyInfo& property : classInfo.properties())
            branch(item, QStringLiteral("property %1: %2").arg(property.name, typeName(property.type)));
        // A method registered without a declaration text still gets an entry, under its bare name.
        for (const script::MethodInfo& method : classInfo.methods())
            branch(item, method.signature.declaration.isEmpty() ? method.signature.name : method.signature.declaration);
    }
}

void addFunctions(QTreeWidgetItem* root, const script::Unit& unit)
{
    QHash<QString, QTreeWidgetItem*> categories;
    for (const script::FunctionInfo& function : unit.functions()) {
        QTreeWidgetItem* parent = root;
        if (!function.category.isEmpty()) {
            // A new category enters the hash as a null pointer, and the reference lets the lines
            // below fill that same entry, so functions of one category share one node. The hash
            // lasts for one unit only: a category found in two units gets two nodes.
            QTreeWidgetItem*& category = categories[function.category];
            if (!category)
                category = branch(root, function.category);
            parent = category;
        }
        branch(parent,
               function.signature.declaration.isEmpty() ? function.signature.name : function.signature.declaration);
    }
}

} // namespace

TFRuoScriptEditor::TFRuoScriptEditor(QWidget* parent)
    : TRUOForm(parent),
      m_files(std::make_unique<ui::CodeEditorFiles>(FileFilter, FileExtension, this))
{
    setObjectName(QStringLiteral("FRuoScriptEditor"));
    setWindowTitle(QStringLiteral("RUO Script Editor"));
    // Must come before the data link below, which is given DSScript.
    buildData();

    MemoScript = own(new ui::CodeEditor(this));
    MemoScript->setObjectName(QStringLiteral("MemoScript"));
    MemoScript->setLanguage(ui::CodeEditor::Language::Pascal);
    MemoScript->setUndoDepth(100);
    MemoScriptLink = new ui::CodeEditorDataLink(MemoScript);
    MemoScriptLink->setDataSource(DSScript);
    MemoScriptLink->setDataField(QStringLiteral("SCRIPT_SCR"));

    tvClasses = own(new QTreeWidget(this));
    tvClasses->setObjectName(QStringLiteral("tvClasses"));
    tvClasses->setHeaderHidden(true);
    // The tree is filled once, here; declarations added to the global unit later do not show in an
    // open window.
    FillDeclarationTree(*tvClasses, script::Unit::global());

    buildTools();
    const TFormKit kit(this);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&Ok"), 120);
    btEnregForm = kit.button(this, QStringLiteral("btEnregForm"), QStringLiteral("&Enregistrer"), 51);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btEnregForm, &QPushButton::clicked, this, [this] { btEnregFormClick(); });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(MemoScript);
    splitter->addWidget(tvClasses);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbScript);
    layout->addWidget(splitter, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOK, btEnregForm}));
    resize(900, 600);
}

// Defined here, where ui::CodeEditorFiles is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
TFRuoScriptEditor::~TFRuoScriptEditor() = default;

void TFRuoScriptEditor::buildData()
{
    const TFormKit kit(this);
    trScript = kit.transaction(QStringLiteral("trScript"));
    QScript = kit.query(QStringLiteral("QScript"), trScript);
    QScript->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SCRIPT"),
                                QStringLiteral("where NOM_SCR=:PNOM_SCRIPT"), QStringLiteral("and PELMOR_SCR='ALL'")});
    UpdScript = kit.updateSql(QStringLiteral("UpdScript"));
    // The row is found by its old key values, since PELMOR_SCR and NOM_SCR are themselves among
    // the updated columns and may have changed.
    const QString oldKey = QStringLiteral(" where PELMOR_SCR = :OLD_PELMOR_SCR and NOM_SCR = :OLD_NOM_SCR");
    UpdScript->setModifySQL(QStringLiteral("update REF_SCRIPT set ")
                            + joined(QStringLiteral("%C = :%C"), QStringLiteral(", ")) + oldKey);
    UpdScript->setInsertSQL(QStringLiteral("insert into REF_SCRIPT (") + kScriptColumns.join(u',')
                            + QStringLiteral(") values (") + joined(QStringLiteral(":%C"), QStringLiteral(",")) + u')');
    UpdScript->setDeleteSQL(QStringLiteral("delete from REF_SCRIPT") + oldKey);
    QScript->setUpdateObject(UpdScript);
    QScript->setKeyFields(QStringLiteral("PELMOR_SCR;NOM_SCR"));
    DSScript = kit.dataSource(QStringLiteral("DSScript"), QScript);
}

void TFRuoScriptEditor::buildTools()
{
    tbScript = own(new QToolBar(this));
    tbScript->setObjectName(QStringLiteral("tbScript"));
    const TFormKit kit(this);
    btCompile = kit.toolButton(tbScript, QStringLiteral("btCompile"), QStringLiteral("Compile"), 48);
    btRun = kit.toolButton(tbScript, QStringLiteral("btRun"), QString(), 126);
    btOpen = kit.toolButton(tbScript, QStringLiteral("btOpen"), QString(), 39);
    btSave = kit.toolButton(tbScript, QStringLiteral("btSave"), QString(), 29);
    // These three buttons have no caption, so the tooltip is their only text.
    btRun->setToolTip(QStringLiteral("Exécuter"));
    btOpen->setToolTip(QStringLiteral("Ouvrir"));
    btSave->setToolTip(QStringLiteral("Enregistrer dans un fichier"));
    connect(btCompile, &QToolButton::clicked, this, [this] { btCompileClick(); });
    connect(btRun, &QToolButton::clicked, this, [this] { btRunClick(); });
    connect(btOpen, &QToolButton::clicked, this, [this] { btOpenClick(); });
    connect(btSave, &QToolButton::clicked, this, [this] { btSaveClick(); });
}

// Held once for the whole process, so it applies to every editor. Passing an empty function brings
// back the default steps of PrepareSharedEngine.
void TFRuoScriptEditor::SetScriptPreparation(std::function<void()> prepare)
{
    scriptPreparation() = std::move(prepare);
}

void TFRuoScriptEditor::PrepareSharedEngine()
{
    // An installed preparation replaces the default steps entirely, so emptying the engine and
    // setting its parent are then its own task.
    if (scriptPreparation()) {
        scriptPreparation()();
        return;
    }
    script::Engine& engine = SharedScriptEngine();
    engine.clear();
    engine.setParent(&script::Unit::global());
}

// The first arg fills %1 and the second %2: a length of 5000 reads "compte 5000 caractères" and
// "dépasser 4096".
QString TFRuoScriptEditor::ScriptTooLongMessage(int length)
{
    return QStringLiteral("Le script compte %1 caractères : il ne peut pas en dépasser %2.\r\n\r\n"
                          "Raccourcissez-le avant de l'enregistrer.")
        .arg(length)
        .arg(MaxScriptLength);
}

bool TFRuoScriptEditor::CheckScriptLength(const QString& text)
{
    // The limit itself is allowed: 4096 passes, 4097 is refused. QString counts UTF-16 units, so a
    // character outside the basic plane counts as two.
    if (text.size() <= MaxScriptLength)
        return true;
    ui::messages().error(ScriptTooLongMessage(int(text.size())));
    return false;
}

void TFRuoScriptEditor::FillDeclarationTree(QTreeWidget& tree, const script::Unit& unit)
{
    // Emptying the tree first lets the same tree be filled again without doubling its headings.
    tree.clear();
    auto* classes = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Classes")});
    auto* functions = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Fonctions")});
    auto* types = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Types")});
    auto* variables = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Variables")});
    auto* constants = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Constantes")});
    // The host's declarations first, then the run-time library under them.
    for (const script::Unit* level = &unit; level; level = level->parent()) {
        addClasses(classes, *level);
        addFunctions(functions, *level);
        for (const QString& name : level->typeNames())
            branch(types, name);
        for (const script::VariableInfo& variable : level->variables())
            branch(variables, QStringLiteral("%1: %2").arg(variable.name, typeName(variable.type)));
        for (const script::ConstantInfo& constant : level->constants())
            branch(constants, constant.name);
    }
    // Done last, as it acts on the items already present. It opens the five headings and the
    // entries under them, so the members of each class are visible.
    tree.expandToDepth(1);
}

void TFRuoScriptEditor::LoadScript(const QString& mNomScript)
{
    // Ends the previous script's transaction before the name changes, so that none of its pending
    // work goes out with the next commit.
    if (trScript->active())
        trScript->rollback();
    // The parameter stays set after loading; btEnregFormClick relies on it to reopen the same
    // script.
    QScript->setParam(QStringLiteral("PNOM_SCRIPT"), mNomScript);
    QScript->open();
}

bool TFRuoScriptEditor::compileEditorScript()
{
    // Comes before setText because the default preparation clears the engine.
    PrepareSharedEngine();
    script::Engine& engine = SharedScriptEngine();
    engine.setText(MemoScript->text());
    if (engine.compile())
        return true;
    ui::messages().error(engine.errorMessage());
    return false;
}

void TFRuoScriptEditor::btCompileClick()
{
    if (compileEditorScript())
        ui::messages().information(QStringLiteral("Compilation réussie"));
}

void TFRuoScriptEditor::btRunClick()
{
    // Compiles again on each run, so what executes is the text now in the editor, saved or not,
    // and a script with errors never starts.
    if (compileEditorScript())
        SharedScriptEngine().execute();
}

void TFRuoScriptEditor::btOpenClick()
{
    m_files->openInto(*MemoScript);
}

void TFRuoScriptEditor::btSaveClick()
{
    m_files->saveFrom(*MemoScript);
}

void TFRuoScriptEditor::btEnregFormClick()
{
    // No active transaction means that no script is open, and there is nothing to store.
    if (!trScript->active())
        return;
    if (QScript->isEditing()) {
        // Checked before post. A refusal leaves the query in its editing state and the transaction
        // uncommitted, so the text can still be shortened; btOKClick recognises the refusal by
        // that state.
        if (!CheckScriptLength(MemoScript->text()))
            return;
        QScript->post();
    }
    trScript->commit();
    // Reads the stored row back, so that editing can go on in the same window after the commit.
    QScript->open();
}

void TFRuoScriptEditor::btOKClick()
{
    // The save returns no result, so the query's state is tested next: post ends the editing, a
    // refused text does not. With 5000 characters the message appears and the dialog stays open.
    btEnregFormClick();
    if (QScript->isEditing())
        return; // refused: the user keeps the text to shorten it
    accept();
}

void TFRuoScriptEditor::FormClose()
{
    // After btOKClick this loses nothing: the edits are already committed, and a transaction
    // active here was started later, by the reopening. After btAnnuler it is what drops the edits.
    if (trScript->active())
        trScript->rollback();
}

// Overridden here because accept, reject and the closing of a visible dialog all pass through
// done, so one rollback serves them all.
void TFRuoScriptEditor::done(int result)
{
    FormClose();
    TRUOForm::done(result);
}
