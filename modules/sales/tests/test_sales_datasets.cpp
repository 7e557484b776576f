// The document's datasets edited as the window edits them: the rules of the
// model's operations run on the rows a grid or a field posts, and what is
// posted is stored with the document's save.

#include "SalesFixture.h"
#include "modules/sales/USalesDocument.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace {

using sales::TSalesDocument;

// The tests write through set, that is through the field's setValue, so the model's rules run as
// on a typed value, and they check through column or value what the save stored.
class SalesDatasetsTest : public SalesDatabaseTest {
protected:
    QVariant column(int number, const char* name)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the number is
        // bound.
        return value(QStringLiteral("select %1 from FAC_COMMANDE where NUM_COM = ?").arg(QLatin1String(name)),
                     {number});
    }
    static void set(db::DataSet& data, const char* name, const QVariant& value)
    {
        data.fieldByName(QString::fromLatin1(name))->setValue(value);
    }
    static QVariant get(db::DataSet& data, const char* name)
    {
        return data.fieldByName(QString::fromLatin1(name))->value();
    }
};

TEST_F(SalesDatasetsTest, ALineTypedInTheGridFollowsTheLineRulesAndIsSaved)
{
    // Line totals are rounded to four decimals: 3 x 1.23456 = 3.70368 becomes 3.7037 further down.
    setParam(QStringLiteral("FAC_DECIM_LIGNE"), QStringLiteral("4"));
    TSalesDocument document(*database);
    document.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
    const int number = document.number();
    db::Query& lines = document.QArticle();
    // Kept before the first line is added, to show later that posting lines changes the header's
    // stamp.
    const QVariant stamped = get(document.QDetail(), "DATE_MOD_COM");

    lines.append();
    set(lines, "NUM_ART", QStringLiteral("CONSEIL-H"));
    EXPECT_FALSE(get(lines, "LIBELLE_ART").toString().isEmpty()); // from the catalogue
    EXPECT_FALSE(get(lines, "TVA_ART").isNull());
    set(lines, "NB_ART", 2);
    // The price is read back from the line, so the expected amount follows the catalogue of the
    // demo data.
    const double catalogueAmount = get(lines, "M_UNIT_HT_ART").toDouble() * 2;
    EXPECT_DOUBLE_EQ(get(lines, "M_TOTAL_HT_ART").toDouble(), catalogueAmount);
    lines.post();

    lines.append();
    set(lines, "NUM_ART", QStringLiteral("texte libre")); // no such article: a free reference
    EXPECT_TRUE(get(lines, "LIBELLE_ART").isNull());
    set(lines, "NB_ART", 3);
    set(lines, "M_UNIT_HT_ART", 1.23456);
    EXPECT_DOUBLE_EQ(get(lines, "M_TOTAL_HT_ART").toDouble(), 3.7037);
    lines.post();
    EXPECT_EQ(get(lines, "ORDER_ART").toInt(), 2);
    EXPECT_GT(get(lines, "NUM_LINE_ART").toInt(), 0);
    // The header records the change at once, in the same transaction.
    EXPECT_NE(get(document.QDetail(), "DATE_MOD_COM"), stamped);

    const sales::TSalesTotals totals = document.CalculTOTAL();
    // Half a cent of tolerance lets the gross be rounded to two decimals while the lines keep
    // four.
    EXPECT_NEAR(totals.gross, catalogueAmount + 3.7037, 0.005);
    // CalculTOTAL also writes its result into the header, with the value it returned.
    EXPECT_NEAR(get(document.QDetail(), "TOTAL_HT_BRUT").toDouble(), totals.gross, 1e-9);

    // Goes back to the catalogue line, because the cursor stands on the free line just posted.
    lines.first();
    lines.remove();
    document.save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = ?"), {number}).toInt(), 1);
    // CalculTOTAL is not called again after the removal, so the stored total shows that removing
    // or saving recalculates it: what remains is the free line's 3.70.
    EXPECT_NEAR(column(number, "TOTAL_HT_BRUT").toDouble(), 3.70, 0.005);
}

TEST_F(SalesDatasetsTest, HeaderFieldsFollowTheHeaderRules)
{
    setParam(QStringLiteral("FAC_DELAIS_RELANCE"), QStringLiteral("45"));
    // Written as update or insert so that it works whether or not contact 1 already has this
    // address.
    run(QStringLiteral("update or insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, "
                       "IDENTITE_DEST_ADR, NUM_ET_RUE_ADR, COD_POS_ADR) values (108001, 1, 0, 'Compta MARTIN', "
                       "'1 rue X', '29200') matching (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR)"));
    // Contact 9001 is the group that the header must refuse below.
    run(QStringLiteral(
        "insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
        "RAISON_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) values (9001, 0, 'A029', 2, 'GROUPE', 'GROUPE', 0, 0)"));
    TSalesDocument document(*database);
    document.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
    const int number = document.number();
    document.setHeaderValue(QStringLiteral("NUM_ADM_COM"), QStringLiteral("FA-TEST"));
    db::Query& header = document.QDetail();
    document.QRelance();

    const QDate issued(2010, 3, 5);
    header.edit();
    set(header, "DATE_EMI_COM", issued);
    EXPECT_EQ(get(header, "DATE_ECH_COM").toDate(), issued.addDays(30)); // FAC_DELAIS_REGL of the demo data
    set(header, "DATE_REGL_COM", issued);
    EXPECT_EQ(get(header, "MODE_REGL_COM").toInt(), 231001);
    set(header, "NUM_INDIV_COM", 1);
    EXPECT_EQ(get(header, "ADRESSE1_COM").toString(), QStringLiteral("Compta MARTIN"));
    EXPECT_EQ(document.QRelance().recordCount(), 1);
    // The reminder counts from the issue date in the header, not from today: 5 March plus 45 days
    // is 19 April 2010.
    EXPECT_EQ(get(document.QRelance(), "DATE_REL").toDate(), issued.addDays(45));
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared; the
    // refused value must leave customer 1 in the field.
    try {
        set(header, "NUM_INDIV_COM", 9001);
        ADD_FAILURE() << "a group was taken as customer";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), TSalesDocument::GroupCustomerText);
    }
    EXPECT_EQ(get(header, "NUM_INDIV_COM").toInt(), 1);
    set(header, "LIBELLE_COM", QString(51, QLatin1Char('x')));
    // 51 characters are accepted by the field and refused only at the post; setHeaderValue on the
    // model refuses such a text at once.
    try {
        header.post();
        ADD_FAILURE() << "a label longer than its column was posted";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Le champ LIBELLE_COM ne peut dépasser 50")));
    }
    set(header, "LIBELLE_COM", QStringLiteral("Conseil de mars"));
    // The failed post left the row in edit, so the shorter label is set and posted without a new
    // edit.
    header.post();
    document.save();
    EXPECT_EQ(column(number, "LIBELLE_COM").toString(), QStringLiteral("Conseil de mars"));
    EXPECT_EQ(column(number, "DATE_ECH_COM").toDate(), issued.addDays(30));
    EXPECT_EQ(column(number, "ADRESSE1_COM").toString(), QStringLiteral("Compta MARTIN"));
    EXPECT_EQ(column(number, "CONS_MOD_COM").toString(), QStringLiteral("Tamro SUPERVISEUR"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_RELANC where NUM_COM_REL = ?"), {number}).toInt(), 1);
}

TEST_F(SalesDatasetsTest, ALockedDocumentDropsLinesAndDiscountsSilently)
{
    // Demo invoice 3 is edited.
    TSalesDocument document(*database);
    document.open(3);
    // Without the lock the refusals below would mean nothing, so the test stops here.
    ASSERT_TRUE(document.locked());
    const int lines = document.QArticle().recordCount();
    const int discounts = document.QRem().recordCount();
    document.QArticle().append();
    set(document.QArticle(), "LIBELLE_ART", QStringLiteral("ajoutée"));
    // The refused row is still pending after the exception; cancel() drops it before the save
    // further down.
    EXPECT_THROW(document.QArticle().post(), db::Abort);
    document.QArticle().cancel();
    document.QRem().append();
    set(document.QRem(), "LIB_REM", QStringLiteral("remise"));
    EXPECT_THROW(document.QRem().post(), db::Abort);
    document.QRem().cancel();
    // The reminders stay open.
    document.QRelance().append();
    set(document.QRelance(), "DATE_REL", QDate(2030, 1, 1));
    document.QRelance().post();
    document.save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = 3")).toInt(), lines);
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_REMISE where NUM_COM_REM = 3")).toInt(), discounts);
    // Counts by date, so reminders the demo invoice already has do not matter.
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_RELANC where NUM_COM_REL = 3 and DATE_REL = ?"),
                    {QDate(2030, 1, 1)})
                  .toInt(),
              1);
}

TEST_F(SalesDatasetsTest, ADiscountTypedAsAPercentageGetsItsAmount)
{
    TSalesDocument document(*database);
    document.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
    document.addLine(QString(), 1, 100.0, QStringLiteral("Conseil"));
    // Computes the total of 100 on which the discounts below convert percentage and amount.
    document.CalculTOTAL();
    db::Query& discounts = document.QRem();
    discounts.append();
    set(discounts, "LIB_REM", QStringLiteral("Fidélité"));
    set(discounts, "POURCENT_REM", 10);
    EXPECT_DOUBLE_EQ(get(discounts, "MONTANT_HT_REM").toDouble(), 10.0);
    discounts.post();
    discounts.append();
    set(discounts, "LIB_REM", QStringLiteral("Geste"));
    set(discounts, "MONTANT_HT_REM", 5);
    // The percentage is taken on the gross of 100, not on the 90 left after the first discount: 5
    // / 100 gives 5, where 5 / 90 would give 5.56.
    EXPECT_DOUBLE_EQ(get(discounts, "POURCENT_REM").toDouble(), 5.0);
    discounts.post();
    EXPECT_EQ(get(discounts, "ORDER_REM").toInt(), 2);
    const sales::TSalesTotals totals = document.CalculTOTAL();
    EXPECT_DOUBLE_EQ(totals.net, 85.5); // 10 % of 100, then 5 % of 90 recomputed as the percentage stands
}

} // namespace
