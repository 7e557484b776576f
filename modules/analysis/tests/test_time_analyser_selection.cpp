// The time analyser's stored selections and models on the schema's tables:
// models found by their exact label, their rows replaced on save, a load
// that empties what the model leaves out, and individuals added once.

#include "modules/analysis/TimeAnalyserSelection.h"

#include "db/testing/embedded_test_database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

namespace {

using analysis::TimeAnalyserSelection;
using testdb::EmbeddedTestDatabase;

// The rows of a model as "CODE number", in the order they were copied.
QStringList modelRows(db::Database* database, int model)
{
    // The read runs in a transaction of its own, so it sees just what the selection has committed.
    // A caller that saves or deletes a model must call selection.commit() before asking for its
    // rows.
    db::Transaction transaction(database);
    transaction.start();
    db::Statement read(database, &transaction);
    // The sort is by code, then number, which makes the expected lists independent of insertion
    // order: advisers set as {2, 1} come back as "CONS 1", "CONS 2".
    read.prepare(QStringLiteral("select NUM_TYP_DET, NUM_TPS_DET from STAT_TPS_REF_MOD_DET where NUM_MOD_DET = ? "
                                "order by NUM_TYP_DET, NUM_TPS_DET"));
    read.setParam(0, model);
    read.execute();
    QStringList rows;
    while (read.fetch())
        rows << read.value(0).toString() + u' ' + read.value(1).toString();
    transaction.commit();
    return rows;
}

TEST(TimeAnalyserSelection, ModelsAreFoundByTheirExactLabelAndLoadEmptiesWhatTheyLeaveOut)
{
    // This test writes and commits models, so it works on a copy of the database rather than on
    // the shared one.
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
    TimeAnalyserSelection selection(database.get());
    selection.setNumbers(TimeAnalyserSelection::Advisers, {2, 1});
    selection.add(TimeAnalyserSelection::ActionTypes, 920001);
    // The returned number identifies the model from here on; the label serves to find it again at
    // the next save.
    const int first = selection.saveModel(QStringLiteral("Équipe"));
    selection.commit();
    EXPECT_EQ(modelRows(database.get(), first), (QStringList{"CONS 1", "CONS 2", "TYPE 920001"}));

    // The same label replaces the rows; another case is another model.
    selection.clear(TimeAnalyserSelection::Advisers);
    selection.add(TimeAnalyserSelection::Individuals, 77);
    // The selection now holds individual 77, programme item 5 and the action type 920001 kept from
    // the first save. Saving over the model must drop both CONS rows, which a save that merely
    // added rows would leave behind.
    selection.setNumbers(TimeAnalyserSelection::ProgrammeItems, {5});
    EXPECT_EQ(selection.saveModel(QStringLiteral("Équipe")), first);
    // Just the case of the first letter differs, so a case-insensitive search would return the
    // first model here and overwrite its rows.
    const int second = selection.saveModel(QStringLiteral("équipe"));
    EXPECT_NE(second, first);
    selection.commit();
    EXPECT_EQ(modelRows(database.get(), first), (QStringList{"INDIV 77", "PRG 5", "TYPE 920001"}));
    ASSERT_EQ(selection.models().size(), 2);

    // A model without advisers leaves that category empty: every adviser.
    selection.setNumbers(TimeAnalyserSelection::Advisers, {3});
    // Adviser 3 and dossier item 9 are in no row of the first model. They are set so that the load
    // has something to remove: a load that merged would leave them in place.
    selection.setNumbers(TimeAnalyserSelection::DossierItems, {9});
    selection.loadModel(first);
    EXPECT_EQ(selection.numbers(TimeAnalyserSelection::Advisers), QList<int>{});
    EXPECT_EQ(selection.numbers(TimeAnalyserSelection::DossierItems), QList<int>{});
    EXPECT_EQ(selection.numbers(TimeAnalyserSelection::Individuals), QList<int>{77});
    EXPECT_EQ(selection.numbers(TimeAnalyserSelection::ActionTypes), QList<int>{920001});

    selection.renameModel(second, QStringLiteral("Autre"));
    // The rows are read back by number afterwards, so the check at the end also proves that
    // deleting a model leaves no detail rows under its number.
    selection.deleteModel(first);
    selection.commit();
    ASSERT_EQ(selection.models().size(), 1);
    EXPECT_EQ(selection.models().first().label, QStringLiteral("Autre"));
    EXPECT_EQ(modelRows(database.get(), first), QStringList{});
}

TEST(TimeAnalyserSelection, AnIndividualIsAddedOnceAndNothingStaysUncommitted)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
    {
        TimeAnalyserSelection selection(database.get());
        EXPECT_TRUE(selection.add(TimeAnalyserSelection::Individuals, 12));
        // A second add of the same number in the same category returns false and changes nothing.
        // The category is part of the identity: 12 is accepted again as an adviser.
        EXPECT_FALSE(selection.add(TimeAnalyserSelection::Individuals, 12));
        EXPECT_TRUE(selection.add(TimeAnalyserSelection::Advisers, 12));
        EXPECT_EQ(selection.numbers(TimeAnalyserSelection::Individuals), QList<int>{12});
        selection.setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        selection.commit();
        // Nothing commits this individual or the period set after it. The inner scope ends the
        // selection's life here, and both changes must go with it.
        selection.add(TimeAnalyserSelection::Individuals, 13);
        selection.setPeriod(QDate(2025, 1, 1), QDate(2025, 1, 2));
    }
    // A new selection on the same connection reads what was stored: individual 12 without 13, and
    // March 2026 rather than the two days of January 2025.
    TimeAnalyserSelection again(database.get());
    EXPECT_EQ(again.numbers(TimeAnalyserSelection::Individuals), QList<int>{12});
    EXPECT_EQ(again.periodStart(), QDate(2026, 3, 1));
    EXPECT_EQ(again.periodEnd(), QDate(2026, 3, 31));
}

TEST(TimeAnalyserSelection, TheGridsAndTreesOfferTheDemonstrationChoices)
{
    // The shared database is enough because this test just reads; a write here would be seen by
    // others that use the same path.
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath(testdb::DemoData::With));
    TimeAnalyserSelection selection(database.get());
    QList<int> advisers;
    for (const TimeAnalyserSelection::Choice& choice : selection.choices(TimeAnalyserSelection::Advisers))
        advisers << choice.number;
    // The supervisor is not shown in the planning; the others by full name.
    EXPECT_EQ(advisers, (QList<int>{4, 3, 2, 5}));
    EXPECT_EQ(selection.choices(TimeAnalyserSelection::Advisers).first().label, QStringLiteral("GUILLOU Anne"));
    bool absences = false;
    // Action type 920005 must not be offered. The list is also checked for being non-empty, since
    // an empty one would pass the absence check without proving anything.
    const QList<TimeAnalyserSelection::Choice> types = selection.choices(TimeAnalyserSelection::ActionTypes);
    for (const TimeAnalyserSelection::Choice& choice : types)
        absences = absences || choice.number == 920005;
    EXPECT_FALSE(types.isEmpty());
    EXPECT_FALSE(absences);
    const QList<TimeAnalyserSelection::Choice> people = selection.choices(TimeAnalyserSelection::Individuals);
    // ASSERT rather than EXPECT: with no people the loop below would check no label at all.
    ASSERT_FALSE(people.isEmpty());
    for (const TimeAnalyserSelection::Choice& choice : people)
        EXPECT_FALSE(choice.label.trimmed().isEmpty());
    // Dossier items have no flat list of choices; they are offered through treeItems(), used
    // below.
    EXPECT_TRUE(selection.choices(TimeAnalyserSelection::DossierItems).isEmpty());

    // The catalogue's root ("Suivis") is none of the tree's nodes.
    const QList<analysis::TimeAnalyserTree::Node> dossiers = analysis::TimeAnalyserTree::build(
        QStringLiteral("Dossiers"), selection.treeItems(TimeAnalyserSelection::DossierItems), {});
    // The leading 0 is the root that build() adds itself. The rest is in tree order, not number
    // order: 13 stands before 12.
    QList<int> numbers;
    for (const analysis::TimeAnalyserTree::Node& node : dossiers)
        numbers << node.item;
    EXPECT_EQ(numbers, (QList<int>{0, 10, 11, 13, 12}));
    const QList<analysis::TimeAnalyserTree::Node> programmes = analysis::TimeAnalyserTree::build(
        QStringLiteral("Programmes"), selection.treeItems(TimeAnalyserSelection::ProgrammeItems), {});
    // The root counts as a node, so 21 nodes are 20 programme items, and position 1 is the first
    // item under the root.
    EXPECT_EQ(programmes.size(), 21);
    EXPECT_EQ(programmes.at(1).label, QStringLiteral("Fonds européens"));
}

TEST(TimeAnalyserSelection, CategoryCodesAndCopyOrder)
{
    // Categories are numbered from 1 and the list from 0, hence the category - 1 below: category 4
    // is "INDIV" at position 3.
    const QStringList codes{"CONS", "SUIV", "TYPE", "INDIV", "PRG"};
    for (int category = 1; category <= 5; ++category) {
        EXPECT_EQ(TimeAnalyserSelection::categoryCode(category), codes.at(category - 1));
        EXPECT_EQ(TimeAnalyserSelection::categoryOfCode(codes.at(category - 1)), category);
    }
    // The codes are matched with their case, and 0, which is no category, is the answer for an
    // unknown one.
    EXPECT_EQ(TimeAnalyserSelection::categoryOfCode(QStringLiteral("cons")), 0);
    QStringList order;
    // The order is not the numeric one: the categories come as 3, 2, 5, 4, 1.
    for (const int category : TimeAnalyserSelection::copyOrder())
        order << TimeAnalyserSelection::categoryCode(category);
    EXPECT_EQ(order, (QStringList{"TYPE", "SUIV", "PRG", "INDIV", "CONS"}));
}

} // namespace
