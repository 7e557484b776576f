/*
 * Builds and drives a three-page wizard that creates, renames or refills a mailing list. The
 * caller constructs it, then calls SetParam2, which picks the list and the first page; without
 * that call no list is bound. On the query page the criteria grid generates the SQL text, and
 * three flags decide which side wins: MemoChange marks text typed by hand, m_writingMemo mutes
 * that mark while the code writes, RQReload asks for the text to be loaded afresh. List rows and
 * static members are written in one transaction held by the wizard, which finish commits and done
 * rolls back on any other way out.
 */
#include "modules/sales/UAM018D.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainLstSearchError.h"
#include "modules/dossiers/UConditionGrid.h"
#include "modules/sales/UAM018B.h"
#include "modules/sales/UMailingLists.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/local_job.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include "grid/BMDBGrid.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace sales::mailing;

namespace {

// Shared by the open and save buttons of the query page, so both offer the same file kinds.
const QString FileFilter =
    QStringLiteral("Fichier script SQL (*.sql)|*.sql|Fichier texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*");

// The three texts go through one arg call, which replaces the markers in a single pass: a percent
// sign followed by a digit inside a text is not taken for a marker. They are inserted as HTML, so
// a sentence may carry its own tags.
QString stepHtml(const QString& step, const QString& name, const QString& sentence)
{
    return QStringLiteral("<b><font size=\"5\">%1</font></b><br><font size=\"3\">%2</font><br><br><br><br>%3")
        .arg(step, name, sentence);
}

} // namespace

// Builds the pages and wires their signals, but reads no list: the page shown, the kind and the
// texts are settled later by SetParam2. The criteria catalogue is loaded here, once for the life
// of the window.
TFAM018D::TFAM018D(QWidget* parent) : QDialog(parent), m_database(TFormKit::runDatabase())
{
    setWindowTitle(CaptionText);
    // Held for the whole life of the wizard: a row added by appendNewList waits in it,
    // uncommitted, until finish succeeds.
    m_transaction = std::make_unique<db::Transaction>(m_database);

    lbStep = new QLabel(this);
    lbStep->setObjectName(QStringLiteral("lbStep"));
    lbStep->setTextFormat(Qt::RichText);
    lbStep->setWordWrap(true);
    lbStep->setFixedWidth(180);

    pages = new QStackedWidget(this);
    // Page 1: the list.
    auto* listPage = new QWidget(pages);
    auto* listLayout = new QVBoxLayout(listPage);
    auto* place = new QGroupBox(QStringLiteral(" Localisation de la liste de publipostage "), listPage);
    lbFolder = new QLabel(place);
    (new QVBoxLayout(place))->addWidget(lbFolder);
    auto* kind = new QGroupBox(QStringLiteral(" Choix du type de liste pour votre publipostage "), listPage);
    kind->setObjectName(QStringLiteral("gbKind"));
    rbDynamic = new QRadioButton(QStringLiteral("Dynamique : la liste évolue en fonction de vos critères"), kind);
    rbStatic =
        new QRadioButton(QStringLiteral("Statique : la liste est déterminée une fois et reste ensuite figée"), kind);
    // Checked before the toggled handler is connected, so this default does not run it.
    rbDynamic->setChecked(true);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(rbDynamic);
    kindLayout->addWidget(rbStatic);
    auto* nameBox = new QGroupBox(QStringLiteral(" Nom de votre liste "), listPage);
    edName = new QLineEdit(nameBox);
    edName->setObjectName(QStringLiteral("edName"));
    // Same limit as the cut made in finish when the name is stored.
    edName->setMaxLength(50);
    memoComment = new QPlainTextEdit(nameBox);
    memoComment->setObjectName(QStringLiteral("memoComment"));
    auto* nameLayout = new QVBoxLayout(nameBox);
    nameLayout->addWidget(edName);
    nameLayout->addWidget(new QLabel(QStringLiteral("Observations ou commentaires visibles par les utilisateurs :")));
    nameLayout->addWidget(memoComment);
    listLayout->addWidget(place);
    listLayout->addWidget(kind);
    listLayout->addWidget(nameBox, 1);
    pages->addWidget(listPage);
    // One handler serves both buttons: they exclude each other within their group box, so choosing
    // the static one also toggles this one off. RQReload is raised because the two kinds start
    // from different text, the stored query or the default one.
    connect(rbDynamic, &QRadioButton::toggled, this, [this](bool dynamic) {
        m_kind = dynamic ? DynamicList : StaticList;
        RQReload = true;
    });

    // Page 2: the query.
    auto* queryPage = new QWidget(pages);
    auto* queryLayout = new QVBoxLayout(queryPage);
    conditions = new TConditionGrid(TConditionGrid::Kind::Wizard, queryPage);
    // The grid asks the wizard for the choices of a cell, because they depend on the types held
    // here and on the other cells of the current row.
    conditions->pickList = [this](const QString& fieldName) { return pickList(fieldName); };
    conditions->dateLikeRow = [this] { return dateLikeRow(); };
    // A change in the rows makes the grid the source of the SQL again: clearing MemoChange lets
    // the next EcritSQL overwrite typed text, and clearing RQReload keeps a later visit to the
    // page from bringing the stored query back.
    connect(conditions, &TConditionGrid::rowsChanged, this, [this] {
        MemoChange = false;
        RQReload = false;
    });
    queryLayout->addWidget(conditions->grid(), 1);
    auto* sqlPanel = new QGroupBox(QStringLiteral("Mode SQL"), queryPage);
    auto* sqlLayout = new QVBoxLayout(sqlPanel);
    auto* sqlButtons = new QHBoxLayout;
    sqlButtons->addWidget(new QLabel(QStringLiteral(" Requête SQL ")));
    btOpenFile = new QPushButton(QStringLiteral("Ouvrir..."), sqlPanel);
    btSaveFile = new QPushButton(QStringLiteral("Enregistrer..."), sqlPanel);
    btValidate = new QPushButton(QStringLiteral("Valider la requête"), sqlPanel);
    sqlButtons->addWidget(btOpenFile);
    sqlButtons->addWidget(btSaveFile);
    sqlButtons->addWidget(btValidate);
    sqlButtons->addStretch(1);
    memoSQL = new ui::CodeEditor(sqlPanel);
    memoSQL->setObjectName(QStringLiteral("memoSQL"));
    memoSQL->setLanguage(ui::CodeEditor::Language::Sql);
    sqlLayout->addLayout(sqlButtons);
    sqlLayout->addWidget(memoSQL, 1);
    queryLayout->addWidget(sqlPanel, 1);
    pages->addWidget(queryPage);
    // Text typed or read from a file counts as the user's own and is then left alone by EcritSQL.
    // Writes made by the wizard raise m_writingMemo first; without that, generated text would pass
    // for typed text and the grid could no longer update it.
    connect(memoSQL, &QsciScintilla::textChanged, this, [this] {
        if (!m_writingMemo)
            MemoChange = true;
    });
    // Clearing the mark first is what lets EcritSQL get past its opening test; typed text is then
    // replaced by what the rows give. If the rows give no statement, the text stays as it is.
    connect(btValidate, &QPushButton::clicked, this, [this] {
        MemoChange = false;
        EcritSQL();
    });
    connect(btOpenFile, &QPushButton::clicked, this, [this] {
        ui::CodeEditorFiles files(FileFilter, QStringLiteral("sql"), this);
        files.openInto(*memoSQL);
    });
    connect(btSaveFile, &QPushButton::clicked, this, [this] {
        ui::CodeEditorFiles files(FileFilter, QStringLiteral("sql"), this);
        files.saveFrom(*memoSQL);
    });

    // Page 3: the result.
    auto* resultPage = new QWidget(pages);
    auto* resultLayout = new QVBoxLayout(resultPage);
    lbResult = new QLabel(resultPage);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    resultLayout->addWidget(lbResult);
    resultLayout->addStretch(1);
    pages->addWidget(resultPage);

    btPrevious = new QPushButton(QStringLiteral("&Précédent"), this);
    btNext = new QPushButton(QStringLiteral("&Suivant"), this);
    btFinish = new QPushButton(QStringLiteral("&Terminer"), this);
    btCancel = new QPushButton(QStringLiteral("&Annuler"), this);
    // Neither button checks the target itself: showPage ignores a page outside the range or
    // outside the current mode.
    connect(btPrevious, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(btNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(btFinish, &QPushButton::clicked, this, [this] { finish(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { cancel(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btPrevious, btNext, btFinish, btCancel})
        buttons->addWidget(button);
    auto* body = new QHBoxLayout;
    body->addWidget(lbStep);
    body->addWidget(pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(860, 560);
    // Fills m_types, from which pickList and dateLikeRow answer the grid, before the grid is
    // opened.
    loadTypes();
    conditions->open();
}

// Defaulted here, where the transaction's header is included, so that the owned transaction is
// destroyed as a complete type.
TFAM018D::~TFAM018D() = default;

// Reads the criteria types, then the items of each one, keeping the order of the ORDER columns,
// which is also the order in which the types are offered in the grid.
void TFAM018D::loadTypes()
{
    m_transaction->ensureStarted();
    db::Statement types(m_database, m_transaction.get());
    types.prepare(QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 900 "
                                 "order by ORDER_REF_SP, LIBELLE_REF_SP"));
    types.execute();
    while (types.fetch()) {
        TConditionSql::Type type;
        type.number = types.value(0).toInt();
        type.label = types.value(1).toString();
        m_types << type;
    }
    // The types are fully read into m_types before the item query starts, so the two result sets
    // are not open together.
    types.close();
    db::Statement items(m_database, m_transaction.get());
    items.prepare(QStringLiteral("select NUM_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, NUM_PARENT_MOD_DON, "
                                 "NUM_CAT_REF_MOD_DON, ORDER_MOD_DON from REF_MODELE_DON "
                                 "where ACTIVITE_MOD_DON = ? order by ORDER_MOD_DON"));
    // The item query is prepared once and run again for each type. The reference is not const
    // because the items are added to the type in place, and the result is closed before the next
    // parameter is set.
    for (TConditionSql::Type& type : m_types) {
        items.setParam(0, type.number);
        items.execute();
        while (items.fetch())
            type.items << TConditionSql::Item{items.value(0).toInt(),    items.value(1).toString(),
                                              items.value(2).toString(), items.value(3).toInt(),
                                              items.value(4).toInt(),    items.value(5).toInt()};
        items.close();
    }
}

// Returns the first column of each row as text. An empty statement means that the row has no list
// of values to offer and gives an empty list without touching the database.
QStringList TFAM018D::valuesOf(const QString& statement)
{
    QStringList values;
    if (statement.isEmpty())
        return values;
    m_transaction->ensureStarted();
    db::Statement read(m_database, m_transaction.get());
    read.prepare(statement);
    read.execute();
    while (read.fetch())
        values << read.value(0).toString();
    read.close();
    return values;
}

// Answers according to the cell being edited, and each choice narrows the next: the source decides
// the data offered, and source and data together decide the operators and the values. An unknown
// field gets an empty list.
QStringList TFAM018D::pickList(const QString& fieldName)
{
    const QString suivi = conditions->value(TConditionGrid::Suivi);
    const QString label = conditions->value(TConditionGrid::Donnee);
    if (fieldName == TConditionGrid::Condition)
        return TConditionSql::wizardConnectors();
    if (fieldName == TConditionGrid::Suivi) {
        QStringList sources;
        for (const TConditionSql::Type& type : m_types)
            sources << type.label;
        // The individual and zone sources are not rows of the types table, so they are added after
        // the loaded labels.
        return sources << TConditionSql::Individu << TConditionSql::Zone;
    }
    if (fieldName == TConditionGrid::Donnee)
        return TConditionSql::wizardCatalogueOf(suivi, m_types);
    // The lookup can give null, for instance when no source is chosen yet; the item is then empty,
    // and the helpers below must accept that.
    const TConditionSql::Type* type = TConditionSql::typeOfLabel(m_types, suivi);
    const std::optional<TConditionSql::Item> item =
        type ? TConditionSql::itemOfLabel(*type, label) : std::optional<TConditionSql::Item>{};
    if (fieldName == TConditionGrid::Operateur)
        return label.isEmpty() ? QStringList() : TConditionSql::wizardOperators(suivi, label, item);
    // A date-like row skips the value query and falls through to the empty list.
    if (fieldName == TConditionGrid::Valeur && !dateLikeRow())
        return valuesOf(TConditionSql::wizardValueStatement(suivi, label, m_types));
    return {};
}

// Judged on the current grid row. Without a data label the answer is false; with a label but no
// matching type, the test rests on the label alone.
bool TFAM018D::dateLikeRow() const
{
    const QString label = conditions->value(TConditionGrid::Donnee);
    if (label.isEmpty())
        return false;
    const TConditionSql::Type* type = TConditionSql::typeOfLabel(m_types, conditions->value(TConditionGrid::Suivi));
    return TConditionSql::isDateLike(
        label, type ? TConditionSql::itemOfLabel(*type, label) : std::optional<TConditionSql::Item>{});
}

// Adds the row before anything is entered, so that the rest of the wizard works on a real number
// for a new list as for an existing one. Nothing is committed here: leaving the wizard takes the
// row away again.
int TFAM018D::appendNewList(int parent, const QString& creator)
{
    m_transaction->ensureStarted();
    db::Statement insert(m_database, m_transaction.get());
    insert.prepare(QStringLiteral("insert into GEN_PUB_CAT (MASTER_PUB, LIBELLE_PUB, ICON_PUB, CONSEILLER_MOD_PUB, "
                                  "CAT_ADR_PUB) values (?, 'Ma nouvelle liste de publipostage', 4, ?, -1) "
                                  "returning NUM_PUB"));
    insert.setParam(0, parent);
    insert.setParam(1, creator.left(80));
    insert.execute();
    // The number comes from the returning clause of the insert, so no second query is needed to
    // find the new row.
    return insert.value(0).toInt();
}

// Binds the window to a list and opens it at mNumPage. A list number of -1 with a parent form
// creates the row under that form's current element; without a parent form the number stays -1 and
// no list is read. The order matters: the number first, then the stored fields, the mode, the
// page, and the grid rows last.
void TFAM018D::SetParam2(TFAM018B* mParentForm, int mNumPage, const QString& Caption, int mNumPub)
{
    AParentForm = mParentForm;
    setWindowTitle(Caption);
    if (mNumPub == -1 && mParentForm)
        mNumPub = appendNewList(mParentForm->currentNumber(), Session::current().userFullName);
    ANumPub = mNumPub;
    // Rename mode is recognised by the window title: page 0 alone is also how a new list opens, so
    // a caller that changes the wording of the title changes the mode.
    renameOnly = mNumPage == 0 && Caption.startsWith(QStringLiteral("Renommer "));
    sqlOnly = mNumPage == 1;
    // The list as it stands, read in the wizard's transaction.
    m_transaction->ensureStarted();
    db::Statement read(m_database, m_transaction.get());
    read.prepare(QStringLiteral("select LIBELLE_PUB, ICON_PUB, CODE_SQL_PUB, COMMENTAIRE_PUB from GEN_PUB_CAT "
                                "where NUM_PUB = ?"));
    read.setParam(0, ANumPub);
    read.execute();
    QString definition;
    if (read.fetch()) {
        edName->setText(read.value(0).toString());
        // Any stored icon other than the static one is read as a dynamic list.
        m_kind = read.value(1).toInt() == StaticList ? StaticList : DynamicList;
        definition = read.value(2).toString();
        memoComment->setPlainText(read.value(3).toString());
    }
    read.close();
    // Changing the buttons runs the toggled handler, which writes m_kind itself; the kind is then
    // read back from the buttons so that both agree.
    rbStatic->setChecked(m_kind == StaticList);
    rbDynamic->setChecked(m_kind == DynamicList);
    m_kind = rbStatic->isChecked() ? StaticList : DynamicList;
    lbFolder->setText(QStringLiteral(": listes de publipostage\\..\\")
                      + (mParentForm ? mParentForm->currentElement().name : QString()));
    // These modes stay on a single page, so the navigation and the step text have no use; Finish
    // and Cancel remain.
    if (renameOnly || sqlOnly) {
        btPrevious->hide();
        btNext->hide();
        lbStep->hide();
        resize(623, height());
    }
    // The box is found by its object name, which must stay the one given in the constructor:
    // findChild would otherwise return null and this call would crash.
    if (renameOnly)
        findChild<QGroupBox*>(QStringLiteral("gbKind"))->hide();
    // The SQL page is loaded before the rows are read back, whose posting
    // would otherwise clear RQReload.
    RQReload = true;
    // No page has this number, so showPage cannot take the first page for the current one and
    // return without setting it up.
    m_page = -1;
    showPage(mNumPage);
    readDefinitionIntoGrid(definition);
}

// Refills the grid from the rows kept inside a stored definition, the reverse of the
// writeDefinition call in EcritSQL. When the text holds no rows, the grid is left untouched and
// RQReload keeps its value.
void TFAM018D::readDefinitionIntoGrid(const QString& text)
{
    const QList<QStringList> rows = readDefinition(text);
    if (rows.isEmpty())
        return;
    db::MemTable* table = conditions->table();
    // The grid is emptied to its single "Quand" row, which takes the first row read.
    conditions->clear();
    // The position in this array is the position in the stored row, so it must follow the order in
    // which EcritSQL lists the fields: condition, source, data, operator, value.
    const QString fields[] = {TConditionGrid::Condition, TConditionGrid::Suivi, TConditionGrid::Donnee,
                              TConditionGrid::Operateur, TConditionGrid::Valeur};
    bool first = true;
    for (const QStringList& row : rows) {
        if (first) {
            table->first();
            table->edit();
        } else {
            table->append();
        }
        first = false;
        // A stored row shorter than five fields is accepted: with three, value(3) and value(4)
        // give empty strings.
        for (int i = 0; i < 5; ++i)
            table->fieldByName(fields[i])->setAsString(row.value(i));
        table->post();
    }
    table->first();
    // The rows and the text now come from the same definition, so the text does not count as typed
    // by hand.
    MemoChange = false;
}

bool TFAM018D::isDynamic() const
{
    return m_kind == DynamicList;
}

void TFAM018D::setStepText(int page)
{
    switch (page) {
    case 0:
        lbStep->setText(stepHtml(QStringLiteral("ETAPE 1"), QStringLiteral("Création de la liste"),
                                 QStringLiteral("Choisissez le type de liste à créer, son nom et sa description et "
                                                "cliquez sur \"Suivant\".")));
        break;
    case 1:
        lbStep->setText(stepHtml(QStringLiteral("ETAPE 2"), QStringLiteral("Contenu de la liste"),
                                 QStringLiteral("Utilisez l'assistant pour écrire une requête qui déterminera le "
                                                "contenu de la liste.<br><br>Vous pouvez également l'écrire "
                                                "directement en SQL.")));
        break;
    default:
        lbStep->setText(stepHtml(QStringLiteral("ETAPE 3"), QStringLiteral("Vérification"),
                                 QStringLiteral("Ce tableau contient le résultat de la requête. Vérifiez qu'il soit "
                                                "cohérent puis validez en cliquantsur le bouton \"Terminer\" pour "
                                                "créer la liste. Ou revenez à l'étape précédente pour modifier le "
                                                "contenu.")));
        break;
    }
}

// Every change of page passes here. Requests that make no sense are dropped silently: in rename
// mode anything above page 0, in SQL mode page 0, and the page already shown.
void TFAM018D::showPage(int page)
{
    if (page < 0 || page > 2 || (renameOnly && page > 0) || (sqlOnly && page < 1) || page == m_page)
        return;
    const int from = m_page;
    m_page = page;
    setStepText(page);
    pages->setCurrentIndex(page);
    // The lowest page is disabled for going back: in SQL mode page 1 gives 1 > 1, false, while in
    // the full wizard it gives 1 > 0, true.
    btPrevious->setEnabled(page > (sqlOnly ? 1 : 0));
    // Coming back from the result page does not load the text again, so a query just checked can
    // be corrected where it was left.
    if (page == 1 && from != 2)
        LoadSqlPage();
    btNext->setEnabled(page < 2 && !renameOnly);
    if (page == 2)
        checkResult();
}

// Prepares the text of the query page. With RQReload up, a dynamic list gets its stored query, or
// the default one when that is blank, and the typed mark is dropped. With it down, the text of a
// dynamic list is kept. The flag is not lowered here; a change in the grid does that.
void TFAM018D::LoadSqlPage()
{
    m_writingMemo = true;
    if (RQReload) {
        QString stored;
        if (ANumPub > 0) {
            m_transaction->ensureStarted();
            db::Statement read(m_database, m_transaction.get());
            read.prepare(QStringLiteral("select CODE_SQL_PUB from GEN_PUB_CAT where NUM_PUB = ?"));
            read.setParam(0, ANumPub);
            read.execute();
            if (read.fetch())
                stored = read.value(0).toString();
            read.close();
        }
        memoSQL->setText(isDynamic() && !stored.trimmed().isEmpty() ? stored : defaultListSql());
        MemoChange = false;
    }
    // A static list keeps no query of its own to show, so it starts from the default text on each
    // load, whatever RQReload says.
    if (!isDynamic())
        memoSQL->setText(defaultListSql());
    m_writingMemo = false;
}

// Rebuilds the SQL text from the grid rows. It gives up without a word, leaving the text as it is,
// when the text was typed by hand, when the first row has no source, or when the rows cannot be
// turned into a statement. Callers therefore read the editor afterwards and not a return value.
void TFAM018D::EcritSQL()
{
    if (MemoChange)
        return;
    // A cell still being edited is posted first, or its value would be missing from the rows read
    // next.
    conditions->postPending();
    const QList<TConditionSql::WizardRow> rows = conditions->wizardRows();
    if (rows.isEmpty() || rows.first().suivi.isEmpty())
        return; // nothing to build: the text stays as it is
    TConditionSql::Lookups lookups;
    // Turns a label chosen in the grid into its number. No row or a null number gives no value
    // rather than 0, so the SQL builder can tell an unknown label from a real number.
    auto lookupNumber = [this](const QString& statement, const QVariant& value) -> std::optional<qint64> {
        m_transaction->ensureStarted();
        db::Statement lookup(m_database, m_transaction.get());
        lookup.prepare(statement);
        lookup.setParam(0, value);
        lookup.execute();
        if (!lookup.fetch() || lookup.isNull(0))
            return std::nullopt;
        return lookup.value(0).toLongLong();
    };
    lookups.adviser = [lookupNumber](const QString& name) {
        return lookupNumber(QStringLiteral("select first 1 NUM_CONS from V_GEN_CONSEILLER "
                                           "where FULL_NOM_CONS = ? and VISU_LOGGIN_CONS = 1"),
                            name);
    };
    lookups.endReason = [lookupNumber](const QString& label) {
        return lookupNumber(QStringLiteral("select first 1 NUM_REF_SP from REF_SP "
                                           "where LIBELLE_REF_SP = ? and NUM_CAT_REF_SP = 910"),
                            label);
    };
    lookups.reference = [lookupNumber](int category, const QString& label) {
        return lookupNumber(TConditionSql::referenceLookupStatement(category), label);
    };
    const TConditionSql::Result result = TConditionSql::wizardSql(rows, m_types, lookups);
    if (!result.written)
        return;
    // The rows travel with the generated text in one definition; this is what lets the grid be
    // filled again when the list is next edited.
    QList<QStringList> fields;
    for (const TConditionSql::WizardRow& row : rows)
        fields << QStringList{row.condition, row.suivi, row.donnee, row.operateur, row.valeur};
    m_writingMemo = true;
    memoSQL->setText(writeDefinition(result.text, fields));
    m_writingMemo = false;
}

// Runs the query as it stands and shows its counts, without adding or saving anything. EcritSQL
// goes first so that the latest grid changes are counted; blank text just clears the label.
void TFAM018D::checkResult()
{
    EcritSQL();
    const QString sql = memoSQL->text();
    if (sql.trimmed().isEmpty()) {
        lbResult->clear();
        return;
    }
    TMailingListStore store(*m_database);
    int individuals = 0;
    int companies = 0;
    const QList<TMailingListStore::Address> rows = store.runStoredQuery(sql);
    // Kind 0 is an individual and anything else counts as a company, so the two counts add up to
    // the total: 12 rows of which 9 have kind 0 read as 9 individuals and 3 companies.
    for (const TMailingListStore::Address& row : rows)
        ++(row.kind == 0 ? individuals : companies);
    lbResult->setText(QStringLiteral("La liste contient %1 enregistrements. Dont : %2 individus et %3 sociétés.")
                          .arg(rows.size())
                          .arg(individuals)
                          .arg(companies));
}

// Saves according to the mode: a rename writes the name, comment and kind; a dynamic list also
// stores its query; a static list runs the query once and adds the addresses found. The commit
// comes last, so the list row and its members are kept or lost together. An exception leaves
// before accept, and the window is not closed.
void TFAM018D::finish()
{
    // Set before the work because done asks for both this mark and an accepted result; if a step
    // raises, a later Cancel or close still counts as abandoning.
    BtClique = QStringLiteral("OK");
    if (edName->text().trimmed().isEmpty())
        edName->setText(QStringLiteral("Ma nouvelle liste de publipostage"));
    m_transaction->ensureStarted();
    QString definition;
    bool writeSql = false;
    if (!renameOnly) {
        EcritSQL();
        const QString memo = memoSQL->text();
        // A blank query is not an error: the stored one is left alone and the other fields are
        // still saved.
        if (isDynamic() && !memo.trimmed().isEmpty()) {
            definition = memo;
            checkDefinitionLength(definition); // raises: nothing saved, the window stays
            // A query that does not only read is refused before it is saved.
            TMailingListStore(*m_database).runStoredQuery(definition);
            writeSql = true;
        } else if (!isDynamic() && !memo.trimmed().isEmpty()) {
            // Thousands of addresses take a while: the add shows its progress
            // and a cancel rolls the whole wizard's work back.
            QueryAdd added;
            job::LocalJob work([&](job::Progress& progress) {
                progress.setText(QStringLiteral("Ajout des adresses à la liste"));
                // The members are added in the wizard's transaction, so they stay uncommitted
                // until the update below has gone through. The callback lets the window handle
                // events, which is how a click on cancel gets in, and returns false to stop the
                // add.
                added = TMailingListStore(*m_database)
                            .addQueryResult(*m_transaction, ANumPub, memo, -1, [&](int done, int total) {
                                progress.setProgress(done, total);
                                QCoreApplication::processEvents();
                                return !progress.cancelRequested();
                            });
            });
            bool succeeded = false;
            {
                // The inner block destroys the progress window before an error is raised or the
                // closing message is shown.
                ui::JobProgressDialog progressWindow(&work, ui::JobProgressDialog::DefaultTitle, this);
                progressWindow.setMinimumDuration(500);
                if (addProgressed)
                    connect(&work, &job::Job::progressChanged, this,
                            [&](qint64 done, qint64 total) { addProgressed(progressWindow, int(done), int(total)); });
                succeeded = work.exec();
            }
            // A real failure undoes the work and passes the job's own error on; a cancel is left
            // to the next test, which closes the wizard.
            if (!succeeded && !work.cancelRequested()) {
                m_transaction->rollback();
                work.rethrowError();
            }
            // Both signs are tested, the add's own and the job's, so a cancel asked for late in
            // the run is still honoured. cancel leads to done, which rolls back.
            if (added.cancelled || work.cancelRequested()) {
                cancel();
                return;
            }
            lastAddMessage = staticAddMessage(added.added, added.individuals, added.companies, added.resultRows);
            ui::messages().information(lastAddMessage);
        }
    }
    db::Statement update(m_database, m_transaction.get());
    // Two forms of the update, so that saving without a new query does not wipe the one already
    // stored.
    update.prepare(writeSql ? QStringLiteral("update GEN_PUB_CAT set LIBELLE_PUB = ?, COMMENTAIRE_PUB = ?, "
                                             "ICON_PUB = ?, CODE_SQL_PUB = ? where NUM_PUB = ?")
                            : QStringLiteral("update GEN_PUB_CAT set LIBELLE_PUB = ?, COMMENTAIRE_PUB = ?, "
                                             "ICON_PUB = ? where NUM_PUB = ?"));
    int index = 0;
    // Texts are cut to the stored lengths; the comment box itself sets no limit on what is typed.
    update.setParam(index++, edName->text().left(50));
    update.setParam(index++, memoComment->toPlainText().left(4096));
    update.setParam(index++, m_kind);
    if (writeSql)
        update.setParam(index++, definition);
    // The list number takes the last place, whose index depends on the form chosen: 4 when the
    // query is written, 3 otherwise.
    update.setParam(index, ANumPub);
    update.execute();
    // No row changed means that the list is gone, so members added a moment ago must not be kept
    // either.
    if (update.rowsAffected() == 0) {
        m_transaction->rollback();
        throw EMailingList(ChangedElsewhereMessage);
    }
    m_transaction->commit();
    // Handed to the parent form before accept, once the commit has succeeded, so it can find the
    // saved list; done leaves the number alone on this path.
    if (AParentForm)
        AParentForm->NumNewPub = ANumPub;
    accept();
}

// Used by the Cancel button and by finish when the add is interrupted. The undoing is not done
// here: reject leads to done, which takes care of it.
void TFAM018D::cancel()
{
    BtClique = QStringLiteral("CANCEL");
    reject();
}

// The common exit: accept, reject, Escape and the window's close button all end here. Unless
// finish ran to its end, the parent form is told that there is no new list and the open
// transaction is rolled back, which also removes the row that SetParam2 may have added.
void TFAM018D::done(int result)
{
    if (result != QDialog::Accepted || BtClique != QStringLiteral("OK")) {
        if (AParentForm)
            AParentForm->NumNewPub = -1;
        if (m_transaction->active())
            m_transaction->rollback();
    }
    QDialog::done(result);
}
