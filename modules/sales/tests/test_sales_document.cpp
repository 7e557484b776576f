// The document model's rules on the real database: a new document's stamps
// and dates, the customer's address and reminders, the lines from the
// catalogue, the copies and the generation from a quote, the rights per type
// and the reattribution of a contact's documents.

#include "SalesFixture.h"
#include "modules/sales/USalesDocument.h"
#include "modules/sales/USalesNumbering.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

using sales::TSalesDocument;

// column reads one header column back from the table, and count the child rows of a document in
// the table given. Both rest on value from the base fixture, so they show what the SQL finds and
// not what the model holds in memory.
class SalesDocumentTest : public SalesDatabaseTest {
protected:
    QVariant column(int number, const char* name)
    {
        return value(QStringLiteral("select %1 from FAC_COMMANDE where NUM_COM = ?").arg(QLatin1String(name)),
                     {number});
    }
    // Table and key column go into the text, since identifiers cannot be bound; the number is
    // bound.
    int count(const char* table, const char* key, int number)
    {
        return value(
                   QStringLiteral("select count(*) from %1 where %2 = ?").arg(QLatin1String(table), QLatin1String(key)),
                   {number})
            .toInt();
    }
};

TEST_F(SalesDocumentTest, NewDocumentsGetTheirStampsAndDates)
{
    const QDate today = QDate::currentDate();
    struct Case {
        int type;
        bool issued;
        QVariant due;
    } cases[] = {
        {1, true, today.addDays(30)}, // invoice: FAC_DELAIS_REGL of the demo data
        {2, true, QVariant()}, // quote: no due date
        {4, false, QVariant()}, // model: never an issue date
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.type);
        TSalesDocument document(*database);
        document.startNew(test.type, 1, QStringLiteral("Tamro SUPERVISEUR"));
        document.save();
        // Saving twice in a row has to work: the stamp written by the first save must not pass for
        // a change made elsewhere.
        document.save();
        const int number = document.number();
        EXPECT_EQ(column(number, "CONS_MOD_COM").toString(), QStringLiteral("Tamro SUPERVISEUR"));
        EXPECT_EQ(column(number, "NUM_CONS_COM").toInt(), 1);
        EXPECT_EQ(column(number, "SEQ_INDIV_COM").toInt(), 0);
        EXPECT_EQ(column(number, "DATE_COM").toDate(), today);
        EXPECT_EQ(column(number, "DATE_EMI_COM").isNull(), !test.issued);
        if (test.issued) {
            EXPECT_EQ(column(number, "DATE_EMI_COM").toDate(), today);
        }
        // An empty QVariant and a null column both give a null QDate, and two null dates are
        // equal, so this line also checks that quotes and models have no due date.
        EXPECT_EQ(column(number, "DATE_ECH_COM").toDate(), test.due.toDate());
    }
}

TEST_F(SalesDocumentTest, ChoosingACustomerFillsTheAddressAndReplacesTheReminders)
{
    // A delay of 45 days replaces the two reminders added by hand with a single one; a delay of 0
    // leaves both as they are.
    struct Case {
        const char* delay;
        int reminders;
    } cases[] = {{"45", 1}, {"0", 2}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.delay);
        setParam(QStringLiteral("FAC_DELAIS_RELANCE"), QString::fromLatin1(test.delay));
        TSalesDocument document(*database);
        document.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
        document.setHeaderValue(QStringLiteral("NUM_ADM_COM"), QStringLiteral("FA-TEST"));
        document.addReminder(QDate(2001, 1, 1));
        document.addReminder(QDate(2001, 2, 1));
        document.setCustomer(1);
        document.save();
        if (test.reminders == 1) { // the first run: no billing address yet, the lines stay empty
            EXPECT_TRUE(column(document.number(), "ADRESSE1_COM").isNull());
        }
        run(QStringLiteral("update or insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, "
                           "IDENTITE_DEST_ADR, IDENTIFICATION_ADR, CPLT_IDENT_ADR, NUM_ET_RUE_ADR, CPLT_RUE_ADR, "
                           "COD_POS_ADR) values (108001, 1, 0, 'Compta MARTIN', 'Bât. A', 'Esc. 2', '1 rue X', "
                           "'BP 12', '29200') matching (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR)"));
        // In the first run the address was added after the customer was chosen, so the same
        // customer is chosen again on the reopened document. With the delay of 45 the reminder is
        // replaced once more and stays single.
        document.open(document.number());
        document.setCustomer(1);
        document.save();
        const int number = document.number();
        EXPECT_EQ(column(number, "NUM_INDIV_COM").toInt(), 1);
        EXPECT_EQ(column(number, "ADRESSE1_COM").toString(), QStringLiteral("Compta MARTIN"));
        EXPECT_EQ(column(number, "ADRESSE5_COM").toString(), QStringLiteral("BP 12"));
        EXPECT_EQ(column(number, "ADRESSE6_COM").toString().left(5), QStringLiteral("29200"));
        EXPECT_EQ(count("FAC_COM_RELANC", "NUM_COM_REL", number), test.reminders);
        if (test.reminders == 1) {
            EXPECT_EQ(
                value(QStringLiteral("select DATE_REL from FAC_COM_RELANC where NUM_COM_REL = ?"), {number}).toDate(),
                QDate::currentDate().addDays(45));
        }
    }
}

TEST_F(SalesDocumentTest, PostalAddressKeepsItsFirstSixLines)
{
    // The result has six entries in both cases: the seventh line is dropped, and two lines are
    // filled up with four empty strings, so the entries can be matched to the address columns by
    // position.
    const QStringList seven = sales::PostalAddressLines(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"));
    EXPECT_EQ(seven, (QStringList{"1", "2", "3", "4", "5", "6"}));
    const QStringList two = sales::PostalAddressLines(QStringLiteral("A\r\nB"));
    EXPECT_EQ(two, (QStringList{"A", "B", "", "", "", ""}));
}

TEST_F(SalesDocumentTest, AGroupIsRefusedAsCustomer)
{
    run(QStringLiteral(
        "insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
        "RAISON_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) values (9001, 0, 'A029', 2, 'GROUPE', 'GROUPE', 0, 0)"));
    TSalesDocument document(*database);
    document.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
    try {
        document.setCustomer(9001);
        FAIL() << "a group was taken as customer";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), TSalesDocument::GroupCustomerText);
    }
    // The new document had no customer, and the refusal must leave it so.
    EXPECT_TRUE(document.headerValue(QStringLiteral("NUM_INDIV_COM")).isNull());
}

TEST_F(SalesDocumentTest, LinesComeFromTheCatalogueRoundedAndOrdered)
{
    setParam(QStringLiteral("FAC_DECIM_LIGNE"), QStringLiteral("4"));
    TSalesDocument document(*database);
    document.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
    // addLine returns the key of the new line, which finds the row again after the save.
    const int catalogue = document.addLine(QStringLiteral("CONSEIL-H"), 2);
    const int free = document.addLine(QString(), 3, 1.23456, QStringLiteral("Libre"));
    document.save();
    const auto line = [&](int key, const char* name) {
        return value(QStringLiteral("select %1 from FAC_COM_DETAIL where NUM_LINE_ART = ?").arg(QLatin1String(name)),
                     {key});
    };
    EXPECT_EQ(line(catalogue, "LIBELLE_ART").toString(), QStringLiteral("Heure de conseil"));
    // The catalogue gives the label, the price and the rate: 2 hours at 65.00 make 130.00.
    EXPECT_DOUBLE_EQ(line(catalogue, "M_TOTAL_HT_ART").toDouble(), 130.0);
    EXPECT_DOUBLE_EQ(line(catalogue, "TVA_ART").toDouble(), 20.0);
    EXPECT_EQ(line(catalogue, "ORDER_ART").toInt(), 1);
    // 3 x 1.23456 = 3.70368, rounded to the four decimals set above. The free line has no rate,
    // because no article gives it one.
    EXPECT_DOUBLE_EQ(line(free, "M_TOTAL_HT_ART").toDouble(), 3.7037);
    EXPECT_TRUE(line(free, "TVA_ART").isNull());
    EXPECT_EQ(line(free, "ORDER_ART").toInt(), 2);
    // Text that is no number, and text too long, are refused in French.
    TSalesDocument other(*database);
    other.open(document.number());
    // Each pair is a quantity and the caption the message must name. In the first the quantity is
    // the fault; in the second it is good and the label, built below with 60 characters, is too
    // long.
    for (const auto& bad : {std::pair<QVariant, QString>{QStringLiteral("trois"), QStringLiteral("Quantité")},
                            std::pair<QVariant, QString>{QStringLiteral("1"), QStringLiteral("Désignation")}}) {
        try {
            other.addLine(QString(), bad.first, 1.0,
                          bad.second == QStringLiteral("Désignation") ? QString(60, QLatin1Char('x')) : QString());
            ADD_FAILURE() << bad.second.toStdString();
        } catch (const db::DatabaseError& error) {
            EXPECT_TRUE(error.message().contains(bad.second)) << error.what();
        }
    }
}

TEST_F(SalesDocumentTest, SavingADocumentChangedElsewhereFailsAndKeepsTheEdits)
{
    TSalesDocument document(*database);
    // Opened before the other change, so the document holds the old stamp; the update moves
    // DATE_MOD_COM on by a minute so that the two surely differ.
    document.open(5);
    // Another workstation saves the document meanwhile.
    run(QStringLiteral("update FAC_COMMANDE set LIBELLE_COM = 'ailleurs', DATE_MOD_COM = dateadd(1 minute to "
                       "DATE_MOD_COM) where NUM_COM = 5"));
    // The edit itself is accepted, as the other change is no longer in progress; the conflict
    // comes up at the save.
    document.setHeaderValue(QStringLiteral("OBS_COM"), QStringLiteral("mon observation"));
    try {
        document.save();
        FAIL() << "saved over the other workstation's change";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), TSalesDocument::ChangedElsewhereText);
    }
    // The refused save keeps the typed text in the model. After the rollback the table holds the
    // other workstation's label and none of this document's edits.
    EXPECT_EQ(document.headerValue(QStringLiteral("OBS_COM")).toString(), QStringLiteral("mon observation"));
    document.rollback();
    EXPECT_TRUE(column(5, "OBS_COM").isNull());
    EXPECT_EQ(column(5, "LIBELLE_COM").toString(), QStringLiteral("ailleurs"));
    // A text longer than its column is refused in French, naming it.
    TSalesDocument again(*database);
    again.open(5);
    try {
        // One character more than the 50 of the column; the model refuses it here, without waiting
        // for the save.
        again.setHeaderValue(QStringLiteral("LIBELLE_COM"), QString(51, QLatin1Char('x')));
        FAIL() << "took a text too long";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("LIBELLE_COM")));
    }
}

TEST_F(SalesDocumentTest, ADocumentAnotherWorkstationIsChangingFailsAtOnceInFrench)
{
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    // The update made in this transaction stays uncommitted and holds the row of document 5 until
    // the commit at the end.
    db::Transaction otherTransaction(other.get());
    otherTransaction.start();
    db::Statement otherChange(other.get(), &otherTransaction);
    otherChange.prepare(QStringLiteral("update FAC_COMMANDE set OBS_COM = 'ailleurs' where NUM_COM = 5"));
    otherChange.execute();

    TSalesDocument document(*database);
    document.open(5);
    try {
        // Opening the document is not hindered; the refusal comes from setHeaderValue itself,
        // which shows that it reaches for the row at once and not at the save.
        document.setHeaderValue(QStringLiteral("OBS_COM"), QStringLiteral("ici"));
        FAIL() << "wrote over a change in progress";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), TSalesDocument::BusyElsewhereText);
    }
    // This document gives up its transaction first, then the other commits, and its text is the
    // one stored.
    document.rollback();
    otherTransaction.commit();
    EXPECT_EQ(column(5, "OBS_COM").toString(), QStringLiteral("ailleurs"));
}

TEST_F(SalesDocumentTest, LoadingAModelKeepsTheTargetsTypeNumberAndDates)
{
    TSalesDocument target(*database);
    target.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
    // The reminder and the progress step belong to the target and must survive the copy; the line
    // must not.
    target.addReminder(QDate(2030, 1, 1));
    target.addProgressStep(232001, QDate(2030, 1, 1));
    target.addLine(QString(), 1, 5.0, QStringLiteral("sera remplacée"));
    const QDate issue = target.headerValue(QStringLiteral("DATE_EMI_COM")).toDate();
    // Document 1 is the demo model. The false lets a question be asked, and the callback would
    // answer it with yes.
    target.DupliqueFact(1, false, [](const QString&) { return true; });
    target.save();
    const int number = target.number();
    // Type, number and issue date stay the target's, while customer, label and lines come from the
    // model.
    EXPECT_EQ(column(number, "TYPE_COM").toInt(), 1);
    EXPECT_TRUE(column(number, "NUM_ADM_COM").isNull());
    EXPECT_EQ(column(number, "DATE_EMI_COM").toDate(), issue);
    EXPECT_EQ(column(number, "NUM_INDIV_COM").toInt(), 1);
    EXPECT_EQ(column(number, "LIBELLE_COM").toString(), QStringLiteral("Suivi annuel"));
    EXPECT_EQ(count("FAC_COM_DETAIL", "NUM_COM_ART", number), 1);
    EXPECT_EQ(
        value(QStringLiteral("select LIBELLE_ART from FAC_COM_DETAIL where NUM_COM_ART = ?"), {number}).toString(),
        QStringLiteral("Heure de conseil"));
    EXPECT_EQ(count("FAC_COM_RELANC", "NUM_COM_REL", number), 1);
    EXPECT_EQ(count("FAC_COM_AVANCE", "NUM_COM_AVC", number), 1);
    // The total is that of the model's line alone; the replaced line at 5.00 would have raised it.
    EXPECT_DOUBLE_EQ(column(number, "TOTAL_TTC").toDouble(), 156.0);
    // The model itself is untouched.
    EXPECT_EQ(count("FAC_COM_DETAIL", "NUM_COM_ART", 1), 1);
}

TEST_F(SalesDocumentTest, CopiesTakeLinesAndDiscountsWithTheirOrders)
{
    // Demo invoice 5 has one line and a 10 % discount.
    run(QStringLiteral("update FAC_COMMANDE set NUM_ACTION_TPS_COM = 77 where NUM_COM = 5"));
    // A silent copy takes NUM_ACTION_TPS_COM along without asking, even though the callback would
    // say no; otherwise the question is asked once and its answer decides. The 77 set above gives
    // the source a value whose presence in the copy can be checked.
    struct Case {
        bool silent;
        bool answer;
        bool actionsCopied;
        int questions;
    } cases[] = {{true, false, true, 0}, {false, true, true, 1}, {false, false, false, 1}};
    for (const auto& test : cases) {
        // Gives 10, 1 and 0 for the three cases, the tens for silent and the units for the answer.
        SCOPED_TRACE(test.silent * 10 + test.answer);
        TSalesDocument target(*database);
        target.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
        int questions = 0;
        target.DupliqueFact(5, test.silent, [&](const QString& question) {
            ++questions;
            EXPECT_EQ(question, TSalesDocument::CopyActionsQuestion);
            return test.answer;
        });
        target.save();
        EXPECT_EQ(questions, test.questions);
        EXPECT_EQ(column(target.number(), "NUM_ACTION_TPS_COM").isNull(), !test.actionsCopied);
        EXPECT_EQ(value(QStringLiteral("select ORDER_REM from FAC_COM_REMISE where NUM_COM_REM = ?"), {target.number()})
                      .toInt(),
                  1);
        // The copied discount keeps its order but gets a key of its own.
        EXPECT_NE(value(QStringLiteral("select NUM_REM from FAC_COM_REMISE where NUM_COM_REM = ?"), {target.number()})
                      .toInt(),
                  1);
        // 60.00 of lines less 10 % is 54.00; a lost discount would leave 60.00.
        EXPECT_DOUBLE_EQ(column(target.number(), "TOTAL_HT_NET").toDouble(), 54.0);
    }
}

TEST_F(SalesDocumentTest, CopiesRefuseAnEditedTargetAndAnUnknownSource)
{
    // Each case has one fault: an edited target with a source that exists, then an open target
    // with a source that does not.
    struct Case {
        bool edited;
        int source;
        QString message;
    } cases[] = {{true, 1, TSalesDocument::EditedTargetText}, {false, 424242, TSalesDocument::MissingSourceText}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source);
        TSalesDocument target(*database);
        target.startNew(1, 1, QStringLiteral("Tamro SUPERVISEUR"));
        target.addLine(QString(), 1, 9.0, QStringLiteral("reste"));
        target.save();
        if (test.edited)
            TSalesDocument::stampEdition(*database, target.number());
        // A second object opens the document, so it reads the edition stamp just written to the
        // database.
        TSalesDocument again(*database);
        again.open(target.number());
        try {
            again.DupliqueFact(test.source, true);
            ADD_FAILURE() << "copied";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.message(), test.message);
        }
        // After the rollback the target still has its line, so the refused copy emptied nothing.
        again.rollback();
        EXPECT_EQ(
            value(QStringLiteral("select LIBELLE_ART from FAC_COM_DETAIL where NUM_COM_ART = ?"), {target.number()})
                .toString(),
            QStringLiteral("reste"));
    }
}

TEST_F(SalesDocumentTest, GeneratingFromAQuoteSetsTheParentNumberAndStep)
{
    struct Case {
        int type;
        int step;
        bool numbered;
    } cases[] = {{1, 232006, true}, {3, 232007, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.type);
        // Read before the generation, because the invoice takes this value and the test formats
        // the same one.
        const int counter = value(QStringLiteral("select NUM_EC_MAJ_TYP from REF_FAC_TYP where NUM_TYP = 1")).toInt();
        sales::TNumberDrawer drawer(*database);
        const int created =
            TSalesDocument::GenerateFromQuote(*database, 2, test.type, drawer, 1, QStringLiteral("Tamro SUPERVISEUR"));
        EXPECT_EQ(column(created, "NUM_PARENT_COM").toInt(), 2);
        EXPECT_EQ(column(created, "TYPE_COM").toInt(), test.type);
        // The drawer is passed in both cases, but the delivery note is left without a number.
        if (test.numbered) {
            EXPECT_EQ(column(created, "NUM_ADM_COM").toString(),
                      sales::FormatNumberMask(QStringLiteral("FA[AA][MM]-[###]"), counter, QDate::currentDate()));
        } else {
            EXPECT_TRUE(column(created, "NUM_ADM_COM").isNull());
        }
        EXPECT_EQ(count("FAC_COM_DETAIL", "NUM_COM_ART", created), 1);
        // The step goes to the quote, not to the document created. The quote may hold several
        // steps, so the one with the highest key is read, as the latest.
        EXPECT_EQ(value(QStringLiteral("select first 1 NUM_STATE_AVC from FAC_COM_AVANCE where NUM_COM_AVC = 2 "
                                       "order by NUM_AVC desc"))
                      .toInt(),
                  test.step);
    }
}

TEST_F(SalesDocumentTest, EachTypeKeepsItsRightInEveryGroup)
{
    // The test writes to REF_FAC_TYP alone; the rights found in the other tables are therefore
    // kept in step by the database itself, on insert, rename and delete.
    const int type = value(QStringLiteral("insert into REF_FAC_TYP (LIB_TYP, NATURE_TYP) values ('Avoir', 0) "
                                          "returning NUM_TYP"))
                         .toInt();
    const QString right = QStringLiteral("FIC_FAC_%1").arg(type);
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_DR from REF_DROITS where ID_DR = ?"), {right}).toString(),
              QStringLiteral("Avoir"));
    const int groups = value(QStringLiteral("select count(*) from GEN_CONS_GROUP")).toInt();
    // With a single group the checks on the others would prove nothing.
    EXPECT_GT(groups, 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_CONS_GRP_DROITS where ID_GROUP_DR = ?"), {right}).toInt(),
              groups);
    EXPECT_EQ(value(QStringLiteral("select MODIF_GROUP_DR from GEN_CONS_GRP_DROITS where ID_GROUP_DR = ? and "
                                   "NUM_GROUP_DR = 1"),
                    {right})
                  .toInt(),
              1);
    // Group 1 has 1 and the sum is 1, so the new type sets the flag for no other group.
    EXPECT_EQ(
        value(QStringLiteral("select sum(MODIF_GROUP_DR) from GEN_CONS_GRP_DROITS where ID_GROUP_DR = ?"), {right})
            .toInt(),
        1);
    run(QStringLiteral("update REF_FAC_TYP set LIB_TYP = 'Avoir client' where NUM_TYP = ?"), {type});
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_DR from REF_DROITS where ID_DR = ?"), {right}).toString(),
              QStringLiteral("Avoir client"));
    run(QStringLiteral("delete from REF_FAC_TYP where NUM_TYP = ?"), {type});
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_DROITS where ID_DR = ?"), {right}).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_CONS_GRP_DROITS where ID_GROUP_DR = ?"), {right}).toInt(),
              0);
    // The demo types have theirs, the models' type too.
    for (int demo : {1, 2, 3, 4})
        EXPECT_EQ(value(QStringLiteral("select count(*) from REF_DROITS where ID_DR = ?"),
                        {QStringLiteral("FIC_FAC_%1").arg(demo)})
                      .toInt(),
                  1)
            << demo;
}

TEST_F(SalesDocumentTest, ViewsSortTheDocumentsByState)
{
    // Demo data: 1 model, 2 quote, 3 invoice edited with a later reminder,
    // 4 paid invoice, 5 invoice with a reminder due, 6 delivery note.
    const auto numbers = [&](const char* view) {
        // Asks the view for each number from 1 to 6 in turn, so the list comes out in ascending
        // order whatever order the view has.
        QStringList found;
        for (int number = 1; number <= 6; ++number)
            if (value(QStringLiteral("select count(*) from %1 where NUM_COM = ?").arg(QLatin1String(view)), {number})
                    .toInt())
                found << QString::number(number);
        return found.join(QLatin1Char(','));
    };
    EXPECT_EQ(numbers("V_FAC_COMMANDE"), QStringLiteral("1,2,3,4,5,6"));
    // Apart from the model, each demo document is in exactly one of this view and
    // V_FAC_COMMANDE_REGLE: 2, 3 and 5 here, 4 and 6 there. The reminder view picks 5 alone, since
    // the reminder of 3 is still to come.
    EXPECT_EQ(numbers("V_FAC_COMMANDE_EN_COURS"), QStringLiteral("2,3,5"));
    EXPECT_EQ(numbers("V_FAC_COMMANDE_RELANC"), QStringLiteral("5"));
    EXPECT_EQ(numbers("V_FAC_COMMANDE_REGLE"), QStringLiteral("4,6"));
    EXPECT_EQ(value(QStringLiteral("select LIB_TYPE_COM from V_FAC_COMMANDE where NUM_COM = 3")).toString(),
              QStringLiteral("Facture"));
    EXPECT_EQ(value(QStringLiteral("select NUM_STATUT_AVC_COM from V_FAC_COMMANDE where NUM_COM = 2")).toInt(), 232006);
    EXPECT_EQ(value(QStringLiteral("select FULL_NOM_INDIV_COM from V_FAC_COMMANDE where NUM_COM = 3")).toString(),
              QStringLiteral("LE GALL Pierre"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_FAC_COM_DETAIL where NUM_COM = 5")).toInt(), 1);
    // 65.00 without tax at 20 % is 78.00.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select MONTANT_UNIT_TTC_ART from V_REF_FAC_ARTICLE where REF_ART = 'CONSEIL-H'"))
            .toDouble(),
        78.0);
}

TEST_F(SalesDocumentTest, DeletingADocumentDeletesItsChildRows)
{
    // The test deletes the header row alone; the database takes the child rows with it. Document 2
    // stands for lines and steps, document 5 for discounts and reminders.
    run(QStringLiteral("delete from FAC_COMMANDE where NUM_COM = 2"));
    EXPECT_EQ(count("FAC_COM_DETAIL", "NUM_COM_ART", 2), 0);
    EXPECT_EQ(count("FAC_COM_AVANCE", "NUM_COM_AVC", 2), 0);
    run(QStringLiteral("delete from FAC_COMMANDE where NUM_COM = 5"));
    EXPECT_EQ(count("FAC_COM_REMISE", "NUM_COM_REM", 5), 0);
    EXPECT_EQ(count("FAC_COM_RELANC", "NUM_COM_REL", 5), 0);
}

TEST_F(SalesDocumentTest, DatasetsShowTheDocumentAsTheWindowReadsIt)
{
    TSalesDocument document(*database);
    document.open(5);
    // The demo invoice's number carries the year and month of 60 days ago; both are padded to two
    // digits, so March 2010 gives FA1003-002.
    const QDate issued = QDate::currentDate().addDays(-60);
    EXPECT_EQ(document.QDetail().fieldByName(QStringLiteral("NUM_ADM_COM"))->asString(),
              QStringLiteral("FA%1%2-002")
                  .arg(issued.year() % 100, 2, 10, QLatin1Char('0'))
                  .arg(issued.month(), 2, 10, QLatin1Char('0')));
    EXPECT_EQ(document.QArticle().recordCount(), 1);
    EXPECT_EQ(document.QRem().recordCount(), 1);
    EXPECT_DOUBLE_EQ(document.QRem().fieldByName(QStringLiteral("TOTAL_REM"))->asDouble(), 6.0);
    EXPECT_EQ(document.QRelance().recordCount(), 1);
    EXPECT_EQ(document.QAvanceDevis().recordCount(), 0);
    // Document 5 is an invoice, yet the row shown is Modèle: this dataset lists the types rather
    // than following the document.
    EXPECT_EQ(document.QTyp().fieldByName(QStringLiteral("LIB_TYP"))->asString(), QStringLiteral("Modèle"));
    // The tax base is net of the discount, 60.00 - 6.00, and 5.5 % of 54.00 is 2.97.
    EXPECT_DOUBLE_EQ(document.QTVA().fieldByName(QStringLiteral("BASE_HT"))->asDouble(), 54.0);
    EXPECT_DOUBLE_EQ(document.QTVA().fieldByName(QStringLiteral("M_TOTAL_TVA_ART"))->asDouble(), 2.97);
    document.addLine(QStringLiteral("CONSEIL-H"), 1);
    // The line was added through the model and not through the dataset, so the datasets are read
    // again before they are counted.
    document.refreshDatasets();
    EXPECT_EQ(document.QArticle().recordCount(), 2);
    // One row per rate: the 20 % of CONSEIL-H joins the 5.5 % already there.
    EXPECT_EQ(document.QTVA().recordCount(), 2);
    document.rollback();
}

TEST_F(SalesDocumentTest, ALockedDocumentKeepsItsBillingDataButTakesItsPayment)
{
    // Demo invoice 3 is edited; a validated delivery note locks the same way.
    run(QStringLiteral("update FAC_COMMANDE set VALID_BL_COM = 1 where NUM_COM = 6"));
    for (int number : {3, 6}) {
        SCOPED_TRACE(number);
        TSalesDocument document(*database);
        document.open(number);
        ASSERT_TRUE(document.locked());
        for (const char* billing : {"LIBELLE_COM", "NUM_ADM_COM", "TYPE_COM"}) {
            try {
                document.setHeaderValue(QString::fromLatin1(billing), QStringLiteral("1"));
                ADD_FAILURE() << billing;
            } catch (const db::DatabaseError& error) {
                EXPECT_EQ(error.message(), TSalesDocument::LockedText);
            }
        }
        EXPECT_THROW(document.setCustomer(1), db::DatabaseError);
        EXPECT_THROW(document.setIssueDate(QDate(2020, 1, 1)), db::DatabaseError);
        // Lines and discounts do not throw on a locked document as the header does; they return 0
        // in place of a key, so a caller has to look at the result.
        EXPECT_EQ(document.addLine(QString(), 1, 1.0), 0);
        EXPECT_EQ(document.addDiscount(QStringLiteral("r"), 5.0), 0);
        // The remark and the payment stay open, so a locked invoice can still be paid.
        document.setHeaderValue(QStringLiteral("OBS_COM"), QStringLiteral("payée par chèque"));
        document.setPaymentDate(QDate::currentDate());
        document.save();
        EXPECT_EQ(column(number, "OBS_COM").toString(), QStringLiteral("payée par chèque"));
        EXPECT_EQ(column(number, "DATE_REGL_COM").toDate(), QDate::currentDate());
    }
    // An invoice paid without a mode takes the first one; a delivery note none.
    EXPECT_EQ(column(3, "MODE_REGL_COM").toInt(), 231001);
    EXPECT_TRUE(column(6, "MODE_REGL_COM").isNull());
    // A copy of the validated delivery note is a new, open one.
    TSalesDocument copy(*database);
    copy.startNew(3, 1, QStringLiteral("Tamro SUPERVISEUR"));
    // The copy takes the line but not VALID_BL_COM, which would lock it from the start.
    copy.DupliqueFact(6, true);
    copy.save();
    EXPECT_EQ(column(copy.number(), "VALID_BL_COM").toInt(), 0);
    EXPECT_FALSE(copy.locked());
    EXPECT_EQ(count("FAC_COM_DETAIL", "NUM_COM_ART", copy.number()), 1);
}

TEST_F(SalesDocumentTest, DiscountShareOfALine)
{
    // Demo invoice 5: 60.00 of lines, 6.00 of discounts.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select M_REMISE from P_FAC_CALC_REMISE(30, 5)")).toDouble(), 27.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select M_REMISE from P_FAC_CALC_REMISE(30, 1)")).toDouble(), 30.0);
    // An unknown document gives the amount back unchanged instead of null, just as document 1
    // does.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select M_REMISE from P_FAC_CALC_REMISE(30, 424242)")).toDouble(), 30.0);
}

} // namespace
