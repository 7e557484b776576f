// The grouped list: groups and items filled by hand (preview, check boxes,
// collapse and expand, suspended painting) and bound to a dataset grouped on
// one field (one group per value, the current row followed both ways).

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/grouped_list.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates the one QApplication of the process, which has to exist before any list is built. Later
// calls find it and do nothing.
void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Gives each test a table of six rows and a source bound to it. Records count from 1: 1 and 2
// belong to document 7, 3 and 4 to document 3, 5 and 6 to document 5. The source is declared after
// the table, so it is destroyed first.
class GroupedListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        table.addField(QStringLiteral("LIB_COM"), db::FieldType::String, 128);
        table.addField(QStringLiteral("LIBELLE_ART"), db::FieldType::String, 50);
        table.addField(QStringLiteral("NUM_COM"), db::FieldType::Integer);
        table.open();
        // Three documents of two lines each, in the dataset's order.
        for (int document : {7, 3, 5})
            for (const char* line : {"Conseil", "Analyse"}) {
                table.append();
                // One arg() call fills both %1 markers, so document 7 gives "Facture n° FA-7 :
                // Suivi - 7".
                table.fieldByName(QStringLiteral("LIB_COM"))
                    ->setValue(QStringLiteral("Facture n° FA-%1 : Suivi - %1").arg(document));
                table.fieldByName(QStringLiteral("LIBELLE_ART"))->setValue(QString::fromLatin1(line));
                table.fieldByName(QStringLiteral("NUM_COM"))->setValue(document);
                table.post();
            }
        // Posting leaves the table on the last row added; going back to the first gives the tests
        // a known start.
        table.first();
        source.setDataSet(&table);
    }

    db::MemTable table;
    db::DataSource source;
};

} // namespace

TEST_F(GroupedListTest, ABoundDatasetGivesOneCollapsibleGroupPerValueInItsOrder)
{
    ui::GroupedList list;
    list.setColumns({QStringLiteral("Facture"), QStringLiteral("Article"), QStringLiteral("N° RUO")});
    // Fields match the columns by position, and the grouping field is also the first column.
    list.setDataSource(&source, QStringLiteral("LIB_COM"), {"LIB_COM", "LIBELLE_ART", "NUM_COM"});
    ASSERT_EQ(list.groupCount(), 3);
    const char* expected[] = {"Facture n° FA-7 : Suivi - 7", "Facture n° FA-3 : Suivi - 3",
                              "Facture n° FA-5 : Suivi - 5"};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // The groups come in the order 7, 3, 5 in which their values first appear, not sorted.
        EXPECT_EQ(list.group(index)->text(0), QString::fromUtf8(expected[index]));
        EXPECT_EQ(list.group(index)->childCount(), 2);
        EXPECT_EQ(list.group(index)->child(1)->text(1), QStringLiteral("Analyse"));
    }
    list.collapseAllGroups();
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(list.group(index)->isExpanded());
    list.expandAllGroups();
    EXPECT_TRUE(list.group(2)->isExpanded());

    // The current item follows the dataset's row, and moves it.
    table.setRecNo(4);
    // Record 4 is the second row of document 3, hence an item of group 1.
    EXPECT_EQ(list.recordOf(list.currentItem()), 4);
    EXPECT_EQ(list.currentItem()->parent(), list.group(1));
    list.setCurrentItem(list.group(2)->child(1));
    // Two groups of two rows come before group 2, so its second child is record 2 * 2 + 2 = 6.
    EXPECT_EQ(table.recNo(), 6);
    EXPECT_EQ(table.fieldByName(QStringLiteral("NUM_COM"))->asInteger(), 5);

    // A group row selected gives its caption; an item its column's text.
    list.setCurrentItem(list.group(0));
    // Column 2 is asked for, yet a group row answers with its caption. The item below gives its
    // own NUM_COM text for the same column.
    EXPECT_EQ(list.selectedText(2), QString::fromUtf8(expected[0]));
    EXPECT_EQ(table.recNo(), 1); // the group's first row
    list.setCurrentItem(list.group(0)->child(0));
    EXPECT_EQ(list.selectedText(2), QStringLiteral("7"));

    // New rows reload the list.
    table.append();
    table.fieldByName(QStringLiteral("LIB_COM"))->setValue(QStringLiteral("Devis n°  : - 9"));
    table.fieldByName(QStringLiteral("NUM_COM"))->setValue(9);
    table.post();
    // The posted value matches no existing group, so it opens a fourth one.
    EXPECT_EQ(list.groupCount(), 4);
}

// Fills the list by hand, with no dataset, and follows one item through preview, check box and
// double click.
TEST_F(GroupedListTest, ItemsShowTheirPreviewAndCheckBoxesAndDoubleClicksAreSignalled)
{
    ui::GroupedList list;
    list.resize(400, 300);
    list.setColumns({QStringLiteral("Objet"), QStringLiteral("Date"), QStringLiteral("Texte")});
    list.setCheckBoxes(true);
    list.setPreviewColumn(2);
    list.setGroupHeight(30);
    // Painting stays off until the matching endUpdate, which has to be called for the list to draw
    // again.
    list.beginUpdate();
    EXPECT_FALSE(list.updatesEnabled());
    QTreeWidgetItem* today = list.addGroup(QStringLiteral("Aujourd'hui"));
    QTreeWidgetItem* later = list.addGroup(QStringLiteral("A venir"));
    QTreeWidgetItem* call =
        list.addItem(today, {QStringLiteral("Appel"), QStringLiteral("10:00"), QStringLiteral("Rappeler M. Martin")});
    list.addItem(later, {QStringLiteral("Visite"), QStringLiteral("lundi"), QString()});
    list.endUpdate();
    EXPECT_TRUE(list.updatesEnabled());
    EXPECT_EQ(list.findGroup(QStringLiteral("A venir")), later);
    EXPECT_EQ(list.previewText(call), QStringLiteral("Rappeler M. Martin"));

    list.show();
    QApplication::processEvents();
    // Measured with the preview still off, after the pending events have laid the list out, as the
    // base for the comparison below.
    const int plainHeight = list.visualItemRect(call).height();
    list.setPreviewVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(list.isColumnHidden(2)); // shown under the item instead
    EXPECT_GT(list.visualItemRect(call).height(), plainHeight);
    EXPECT_GE(list.visualItemRect(today).height(), 30);

    // A spy records only what is emitted after it is made, so it has to come before the change of
    // state. The signal's second argument is the new state.
    QSignalSpy checked(&list, &ui::GroupedList::itemChecked);
    call->setCheckState(0, Qt::Checked);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_TRUE(checked.at(0).at(1).toBool());

    QSignalSpy chosen(&list, &ui::GroupedList::itemChosen);
    // Taken again now that the preview has made the item taller. The rectangle is in viewport
    // coordinates, which is why the mouse events go to the viewport and not to the list.
    const QRect cell = list.visualItemRect(call);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    // A lower bound, as the number of signals per double click is not fixed here; the first one
    // must carry the item.
    ASSERT_GE(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<QTreeWidgetItem*>(), call);

    // Only the items go: the group itself stays valid and is read just after.
    list.clearGroup(today);
    EXPECT_EQ(today->childCount(), 0);
}
