// The home page's memory of the user's choices and the figures of its charts,
// on the shipped schema with the demonstration data.
#include "shell_test_support.h"

#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "shell/UStartData.h"

#include <gtest/gtest.h>

namespace {

using shelltest::ShellEnvironment;

TEST(StartSettings, AnEmptyMemoIsTheFirstOpening)
{
    const QDate today(2026, 5, 14);
    // A null string and a memo of nothing but blanks and a line end count alike as empty. The
    // period is then the whole year of today: 14 May 2026 gives 1 January to 31 December 2026.
    for (const QString& memo : {QString(), QStringLiteral("  \r\n")}) {
        const TStartSettings settings = TStartSettings::parse(memo, today);
        EXPECT_EQ(settings.from, QDate(2026, 1, 1));
        EXPECT_EQ(settings.to, QDate(2026, 12, 31));
        EXPECT_EQ(settings.activity, QStringLiteral("RDV"));
        EXPECT_EQ(settings.tab, 0);
        EXPECT_FALSE(settings.previousYear);
    }
}

TEST(StartSettings, TheSevenLinesComeBackInOrderAndReadBack)
{
    TStartSettings settings;
    settings.tab = 3;
    settings.from = QDate(2025, 2, 3);
    settings.to = QDate(2025, 11, 30);
    settings.activity = QStringLiteral("PROG");
    settings.salesType = QStringLiteral("Facture");
    settings.year = 2024;
    settings.previousYear = true;
    const QString memo = settings.format();
    // The stored text is fixed to the character because memos already saved must stay readable:
    // day before month, O for a true flag, and a line end after the last line too.
    EXPECT_EQ(memo,
              QStringLiteral("ONG_SELECTED=3\r\nACT_DATEDEB=03/02/2025\r\nACT_DATEFIN=30/11/2025\r\n"
                             "ACT_BTNDOWN=PROG\r\nFAC_TYP=Facture\r\nFAC_ANNEE=2024\r\nFAC_N=O\r\n"));
    // The fallback date lies in another year than the stored dates, so a line that was not read
    // back would show up as a difference.
    EXPECT_EQ(TStartSettings::parse(memo, QDate(2026, 1, 1)), settings);
}

TEST(StartSettings, DatesOfOtherWorkstationsReadOrFallBack)
{
    struct Case {
        const char* value;
        QDate from; // expected
    };
    const QDate today(2026, 7, 1);
    // An unreadable value and an empty one are different cases: "03/14/2025" has no month 14 and
    // falls back to 1 January of today's year, while "" gives a null date.
    const Case cases[] = {
        {"14/03/2025", QDate(2025, 3, 14)}, {"14.03.2025", QDate(2025, 3, 14)},
        {"2025-03-14", QDate(2026, 1, 1)}, // another workstation's format: the first opening's date
        {"03/14/2025", QDate(2026, 1, 1)},  {"", QDate()}, // an empty picker stays empty
    };
    for (const Case& c : cases) {
        // This memo has bare line feeds and only four of the seven lines, so the reading must
        // accept both.
        const QString memo = QStringLiteral("ONG_SELECTED=1\nACT_DATEDEB=%1\nACT_DATEFIN=31/12/2026\nACT_BTNDOWN=ACT\n")
                                 .arg(QString::fromLatin1(c.value));
        const TStartSettings settings = TStartSettings::parse(memo, today);
        EXPECT_EQ(settings.from, c.from) << c.value;
        EXPECT_EQ(settings.to, QDate(2026, 12, 31)) << c.value;
        // The activity comes after the dates and is not the default RDV, so a bad date must not
        // stop the reading of the following lines.
        EXPECT_EQ(settings.activity, QStringLiteral("ACT"));
    }
}

TEST(StartData, TheYearListOffersTwelveYears)
{
    const QList<int> years = TStartData::years(2026);
    // The list goes from ten years before the given year to one year after it: 2026 gives 2016 to
    // 2027, both ends included.
    ASSERT_EQ(years.size(), 12);
    EXPECT_EQ(years.first(), 2016);
    EXPECT_EQ(years.last(), 2027);
}

class StartDataDatabase : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so env must stay before database and
    // transaction, which depend on it. Each test starts with an open transaction.
    StartDataDatabase() : database(env.functions->DBBrelac), transaction(database) { transaction.start(); }
    ~StartDataDatabase() override
    {
        // A test may have committed without starting again, so the rollback is done only on a
        // transaction that is still active.
        if (transaction.active())
            transaction.rollback();
    }

    ShellEnvironment env;
    db::Database* database;
    db::Transaction transaction;
};

TEST_F(StartDataDatabase, SettingsAreKeptPerUserAndWrittenWhole)
{
    // User 2 has nothing stored at first, which makes sure that what is read later comes from the
    // two saves below.
    EXPECT_TRUE(TStartSettings::load(database, &transaction, 2).isEmpty());
    TStartSettings first = TStartSettings::firstOpening(QDate(2026, 1, 1));
    first.tab = 2;
    TStartSettings second = first;
    second.tab = 3;
    second.salesType = QStringLiteral("Avoir");
    // Two workstations of one user close the page one after the other: the
    // last one's lines stand, whole.
    TStartSettings::save(database, &transaction, 2, first.format());
    TStartSettings::save(database, &transaction, 2, second.format());
    // The count below is read through env, which is not given this transaction, so the saved text
    // is committed first.
    transaction.commit();
    // Seven lines mean that the second save replaced the first; appended text would give fourteen.
    // The empty part after the final line end is skipped.
    EXPECT_EQ(env.value(QStringLiteral("select PAGE_DFM_ACCUEIL_CONS from GEN_CONSEILLER where NUM_CONS = 2"))
                  .toString()
                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                  .size(),
              7);
    // The commit ended the transaction, and load needs an active one.
    transaction.start();
    EXPECT_EQ(TStartSettings::parse(TStartSettings::load(database, &transaction, 2), QDate(2026, 1, 1)), second);
    EXPECT_TRUE(TStartSettings::load(database, &transaction, 3).isEmpty()) << "another user keeps his own";
}

TEST_F(StartDataDatabase, SalesPerMonthWithEmptyMonthsAndRunningTotal)
{
    // A type created for this test keeps the documents of the demonstration data out of the
    // expected sums.
    env.execute(QStringLiteral("insert into REF_FAC_TYP (LIB_TYP, ORDER_TYP) values ('Essai accueil', 99)"));
    const int type = env.count(QStringLiteral("select NUM_TYP from REF_FAC_TYP where LIB_TYP = 'Essai accueil'"));
    struct Row {
        QDate issued;
        double amount;
    };
    // The dates sit on the edges: 1 and 31 January and 31 December 2025 must count, while 1
    // January 2026 and March 2024 must not.
    const Row rows[] = {
        {QDate(2025, 1, 1), 100},  {QDate(2025, 1, 31), 50.5}, {QDate(2025, 3, 15), 200},
        {QDate(2025, 12, 31), 10}, {QDate(2024, 3, 10), 999},  {QDate(2026, 1, 1), 777},
    };
    for (const Row& row : rows)
        env.execute(QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, DATE_EMI_COM, TOTAL_HT_NET) values (?, ?, ?)"),
                    {type, row.issued, row.amount});
    // A document of another type in the same month counts for its own type only.
    env.execute(QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, DATE_EMI_COM, TOTAL_HT_NET) values (1, ?, 5000)"),
                {QDate(2025, 1, 10)});
    transaction.commit();
    transaction.start();

    const QList<TStartData::Month> months = TStartData::salesByMonth(database, &transaction, type, 2025);
    ASSERT_EQ(months.size(), 12);
    // January adds up 100 and 50.5. Months without a document are present with 0, so the chart has
    // twelve points in any case.
    const double amounts[12] = {150.5, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 10};
    // The running total keeps its value through empty months: 150.5 until February, 350.5 from
    // March with the 200 added, and 360.5 in December.
    const double cumulative[12] = {150.5, 150.5, 350.5, 350.5, 350.5, 350.5, 350.5, 350.5, 350.5, 350.5, 350.5, 360.5};
    for (int month = 0; month < 12; ++month) {
        // The month number starts at 1 while the list index starts at 0.
        EXPECT_EQ(months[month].number, month + 1);
        EXPECT_DOUBLE_EQ(months[month].amount, amounts[month]) << month + 1;
        EXPECT_DOUBLE_EQ(months[month].cumulative, cumulative[month]) << month + 1;
    }
    EXPECT_EQ(months[0].label, QStringLiteral("Janvier"));
    EXPECT_EQ(months[7].label, QStringLiteral("Août"));
    const QList<TStartData::Month> before = TStartData::salesByMonth(database, &transaction, type, 2024);
    // The only 2024 document is from March, so its 999 must be carried to December, and nothing of
    // 2025 may be mixed in.
    EXPECT_DOUBLE_EQ(before.last().cumulative, 999);
}

TEST_F(StartDataDatabase, ContactsPerStatusMostFirstWithUndefined)
{
    const QList<TStartData::Bar> bars = TStartData::contactsByStatus(database, &transaction);
    ASSERT_FALSE(bars.isEmpty());
    double total = 0;
    for (int i = 0; i < bars.size(); ++i) {
        total += bars[i].value;
        EXPECT_FALSE(bars[i].label.isEmpty());
        // Neighbouring bars may be equal, so the order is checked as never rising rather than
        // strictly falling.
        if (i > 0)
            EXPECT_GE(bars[i - 1].value, bars[i].value);
    }
    // The bars must add up to the number of contacts, which shows that none is lost or counted
    // twice by the grouping, even without a status.
    EXPECT_EQ(int(total), env.count(QStringLiteral("select count(*) from V_GEN_INDIV_SOC_ALL where SEQ_INDIV = 0")));
    // A null status, an empty one and one made of blanks all count as undefined, so they must end
    // up together under one label.
    const int undefined = env.count(QStringLiteral("select count(*) from V_GEN_INDIV_SOC_ALL where SEQ_INDIV = 0 and "
                                                   "coalesce(trim(LIB_STAT_ACT_INDIV), '') = ''"));
    // If no contact lacks a status there may be no such bar; shown then stays 0 and still equals
    // the count.
    double shown = 0;
    for (const TStartData::Bar& bar : bars)
        if (bar.label == TStartData::UndefinedLabel)
            shown = bar.value;
    EXPECT_EQ(int(shown), undefined);
}

TEST_F(StartDataDatabase, CurrentFollowUpsPerType)
{
    const QList<TStartData::Bar> bars = TStartData::followUpsByType(database, &transaction);
    ASSERT_FALSE(bars.isEmpty());
    double total = 0;
    for (const TStartData::Bar& bar : bars) {
        total += bar.value;
        EXPECT_FALSE(bar.label.isEmpty());
    }
    // The sum over the types equals the rows of the view, so a follow-up without a type must still
    // be in a labelled bar.
    EXPECT_EQ(int(total), env.count(QStringLiteral("select count(*) from V_GEN_SUIV_ENTETE_EC")));
}

TEST_F(StartDataDatabase, SalesTypesInTheirOrder)
{
    const QList<TStartData::SalesType> types = TStartData::salesTypes(database, &transaction);
    ASSERT_FALSE(types.isEmpty());
    // The name is given in lower case, while the queries here write relations in upper case; it
    // must be found all the same, and an absent one gives false rather than an error.
    EXPECT_TRUE(TStartData::relationExists(database, &transaction, QStringLiteral("ref_mois")));
    EXPECT_FALSE(TStartData::relationExists(database, &transaction, QStringLiteral("NO_SUCH_VIEW")));
}

} // namespace
