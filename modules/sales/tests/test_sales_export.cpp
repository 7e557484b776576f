// The accounting export on a real database: the entries of two documents
// against a golden file (header, dates, decimal points, a name with a comma
// quoted, an accented name in ISO-8859-1), each export reading only the range
// chosen for it, and no file at all after a refused character, a cancel or a
// wrong number.

#include "modules/sales/UAM002D.h"

#include "FormTestSupport.h"
#include "SalesFixture.h"
#include "platform/db/connection_job.h"
#include "platform/job/cancelled.h"
#include "platform/text/text_error.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Each test works on the database of SalesDatabaseTest and in a temporary folder of its own, so a
// listing of that folder shows exactly what its exports left behind. The environment belongs to
// this class and is therefore destroyed before the members of the base class, whose database it
// uses.
class SalesExportTest : public SalesDatabaseTest {
protected:
    // Qt needs its application object before the first widget exists, and the constructor runs
    // ahead of SetUp() and of the test body.
    SalesExportTest() { formtest::ensureApplication(); }

    void SetUp() override
    {
        // The base goes first, so that whatever it prepares is in place when database.get() is
        // handed to the environment.
        SalesDatabaseTest::SetUp();
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
    }

    // Adds a contact with sequence 0, the value document() writes in SEQ_INDIV_COM, so that number
    // and sequence together match the document to its customer. An empty first name is stored as a
    // null, not as an empty text.
    void contact(int number, const QString& name, const QString& firstName, const QString& account)
    {
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                           "PNOM_INDIV, CODE_COMPTA_INDIV) values (?, 0, 'A029', 0, ?, ?, ?)"),
            {number, name, firstName.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(firstName),
             account});
    }
    // Lines: quantity, unit price, VAT rate, management account, VAT account.
    void document(int number, int customer, const QDate& issued, const QVariant& due, double ttc,
                  const QList<QVariantList>& lines, double discount = 0)
    {
        // The type is fixed at 9, the one fixture() creates, which keeps these documents apart
        // from those of other types. The administrative number is built from the number: 901 gives
        // F-901, the text that pieces() later finds in the file.
        run(QStringLiteral("insert into FAC_COMMANDE (NUM_COM, NUM_ADM_COM, TYPE_COM, NUM_INDIV_COM, SEQ_INDIV_COM, "
                           "DATE_EMI_COM, DATE_ECH_COM, TOTAL_TTC, DATE_CRE_COM, DATE_MOD_COM) values (?, ?, 9, ?, 0, "
                           "?, ?, ?, current_timestamp, current_timestamp)"),
            {number, QStringLiteral("F-%1").arg(number), customer, issued, due, ttc});
        // Incremented before use, so the lines are numbered from 1. The stored total is quantity
        // times unit price, before tax and before the discount: 2 at 50 gives 100.
        int order = 0;
        for (const QVariantList& line : lines)
            run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NB_ART, M_UNIT_HT_ART, "
                               "M_TOTAL_HT_ART, TVA_ART, CODE_CPT_GEST_ART, CODE_CPT_TVA_ART) values (?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                {number, ++order, line.at(0), line.at(1), line.at(0).toDouble() * line.at(1).toDouble(), line.at(2),
                 line.at(3), line.at(4)});
        // Without a discount no row is made at all, rather than a row with a zero amount.
        if (discount != 0)
            run(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, MONTANT_HT_REM) values "
                               "(?, 1, 'Remise', ?)"),
                {number, discount});
    }
    // Must run before the dialog is created, as the tests do, so that the type "Export" is there
    // to be chosen by its label.
    void fixture()
    {
        run(QStringLiteral("insert into REF_FAC_TYP (NUM_TYP, LIB_TYP, NATURE_TYP, ORDER_TYP) values (9, 'Export', 0, "
                           "9)"));
        contact(9001, QStringLiteral("Le Goff, et fils"), QString(), QStringLiteral("411LEGOFF"));
        contact(9002, QStringLiteral("Müller"), QStringLiteral("Hélène"), QStringLiteral("411MULLER"));
        // The totals agree with the lines. For 901: 2 x 50 + 30.5 = 130.5, plus 20 % (26.1) =
        // 156.6. For 902: 100 - 10 = 90, plus 5.5 % (4.95) = 94.95. Change a line and the total
        // has to follow, and the golden file with it.
        document(901, 9001, QDate(2026, 3, 5), QDate(2026, 4, 4), 156.6,
                 {{2, 50, 20, QStringLiteral("706100"), QStringLiteral("445710")},
                  {1, 30.5, 20, QStringLiteral("706200"), QStringLiteral("445710")}});
        // Net of a global discount of 10 on its one line.
        document(902, 9002, QDate(2026, 3, 20), QVariant(QMetaType::fromType<QDate>()), 94.95,
                 {{1, 100, 5.5, QStringLiteral("706100"), QStringLiteral("445660")}}, 10);
    }

    // Opens the dialog on the fixture's type and exports to a file of the
    // temporary folder; returns the file's name.
    QString exportWith(TFAM002D& dialog, const std::function<void()>& chooseRange, const QString& name)
    {
        // A dialog that is already open is left as it is, so a second export starts from the state
        // the first one left.
        if (!dialog.isVisible())
            dialog.show();
        dialog.cbType->setCurrentIndex(dialog.cbType->findText(QStringLiteral("Export")));
        // Runs once the dialog is shown and the type chosen, so its values replace those the
        // dialog opened with.
        chooseRange();
        const QString file = folder.filePath(name);
        // Stands in for the file question, which would wait for a user. The name is captured by
        // value because the dialog keeps this function after exportWith() has returned.
        dialog.chooseFile = [file] { return file; };
        dialog.btExporterClick();
        // The file is written by a job, so reading it before the job ends could find nothing. The
        // pointer is null when the click started no job.
        if (db::ConnectionJob* job = dialog.exportJob())
            job->waitForFinished();
        return file;
    }
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file;
    // a caller that must tell them apart has to check separately.
    static QByteArray contents(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Gives the distinct document numbers in order of first appearance, whatever the number of
    // entry lines each has.
    static QList<QByteArray> pieces(const QByteArray& file)
    {
        QList<QByteArray> found;
        const QList<QByteArray> lines = file.split('\n');
        // Starts at 1 to skip the header. The plain split on commas is enough here: PIECE is the
        // sixth value, ahead of LIBELLE, so the comma in "Le Goff, et fils" only shifts what
        // follows it. The empty piece after the last line end has a single value and fails the
        // size test.
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QList<QByteArray> values = lines.at(index).split(',');
            if (values.size() > 5 && !found.contains(values.at(5)))
                found << values.at(5);
        }
        return found;
    }

    // A pointer, since the environment needs the database and can only be built in SetUp().
    std::unique_ptr<formtest::FormEnvironment> environment;
    QTemporaryDir folder;
};

// The dialog must be shown first, because isVisible() is false for every child of a hidden window.
// For a day in February 2026 the range expected is 1 to 28 February.
TEST_F(SalesExportTest, OpensOnTheCurrentMonthAndTheHighestNumberWithExportDisabledUntilATypeIsChosen)
{
    TFAM002D dialog;
    dialog.show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export de factures"));
    EXPECT_EQ(dialog.dtDebut->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(dialog.dtFin->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_TRUE(dialog.edNumDebut->text().isEmpty());
    // The highest number is taken over the whole table, not over one type, as no type is chosen
    // yet.
    EXPECT_EQ(dialog.edNumFin->text(), value(QStringLiteral("select max(NUM_COM) from FAC_COMMANDE")).toString());
    EXPECT_TRUE(dialog.rbDate->isChecked());
    EXPECT_TRUE(dialog.dtDebut->isVisible());
    EXPECT_FALSE(dialog.edNumDebut->isVisible());
    EXPECT_EQ(dialog.cbType->count(), value(QStringLiteral("select count(*) from REF_FAC_TYP")).toInt());
    EXPECT_FALSE(dialog.btExporter->isEnabled());
    dialog.cbType->setCurrentIndex(0);
    EXPECT_TRUE(dialog.btExporter->isEnabled());
    dialog.rbNum->setChecked(true);
    EXPECT_FALSE(dialog.dtDebut->isVisible());
    EXPECT_TRUE(dialog.edNumFin->isVisible());
}

TEST_F(SalesExportTest, WritesTheEntriesOfTheDateRangeAsTheGoldenFile)
{
    fixture();
    TFAM002D dialog;
    const QString file = exportWith(
        dialog,
        [&] {
            dialog.dtDebut->setDate(QDate(2026, 3, 1));
            dialog.dtFin->setDate(QDate(2026, 3, 31));
        },
        QStringLiteral("compta.csv"));
    // Stops here when the job failed, with its message in the output, rather than going on to
    // compare a file that was not written.
    ASSERT_TRUE(dialog.exportJob()->succeeded()) << dialog.exportJob()->errorMessage().toStdString();
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("Export terminé avec succès."));
    const QByteArray golden = contents(qEnvironmentVariable("TAMRO_SOURCE_DIR")
                                       + QStringLiteral("/modules/sales/tests/data/accounting-export.csv"));
    // Without this, a wrong source folder and a missing export would both read as empty and
    // compare as equal.
    ASSERT_FALSE(golden.isEmpty());
    // Compared byte for byte, so line ends and the ISO-8859-1 codes of the accented letters count
    // too.
    EXPECT_EQ(contents(file), golden);
    // Nothing is written back: the documents are not marked as exported.
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COMMANDE where DATE_EXPORT_COM is not null")).toInt(), 0);
    // Only the temporary file's final name is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("compta.csv")});
}

TEST_F(SalesExportTest, EachExportAppliesOnlyTheRangeChosenForIt)
{
    fixture();
    TFAM002D dialog;
    const QString first = exportWith(
        dialog,
        [&] {
            dialog.dtDebut->setDate(QDate(2026, 3, 1));
            dialog.dtFin->setDate(QDate(2026, 3, 10));
        },
        QStringLiteral("first.csv"));
    // 902 was issued on 20 March, outside the range of 1 to 10 March.
    EXPECT_EQ(pieces(contents(first)), QList<QByteArray>{"F-901"});
    // The dates still cover both documents: the numbers alone decide.
    const QString second = exportWith(
        dialog,
        [&] {
            dialog.dtFin->setDate(QDate(2026, 3, 31));
            dialog.rbNum->setChecked(true);
            dialog.edNumDebut->setText(QStringLiteral("902"));
            dialog.edNumFin->setText(QStringLiteral("902"));
        },
        QStringLiteral("second.csv"));
    EXPECT_EQ(pieces(contents(second)), QList<QByteArray>{"F-902"});
    // The first file is read again to show that the second export left it alone.
    EXPECT_EQ(pieces(contents(first)), QList<QByteArray>{"F-901"});
}

TEST_F(SalesExportTest, ANumberThatIsNotWholeIsRefusedBeforeAnyFileIsAskedFor)
{
    fixture();
    TFAM002D dialog;
    dialog.show();
    dialog.cbType->setCurrentIndex(dialog.cbType->findText(QStringLiteral("Export")));
    dialog.rbNum->setChecked(true);
    bool asked = false;
    dialog.chooseFile = [&] {
        asked = true;
        return folder.filePath(QStringLiteral("x.csv"));
    };
    // An empty text, a letter O in place of a zero, and a number followed by SQL. The upper bound
    // is valid each time, so the refusal comes from the lower one alone.
    for (const QString& typed : {QString(), QStringLiteral("9O1"), QStringLiteral("901; drop table X")}) {
        dialog.edNumDebut->setText(typed);
        dialog.edNumFin->setText(QStringLiteral("902"));
        EXPECT_THROW(dialog.btExporterClick(), std::runtime_error) << typed.toStdString();
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(dialog.exportJob(), nullptr);
}

// The database's own character set (ISO8859_1) already refuses such a
// character when it is typed; the writer checks each value all the same
// before anything is written, so that a change of character set can never
// give a file with wrong characters.
TEST(SalesExportLine, ACharacterOutsideIsoLatinIsRefusedNamingTheDocumentAndTheColumn)
{
    // The values stand in the order of the file's header, so index 6 is LIBELLE and the null date
    // is DATECH. The letter Ł has no code in ISO-8859-1.
    const QVariantList entry = {QStringLiteral("VE"),
                                QStringLiteral("411"),
                                QDate(2026, 3, 5),
                                QDate(2026, 3, 5),
                                QVariant(QMetaType::fromType<QDate>()),
                                QStringLiteral("F-902"),
                                QStringLiteral("Łukasiewicz"),
                                94.95,
                                0.0};
    // Caught by hand instead of with EXPECT_THROW, because the message has to be examined as well.
    try {
        TFAM002D::rowTexts(entry);
        ADD_FAILURE() << "accepted";
    } catch (const text::TextError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("F-902"))
                    && error.message().contains(QStringLiteral("LIBELLE")))
            << error.message().toStdString();
    }
    QVariantList accented = entry;
    // Only the name changes, so the row is now accepted. It also shows the formats:
    // day/month/year, an empty text for a null date, a decimal point, and "0" for a zero amount.
    accented[6] = QStringLiteral("Müller Hélène");
    EXPECT_EQ(TFAM002D::rowTexts(accented),
              (QStringList{QStringLiteral("VE"), QStringLiteral("411"), QStringLiteral("05/03/2026"),
                           QStringLiteral("05/03/2026"), QString(), QStringLiteral("F-902"),
                           QStringLiteral("Müller Hélène"), QStringLiteral("94.95"), QStringLiteral("0")}));
}

// 1e308 still fits a double, but the product of two such values does not: the limit is about
// 1.8e308.
TEST_F(SalesExportTest, AFailedSelectionLeavesNoFileAndReportsTheError)
{
    fixture();
    // A document whose lines cannot be read: the server's error ends the export.
    run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, NB_ART, M_TOTAL_HT_ART, TVA_ART) values (902, 1, "
                       "1e308, 1e308)"));
    TFAM002D dialog;
    const QString file = exportWith(
        dialog,
        [&] {
            dialog.dtDebut->setDate(QDate(2026, 3, 1));
            dialog.dtFin->setDate(QDate(2026, 3, 31));
        },
        QStringLiteral("failed.csv"));
    EXPECT_EQ(dialog.exportJob()->status(), job::Job::Status::Failed);
    EXPECT_FALSE(environment->messages.lastText().isEmpty());
    EXPECT_NE(environment->messages.lastText(), QStringLiteral("Export terminé avec succès."));
    // Hidden files are listed too, so a temporary file left behind would be seen.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SalesExportTest, ACancelledExportLeavesNoFile)
{
    fixture();
    // Asks for the cancel from the very first check, which makes the outcome independent of
    // timing.
    struct Cancelling : job::Progress {
        void setProgress(qint64, qint64) override {}
        void setText(const QString&) override {}
        bool cancelRequested() const override { return true; }
    } progress;
    // writeExport() is called directly, without dialog or job. Numbers 1 to 1000 of type 9 take in
    // both 901 and 902.
    TFAM002D::Selection selection;
    selection.type = 9;
    selection.byDate = false;
    selection.numberFrom = 1;
    selection.numberTo = 1000;
    const QString file = folder.filePath(QStringLiteral("cancelled.csv"));
    EXPECT_THROW(TFAM002D::writeExport(*database, selection, file, &progress), job::Cancelled);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Without the cancel, the same selection gives the seven entry lines.
    EXPECT_EQ(TFAM002D::writeExport(*database, selection, file, nullptr), 7);
}

TEST_F(SalesExportTest, TheDemoInvoicesOfTheCurrentMonthAreExported)
{
    // Brings document 3 into the current month, the range the dialog opens with, so the test need
    // not touch the dates.
    run(QStringLiteral("update FAC_COMMANDE set DATE_EMI_COM = current_date where NUM_COM = 3"));
    TFAM002D dialog;
    dialog.show();
    dialog.cbType->setCurrentIndex(dialog.cbType->findData(1));
    const QString file = folder.filePath(QStringLiteral("demo.csv"));
    dialog.chooseFile = [file] { return file; };
    dialog.btExporterClick();
    dialog.exportJob()->waitForFinished();
    const QByteArray written = contents(file);
    EXPECT_TRUE(written.startsWith("JOURNAL,COMPTE,DATECR,DATVAL,DATECH,PIECE,LIBELLE,DEBIT,CREDIT\r\n"));
    // Read from the database instead of being written here, then turned into Latin-1 to be
    // compared with the bytes of the file.
    const QString number = value(QStringLiteral("select NUM_ADM_COM from FAC_COMMANDE where NUM_COM = 3")).toString();
    EXPECT_TRUE(written.contains(number.toLatin1())) << written.toStdString();
}

} // namespace
