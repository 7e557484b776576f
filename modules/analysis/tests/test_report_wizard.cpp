// The report wizard on a database made from the schema, with a follow-up type
// whose attribute views the views manager generated, one of its table
// attributes and a type without views: its choices, its pages and buttons,
// its field lists, the proposed file and the template it saves and opens.

#include "modules/analysis/UAM001B.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "generated_follow_up_views.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/fr3_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Choice = TFAM001B::FollowUpChoice;

// The fixture builds a small set of reference data: type 900001 with its views, type 900002
// without. Tests pick a type by label through indexOf() and compare field lists with what
// viewColumns() reads from the database, so column names need not be listed in full.
class ReportWizardTest : public ::testing::Test {
protected:
    ReportWizardTest()
    {
        formtest::ensureApplication();
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, "
                            "'Aides PAC')"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900002, 900, "
                            "'Bâtiments')"));
        // The code given here ends up in the view name: 'PAC' leads to V_ATTR_DEP_PAC and 'BAT' to
        // V_ATTR_DEP_BAT.
        exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900001, 'PAC')"));
        exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900002, 'BAT')"));
        // One attribute of the type and one table attribute with its column.
        addItem(1, {}, QStringLiteral("HECT"), QStringLiteral("Nombre d'hectares"), QStringLiteral("Flottant"));
        // Item 3 is the table attribute. Its number becomes the key of the wizard's choice, and
        // its code extends the view name to V_ATTR_DEP_PAC_PARC.
        addItem(3, {}, QStringLiteral("PARC"), QStringLiteral("Parcelles"), QStringLiteral("Tableau"));
        // The parent 3 makes this item a column of the table attribute and not an attribute of the
        // type itself.
        addItem(4, 3, QStringLiteral("SURF"), QStringLiteral("Surface"), QStringLiteral("Flottant"));
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV) "
                            "values (70, 'A035', 0, 'MARTIN', 'Jean')"));
        // This is the only follow-up inserted here, and its number 500 comes back in the script of
        // the saved template, where the finishing test expects it.
        exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                            "NUM_INDIV_SUIV) values (500, '2024-03-01', 1, 900001, 70)"));
        // The views of "Aides PAC" as the views manager makes them; "Bâtiments" gets none.
        const QStringList errors = analysistest::generateFollowUpViews(database, 900001);
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failure here is
        // recorded and the test body still runs. Errors from the view generation then come first
        // in the output.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    // Each item is attached to type 900001. An empty parent is written as null and makes a
    // top-level attribute; a number makes the item a child of that one.
    void addItem(int number, const QVariant& parent, const QString& code, const QString& label, const QString& kind)
    {
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                                       "CODE_DEP_DON, LIB_MOD_DON, TYPE_MOD_DON) values (?, 900001, ?, ?, ?, ?)"),
                        {number, parent, code, label, kind});
    }
    // The view's columns in their order, as the server lists them.
    QStringList viewColumns(const QString& view) const
    {
        // The catalogue is read through a connection and a transaction of their own, so the
        // reading does not depend on the state of the fixture's main connection.
        auto reader = database.connect();
        db::Transaction transaction(reader.get());
        transaction.start();
        db::Query query(reader.get(), &transaction);
        // Firebird pads the names in its system tables with spaces, hence the trim; without it the
        // comparison with the wizard's field names would fail. Ordering by position gives the
        // order in which the view declares its columns.
        query.setSql(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                    ":VIEW order by RDB$FIELD_POSITION"));
        query.setParam(QStringLiteral("VIEW"), view);
        query.open();
        QStringList columns;
        for (; !query.eof(); query.next())
            columns << query.field(0)->asString();
        // Nothing was written, so the transaction can simply be rolled back once the names have
        // been copied out.
        transaction.rollback();
        return columns;
    }
    void exec(const QString& sql) const { database.exec(sql); }
    int indexOf(TFAM001B& wizard, const QString& label)
    {
        // The label must match exactly, and the first match wins. An unknown label gives -1, the
        // same value the wizard uses for no choice.
        for (int index = 0; index < wizard.choices().size(); ++index)
            if (wizard.choices()[index].label == label)
                return index;
        return -1;
    }
    // The order of the fields is kept, because the tests compare positions as well as names.
    QStringList names(const QList<TFAM001B::Field>& fields)
    {
        QStringList result;
        for (const TFAM001B::Field& field : fields)
            result << field.name;
        return result;
    }

    // The environment is built from the database's connection, so the database has to be declared
    // first; it is then also destroyed last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ReportWizardTest, ItOpensOnTheTypePageWithTheFollowUpsAndTheirViews)
{
    TFAM001B wizard;
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Assistant création d'état FastReport"));
    EXPECT_EQ(wizard.pcWizard->currentWidget(), wizard.tsType);
    EXPECT_EQ(wizard.lbEtape->textFormat(), Qt::RichText);
    EXPECT_EQ(wizard.lbEtape->text(), TFAM001B::TypeStepText);
    EXPECT_TRUE(wizard.rbParticulier->isChecked());
    // The status box belongs to the dashboard choice and appears once that button is checked.
    // isHidden() can be tested although the wizard itself was never shown.
    EXPECT_TRUE(wizard.gbStatus->isHidden());
    wizard.rbTableauBord->setChecked(true);
    EXPECT_FALSE(wizard.gbStatus->isHidden());
    EXPECT_TRUE(wizard.rbTous->isChecked());
    EXPECT_FALSE(wizard.btPrecedent->isEnabled());
    EXPECT_TRUE(wizard.btSuivant->isEnabled());
    EXPECT_FALSE(wizard.btTerminer->isEnabled());
    // The fields page stays disabled until a follow-up with a view has been chosen.
    EXPECT_FALSE(wizard.tsChamps->isEnabled());

    // Two types and one table attribute make three choices. The plain attribute HECT gives none,
    // since it is a column of its type's view.
    ASSERT_EQ(wizard.choices().size(), 3);
    // The table attribute comes right after its type, and its key is its own item number 3, not
    // the type's. "Bâtiments" is listed with the view name it would have, although that view was
    // not generated.
    const Choice expected[] = {
        {900001, QStringLiteral("Aides PAC"), QStringLiteral("V_ATTR_DEP_PAC")},
        {3, QStringLiteral("Aides PAC : tableau Parcelles"), QStringLiteral("V_ATTR_DEP_PAC_PARC")},
        {900002, QStringLiteral("Bâtiments"), QStringLiteral("V_ATTR_DEP_BAT")}};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(wizard.choices()[index].key, expected[index].key);
        EXPECT_EQ(wizard.choices()[index].label, expected[index].label);
        EXPECT_EQ(wizard.choices()[index].view, expected[index].view);
    }
    EXPECT_EQ(wizard.cbSuivi->count(), 3);
    // The list is filled but nothing is selected at first, so the user has to make a choice.
    EXPECT_EQ(wizard.currentChoice(), -1);
}

TEST_F(ReportWizardTest, AFollowUpWithoutItsViewsIsWarnedOfAndNotChosen)
{
    TFAM001B wizard;
    // The type is in the list, so the index is valid; what fails is the search for its view. The
    // wizard warns and returns both the combo box and its own choice to -1.
    wizard.chooseFollowUp(indexOf(wizard, QStringLiteral("Bâtiments")));
    EXPECT_EQ(environment.messages.lastText(), TFAM001B::MissingViewText);
    EXPECT_EQ(wizard.currentChoice(), -1);
    EXPECT_EQ(wizard.cbSuivi->currentIndex(), -1);
    EXPECT_FALSE(wizard.tsChamps->isEnabled());
    // With no choice retained, the button must not lead to the fields page.
    wizard.btSuivant->click();
    EXPECT_EQ(wizard.pcWizard->currentWidget(), wizard.tsType);
}

TEST_F(ReportWizardTest, TheFieldListsMoveFieldsInViewOrderAndTheSortFollowsTheTicks)
{
    TFAM001B wizard;
    wizard.chooseFollowUp(indexOf(wizard, QStringLiteral("Aides PAC")));
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    EXPECT_TRUE(wizard.tsChamps->isEnabled());
    wizard.btSuivant->click();
    EXPECT_EQ(wizard.pcWizard->currentWidget(), wizard.tsChamps);
    EXPECT_EQ(wizard.lbEtape->text(), TFAM001B::FieldsStepText);
    EXPECT_TRUE(wizard.btPrecedent->isEnabled());
    // This is the last page, so there is nothing to go on to, and finishing has to wait for at
    // least one used field.
    EXPECT_FALSE(wizard.btSuivant->isEnabled());
    EXPECT_FALSE(wizard.btTerminer->isEnabled());
    // Every column of the generated view, in its order: the follow-up's own
    // first, the type's attributes last.
    const QStringList columns = viewColumns(QStringLiteral("V_ATTR_DEP_PAC"));
    // The expected list comes from the database itself, so the test still holds when the generator
    // adds columns, as long as the order is the same.
    EXPECT_EQ(names(wizard.availableFields()), columns);
    EXPECT_EQ(
        columns.mid(0, 3),
        QStringList({QStringLiteral("NUM_SUIV"), QStringLiteral("DATE_DEB_SUIV"), QStringLiteral("DATE_FIN_SUIV")}));
    // The attribute's code HECT becomes the column HECT_SUIV, placed after the follow-up's own
    // columns.
    EXPECT_EQ(columns.back(), QStringLiteral("HECT_SUIV"));

    // A double click adds; the used list stays in the view's order.
    emit wizard.sgDisponibles->cellDoubleClicked(1, 0);
    // Row 1, DATE_DEB_SUIV, was added first, and NUM_SUIV is still at row 0 of what remains. It is
    // added second, yet it comes first in the used list, because the view's order is kept and not
    // the order of adding.
    wizard.sgDisponibles->setCurrentCell(0, 0);
    wizard.btAjouter->click();
    EXPECT_EQ(names(wizard.usedFields()), QStringList({QStringLiteral("NUM_SUIV"), QStringLiteral("DATE_DEB_SUIV")}));
    EXPECT_TRUE(wizard.btTerminer->isEnabled());
    // Ticks B then A: the sort is in ticking order.
    wizard.sgUtilises->item(1, 1)->setCheckState(Qt::Checked);
    // Column 1 of the used table carries the sort tick. Row 1 was ticked before row 0, so the sort
    // reads DATE_DEB_SUIV then NUM_SUIV, the reverse of the rows.
    wizard.sgUtilises->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(wizard.sortFields(), QStringList({QStringLiteral("DATE_DEB_SUIV"), QStringLiteral("NUM_SUIV")}));
    EXPECT_EQ(wizard.wizardChoices().sortFields, wizard.sortFields());
    EXPECT_FALSE(wizard.wizardChoices().everyFieldUsed);
    // Unticking takes out that one field and leaves the other in the sort.
    wizard.sgUtilises->item(1, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(wizard.sortFields(), QStringList({QStringLiteral("NUM_SUIV")}));

    wizard.btAjouterTout->click();
    EXPECT_TRUE(wizard.availableFields().isEmpty());
    EXPECT_TRUE(wizard.wizardChoices().everyFieldUsed);
    // NUM_SUIV was still ticked at this point. Removing the fields must also drop them from the
    // sort, or the template would sort on a field it no longer uses.
    wizard.btRetirerTout->click();
    EXPECT_EQ(wizard.usedFields().size(), 0);
    EXPECT_TRUE(wizard.sortFields().isEmpty());
    EXPECT_FALSE(wizard.btTerminer->isEnabled());
    EXPECT_EQ(names(wizard.availableFields()).front(), QStringLiteral("NUM_SUIV"));

    // Removing the last used field disables "&Terminer".
    wizard.add(0);
    EXPECT_TRUE(wizard.btTerminer->isEnabled());
    // The signal is emitted directly, in place of a real double click. In the used table it
    // removes the row, where in the available table it adds it.
    emit wizard.sgUtilises->cellDoubleClicked(0, 0);
    EXPECT_TRUE(wizard.usedFields().isEmpty());
    EXPECT_FALSE(wizard.btTerminer->isEnabled());

    wizard.btPrecedent->click();
    EXPECT_EQ(wizard.pcWizard->currentWidget(), wizard.tsType);
    EXPECT_FALSE(wizard.btTerminer->isEnabled());
}

// No fixture is needed: the proposal is worked out from a root folder, a flag and a choice, and
// checked against real folders in a temporary directory.
TEST(ReportWizardProposal, TheProposedFileIsUnderAnExistingFolderOfTheResourcesOnly)
{
    QTemporaryDir resources;
    // The root ends with a slash because the expected paths are appended to it directly.
    const QString root = resources.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Etats/Suivi/Aides PAC")));
    // The label is cut one character before the colon, which suits "Aides PAC : tableau
    // Parcelles", where a space stands there. For "Type: bovins" the same cut removes the "e" and
    // gives "Typ", hence this folder's name.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Etats/Suivi/Typ")));
    const struct {
        bool dashboard;
        Choice choice;
        QString expected; // relative to the resources, empty: none
    } cases[] = {
        {false, {900001, QStringLiteral("Aides PAC")}, QStringLiteral("Etats/Suivi/Aides PAC/Nouvel état.fr3")},
        {false,
         {3, QStringLiteral("Aides PAC : tableau Parcelles")},
         QStringLiteral("Etats/Suivi/Aides PAC/Nouvel état.fr3")},
        // A type's label with a colon is cut the same way.
        {false, {900003, QStringLiteral("Type: bovins")}, QStringLiteral("Etats/Suivi/Typ/Nouvel état.fr3")},
        {false, {900004, QStringLiteral("Bâtiments")}, QString()}, // no such folder
        {false, {900005, QStringLiteral("../../Etats")}, QString()},
        {false, {900006, QStringLiteral("Aides/PAC")}, QString()},
        {true, {900001, QStringLiteral("Aides PAC")}, QString()}, // no "Tableaux de bord" folder yet
    };
    // The labels containing a slash must give nothing even where the path exists: from
    // Etats/Suivi, "../../Etats" leads back to the existing Etats folder. The label is printed on
    // a failure to tell the cases apart.
    for (const auto& test : cases)
        EXPECT_EQ(TFAM001B::proposedFile(root, test.dashboard, test.choice),
                  test.expected.isEmpty() ? QString() : root + test.expected)
            << test.choice.label.toStdString();
    // This folder is created after the loop, because the last case there relies on its absence.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Tableaux de bord")));
    // A dashboard's proposal does not depend on the follow-up: "Bâtiments" has no folder of its
    // own and still gets a file here.
    EXPECT_EQ(TFAM001B::proposedFile(root, true, {900004, QStringLiteral("Bâtiments")}),
              root + QStringLiteral("Tableaux de bord/Nouvel état.fr3"));
    EXPECT_EQ(TFAM001B::folderLabel({3, QStringLiteral("Suivi X : tableau Y")}), QStringLiteral("Suivi X"));
}

TEST_F(ReportWizardTest, FinishingSavesTheTemplateOpensItAndClosesOrShowsTheFailureAndStays)
{
    QTemporaryDir folder;
    TFAM001B wizard;
    wizard.resourcesFolder = folder.path() + QLatin1Char('/');
    QStringList proposals;
    // The folder "absent" is never created, so the first save must fail. The chooser below
    // captures this variable by reference, so giving it another value later changes its answer.
    QString chosen = QDir(folder.path()).filePath(QStringLiteral("absent/Etat.fr3"));
    wizard.chooseFile = [&](const QString& proposed) {
        proposals << proposed;
        return chosen;
    };
    QStringList opened;
    // This takes the place of opening a designer window and records the path, so the test can tell
    // whether and with what the designer was called.
    wizard.openDesigner = [&](const QString& path) { opened << path; };
    wizard.chooseFollowUp(indexOf(wizard, QStringLiteral("Aides PAC")));
    wizard.next();
    // Index 1 is added before index 0, so the saved SELECT also shows that the view's order wins
    // over the order of adding.
    wizard.add(1);
    wizard.add(0);

    // A folder that cannot be written to: shown, the wizard stays open.
    EXPECT_FALSE(wizard.finish());
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_TRUE(proposals[0].isEmpty()); // the proposed folder does not exist
    EXPECT_EQ(environment.messages.shown.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    // A failed save must not accept the dialog, since the user needs it open to choose another
    // place.
    EXPECT_NE(wizard.result(), QDialog::Accepted);

    chosen = QDir(folder.path()).filePath(QStringLiteral("Etat.fr3"));
    // The same wizard is finished again without choosing the fields anew, so the failure must have
    // left its choices intact.
    EXPECT_TRUE(wizard.finish());
    EXPECT_EQ(opened, QStringList({chosen}));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // The template is read back from disk, which checks the file itself and not what the wizard
    // holds in memory.
    const report::ReportTemplate saved = report::Fr3Reader().readFile(chosen);
    ASSERT_EQ(saved.queries.size(), 2u);
    // The first query selects the two used fields and is limited to one follow-up by a parameter.
    // No sort was ticked, so no ORDER BY appears and the last line is empty.
    EXPECT_EQ(saved.queries[0].sql,
              QStringList({QStringLiteral("SELECT NUM_SUIV, DATE_DEB_SUIV"), QStringLiteral("FROM V_ATTR_DEP_PAC"),
                           QStringLiteral("WHERE NUM_SUIV = :pNumSuiv"), QString()}));
    // The first follow-up of the view is the one the designer previews.
    EXPECT_EQ(saved.script.value(1), QStringLiteral("set('V_NUM_SUIVI',500);"));
}

TEST_F(ReportWizardTest, TheFieldsPageIsDrawnWithUsedFieldsAndSortTicks)
{
    TFAM001B wizard;
    wizard.chooseFollowUp(indexOf(wizard, QStringLiteral("Aides PAC")));
    wizard.next();
    // The fields are added from the highest index down, so that each removal from the available
    // list leaves the lower indices unchanged. The used list then holds the view's columns 0, 1
    // and 3.
    wizard.add(3);
    wizard.add(1);
    wizard.add(0);
    // The indices now refer to the used list: row 2 is the view's column 3. It is ticked before
    // row 0, so it comes first in the sort.
    wizard.setSort(2, true);
    wizard.setSort(0, true);
    wizard.show();
    // The picture is saved only when this variable names a folder. The checks on rows and ticks
    // below run in either case.
    const QString pictures = qEnvironmentVariable("TAMRO_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        QDir().mkpath(pictures);
        wizard.grab().save(QDir(pictures).filePath(QStringLiteral("report-wizard-fields.png")));
    }
    EXPECT_EQ(wizard.sgUtilises->rowCount(), 3);
    EXPECT_EQ(wizard.sgUtilises->item(2, 1)->checkState(), Qt::Checked);
}
