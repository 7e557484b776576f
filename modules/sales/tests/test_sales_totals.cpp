// The totals of a document on the real database: the gross, the discount
// cascade in its order, the VAT on the discounted base, and a locked document
// that shows fresh totals but writes nothing.

#include "SalesFixture.h"
#include "modules/sales/USalesDocument.h"

namespace {

using sales::TSalesDocument;

// Each test bills lines through invoice(), opens the resulting number in a TSalesDocument and
// calls CalculTOTAL, mostly to compare the returned totals with amounts worked out by hand. Where
// storage matters, the columns of FAC_COMMANDE are read back after the document's commit. Direct
// SQL and parameter changes come before the opening of the document that must notice them.
class SalesTotalsTest : public SalesDatabaseTest {};

// The four cases share a gross of 100.00, so only the discounts vary. 10 % then 5.00 takes 10 + 5
// = 15; 5.00 then 10 % takes 5 + 9.50 = 14.50, because the percentage applies to the 95.00 left;
// 10 % twice takes 10 + 9 = 19.
TEST_F(SalesTotalsTest, DiscountCascadeFollowsTheOrder)
{
    // A discount is a pair, percentage first and fixed amount second, with the unused one left
    // null. firstAmount is what the row with ORDER_REM 1 must have stored.
    struct Case {
        const char* name;
        QList<QVariantList> discounts;
        double firstAmount;
        double totalDiscount;
        double net;
    } cases[] = {
        {"10 % then 5.00", {{10.0, QVariant()}, {QVariant(), 5.0}}, 10.0, 15.0, 85.0},
        {"5.00 then 10 %", {{QVariant(), 5.0}, {10.0, QVariant()}}, 5.0, 14.5, 85.5},
        {"10 % and 10 %", {{10.0, QVariant()}, {10.0, QVariant()}}, 10.0, 19.0, 81.0},
        {"none", {}, 0.0, 0.0, 100.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // 3 × 19.99 + 40.03 = 59.97 + 40.03 = 100.00. Neither line gives a VAT rate, so the VAT is
        // 0 and the total with tax equals the net.
        const int number = invoice({{3, 19.99}, {1, 40.03}}, test.discounts);
        TSalesDocument document(*database);
        document.open(number);
        const auto totals = document.CalculTOTAL();
        document.commit();
        EXPECT_DOUBLE_EQ(totals.gross, 100.0);
        EXPECT_DOUBLE_EQ(totals.totalDiscount, test.totalDiscount);
        EXPECT_DOUBLE_EQ(totals.net, test.net);
        EXPECT_DOUBLE_EQ(totals.vat, 0.0);
        EXPECT_DOUBLE_EQ(totals.ttc, test.net);
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select TOTAL_HT_NET from FAC_COMMANDE where NUM_COM = ?"), {number}).toDouble(),
            test.net);
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select TOTAL_TTC from FAC_COMMANDE where NUM_COM = ?"), {number}).toDouble(),
            test.net);
        if (!test.discounts.isEmpty()) {
            EXPECT_DOUBLE_EQ(value(QStringLiteral("select MONTANT_HT_REM from FAC_COM_REMISE where NUM_COM_REM = ? "
                                                  "and ORDER_REM = 1"),
                                   {number})
                                 .toDouble(),
                             test.firstAmount);
        }
    }
}

TEST_F(SalesTotalsTest, VatIsComputedOnTheDiscountedBase)
{
    // 80.00 at 20 % and 20.00 without VAT, 10 % off: the taxed line carries
    // 72.00, so 14.40 of VAT.
    const int number = invoice({{1, 80.0, 20.0}, {1, 20.0}}, {{10.0, QVariant()}});
    TSalesDocument document(*database);
    document.open(number);
    const auto totals = document.CalculTOTAL();
    document.commit();
    EXPECT_DOUBLE_EQ(totals.net, 90.0);
    EXPECT_DOUBLE_EQ(totals.vat, 14.4);
    EXPECT_DOUBLE_EQ(totals.ttc, 104.4);
    // The text keeps two decimals and a point, even when the last decimal is zero.
    EXPECT_EQ(totals.netToPayText, QStringLiteral("104.40"));
}

TEST_F(SalesTotalsTest, ALockedDocumentKeepsItsStoredTotals)
{
    const int number = invoice({{1, 100.0, 20.0}});
    {
        // This first document stores 100 gross, 100 net, 20 of VAT and 120 with tax while nothing
        // is locked yet; these figures must survive the recomputation below.
        TSalesDocument document(*database);
        document.open(number);
        document.CalculTOTAL();
        document.commit();
    }
    TSalesDocument::stampEdition(*database, number);
    // The line is changed by plain SQL, so a fresh computation gives 250 and 250 × 20 % = 50 while
    // the header keeps the earlier figures.
    run(QStringLiteral("update FAC_COM_DETAIL set M_TOTAL_HT_ART = 250 where NUM_COM_ART = ?"), {number});
    TSalesDocument document(*database);
    document.open(number);
    ASSERT_TRUE(document.locked());
    const auto totals = document.CalculTOTAL();
    document.commit();
    EXPECT_DOUBLE_EQ(totals.gross, 250.0); // shown fresh
    EXPECT_DOUBLE_EQ(totals.vat, 50.0);
    const QList<const char*> columns{"TOTAL_HT_BRUT", "TOTAL_HT_NET", "TOTAL_TVA", "TOTAL_TTC"};
    const QList<double> stored{100.0, 100.0, 20.0, 120.0};
    for (int index = 0; index < columns.size(); ++index)
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select %1 from FAC_COMMANDE where NUM_COM = ?").arg(QLatin1String(columns.at(index))),
                  {number})
                .toDouble(),
            stored.at(index))
            << columns.at(index);
    // A locked document takes no new line.
    TSalesDocument again(*database);
    again.open(number);
    // The refusal comes back as 0, not as an exception; the count of lines then shows that nothing
    // was written.
    EXPECT_EQ(again.addLine(QString(), 1, 10.0), 0);
    again.commit();
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = ?"), {number}).toInt(), 1);
    TSalesDocument::cancelEdition(*database, number);
    TSalesDocument unlocked(*database);
    unlocked.open(number);
    EXPECT_FALSE(unlocked.locked());
}

TEST_F(SalesTotalsTest, AnInvalidDecimalsParameterFailsNamingIt)
{
    const int number = invoice({{1, 10.0}});
    setParam(QStringLiteral("FAC_DECIM_TOTAL"), QStringLiteral("deux"));
    TSalesDocument document(*database);
    document.open(number);
    try {
        document.CalculTOTAL();
        // Reached only if CalculTOTAL returns, for instance after falling back to some default
        // number of decimals.
        FAIL() << "computed with a non-numeric parameter";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("FAC_DECIM_TOTAL")));
    }
}

} // namespace
