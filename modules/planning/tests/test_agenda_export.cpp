// The agenda export: its dialog, the summary and description of each
// element, and the file written from a real database, read back by libical.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030I.h"
#include "modules/planning/UAgendaExport.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "framework_test_support.h"
#include "platform/job/job.h"
#include "platform/text/icalendar_writer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Google Test picks this overload up for QString, so a failed comparison shows readable text in
// quotes.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

// Checks the dialog's opening state, then what its two buttons leave in the public fields that the
// export reads.
TEST(AgendaExportDialogTest, OpensOnTomorrowForSunbirdWithoutWorks)
{
    formtest::ensureApplication();
    TFAM030I dialog;
    const QDate tomorrow = QDate::currentDate().addDays(1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Exportation de mon agenda "));
    EXPECT_EQ(dialog.DateDEB->date(), tomorrow);
    EXPECT_EQ(dialog.DateFIN->date(), tomorrow);
    EXPECT_TRUE(dialog.rbSunBird->isChecked());
    EXPECT_TRUE(dialog.cbTrav->isChecked());
    EXPECT_FALSE(dialog.OKClick);
    // The box opens checked, so it is cleared before OK to show that TRAV follows the box and is
    // not a fixed value.
    dialog.cbTrav->setChecked(false);
    dialog.btOKClick();
    EXPECT_TRUE(dialog.OKClick);
    EXPECT_FALSE(dialog.TRAV);
    EXPECT_EQ(dialog.DEBUT, QDateTime(tomorrow, QTime(0, 0)));
    // The end bound is 23:59 with no seconds. The export test below relies on it: an element
    // ending at 23:59:30 falls outside.
    EXPECT_EQ(dialog.FIN, QDateTime(tomorrow, QTime(23, 59)));
    // Called after OK on purpose: OKClick is true by now, so the check proves that this button
    // resets it.
    dialog.BitBtn1Click();
    EXPECT_FALSE(dialog.OKClick);
}

// Each case fills only some fields of the element, to show that a part without a value leaves no
// line, not even its heading. Accents are expected to disappear from the texts in all of them.
TEST(AgendaExportTextTest, SummaryAndDescriptionPartByPart)
{
    planning::AgendaElement person;
    person.personName = QStringLiteral("LE GALL");
    person.personFirstName = QStringLiteral("Anne");
    person.postalCode = QStringLiteral("29000");
    person.commune = QStringLiteral("Quimper");
    planning::AgendaElement travel;
    travel.place = QStringLiteral("Mairie");
    // Empty brackets count as no vehicle: the case built on this element expects a place line but
    // no vehicle line.
    travel.vehicle = QStringLiteral("()");
    // Copying person keeps the name and address lines the same as in the smaller cases, so a
    // difference can only come from the added parts.
    planning::AgendaElement full = person;
    full.observations = QStringLiteral("Prévoir café");
    full.absence = QStringLiteral("RTT");
    full.followUp = QStringLiteral("Suivi été");
    full.followUpAction = QStringLiteral("Visite");
    full.programmeTask = QStringLiteral("Taille");
    full.place = QStringLiteral("Ferme");
    full.vehicle = QStringLiteral("(Clio)");
    struct Case {
        const char* name;
        planning::AgendaElement element;
        bool sunbird;
        QString description;
    } cases[] = {
        {"nothing", {}, true, QString()},
        {"travel without vehicle", travel, true, QStringLiteral("Deplacement :\nLieu :Mairie\n")},
        {"person for Sunbird", person, true,
         QStringLiteral("Individu concerne : LE GALL Anne\n") + QString(31, QLatin1Char(' '))
             + QStringLiteral("29000 Quimper\n")},
        {"person for Outlook", person, false,
         QStringLiteral("Individu concerne : LE GALL Anne\n") + QString(20, QLatin1Char(' '))
             + QStringLiteral("29000 Quimper\n")},
        {"every part", full, false,
         QStringLiteral("Observations : Prevoir cafe\nAbsence : RTT\nIndividu concerne : LE GALL Anne\n")
             + QString(20, QLatin1Char(' '))
             + QStringLiteral("29000 Quimper\nSuivi de l'individu concerne : Suivi ete\nAction/Tache au sein du "
                              "suivi : Visite\nAction/Tache au sein d'un programme : Taille\nDeplacement :\nLieu "
                              ":Ferme\nVehicule utilise : (Clio)\n")},
    };
    // The address line is indented by 31 spaces for Sunbird and by 20 for Outlook, which is why
    // person appears twice with the same data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planning::agendaDescription(c.element, c.sunbird), c.description);
    }
    planning::AgendaElement meeting;
    meeting.action = QStringLiteral("Rendez-vous");
    meeting.label = QStringLiteral("Réunion");
    EXPECT_EQ(planning::agendaSummary(meeting), QStringLiteral("Rendez-vous : Reunion"));
}

namespace {

// A fixed day shared by the inserted elements and the dialog's dates, so the results don't depend
// on when the tests run.
const QDate Day(2011, 3, 15);

// Gives each test its own database and folder with adviser 2 as the current user. Tests insert
// rows with element, run the real planning window through exportTo, then read the file it wrote.
class AgendaExportTest : public ::testing::Test {
protected:
    AgendaExportTest()
    {
        // Adviser 3 exists only to own an element that the export of user 2 must leave out.
        formtest::ensureApplication();
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) values (3, "
                           "'TROIS', 'Agent', 1)"));
        Session::current().userNumber = 2;
        CurrentUser::attach(*database.connection, 2);
    }
    // The session outlives the fixture, so the user number is put back to 0 for the tests that
    // follow.
    ~AgendaExportTest() override { Session::current().userNumber = 0; }

    // Works from the database file's path and not through the connection that the window uses.
    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // An empty place or observation is stored as null, not as an empty string. The list of values
    // must keep the order of the columns named in the statement.
    void element(int number, int adviser, const QDateTime& start, const QDateTime& end, int action,
                 const QString& label, const QString& place = {}, const QString& observations = {})
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, RDV_EXT_LIEU_PLAN, OBS_PLAN) values (?, "
                           "?, ?, ?, ?, ?, ?, ?)"),
            {number, adviser, start, end, action, label, place.isEmpty() ? QVariant() : QVariant(place),
             observations.isEmpty() ? QVariant() : QVariant(observations)});
    }

    // Runs the export as the user would, answering the dialog and the file
    // chooser, and waits for its end.
    job::Job::Status exportTo(const QString& path, bool sunbird = true)
    {
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->show();
        QApplication::processEvents();
        // Stands in for the modal dialog, which would otherwise wait for a user. Both hooks must
        // be set before ExportAgenda is called, and btOKClick must run before returning Accepted
        // because it fills the dates and TRAV. The works box keeps its opening state, checked.
        window->showModal = [sunbird](QDialog& dialog) {
            auto& ask = static_cast<TFAM030I&>(dialog);
            ask.DateDEB->setDate(Day);
            ask.DateFIN->setDate(Day);
            (sunbird ? ask.rbSunBird : ask.rbOutlook)->setChecked(true);
            ask.btOKClick();
            return int(QDialog::Accepted);
        };
        window->chooseExportFile = [path] { return path; };
        job::Job* exporting = window->ExportAgenda();
        // Ready stands for an export that gave no job, so a test expecting Succeeded or Failed
        // still fails clearly.
        if (!exporting)
            return job::Job::Status::Ready;
        // Running doubles as the mark that the job has not finished: the loop below waits for the
        // signal to replace it.
        job::Job::Status status = job::Job::Status::Running;
        QObject::connect(exporting, &job::Job::finished,
                         [&status](job::Job::Status end, const QString&) { status = end; });
        QElapsedTimer waited;
        waited.start();
        // Events are processed while waiting so that the job's signals can arrive. After 60
        // seconds the loop gives up and returns Running, which fails the test rather than hanging
        // the whole run.
        while (status == job::Job::Status::Running && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // One more round handles what is still queued while the window exists.
        QApplication::processEvents();
        return status;
    }

    formtest::FormTestDatabase database;
    // Declared after database because it is built from its connection, and so destroyed before it.
    formtest::FormEnvironment environment{database.connection.get()};
    QTemporaryDir folder;
};

} // namespace

TEST_F(AgendaExportTest, TheUsersElementsWhollyInThePeriodAreWrittenAndReadBack)
{
    // The observations mix accents, a comma and a semicolon, which iCalendar escapes, with a run
    // of 90 letters that cannot fit on one line of 75 bytes and forces folding.
    element(1, 2, QDateTime(Day, QTime(9, 0)), QDateTime(Day, QTime(10, 0)), 920001, QStringLiteral("Réunion"),
            QStringLiteral("Mairie"),
            QStringLiteral("Salle des fêtes, étage; porte 2 ") + QString(90, QLatin1Char('x')));
    // Ends exactly on the period's last minute and is kept. The next element, 30 seconds longer,
    // is not.
    element(2, 2, QDateTime(Day, QTime(22, 0)), QDateTime(Day, QTime(23, 59)), 920001, QStringLiteral("Tard"));
    element(3, 2, QDateTime(Day, QTime(22, 0)), QDateTime(Day, QTime(23, 59, 30)), 920001, QStringLiteral("Trop"));
    // Left out by its action alone: it lies within the day and belongs to the user, but the works
    // box is checked.
    element(4, 2, QDateTime(Day, QTime(14, 0)), QDateTime(Day, QTime(15, 0)), 920006, QStringLiteral("Travaux"));
    element(5, 3, QDateTime(Day, QTime(9, 0)), QDateTime(Day, QTime(10, 0)), 920001, QStringLiteral("Autre"));
    // Overlaps the day without starting in it, so it is not wholly in the period.
    element(6, 2, QDateTime(Day.addDays(-1), QTime(23, 0)), QDateTime(Day, QTime(1, 0)), 920001,
            QStringLiteral("Avant"));
    const QString path = folder.filePath(QStringLiteral("agenda.ics"));
    ASSERT_EQ(exportTo(path), job::Job::Status::Succeeded);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The iCalendar limit of 75 bytes doesn't count the line break, so the carriage return left by
    // the split is taken off first.
    for (const QByteArray& line : written.split('\n'))
        EXPECT_LE(line.size() - (line.endsWith('\r') ? 1 : 0), 75);
    bool valid = false;
    const auto events = text::ICalendarWriter::parse(written, &valid);
    ASSERT_TRUE(valid);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].summary, QStringLiteral("Rendez-vous : Reunion"));
    // The reader has unfolded and unescaped the text, so it must match the description whole, with
    // its line breaks and all 90 letters.
    EXPECT_EQ(events[0].description,
              QStringLiteral("Observations : Salle des fetes, etage; porte 2 ") + QString(90, QLatin1Char('x'))
                  + QStringLiteral("\nDeplacement :\nLieu :Mairie\n"));
    EXPECT_EQ(events[0].start, QDateTime(Day, QTime(9, 0)));
    EXPECT_EQ(events[1].summary, QStringLiteral("Rendez-vous : Tard"));
    EXPECT_EQ(events[1].end, QDateTime(Day, QTime(23, 59)));
    EXPECT_NE(events[0].uid, events[1].uid);

    // Exported again, the events keep their identifiers.
    ASSERT_EQ(exportTo(path, false), job::Job::Status::Succeeded);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const auto reexported = text::ICalendarWriter::parse(again.readAll());
    // Still two events: the second export replaced the file instead of adding to it.
    ASSERT_EQ(reexported.size(), 2u);
    EXPECT_EQ(reexported[0].uid, events[0].uid);
}

// The two cases share a folder, so the last check can also show that the failed export left
// nothing behind in it.
TEST_F(AgendaExportTest, AnEmptyPeriodWritesAnEmptyCalendarAndAnUnwritableFolderNoFile)
{
    const QString path = folder.filePath(QStringLiteral("vide.ics"));
    ASSERT_EQ(exportTo(path), job::Job::Status::Succeeded);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool valid = false;
    // This call also sets valid, so it has to come before the check below. An empty result alone
    // could just as well mean an unreadable file.
    EXPECT_TRUE(text::ICalendarWriter::parse(file.readAll(), &valid).empty());
    EXPECT_TRUE(valid);

    // The folder "absent" is not created, so the file cannot be opened for writing.
    const QString missing = folder.filePath(QStringLiteral("absent/agenda.ics"));
    EXPECT_EQ(exportTo(missing), job::Job::Status::Failed);
    // Asserted first, since the following lines read the text of the last message.
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    EXPECT_TRUE(environment.messages.lastText().startsWith(TFAM030A::ExportFailedText));
    EXPECT_TRUE(environment.messages.lastText().contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
    // Listing the whole folder would also reveal a temporary file left by the failed export.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("vide.ics")});
}
