// The document chooser on the demo database: the models or the other
// documents grouped by document, the search with its operators and its value
// bound, and the number chosen.

#include "modules/sales/UAM002E.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/query.h"
#include "platform/ui/grouped_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture, hence its own database copy and connection. The members are
// built in declaration order, before the constructor's body, and destroyed in reverse: the
// connection needs the path, and the environment takes the connection's raw pointer, so their
// order matters.
class SalesChooserTest : public ::testing::Test {
protected:
    SalesChooserTest() { formtest::ensureApplication(); }
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }

    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

// Builds the condition expected for one column. The spaces count, since the where line is compared
// as a whole string.
QString like(const char* column)
{
    return QStringLiteral(" UPPER(%1)  LIKE  UPPER(CAST(:PVALUE AS VARCHAR(255))) ").arg(QLatin1String(column));
}

} // namespace

TEST_F(SalesChooserTest, TheTypedTextGivesTheWhereLineWithItsValueBound)
{
    TFAM002E chooser;
    chooser.SetType(QString());
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Choix d'une facture"));
    chooser.search(QStringLiteral("abc"));
    // The brackets keep the four alternatives together; without them the type condition would bind
    // to the last one alone, and a model could match on its number or label.
    EXPECT_EQ(chooser.whereLine(),
              QStringLiteral("where (") + like("NUM_ADM_COM") + QStringLiteral(" or ") + like("LIBELLE_COM")
                  + QStringLiteral(" or ") + like("LIBELLE_ART") + QStringLiteral(" or ") + like("TYPE_COM")
                  + QStringLiteral(") and  type_com != 4"));
    // An operator at the front of the text is cut off and the rest is bound as it stands; without
    // one the text is searched anywhere, between two percent signs. A date typed with slashes is
    // bound with dots. The two-character operators must be recognised before the one-character
    // ones: ">=A" read as ">" would bind "=A".
    struct Case {
        const char* typed;
        const char* op;
        const char* bound;
    } cases[] = {{"abc", " LIKE ", "%abc%"}, {"01/02/2010", " LIKE ", "%01.02.2010%"},
                 {">=A", ">=", "A"},         {">A", ">", "A"},
                 {"<>B", "<>", "B"},         {"<C", "<", "C"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        chooser.search(QString::fromLatin1(test.typed));
        EXPECT_TRUE(chooser.whereLine().startsWith(
            QStringLiteral("where ( UPPER(NUM_ADM_COM) %1 UPPER(").arg(QString::fromLatin1(test.op))))
            << chooser.whereLine().toStdString();
        EXPECT_EQ(chooser.boundValue().toString(), QString::fromLatin1(test.bound));
    }
}

TEST_F(SalesChooserTest, AQuoteInTheTextFindsTheRowThatHoldsIt)
{
    run(QStringLiteral("update FAC_COM_DETAIL set LIBELLE_ART = 'Analyse d''eau' where NUM_COM_ART = 2"));
    TFAM002E chooser;
    chooser.SetType(QString());
    chooser.search(QStringLiteral("d'eau"));
    ASSERT_EQ(chooser.GridFact->groupCount(), 1);
    EXPECT_TRUE(chooser.GridFact->group(0)->text(0).endsWith(QStringLiteral(" - 2")));
}

TEST_F(SalesChooserTest, ChoosingAModelReturnsItsNumberAndCancellingMinusOne)
{
    TFAM002E chooser;
    chooser.SetType(QStringLiteral("Modèle"));
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Choix du modèle"));
    ASSERT_EQ(chooser.GridFact->groupCount(), 1); // the demo model
    EXPECT_FALSE(chooser.GridFact->group(0)->isExpanded());
    // The caption row: its number comes from the text after " - ".
    chooser.GridFact->setCurrentItem(chooser.GridFact->group(0));
    chooser.btOKClick();
    EXPECT_EQ(chooser.NUM_SELECT_COM(), 1);

    TFAM002E cancelled;
    cancelled.SetType(QStringLiteral("Modèle"));
    // A row is selected before cancelling, so the -1 comes from the cancel and not from an empty
    // selection.
    cancelled.GridFact->setCurrentItem(cancelled.GridFact->group(0));
    cancelled.btAnnulerClick();
    EXPECT_EQ(cancelled.NUM_SELECT_COM(), -1);

    // Text without the separator is read as a number as a whole, and gives -1 when it is none. The
    // separator needs its spaces: the hyphen in FA-1 does not count, so the second text gives 7.
    EXPECT_EQ(TFAM002E::numberFromText(QStringLiteral("12")), 12);
    EXPECT_EQ(TFAM002E::numberFromText(QStringLiteral("Facture n° FA-1 : Suivi - 7")), 7);
    EXPECT_EQ(TFAM002E::numberFromText(QStringLiteral("Facture")), -1);
}

TEST_F(SalesChooserTest, EachDocumentIsOneGroupOfItsLines)
{
    TFAM002E chooser;
    chooser.SetType(QString());
    const int documents = testdb::firstValue(*database,
                                             QStringLiteral("select count(distinct NUM_COM) from "
                                                            "V_FAC_COM_DETAIL where TYPE_COM != 4"))
                              .toInt();
    // Fatal on a difference, because the loop below indexes the groups up to this count.
    ASSERT_EQ(chooser.GridFact->groupCount(), documents);
    int lines = 0;
    for (int index = 0; index < documents; ++index)
        lines += chooser.GridFact->group(index)->childCount();
    EXPECT_EQ(lines,
              testdb::firstValue(*database,
                                 QStringLiteral("select count(*) from V_FAC_COM_DETAIL where "
                                                "TYPE_COM != 4"))
                  .toInt());
    // A line chosen gives its document's number.
    chooser.GridFact->setCurrentItem(chooser.GridFact->group(0)->child(0));
    chooser.btOKClick();
    // The caption's tail is cut from its last separator, as a label may hold one of its own; for
    // document 2 the tail is " - 2".
    EXPECT_EQ(QStringLiteral(" - %1").arg(chooser.NUM_SELECT_COM()),
              chooser.GridFact->group(0)->text(0).mid(chooser.GridFact->group(0)->text(0).lastIndexOf(" - ")));
}
