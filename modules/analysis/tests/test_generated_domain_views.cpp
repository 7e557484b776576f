// The domain generated for a follow-up type, on the attribute views that the
// views manager itself makes for that type: every axis it writes opens
// through the axis guard and finds the type's follow-ups.

#include "modules/analysis/AxisQuery.h"
#include "modules/analysis/UAM022D.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "generated_follow_up_views.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds follow-up type 900001 with its attribute items, has the views generated for it, then adds
// one contact and one follow-up. The test can then expect exactly one record behind each axis. The
// database belongs to the fixture object, so every test starts from a new one.
class GeneratedDomainOnViewsTest : public ::testing::Test {
protected:
    GeneratedDomainOnViewsTest()
    {
        formtest::ensureApplication();
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, "
                            "'Aides PAC')"));
        exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900001, 'PAC')"));
        // The first three items have no parent. Item 4 names item 3 as its parent, which makes it
        // a column of the Parcelles table.
        addItem(1, {}, QStringLiteral("HECT"), QStringLiteral("Nombre d'hectares"), QStringLiteral("Flottant"));
        addItem(2, {}, QStringLiteral("CONS"), QStringLiteral("Suivi par"), QStringLiteral("Conseiller"));
        addItem(3, {}, QStringLiteral("PARC"), QStringLiteral("Parcelles"), QStringLiteral("Tableau"));
        addItem(4, 3, QStringLiteral("SURF"), QStringLiteral("Surface"), QStringLiteral("Flottant"));
        // The items must be stored before this call, as the views are made from them. The check is
        // an EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor.
        const QStringList errors = analysistest::generateFollowUpViews(database, 900001);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV) "
                            "values (70, 'A035', 0, 'MARTIN', 'Jean')"));
        exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                            "NUM_INDIV_SUIV) values (500, '2024-03-01', 1, 900001, 70)"));
    }

    void exec(const QString& sql) const { database.exec(sql); }
    // Values are bound, so the apostrophe in "Nombre d'hectares" needs no doubling; an empty
    // parent is stored as null.
    void addItem(int number, const QVariant& parent, const QString& code, const QString& label, const QString& kind)
    {
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                                       "CODE_DEP_DON, LIB_MOD_DON, TYPE_MOD_DON) values (?, 900001, ?, ?, ?, ?)"),
                        {number, parent, code, label, kind});
    }

    formtest::FormTestDatabase database;
    // Declared after the database because it takes its connection, and so destroyed before it.
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(GeneratedDomainOnViewsTest, EveryGeneratedAxisOpensOnTheViewsOfItsType)
{
    TFAM022D window;
    // The template the installation ships beside the program.
    window.templateFolder = qEnvironmentVariable("TAMRO_SOURCE_DIR") + QStringLiteral("/modules/analysis/install");
    // Replaces the choice of a type by the user, and must be set before the click.
    window.chooseFollowUpType = [] { return 900001; };
    window.show();
    // Queued beforehand, since the click runs the generation through to its final message.
    environment.messages.answers.append(ui::MessageAnswer::Yes);
    window.btGenerer->click();
    ASSERT_EQ(environment.messages.lastText(), TFAM022D::GeneratedMessage);

    struct Axis {
        QString label;
        QString sql;
    };
    QList<Axis> axes;
    // Copied out so that the checks below do not depend on the window's cursor.
    for (window.QAxe->first(); !window.QAxe->eof(); window.QAxe->next())
        axes.append({window.QAxe->fieldByName(QStringLiteral("LIBELLE_AXE"))->asString(),
                     window.QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString()});
    ASSERT_EQ(axes.size(), 2);
    EXPECT_EQ(axes[0].label, QStringLiteral("Données principales"));
    // The apostrophe of the label becomes a blank inside the quoted column name. The view names
    // end in the type's code PAC, followed for the table by its item's code PARC.
    EXPECT_TRUE(axes[0].sql.contains(QStringLiteral("HECT_SUIV \"Attr : Nombre d hectares\"")));
    EXPECT_TRUE(axes[0].sql.endsWith(QStringLiteral("from V_ATTR_DEP_PAC")));
    EXPECT_EQ(axes[1].label, QStringLiteral("Tableau Parcelles"));
    EXPECT_TRUE(axes[1].sql.endsWith(QStringLiteral("from V_ATTR_DEP_PAC_PARC")));

    // Item 3 has its own table and item 4 is its column C_4. The test writes no row for the main
    // attributes, yet the first axis must still find the follow-up.
    testdb::execute(*database.connection,
                    QStringLiteral("insert into ATTR_900001_C_3 (NUM_SUIV, C_4) values (500, 12.5)"));
    for (const Axis& axis : axes) {
        SCOPED_TRACE(axis.label.toStdString());
        analysis::AxisQuery query(database.connection.get());
        query.open(axis.sql);
        // Fetches to the end so that the count covers the whole result.
        query.query()->fetchAll();
        ASSERT_EQ(query.query()->recordCount(), 1);
        EXPECT_EQ(query.query()->fieldByName(QStringLiteral("Suivi : N° Suivi"))->asInteger(), 500);
    }
}

} // namespace
