// Every window the modules register opens on the demo data; the runner tells
// the windows that do not open apart from those that do.

#include "tools/smoke/SmokeCommand.h"
#include "tools/smoke/SmokeRunner.h"
#include "tools/smoke/SmokeSession.h"

#include "core/framework/UAlertLists.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainDetData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UStandInMainWindow.h"
#include "modules/planning/UAM039A.h"
#include "shell/UMainRUO.h"
#include "shell/UModules.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <stdexcept>

// Stand-ins for windows of modules, each with a way of failing or not.
class TFSmokeCleanDialog : public TRUOForm {
    Q_OBJECT
public:
    using TRUOForm::TRUOForm;
};

class TFSmokeErrorDialog : public TRUOForm {
    Q_OBJECT
public:
    using TRUOForm::TRUOForm;

protected:
    // Sent while the dialog is being shown, so the watch has to catch it during CreateModal and
    // record it as a problem.
    void FormShow() override { ui::messages().error(QStringLiteral("Table inconnue")); }
};

class TFSmokeWarningDialog : public TRUOForm {
    Q_OBJECT
public:
    using TRUOForm::TRUOForm;

protected:
    // A warning fails the opening just as an error does, under its own prefix.
    void FormShow() override { ui::messages().warning(QStringLiteral("Paramètre absent")); }
};

class TFSmokeInformationDialog : public TRUOForm {
    Q_OBJECT
public:
    using TRUOForm::TRUOForm;

protected:
    // Information ends up among the notes, and the dialog still counts as opened.
    void FormShow() override { ui::messages().information(QStringLiteral("Bienvenue")); }
};

class TFSmokeThrowingDialog : public TRUOForm {
    Q_OBJECT
public:
    using TRUOForm::TRUOForm;

protected:
    // Leaves FormShow as an exception, which the guard around CreateModal has to turn into a
    // problem carrying this text.
    void FormShow() override { throw std::runtime_error("Champ NUM_XX inconnu"); }
};

class TFSmokeThrowingWindow : public TFMainMDI {
    Q_OBJECT
public:
    using TFMainMDI::TFMainMDI;

protected:
    // The same failure by the other route: an MDI window goes through openFromMenu, not through
    // openModal.
    void FormShow() override { throw std::runtime_error("Requête invalide"); }
};

// A list of the advisers whose rows open TFSmokeRecord, and the record window
// that tells, as it closes, which record it showed.
class TFSmokeList : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFSmokeList(QWidget* parent = nullptr) : TFMainLstData(parent)
    {
        // The order by settles which adviser is on the first row, and the record test below
        // expects a given name there.
        QData->setSql(QStringList{QStringLiteral("select NUM_CONS, NOM_CONS"), QStringLiteral("from GEN_CONSEILLER"),
                                  QStringLiteral("order by NUM_CONS")});
        QData->setKeyFields(QStringLiteral("NUM_CONS"));
    }
    // Opens whichever row is current, so the runner has to move to the first row before it calls
    // this.
    void btDetailClick() override { openRecord(QData->fieldByName(QStringLiteral("NUM_CONS"))->asInteger()); }
    // No row is read here: -1 asks for a new record, which TFSmokeRecord later recognises by its
    // Insert state.
    void btAddClick() override { openRecord(-1); }

private:
    // Asks for TFSmokeRecord whatever record class the runner is looking for.
    // TFSmokeUnopenedRecord depends on this to fail.
    void openRecord(int number)
    {
        TFormFactory::instance().CreateDetData(QStringLiteral("TFSmokeRecord"), number, QStringLiteral("NUM_CONS"),
                                               this, QStringLiteral("FSmokeRecord"), QStringLiteral("Smoke:Conseiller"),
                                               0, true, true, 0, QString());
    }
};

class TFSmokeRecord : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFSmokeRecord(QWidget* parent = nullptr) : TFMainDetData(parent)
    {
        QDetail->setSql(QStringLiteral("select NUM_CONS, NOM_CONS from GEN_CONSEILLER where NUM_CONS = :pKeyValue"));
    }
    // Static because the windows are gone by the time a test looks at the result. It carries over
    // from test to test, so it has to be cleared before use.
    static inline QStringList closedRecords;

protected:
    void FormClose() override
    {
        // Noted before the base class runs its own closing, while QDetail still has its state and
        // its row. A record being inserted has no name yet, hence the fixed text.
        closedRecords << (QDetail->state() == db::DataSetState::Insert
                              ? QStringLiteral("(nouvelle)")
                              : QDetail->fieldByName(QStringLiteral("NOM_CONS"))->asString().trimmed());
        TFMainDetData::FormClose();
    }
};

namespace {

using Base = TFormClassList::Base;

// The demo database, as tamro-db demo fills it.
class SmokeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One copy serves the whole suite, so the tests share it along with whatever earlier
        // sessions wrote to it, such as journal rows.
        database = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
        // The About box shows the build number the application object carries in Tamro_Core.
        QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0.0"));
        // Fills the class registry once for all the tests. runAll passes over classes that are not
        // in it.
        TFMainRUO::RegisterFiches();
    }

    static inline QString database;
};

// Registers the stand-ins under their names for one test only.
class StandInForms {
public:
    StandInForms()
    {
        forms.addWindow<TFSmokeCleanDialog>(QStringLiteral("TFSmokeCleanDialog"));
        forms.addWindow<TFSmokeErrorDialog>(QStringLiteral("TFSmokeErrorDialog"));
        forms.addWindow<TFSmokeWarningDialog>(QStringLiteral("TFSmokeWarningDialog"));
        forms.addWindow<TFSmokeInformationDialog>(QStringLiteral("TFSmokeInformationDialog"));
        forms.addWindow<TFSmokeThrowingDialog>(QStringLiteral("TFSmokeThrowingDialog"));
        forms.addWindow<TFSmokeThrowingWindow>(QStringLiteral("TFSmokeThrowingWindow"));
        forms.addWindow<TFSmokeList>(QStringLiteral("TFSmokeList"));
        forms.addRecordWindow<TFSmokeRecord>(QStringLiteral("TFSmokeRecord"), QStringLiteral("TFSmokeList"));
        // Registered without a list, to reach the branch of openRecords that gives up before
        // opening anything.
        forms.addRecordWindow<TFSmokeRecord>(QStringLiteral("TFSmokeOrphanRecord"), QString());
        // Shares its constructor and list with TFSmokeRecord under another name. The list opens a
        // window, but not one of this class, so the runner must report that no record opened.
        forms.addRecordWindow<TFSmokeRecord>(QStringLiteral("TFSmokeUnopenedRecord"), QStringLiteral("TFSmokeList"));
        for (const TModuleForms::Form& form : forms.forms())
            TClassRegistry::instance().RegisterClass(form.className, form.constructor);
    }
    // The registry is shared by the whole process, so the names are taken out again before the
    // next test.
    ~StandInForms()
    {
        for (const QString& name : forms.classNames())
            TClassRegistry::instance().UnregisterClass(name);
    }
    TModuleForms forms;
    // Has to name the same classes as the forms above: one left out would fail as absent from the
    // class list before its own way of failing was tried.
    const QList<TFormClassList::Entry> classList{
        {"TFSmokeCleanDialog", Base::Dialog},        {"TFSmokeErrorDialog", Base::Dialog},
        {"TFSmokeWarningDialog", Base::Dialog},      {"TFSmokeInformationDialog", Base::Dialog},
        {"TFSmokeThrowingDialog", Base::Dialog},     {"TFSmokeThrowingWindow", Base::MdiWindow},
        {"TFSmokeList", Base::ListWindow},           {"TFSmokeRecord", Base::RecordWindow},
        {"TFSmokeOrphanRecord", Base::RecordWindow}, {"TFSmokeUnopenedRecord", Base::RecordWindow},
    };
};

QString report(const QList<SmokeRunner::Outcome>& outcomes)
{
    return SmokeRunner::reportLines(outcomes).join(u'\n');
}

TEST_F(SmokeTest, EveryRegisteredWindowOpensOnTheDemoData)
{
    SmokeSession session(database, QStringLiteral("SYSDBA"), QString());
    ASSERT_TRUE(session.connected());
    // The class list is left to its default, so the real kinds of the windows decide how each is
    // opened.
    SmokeRunner runner(TModules::Forms());
    const QList<SmokeRunner::Outcome> outcomes = runner.runAll();
    QStringList opened;
    for (const SmokeRunner::Outcome& outcome : outcomes) {
        opened << outcome.className;
        // EXPECT and not ASSERT, so that one run reports all the windows that fail.
        EXPECT_TRUE(outcome.opened()) << report({outcome}).toStdString();
    }
    QStringList registered;
    // The same filter as in runAll, applied apart from it. The comparison below covers order as
    // well as content.
    for (const QString& name : TModules::Forms().classNames())
        if (TClassRegistry::instance().IsRegistered(name))
            registered << name;
    EXPECT_EQ(opened, registered);
    // Both lists would also be equal if nothing were registered, so a few known classes are asked
    // for by name.
    for (const char* name : {"TFAM005A", "TFAM012D", "TFAM013A", "TFAbout"})
        EXPECT_TRUE(opened.contains(QLatin1String(name))) << name;
}

TEST_F(SmokeTest, TheAlertManagerShowsTheFirstUsersAlertsOfTheDemoData)
{
    SmokeSession session(database, QStringLiteral("SYSDBA"), QString());
    ASSERT_TRUE(session.connected());
    // The lists were read by the session's constructor; this test starts no pass of its own.
    const TAlertLists* lists = session.mainWindow().alertLists();
    ASSERT_NE(lists, nullptr);
    // The supervisor's contact request, invoice reminder and reservation to validate.
    EXPECT_EQ(lists->NbAlertes(), 3);
    for (const char* domain : {"TEL", "FAC", "DEM"}) {
        // ASSERT on the size protects the call to first() on the next line, which needs a row.
        // Column 7 of an alert row carries its domain code.
        ASSERT_EQ(lists->listOf(QLatin1String(domain))->size(), 1) << domain;
        EXPECT_EQ(lists->listOf(QLatin1String(domain))->first().value(7), QLatin1String(domain));
    }
    // The manager shows them by kind, as it would after a login.
    TFAM039A manager;
    manager.show();
    // Three domains with one alert each make three groups, and the count in the title is that of
    // the group: (1).
    ASSERT_EQ(manager.lstAlertes->groupCount(), 3);
    EXPECT_EQ(manager.lstAlertes->group(0)->text(0), QStringLiteral("Fiches de contact (1)"));
}

TEST_F(SmokeTest, CommandWritesOnePicturePerWindowAndSucceeds)
{
    QTemporaryDir folder;
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // No session is built here: the command gets the path and has to connect by itself. The images
    // folder does not exist yet either, so the command must provide it.
    EXPECT_EQ(SmokeCommand(out, err).run({database, folder.filePath(QStringLiteral("images"))}), 0)
        << output.toStdString() << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(", 0 en échec"))) << output.toStdString();
    // Not filtered by the registry, so each class of the modules must leave a picture. For a
    // record window this is the one of the first row, so its list may not be empty in the demo
    // data.
    for (const QString& name : TModules::Forms().classNames()) {
        const QImage picture(folder.filePath(QStringLiteral("images/") + name + QStringLiteral(".png")));
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
        // A picture can be readable and still show a window that was never laid out; the width
        // rules out a tiny one.
        EXPECT_GT(picture.width(), 50) << name.toStdString();
    }
}

TEST_F(SmokeTest, CommandLineWithoutADatabaseOrOneThatDoesNotOpenFails)
{
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // The exit codes differ: 2 for a command line without a database, 1 for a database that cannot
    // be opened.
    EXPECT_EQ(SmokeCommand(out, err).run({}), 2);
    // Compared in full, so this must stay ahead of the second run, which writes to the same
    // string.
    EXPECT_EQ(errors.trimmed(), SmokeCommand::UsageText);
    QTemporaryDir folder;
    // The folder has just been created and is empty, so the file is certain to be absent.
    EXPECT_EQ(SmokeCommand(out, err).run({folder.filePath(QStringLiteral("absente.fdb"))}), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("connexion impossible"))) << errors.toStdString();
}

TEST_F(SmokeTest, EachWayOfFailingToOpenIsToldApart)
{
    struct Case {
        const char* className;
        bool opened;
        const char* problem; // the start of the first problem
        const char* note; // the start of the first note
    };
    const Case cases[] = {
        {"TFSmokeCleanDialog", true, "", ""},
        {"TFSmokeErrorDialog", false, "message d'erreur : Table inconnue", ""},
        {"TFSmokeWarningDialog", false, "avertissement : Paramètre absent", ""},
        {"TFSmokeInformationDialog", true, "", "information : Bienvenue"},
        {"TFSmokeThrowingDialog", false, "exception : Champ NUM_XX inconnu", ""},
        {"TFSmokeThrowingWindow", false, "exception : Requête invalide", ""},
        {"TFSmokeOrphanRecord", false, "fiche sans liste d'origine", ""},
        {"TFSmokeUnopenedRecord", false, "la liste TFSmokeList n'a ouvert aucune fiche", ""},
    };
    SmokeSession session(database, QStringLiteral("SYSDBA"), QString());
    ASSERT_TRUE(session.connected());
    StandInForms standIns;
    SmokeRunner runner(standIns.forms, standIns.classList);
    // All the cases share one session, so a window left behind by one could disturb the next. The
    // last check of the loop guards against that.
    for (const Case& testCase : cases) {
        const SmokeRunner::Outcome outcome = runner.run(QLatin1String(testCase.className));
        const std::string shown = report({outcome}).toStdString();
        EXPECT_EQ(outcome.opened(), testCase.opened) << shown;
        ASSERT_FALSE(outcome.openings.isEmpty()) << shown;
        // The first opening is enough: for TFSmokeUnopenedRecord it is the one on the first row,
        // and the new record adds a second that is not looked at.
        const SmokeRunner::Opening& opening = outcome.openings.first();
        // A case without an expected text skips this check and still has its verdict compared
        // above. The match is on the start, so the rest of a message may vary.
        if (*testCase.problem) {
            EXPECT_TRUE(!opening.problems.isEmpty()
                        && opening.problems.first().startsWith(QString::fromUtf8(testCase.problem)))
                << shown;
        }
        if (*testCase.note) {
            // Read as UTF-8 because the expected texts contain accented letters, which a Latin-1
            // conversion would garble.
            EXPECT_TRUE(!opening.notes.isEmpty() && opening.notes.first().startsWith(QString::fromUtf8(testCase.note)))
                << shown;
        }
        EXPECT_TRUE(TFormFactory::instance().MDIChildren().isEmpty()) << shown;
    }
}

TEST_F(SmokeTest, RecordWindowOpensFromItsListOnTheFirstRowThenAsANewRecord)
{
    SmokeSession session(database, QStringLiteral("SYSDBA"), QString());
    ASSERT_TRUE(session.connected());
    StandInForms standIns;
    QTemporaryDir folder;
    SmokeRunner runner(standIns.forms, standIns.classList);
    runner.setPictureFolder(folder.path());
    // Earlier cases can have closed records too: TFSmokeUnopenedRecord opens TFSmokeRecord windows
    // that are closed afterwards.
    TFSmokeRecord::closedRecords.clear();
    const SmokeRunner::Outcome outcome = runner.run(QStringLiteral("TFSmokeRecord"));
    EXPECT_TRUE(outcome.opened()) << report({outcome}).toStdString();
    ASSERT_EQ(outcome.openings.size(), 2);
    // Shows the order and the closing at once: the adviser with the lowest number first, then the
    // record in Insert state, each closed a single time.
    EXPECT_EQ(TFSmokeRecord::closedRecords, (QStringList{QStringLiteral("SUPERVISEUR"), QStringLiteral("(nouvelle)")}));
    EXPECT_EQ(outcome.openings.at(0).picture, folder.filePath(QStringLiteral("TFSmokeRecord.png")));
    // The suffix keeps the second picture from overwriting the first, as both come from the same
    // class.
    EXPECT_EQ(outcome.openings.at(1).picture, folder.filePath(QStringLiteral("TFSmokeRecord-nouvelle.png")));
    EXPECT_FALSE(QImage(outcome.openings.at(1).picture).isNull());
}

} // namespace

#include "test_smoke.moc"
