// The extraction wizard: the order that makes a script replay, the DROP lines
// by kind, and the wizard itself offscreen on a real embedded database (the
// script written off the GUI thread, its replay, the three page-2 buttons).

#include "admintool/extract/extract_order.h"
#include "admintool/extract/extract_script.h"
#include "admintool/extract/qib_extract.h"
#include "admintool/extract/tests/extract_fixture.h"
#include "admintool/extract/wnd_wyn_extract.h"
#include "admintool/metadata/object_extraction.h"
#include "admintool/shell/child_window.h"
#include "platform/ui/code_editor.h"
#include "admintool/common/message_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace wyn;
using wyn::test::ExtractFixtureDatabase;

namespace {

// The order functions answer with positions into the list they were given, not with names, so {2,
// 1, 0} over A, B, C becomes C, B, A here. Positions are used as they come, without a range check.
std::vector<QString> ordered(const QStringList& names, const std::vector<int>& order)
{
    std::vector<QString> result;
    for (int index : order)
        result.push_back(names[index]);
    return result;
}

using Names = std::vector<QString>;

// The order of names is part of the input: wherever the dependencies leave a choice open, both
// results have to fall back on it.
struct OrderCase {
    const char* what;
    QStringList names;
    // Each pair reads "first uses second", so dep("A", "B") asks for B to be created before A and
    // dropped after it.
    std::vector<ExtractOrder::Dependency> dependencies;
    Names creation;
    // Spelled out separately because a drop order is not simply the creation order reversed. With
    // no dependencies X, Y, Z stays X, Y, Z in both, and a cycle also keeps its chosen order in
    // both.
    Names drops;
};

ExtractOrder::Dependency dep(const char* dependent, const char* dependedOn)
{
    return {QString::fromLatin1(dependent), QString::fromLatin1(dependedOn)};
}

TEST(ExtractOrderTest, CreationAfterWhatIsUsedDropsBeforeIt)
{
    // The cycle rows show that a cycle moves as one block. With C, A, B chosen, A and B using each
    // other and A using C, creation gives C, A, B; for the drops the pair goes ahead of C but
    // stays A, B inside, where a plain reversal would give B, A, C. A dependency on a name outside
    // the list, or on itself, must neither move anything nor add an entry to the result.
    const std::vector<OrderCase> cases = {
        {"chain A -> B -> C", {"A", "B", "C"}, {dep("A", "B"), dep("B", "C")}, {"C", "B", "A"}, {"A", "B", "C"}},
        {"no dependency keeps the choice", {"X", "Y", "Z"}, {}, {"X", "Y", "Z"}, {"X", "Y", "Z"}},
        {"a cycle keeps the choice", {"A", "B"}, {dep("A", "B"), dep("B", "A")}, {"A", "B"}, {"A", "B"}},
        {"a cycle after what it uses",
         {"C", "A", "B"},
         {dep("A", "B"), dep("B", "A"), dep("A", "C")},
         {"C", "A", "B"},
         {"A", "B", "C"}},
        {"a dependent of a cycle after it",
         {"C", "A", "B"},
         {dep("A", "B"), dep("B", "A"), dep("C", "A")},
         {"A", "B", "C"},
         {"C", "A", "B"}},
        {"self and outside names ignored",
         {"A", "B"},
         {dep("A", "A"), dep("B", "OUTSIDE"), dep("OUTSIDE", "A")},
         {"A", "B"},
         {"A", "B"}},
        {"unrelated objects keep their place", {"P", "A", "B"}, {dep("A", "B")}, {"P", "B", "A"}, {"P", "A", "B"}},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(ordered(c.names, ExtractOrder::creationOrder(c.names, c.dependencies)), c.creation) << c.what;
        // The same names and dependencies go through both functions, so a change to the shared
        // rules shows up in both directions under the same case label.
        EXPECT_EQ(ordered(c.names, ExtractOrder::dropOrder(c.names, c.dependencies)), c.drops) << c.what;
    }
}

TEST(ExtractScriptTest, DropLinesByKind)
{
    // The third member of the object is the table it belongs to. It appears in the line for a
    // field or a foreign key, which are dropped through ALTER TABLE, but not for an index, which
    // is dropped by its own name.
    struct Case {
        TDBObject object;
        // Empty for kinds that have no DROP line, which is different from an empty string: the
        // caller can tell that there is nothing to write.
        std::optional<QString> line;
    };
    // A quote inside a name is doubled within the quoted identifier, so Or"ders is written as
    // "Or""ders".
    const std::vector<Case> cases = {
        {{"IDX_NAME", otIndex, "CUSTOMERS"}, QStringLiteral("DROP INDEX \"IDX_NAME\";")},
        {{"NAME", otField, "Or\"ders"}, QStringLiteral("ALTER TABLE \"Or\"\"ders\" DROP \"NAME\";")},
        {{"FK_X", otForeign, "T"}, QStringLiteral("ALTER TABLE \"T\" DROP CONSTRAINT \"FK_X\";")},
        {{"GEN_ID", otGenerator, ""}, QStringLiteral("DROP GENERATOR \"GEN_ID\";")},
        {{"T", otTable, ""}, QStringLiteral("DROP TABLE \"T\";")},
        {{"db", otDatabase, ""}, std::nullopt},
        {{"SYSDBA", otUser, ""}, std::nullopt},
        {{"F", otDependency, "T"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TExtractScript::dropLine(c.object, 3, false), c.line) << c.object.Name.toStdString();
    // The last argument decides between the two forms for a function: true gives DROP FUNCTION,
    // false gives DROP EXTERNAL FUNCTION. The loop above passes false throughout, so the kind is
    // checked here both ways.
    EXPECT_EQ(TExtractScript::dropLine({"f", otFunction, ""}, 3, true), QStringLiteral("DROP FUNCTION \"f\";"));
    EXPECT_EQ(TExtractScript::dropLine({"f", otFunction, ""}, 3, false),
              QStringLiteral("DROP EXTERNAL FUNCTION \"f\";"));
}

// A references B and B references C, a chain with one valid order. P and Q reference each other,
// so the second foreign key is added by ALTER TABLE once both tables exist. The rows go in from C
// to A because a row in B needs its C row first, and a row in A its B row.
const char* const kChainSchema = R"(
CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, INFO VARCHAR(20));
CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, C_ID INTEGER REFERENCES C (ID));
CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, B_ID INTEGER REFERENCES B (ID));
CREATE INDEX IDX_C_INFO ON C (INFO);
CREATE GENERATOR GEN_A;
CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, Q_ID INTEGER);
CREATE TABLE Q (ID INTEGER NOT NULL PRIMARY KEY, P_ID INTEGER REFERENCES P (ID));
ALTER TABLE P ADD CONSTRAINT FK_P_Q FOREIGN KEY (Q_ID) REFERENCES Q (ID);
INSERT INTO C VALUES (1, 'one');
INSERT INTO C VALUES (2, 'two');
INSERT INTO B VALUES (10, 1);
INSERT INTO A VALUES (100, 10);
)";

// Every box of the wizard, answered from a script (No when it runs out).
class BoxRecorder : public MessageBoxes {
public:
    // For a question the kind is recorded as Confirmation; question is what tells confirm() and
    // show() apart.
    struct Shown {
        bool question;
        Kind kind;
        QString text;
    };
    // The recorder is installed for as long as it lives, so boxes raised by the wizard land here
    // and no test blocks on a modal dialog. Taking it out again in the destructor keeps later code
    // from calling a destroyed object.
    BoxRecorder() { MessageBoxes::install(this); }
    ~BoxRecorder() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        // Recorded before it is answered, so a question also counts when the answers have run out.
        shown.push_back({true, Kind::Confirmation, message});
        // Answers are used up from the front, one for each question. An empty list means No, which
        // makes an unexpected question refuse the action.
        return !answers.isEmpty() && answers.takeFirst();
    }
    void show(Kind kind, const QString& message, const QString&) override { shown.push_back({false, kind, message}); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    QList<bool> answers;
};

// Stands in for the SQL editor and keeps the statements in the order they arrive, so a test can
// check both the text and how many times it was sent.
class RecordingEditor : public ISqlTextSink {
public:
    void addStatement(const QString& text) override { texts << text; }
    QStringList texts;
};

class ExtractWizardTest : public ::testing::Test {
protected:
    void SetUp() override { fixture.runScript(QString::fromLatin1(kChainSchema)); }

    // The wizard receives a path and connection parameters, not the fixture's own database object,
    // so a test can point it at another file or at one that does not exist.
    static Twnd_wyn_Extract::Connection connectionTo(const QString& path)
    {
        return {path, {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")}};
    }

    // Next on page 1 with the given boxes, waiting for the script's job.
    QString runWizard(Twnd_wyn_Extract& wizard, const std::vector<TDBObject>& objects, bool data, bool drops)
    {
        // The objects and both boxes have to be set before Next is clicked, since the click is
        // what starts the job.
        wizard.setObjects(objects);
        wizard.cbData()->setChecked(data);
        wizard.cbDrop()->setChecked(drops);
        wizard.nextButton()->click();
        // The script is written off the GUI thread. After the wait, events are processed once so
        // that whatever is still queued for the GUI thread is handled before the text is read.
        wizard.waitForScript();
        QApplication::processEvents();
        return wizard.sqlText()->text();
    }

    QString extractWith(const QString& path, const std::vector<TDBObject>& objects, bool data, bool drops)
    {
        // A new wizard for each extraction, so nothing carries over from an earlier one. The empty
        // second argument means that there is no SQL editor to send to.
        Twnd_wyn_Extract wizard(connectionTo(path), {});
        return runWizard(wizard, objects, data, drops);
    }

    static std::vector<TDBObject> tables(std::initializer_list<const char*> names)
    {
        std::vector<TDBObject> objects;
        for (const char* name : names)
            objects.push_back({QString::fromLatin1(name), otTable, QString()});
        return objects;
    }

    // Declared before the fixture, so it is set up first and destroyed last: the recorder is in
    // place during the database's whole lifetime.
    BoxRecorder messages;
    ExtractFixtureDatabase fixture;
};

// Gives -1 when the pattern is not found. That is smaller than any real position, so a "less than"
// check alone does not prove that its left side was found.
int positionOf(const QString& text, const QString& pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? int(match.capturedStart()) : -1;
}

TEST_F(ExtractWizardTest, ChosenTablesListedWithTheirImages)
{
    Twnd_wyn_Extract wizard(connectionTo(fixture.path()), {});
    // One object with an image and one without: the table gets an icon, while the index is listed
    // with a null one instead of being left out.
    wizard.setObjects({{"A", otTable, ""}, {"IDX_C_INFO", otIndex, "C"}});
    ASSERT_EQ(wizard.objectList()->count(), 2);
    EXPECT_EQ(wizard.objectList()->item(0)->text(), QStringLiteral("A"));
    EXPECT_FALSE(wizard.objectList()->item(0)->icon().isNull());
    EXPECT_TRUE(wizard.objectList()->item(1)->icon().isNull());
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Metadata Extraction Wizard"));
    EXPECT_EQ(wizard.pages()->currentIndex(), 0);
}

TEST_F(ExtractWizardTest, DropsFirstThenDdlAndDataAfterWhatEachTableReferences)
{
    Twnd_wyn_Extract wizard(connectionTo(fixture.path()), {});
    const QString script = runWizard(wizard, tables({"A", "B", "C"}), true, true);
    // Page 2 is reached when the script succeeded. If the wizard stayed on page 1, the text of the
    // last box explains why.
    ASSERT_EQ(wizard.pages()->currentIndex(), 1) << messages.lastText().toStdString();
    const int dropA = positionOf(script, QStringLiteral("DROP TABLE \"A\";"));
    const int dropB = positionOf(script, QStringLiteral("DROP TABLE \"B\";"));
    const int dropC = positionOf(script, QStringLiteral("DROP TABLE \"C\";"));
    // The quotes are optional in the pattern, since the name may be written either way. The space
    // at the end keeps A from matching a longer name that starts with A.
    const int createA = positionOf(script, QStringLiteral("CREATE TABLE \"?A\"? "));
    const int createB = positionOf(script, QStringLiteral("CREATE TABLE \"?B\"? "));
    const int createC = positionOf(script, QStringLiteral("CREATE TABLE \"?C\"? "));
    const int insertC = positionOf(script, QStringLiteral("INSERT INTO \"?C\"? "));
    const int insertA = positionOf(script, QStringLiteral("INSERT INTO \"?A\"? "));
    // Anchors the chain below: dropA is found, and each later position must be greater than one
    // already known to be found, so none of them can be -1.
    ASSERT_GE(dropA, 0) << script.toStdString();
    EXPECT_LT(dropA, dropB);
    EXPECT_LT(dropB, dropC);
    EXPECT_LT(dropC, createC);
    // A table's rows follow its own DDL and come before the next table's, so C is complete before
    // B, which references it, is created.
    EXPECT_LT(createC, insertC);
    EXPECT_LT(insertC, createB);
    EXPECT_LT(createB, createA);
    EXPECT_LT(createA, insertA);
}

TEST_F(ExtractWizardTest, TablesReferencingEachOtherKeepTheirOrder)
{
    // Chosen as Q, P, the opposite of the schema's order, so the result can only come from the
    // selection and not from the order in the database.
    const QString script = extractWith(fixture.path(), tables({"Q", "P"}), false, true);
    EXPECT_LT(positionOf(script, QStringLiteral("DROP TABLE \"Q\";")),
              positionOf(script, QStringLiteral("DROP TABLE \"P\";")));
    EXPECT_LT(positionOf(script, QStringLiteral("CREATE TABLE \"?Q\"? ")),
              positionOf(script, QStringLiteral("CREATE TABLE \"?P\"? ")));
}

TEST_F(ExtractWizardTest, ScriptReplaysIntoFreshDatabaseAndWithDropsIntoACopy)
{
    const QString script = extractWith(fixture.path(), tables({"A", "B", "C"}), true, false);
    ASSERT_FALSE(script.isEmpty());
    ExtractFixtureDatabase fresh(QStringLiteral("fresh.fdb"));
    // Extracting again from the replayed database and comparing the two texts checks structure and
    // rows together, without listing what the script should contain.
    fresh.runScript(script);
    EXPECT_EQ(extractWith(fresh.path(), tables({"A", "B", "C"}), true, false), script);

    ExtractFixtureDatabase copy(QStringLiteral("copy.fdb"));
    // The copy already holds the same tables and rows, so the script can run there only if its
    // DROP lines clear them away first. The last extraction leaves the drops out to be comparable
    // with the first script.
    copy.runScript(QString::fromLatin1(kChainSchema));
    const QString withDrops = extractWith(fixture.path(), tables({"A", "B", "C"}), true, true);
    copy.runScript(withDrops);
    EXPECT_EQ(extractWith(copy.path(), tables({"A", "B", "C"}), true, false), script);
}

TEST_F(ExtractWizardTest, IndexFieldAndGeneratorDrops)
{
    const QString script =
        extractWith(fixture.path(), {{"IDX_C_INFO", otIndex, "C"}, {"INFO", otField, "C"}, {"GEN_A", otGenerator, ""}},
                    false, true);
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    // Stops the test before the three lines are indexed in a list that is too short.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("DROP INDEX \"IDX_C_INFO\";"));
    EXPECT_EQ(lines[1], QStringLiteral("ALTER TABLE \"C\" DROP \"INFO\";"));
    EXPECT_EQ(lines[2], QStringLiteral("DROP GENERATOR \"GEN_A\";"));
    // The index and the field have no script of their own: not the whole database's either.
    EXPECT_LT(positionOf(script, QStringLiteral("CREATE TABLE")), 0);
}

TEST_F(ExtractWizardTest, DatabaseNodeGivesTheWholeDatabase)
{
    const QString script = extractWith(fixture.path(), {{"fixture", otDatabase, ""}}, false, true);
    // The expected text comes straight from the extraction class on the fixture's connection. The
    // wizard ran with the drop box checked and must still match it exactly, because a database has
    // no DROP line.
    TQIBExtract extractor(&fixture.database());
    ObjectExtraction extraction(extractor);
    QStringList expected;
    extraction.ExtractObject(QStringLiteral("fixture"), otDatabase, false, expected);
    EXPECT_EQ(script, expected.join(QStringLiteral("\r\n")));
    // Equality would also hold for two empty texts, so the presence of the schema's tables is
    // checked separately.
    for (const char* table : {"A", "B", "C", "P", "Q"})
        EXPECT_GE(positionOf(script, QStringLiteral("CREATE TABLE \"?%1\"? ").arg(QLatin1String(table))), 0) << table;
}

TEST_F(ExtractWizardTest, SaveToFileAsksBeforeOverwriting)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("script.sql"));
    {
        // The inner block closes the file before the wizard gets to it, so "old" is on disk by
        // then.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    Twnd_wyn_Extract wizard(connectionTo(fixture.path()), {});
    // Replaces the file dialog with a fixed answer, so saving runs without a user.
    wizard.setFileNameChooser([path](QWidget*) { return path; });
    const QString script = runWizard(wizard, tables({"C"}), false, false);
    const auto contents = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    messages.answers = {false};
    wizard.bSaveClick();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].question);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("already exists")));
    EXPECT_EQ(contents(), QStringLiteral("old"));

    messages.answers = {true};
    wizard.bSaveClick();
    EXPECT_EQ(contents(), script);

    // With the file gone there is nothing to ask about. The answers are used up by now, so a
    // question would be answered No and would also raise the count from 2 to 3.
    QFile::remove(path);
    wizard.bSaveClick();
    EXPECT_EQ(messages.shown.size(), 2) << "a new file is written without a question";
    EXPECT_EQ(contents(), script);
}

TEST_F(ExtractWizardTest, CopyToClipboardAndToSqlEditor)
{
    // Declared before the wizard because the wizard's callback returns its address.
    RecordingEditor editor;
    Twnd_wyn_Extract wizard(connectionTo(fixture.path()), [&editor] { return &editor; });
    const QString script = runWizard(wizard, tables({"C"}), false, false);
    ASSERT_FALSE(script.isEmpty());
    wizard.bCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), script);
    wizard.bEditClick();
    // Comparing with a one-element list also checks that the script was sent exactly once.
    EXPECT_EQ(editor.texts, QStringList{script});
}

TEST_F(ExtractWizardTest, FailureShowsTheErrorAndStaysOnTheFirstPage)
{
    Twnd_wyn_Extract wizard(connectionTo(fixture.path() + QStringLiteral(".missing")), {});
    runWizard(wizard, tables({"C"}), false, false);
    // After a failed connection the user stays where the choice was made, sees one error, and can
    // press Next again because the button is enabled once more.
    EXPECT_EQ(wizard.pages()->currentIndex(), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageBoxes::Kind::Error);
    EXPECT_TRUE(wizard.nextButton()->isEnabled());
}

TEST_F(ExtractWizardTest, CloseWhileTheScriptIsWrittenLeavesNothingRunning)
{
    Twnd_wyn_Extract wizard(connectionTo(fixture.path()), {});
    wizard.setObjects({{"fixture", otDatabase, ""}});
    wizard.cbData()->setChecked(true);
    wizard.nextButton()->click();
    // No events are processed between the click and this check, and Next is disabled meanwhile, so
    // a second job can't be started by another click.
    ASSERT_NE(wizard.runningJob(), nullptr);
    EXPECT_FALSE(wizard.nextButton()->isEnabled());
    // Closing has to end the job before done() returns: there is no wait here, and the next line
    // already expects none. Stopping it this way is not an error, so no box may appear.
    wizard.done(QDialog::Accepted);
    EXPECT_EQ(wizard.runningJob(), nullptr);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
}

} // namespace
