/*
 * Drives the analysis domain editor on a small test database and checks what it generates, saves,
 * loads and refuses. The fixture seeds follow-up types, their data items and matching views, and
 * replaces the window's two choosers with fixed answers, so no dialog waits for a user. Most tests
 * open a window, queue a Yes and click the generate button. Results are then read either from the
 * window's own queries, which include uncommitted work, or through a second connection that sees
 * only committed rows. Messages are recorded in the order shown and serve as evidence of the path
 * taken.
 */
#include "modules/analysis/UAM022D.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "modules/analysis/FollowUpBaseSelection.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ui::MessageAnswer;

class DomainEditorTest : public ::testing::Test {
protected:
    DomainEditorTest()
    {
        formtest::ensureApplication();
        // The two types cover both ways of naming a view: type 3 has a code and uses
        // V_ATTR_DEP_PAC, while type 4 has none and uses its number, V_ATTR_DEP_4.
        addType(3, QStringLiteral("Aides PAC"), QStringLiteral("PAC"));
        addType(4, QStringLiteral("Installation"), QString());
        addItem(1, 3, QStringLiteral("HECT"), QStringLiteral("Nombre d'hectares de l'exploitation"),
                QStringLiteral("Numérique"));
        // The first table item has no view: its axis is left out, the next one is still built.
        addItem(10, 3, QStringLiteral("ABS"), QStringLiteral("Absents"), QStringLiteral("Tableau"));
        addItem(11, 3, QStringLiteral("PARC"), QStringLiteral("Parcelles"), QStringLiteral("Tableau"));
        addItem(12, 3, QStringLiteral("SURF"), QStringLiteral("Surface"), QStringLiteral("Numérique"));
        // An item's column is its code followed by _SUIV, so HECT becomes HECT_SUIV. SURF is a
        // column of the PARC view only, where the generated SQL gives it the label of item 12.
        createView(QStringLiteral("V_ATTR_DEP_PAC"), baseColumns() + QStringList{QStringLiteral("HECT_SUIV")});
        createView(QStringLiteral("V_ATTR_DEP_4"), baseColumns());
        createView(QStringLiteral("V_ATTR_DEP_PAC_PARC"), {QStringLiteral("NUM_SUIV"), QStringLiteral("SURF_SUIV")});
        QFile templateFile(QDir(folder.path()).filePath(TFAM022D::TemplateFileName));
        // Opened without text translation, so the bytes stay as written: the line ends are CR LF
        // and B0 is the degree sign in a single-byte Latin encoding. The generated SQL must
        // contain it as a proper "°".
        templateFile.open(QIODevice::WriteOnly);
        templateFile.write("select\r\nnum_suiv \"Suivi : N\xB0 Suivi\",\r\n");
    }

    // Adds a type together with its settings row. The label goes into the SQL text as it is, so it
    // must not contain a single quote; an empty code is stored as null.
    void addType(int number, const QString& label, const QString& code)
    {
        database.exec(
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (%1, 900, '%2')")
                .arg(number)
                .arg(label));
        database.exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (%1, %2)")
                          .arg(number)
                          .arg(code.isEmpty() ? QStringLiteral("null") : u'\'' + code + u'\''));
    }
    // The values are bound as parameters, which lets a label carry an apostrophe, as "Nombre
    // d'hectares de l'exploitation" does.
    void addItem(int number, int type, const QString& code, const QString& label, const QString& kind)
    {
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, CODE_DEP_DON, "
                                       "LIB_MOD_DON, TYPE_MOD_DON) values (?, ?, ?, ?, ?)"),
                        {number, type, code, label, kind});
    }
    // Derives the column names from the base selection's own text, so the test views follow it
    // when it changes. The first line is dropped and each other line gives its first word: a line
    // such as num_suiv "Suivi : N° Suivi", would give num_suiv.
    static QStringList baseColumns()
    {
        QStringList columns;
        for (const QString& line :
             analysis::FollowUpBaseSelection::kText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
            columns.append(line.section(u' ', 0, 0));
        return columns;
    }
    // Creates a view with one row holding 1 in each column, since rdb$database has a single row.
    // Two columns give "select 1,1 from rdb$database".
    void createView(const QString& name, const QStringList& columns)
    {
        QStringList values;
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(QStringLiteral("1"));
        database.exec(QStringLiteral("create view %1 (%2) as select %3 from rdb$database")
                          .arg(name, columns.join(u','), values.join(u',')));
    }

    // Opens a window with its choosers already replaced. The file chooser returns the same path
    // for saving and loading and notes the proposed name. Its lambda keeps a pointer to the
    // fixture, so the window must not outlive the test; the type is captured by value because the
    // parameter is gone by the time it is asked for.
    std::unique_ptr<TFAM022D> shownWindow(int chosenType = 3)
    {
        auto window = std::make_unique<TFAM022D>();
        window->templateFolder = folder.path();
        window->chooseFollowUpType = [chosenType] { return chosenType; };
        window->chooseDomainFile = [this](bool, const QString& proposed) {
            proposedNames.append(proposed);
            return QDir(folder.path()).filePath(QStringLiteral("domaine.xml"));
        };
        window->show();
        return window;
    }
    void generate(TFAM022D& window)
    {
        // The question is asked while the click is being handled, so its answer has to be queued
        // beforehand.
        environment.messages.answers.append(MessageAnswer::Yes);
        window.btGenerer->click();
    }
    // Through an attachment of its own: only what the window committed.
    int committed(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toInt();
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : environment.messages.shown)
            texts.append(shown.text);
        return texts;
    }

    // Declaration order counts here: the environment is built from the database's connection, so
    // it must come after the database, and it is destroyed before it.
    QTemporaryDir folder;
    QStringList proposedNames;
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(DomainEditorTest, ATypeWithoutTablesGivesOneMainAxis)
{
    auto window = shownWindow(4);
    generate(*window);
    EXPECT_EQ(window->QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))->asString(),
              QStringLiteral("Suivi Installation"));
    EXPECT_EQ(window->QDomaine->fieldByName(QStringLiteral("DROIT_DOM"))->asString(), QStringLiteral("SUIV_4"));
    ASSERT_EQ(window->QAxe->recordCount(), 1);
    EXPECT_EQ(window->QAxe->fieldByName(QStringLiteral("LIBELLE_AXE"))->asString(),
              QStringLiteral("Données principales"));
    // Only the end is compared: the columns before it come from the base selection, while the view
    // name shows that the type number replaced the missing code.
    EXPECT_TRUE(window->QAxe->fieldByName(QStringLiteral("SQL_AXE"))
                    ->asString()
                    .endsWith(QStringLiteral("\r\nfrom V_ATTR_DEP_4")));
    EXPECT_EQ(window->gbAxe->title(), QStringLiteral("Axes d'analyse du domaine Suivi Installation"));
    EXPECT_EQ(shownTexts(), (QStringList{TFAM022D::GenerateQuestion, TFAM022D::GeneratedMessage}));
}

TEST_F(DomainEditorTest, ATypeWithoutSettingsRowIsGeneratedAndAVanishedOneIsNotClaimedDone)
{
    // A type never opened in the settings window has no REF_SUIVI row; its views go by its number.
    database.exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values "
                                 "(5, 900, 'Conversion')"));
    createView(QStringLiteral("V_ATTR_DEP_5"), baseColumns());
    // Type 5 has a label and a view but no settings row, and must still be generated. Type 99 has
    // no row at all, so it must leave no domain and end with the missing type message.
    const struct {
        int type;
        QString domain; // empty: none
        QString lastMessage;
    } cases[] = {
        {5, QStringLiteral("Suivi Conversion"), TFAM022D::GeneratedMessage},
        {99, QString(), TFAM022D::MissingTypeMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto window = shownWindow(c.type);
        generate(*window);
        EXPECT_EQ(environment.messages.lastText(), c.lastMessage);
        if (c.domain.isEmpty()) {
            EXPECT_EQ(window->QDomaine->recordCount(), 0);
            continue;
        }
        ASSERT_EQ(window->QDomaine->recordCount(), 1);
        EXPECT_EQ(window->QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))->asString(), c.domain);
        ASSERT_EQ(window->QAxe->recordCount(), 1);
        EXPECT_TRUE(window->QAxe->fieldByName(QStringLiteral("SQL_AXE"))
                        ->asString()
                        .endsWith(QStringLiteral("\r\nfrom V_ATTR_DEP_5")));
        // Leaving without OK drops the generated domain. If it stayed, the next case, which shares
        // the connection, would not find the expected zero domains.
        window->reject();
    }
}

TEST_F(DomainEditorTest, AMissingTableViewIsReportedAndTheNextAxesBuilt)
{
    auto window = shownWindow(3);
    generate(*window);
    // The refusal for ABS comes between the question and the final message, which shows that
    // generation went on to PARC after it.
    EXPECT_EQ(shownTexts(),
              (QStringList{TFAM022D::GenerateQuestion, TFAM022D::MissingViewMessage, TFAM022D::GeneratedMessage}));
    QStringList labels;
    for (window->QAxe->first(); !window->QAxe->eof(); window->QAxe->next())
        labels.append(window->QAxe->fieldByName(QStringLiteral("LIBELLE_AXE"))->asString());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Données principales"), QStringLiteral("Tableau Parcelles")}));
    // The loop above left the cursor at the end, so each axis is located before its SQL is read.
    ASSERT_TRUE(window->QAxe->locate(QStringLiteral("LIBELLE_AXE"), QStringLiteral("Données principales")));
    // The label is altered to serve as a column title: apostrophes become spaces, and "Nombre
    // d'hectares de l'exploitation" is cut to its first 22 characters, giving "Nombre d hectares
    // de l".
    EXPECT_TRUE(window->QAxe->fieldByName(QStringLiteral("SQL_AXE"))
                    ->asString()
                    .contains(QStringLiteral("HECT_SUIV \"Attr : Nombre d hectares de l\"\r\nfrom V_ATTR_DEP_PAC")));
    ASSERT_TRUE(window->QAxe->locate(QStringLiteral("LIBELLE_AXE"), QStringLiteral("Tableau Parcelles")));
    // The whole text is compared: the two template lines, the one item column, and no comma before
    // "from". The template's own trailing comma is what separates its last column from the first
    // item.
    EXPECT_EQ(
        window->QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString(),
        QStringLiteral(
            "select\r\nnum_suiv \"Suivi : N° Suivi\",\r\nSURF_SUIV \"Attr : Surface\"\r\nfrom V_ATTR_DEP_PAC_PARC"));
}

TEST_F(DomainEditorTest, TheCloseBoxDiscardsAGeneratedDomainAndOkCommitsIt)
{
    {
        auto window = shownWindow(4);
        generate(*window);
        // Closing is not accepting, so the domain generated in this window must be missing from
        // the counts read by the other connection.
        window->close();
    }
    EXPECT_EQ(committed(QStringLiteral("select count(*) from STAT_CUBE_DOM")), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from STAT_CUBE_AXE")), 0);
    auto window = shownWindow(4);
    generate(*window);
    window->btOK->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from STAT_CUBE_AXE")), 1);
}

TEST_F(DomainEditorTest, AMissingTemplateFileStopsTheGenerationWithWhatWasBuiltUncommitted)
{
    QFile::remove(QDir(folder.path()).filePath(TFAM022D::TemplateFileName));
    auto window = shownWindow(3);
    environment.messages.answers.append(MessageAnswer::Yes);
    // The handler is called directly so that its exception reaches the macro without passing
    // through Qt's signal delivery.
    EXPECT_ANY_THROW(window->btGenererClick());
    EXPECT_EQ(window->QDomaine->recordCount(), 1);
    // The main axis is built without the template file, so it already exists when the failure
    // comes. It stays visible in the window but has not been committed.
    EXPECT_EQ(window->QAxe->recordCount(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from STAT_CUBE_DOM")), 0);
}

TEST_F(DomainEditorTest, AKeyboardInsertOfACubeDefinitionIsRefused)
{
    auto window = shownWindow(4);
    generate(*window);
    window->dbgCubeDef->setFocus();
    // The refusal may leave the key handler as an Abort, which has to be caught here for the
    // checks below to run.
    try {
        QTest::keyClick(window->dbgCubeDef, Qt::Key_Insert);
    } catch (const db::Abort&) {
        // The application's handler ignores it; the test has none.
    }
    EXPECT_EQ(environment.messages.lastText(), TFAM022D::CubeInsertRefusal);
    EXPECT_FALSE(window->QCubeDef->isEditing());
    EXPECT_EQ(window->QCubeDef->recordCount(), 0);
}

TEST_F(DomainEditorTest, SavingWritesThePendingDomainAndLoadingItTwiceAddsNothing)
{
    auto window = shownWindow(4);
    generate(*window);
    // Nothing has been committed yet, so the file must be written from the window's pending data.
    window->btSauver->click();
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Domaine d'analyse Suivi Installation")});
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Export terminé"));
    QFile written(QDir(folder.path()).filePath(QStringLiteral("domaine.xml")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const analysis::AnalysisDomainDocument domain = analysis::AnalysisDomainFile::read(written.readAll());
    written.close();
    EXPECT_EQ(domain.label, QStringLiteral("Suivi Installation"));
    ASSERT_EQ(domain.axes.size(), 1);

    // A schema added to the file arrives through the loader, despite the refusal of hand-made ones.
    analysis::AnalysisDomainDocument withCube = domain;
    // Each change tests one rule of loading. The label in capitals must still match the existing
    // domain, the different SQL must not replace the axis already there, and the added schema must
    // be taken in.
    withCube.label = QStringLiteral("SUIVI INSTALLATION");
    withCube.axes[0].sql = QStringLiteral("select 'other' from rdb$database");
    withCube.axes[0].cubes.append({QStringLiteral("Par agent"), QStringLiteral("schema")});
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(analysis::AnalysisDomainFile::write(withCube, QStringLiteral("35")));
    written.close();
    window->btCharger->click();
    // The second load meets its own earlier result, so the counts of one below show that the
    // domain, the axis and the schema are all recognised.
    window->btCharger->click();
    EXPECT_EQ(window->QDomaine->recordCount(), 1);
    EXPECT_EQ(window->QAxe->recordCount(), 1);
    EXPECT_FALSE(window->QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString().contains(QStringLiteral("other")));
    EXPECT_EQ(window->QCubeDef->recordCount(), 1);
    // The flag must be down again after loading, or later inserts made by hand would be treated as
    // coming from the file.
    EXPECT_FALSE(window->FLoadingDomainFile);
    EXPECT_NE(environment.messages.lastText(), TFAM022D::CubeInsertRefusal);
}

TEST_F(DomainEditorTest, ADomainFileThatCannotBeLoadedNamesItsCause)
{
    // A case has either content, or a size for an empty-looking file, or neither, which means no
    // file is created. The last size is 65 × 1,048,576 bytes, just above the 64 Mo named in the
    // message.
    const struct {
        const char* name;
        std::optional<QByteArray> content; // none: no file
        qint64 size; // the file's size when it has no content
        QString cause;
    } cases[] = {
        {"no such file", std::nullopt, 0, QStringLiteral("Impossible de lire le fichier")},
        {"not well-formed", QByteArray("<Tamro><ID_XML>DOM_ANALYSE_XML</ID_XML><DOMAINE LIBELLE_DOM=\"x\">"), 0,
         QStringLiteral("XML illisible")},
        {"far larger than any domain file", std::nullopt, qint64(65) << 20, QStringLiteral("dépasse 64 Mo")},
    };
    auto window = shownWindow(4);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("domaine.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QFile file(path);
        if (c.content || c.size > 0) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (c.content)
                file.write(*c.content);
            else
                ASSERT_TRUE(file.resize(c.size));
            file.close();
        }
        // Cleared for each case, so that the single message expected below belongs to this one.
        environment.messages.shown.clear();
        window->btChargerClick();
        ASSERT_EQ(environment.messages.shown.size(), 1);
        EXPECT_EQ(environment.messages.shown.first().kind, ui::MessageKind::Error);
        EXPECT_TRUE(environment.messages.lastText().contains(c.cause)) << environment.messages.lastText().toStdString();
        EXPECT_EQ(window->QDomaine->recordCount(), 0);
    }
    QFile::remove(path);
}

TEST_F(DomainEditorTest, TheSqlEditorWritesItsTextIntoTheAxis)
{
    auto window = shownWindow(4);
    generate(*window);
    window->dbgAxe->SetSelectedIndex(2);
    window->ShowSqlEditor();
    ASSERT_TRUE(window->pnSQL->isVisible());
    EXPECT_EQ(window->pnSQL->height(), 200);
    EXPECT_TRUE(window->edSQL->text().startsWith(QStringLiteral("select")));
    // The axis is put into edit mode first, and posted by the test afterwards: validating the text
    // hides the panel and fills the field, but the record still has to be posted.
    window->QAxe->edit();
    window->edSQL->loadText(QStringLiteral("select 1 \"Un\" from rdb$database"));
    window->btValiderSqlClick();
    EXPECT_FALSE(window->pnSQL->isVisible());
    window->QAxe->post();
    EXPECT_EQ(window->QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString(),
              QStringLiteral("select 1 \"Un\" from rdb$database"));
}

TEST_F(DomainEditorTest, LeavingTheDomainGridPostsItsEdit)
{
    auto window = shownWindow(4);
    window->QDomaine->append();
    window->QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))->setValue(QStringLiteral("Saisi"));
    // Offscreen windows are never active: the focus change is sent as the grid would receive it.
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    // The event is sent rather than posted: it is handled before the call returns, and it may live
    // on the stack because Qt takes no ownership of it.
    QApplication::sendEvent(window->dbgDomaine, &leaving);
    EXPECT_FALSE(window->QDomaine->isEditing());
    // The order was not entered, and it reads as 0 once the record is posted.
    EXPECT_EQ(window->QDomaine->fieldByName(QStringLiteral("ORDER_DOM"))->asInteger(), 0);
}

// Leaves a picture of the window with its SQL panel open for someone to look at. The test fails if
// the image cannot be saved, but does not compare it with another.
TEST_F(DomainEditorTest, Screenshot)
{
    auto window = shownWindow(3);
    generate(*window);
    window->dbgAxe->SetSelectedIndex(2);
    window->ShowSqlEditor();
    // Without the environment variable the picture goes under the system's temporary folder.
    const QString folderPath =
        qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folderPath);
    EXPECT_TRUE(window->grab().save(folderPath + QStringLiteral("/TFAM022D.png")));
}

} // namespace
