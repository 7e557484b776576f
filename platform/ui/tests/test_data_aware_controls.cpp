/*
 * Drives data-bound widgets against an in-memory table and checks both directions: a cursor move,
 * a cleared field or a closed table must reach the widget, and typing or clicking must reach the
 * dataset. The fixture opens a two-row table, stands on its first row and links a data source to
 * it; its tests then bind a control by data source and field name. Two tests without the fixture
 * cover the ordered component list and the conversion of stored edit masks.
 */
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/component_list.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_label.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Widgets need a QApplication and Qt allows a single one per process, so an instance made by
// another test is kept.
void ensureApplication()
{
    if (!QApplication::instance()) {
        // QApplication takes argc by reference and keeps using argv, so both need static storage
        // to outlast this call.
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

// Two contacts in memory: NUM, NOM, ACTIF.
class DataAwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        table.addField(QStringLiteral("NUM"), db::FieldType::Integer);
        table.addField(QStringLiteral("NOM"), db::FieldType::String, 20);
        table.addField(QStringLiteral("ACTIF"), db::FieldType::Integer);
        table.open();
        addRow(1, QStringLiteral("Martin"), 1);
        addRow(2, QStringLiteral("Durand"), 0);
        // The tests count on starting at row 1, Martin, wherever the appends left the cursor.
        table.first();
        source.setDataSet(&table);
    }
    void addRow(int number, const QString& name, const QVariant& active)
    {
        table.append();
        table.fieldByName(QStringLiteral("NUM"))->setValue(number);
        table.fieldByName(QStringLiteral("NOM"))->setValue(name);
        table.fieldByName(QStringLiteral("ACTIF"))->setValue(active);
        table.post();
    }

    // Declared before source, so it is destroyed after it and source does not outlive the dataset
    // it points to.
    db::MemTable table;
    db::DataSource source;
};

} // namespace

// Binding is enough to show the current row, and next() refreshes the text by itself. Typing only
// puts the table in Edit state; the text stays in the widget until post() collects it into the
// field.
TEST_F(DataAwareTest, EditFollowsTheRowStartsEditingAndWritesBackOnPost)
{
    ui::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("NOM"));
    EXPECT_EQ(edit.text(), QStringLiteral("Martin"));
    table.next();
    EXPECT_EQ(edit.text(), QStringLiteral("Durand"));

    edit.show();
    edit.setFocus();
    // With the whole text selected the typed word replaces Durand instead of being inserted into
    // it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("Dupont"));
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    EXPECT_EQ(table.fieldByName(QStringLiteral("NOM"))->asString(), QStringLiteral("Durand")); // not yet written
    table.post();
    EXPECT_EQ(table.fieldByName(QStringLiteral("NOM"))->asString(), QStringLiteral("Dupont"));
    EXPECT_EQ(edit.text(), QStringLiteral("Dupont"));
}

TEST_F(DataAwareTest, EditRefusesInvalidCharactersAndReadOnlyData)
{
    ui::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("NOM"));
    // The filter applies to typed keys, not to loaded text: Martin stays although it has no digit.
    // Of "a1" the a is dropped and the 1 kept, giving Martin1.
    edit.setValidChars(QStringLiteral("0123456789"));
    edit.show();
    edit.setFocus();
    // Moves the cursor after the last letter without selecting, so the accepted 1 lands at the
    // end.
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("a1"));
    EXPECT_EQ(edit.text(), QStringLiteral("Martin1"));

    // The accepted 1 had started an edit. Cancelling drops it and brings Martin back, so the
    // read-only check begins in Browse state.
    table.cancel();
    table.setReadOnly(true);
    edit.setValidChars(QString());
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(edit.text(), QStringLiteral("Martin"));
}

// Unlike the edit control, the check box writes its field at the click: ACTIF goes from 1 to 0
// before post() is called.
TEST_F(DataAwareTest, CheckBoxShowsOneAsTickedAndWritesOneOrZero)
{
    ui::DBCheckBox box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("ACTIF"));
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    EXPECT_EQ(table.fieldByName(QStringLiteral("ACTIF"))->value().toInt(), 0);
    table.post();
    table.next();
    EXPECT_FALSE(box.isChecked());
    table.edit();
    table.fieldByName(QStringLiteral("ACTIF"))->clear();
    EXPECT_FALSE(box.isChecked()); // NULL shows unticked
    // From NULL, shown unticked, one click ticks the box and writes 1.
    box.click();
    EXPECT_EQ(table.fieldByName(QStringLiteral("ACTIF"))->value().toInt(), 1);
}

// Two datasets take part: table supplies the choices, NUM as key and NOM as text, while edited
// holds the chosen key. Its value 2 is found in the NUM column and shown as Durand.
TEST_F(DataAwareTest, LookupComboListsRowsAndStandsForTheChosenKey)
{
    db::MemTable edited;
    edited.addField(QStringLiteral("NUM_CONTACT"), db::FieldType::Integer);
    edited.open();
    edited.append();
    edited.fieldByName(QStringLiteral("NUM_CONTACT"))->setValue(2);
    edited.post();
    db::DataSource editedSource(&edited);

    ui::DBLookupComboBox combo;
    combo.setListSource(&source);
    combo.setKeyField(QStringLiteral("NUM"));
    combo.setListField(QStringLiteral("NOM"));
    combo.setDataSource(&editedSource);
    combo.setDataField(QStringLiteral("NUM_CONTACT"));
    // This prompt is not a row of the list: count() stays at 2, and text() is empty, not the
    // prompt, once the key is null.
    combo.setEmptyValue(QStringLiteral("Choisir..."));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.text(), QStringLiteral("Durand"));
    EXPECT_EQ(combo.keyValue().toInt(), 2);
    EXPECT_EQ(table.recNo(), 1); // filling the list left the lookup rows where they were

    int closeUps = 0;
    combo.onCloseUp = [&closeUps](ui::DBLookupComboBox&) { ++closeUps; };
    combo.show();
    combo.setFocus();
    QTest::keyClicks(&combo, QStringLiteral("ma")); // type-ahead
    EXPECT_EQ(combo.text(), QStringLiteral("Martin"));
    // The typed letters match Martin whatever their case, and key 1 is in the field without a
    // post.
    EXPECT_EQ(edited.fieldByName(QStringLiteral("NUM_CONTACT"))->value().toInt(), 1);
    combo.showPopup();
    combo.hidePopup();
    // One opening and closing counts once; the choice made by typing, with no popup, added
    // nothing.
    EXPECT_EQ(closeUps, 1);

    edited.fieldByName(QStringLiteral("NUM_CONTACT"))->clear();
    EXPECT_TRUE(combo.text().isEmpty());
    EXPECT_FALSE(combo.keyValue().isValid());
}

TEST_F(DataAwareTest, LabelShowsTheDisplayText)
{
    ui::DBLabel label;
    label.setDataSource(&source);
    label.setDataField(QStringLiteral("NOM"));
    EXPECT_EQ(label.text(), QStringLiteral("Martin"));
    // The label stays bound, but a closed table has no current row, so its text goes empty.
    table.close();
    EXPECT_TRUE(label.text().isEmpty());
}

namespace {
// Both a QObject and a ComponentOwner, so a walk that meets it in one list can go on into its own
// list.
class FrameLike : public QObject, public ui::ComponentOwner {
public:
    ui::ComponentList& components() override { return list; }
    ui::ComponentList list;
};
} // namespace

TEST(ComponentList, WalksInCreationOrderEnteringFramesFirst)
{
    QObject first;
    first.setObjectName(QStringLiteral("first"));
    FrameLike frame;
    frame.setObjectName(QStringLiteral("frame"));
    QObject inner;
    inner.setObjectName(QStringLiteral("inner"));
    db::MemTable tagged;
    tagged.setObjectName(QStringLiteral("tagged"));
    ui::ComponentList::setTag(&tagged, 125);
    // Allocated on the heap so it can be deleted while still listed; the list must drop it by
    // itself, or the walk would touch a dead object.
    auto* gone = new QObject;
    gone->setObjectName(QStringLiteral("gone"));
    ui::ComponentList::setTag(&first, 1);
    frame.list.add(&inner);
    ui::ComponentList list;
    list.add(&first);
    list.add(gone);
    list.add(&frame);
    list.add(&tagged);
    list.add(&first); // twice changes nothing
    delete gone;

    QStringList visited;
    list.walk([&visited](QObject* component) { visited << component->objectName(); });
    // The frame's content comes before the frame itself, so inner precedes frame. The count of 3
    // covers first, frame and tagged: inner belongs to the frame's list and gone has left.
    EXPECT_EQ(visited, (QStringList{"first", "inner", "frame", "tagged"}));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(ui::ComponentList::tagOf(&tagged), 125);
    EXPECT_EQ(tagged.tag(), 125);
    EXPECT_EQ(ui::ComponentList::tagOf(&first), 1);
    // An object that was not given a tag reads as 0.
    EXPECT_EQ(ui::ComponentList::tagOf(&inner), 0);
    EXPECT_EQ(list.ownedOf<db::MemTable>().size(), 1);
}

TEST(DBEditMask, StoredMasksBecomeQtInputMasks)
{
    struct Case {
        QString stored;
        QString qt;
    };
    // The digits swap because Qt writes a required digit as 9 and an optional one as 0. A leading
    // ! and the middle part (;1 or ;0) are dropped; the last part is the blank character, _ when
    // absent. A plain N gets a backslash since Qt reads it as a mask character, and an escaped \0
    // stays literal.
    const Case cases[] = {
        {QStringLiteral("!99/99/0000;1;_"), QStringLiteral("00/00/9999;_")},
        {QStringLiteral("00 00 00 00 00;0; "), QStringLiteral("99 99 99 99 99; ")},
        {QStringLiteral(">LL-000"), QStringLiteral(">LL-999;_")},
        {QStringLiteral("N\\0 00"), QStringLiteral("\\N\\0 99;_")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::DBEdit::inputMaskFor(c.stored), c.qt) << c.stored.toStdString();
}

TEST_F(DataAwareTest, EditTakesTheFieldsMask)
{
    // Set on the field before binding; the control picks it up and converts it, 00-00 becoming
    // 99-99.
    table.fieldByName(QStringLiteral("NOM"))->setEditMask(QStringLiteral("00-00;1;_"));
    ui::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("NOM"));
    EXPECT_EQ(edit.inputMask(), QStringLiteral("99-99;_"));
}
