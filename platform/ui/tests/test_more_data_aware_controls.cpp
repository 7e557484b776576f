/*
 * Binds database-aware widgets to a small in-memory table and checks the traffic both ways: moving
 * the cursor or clearing a field changes what a widget shows, and changing a widget puts a value
 * in the field. The fixture builds the table and its data source, then each fixture test attaches
 * a widget with setDataSource and, where it shows one column, setDataField. Edits are mostly read
 * back after post(). The last test leaves the table aside and checks the shared menu image list,
 * whose folder it must reset when done.
 */
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_image.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Widgets and pixmaps need a QApplication first. The instance check lets whichever test runs first
// create it, since a process may hold just one.
void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

// GoogleTest builds a new fixture for each test, so edits and deletions made by one test never
// reach the next.
class MoreControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        table.addField(QStringLiteral("TEXTE"), db::FieldType::String, 200);
        table.addField(QStringLiteral("DATE_RDV"), db::FieldType::Date);
        table.addField(QStringLiteral("TYPE"), db::FieldType::Integer);
        table.addField(QStringLiteral("PHOTO"), db::FieldType::Blob);
        table.open();
        // Gives record 0 "ligne 0", 12 May 2010 and TYPE 1, and record 1 "ligne 1", 13 May 2010
        // and TYPE 2. PHOTO is left unset in both, which the picture test relies on for its second
        // record.
        for (int i = 0; i < 2; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("TEXTE"))->setValue(QStringLiteral("ligne %1").arg(i));
            table.fieldByName(QStringLiteral("DATE_RDV"))->setValue(QDate(2010, 5, 12 + i));
            table.fieldByName(QStringLiteral("TYPE"))->setValue(i + 1);
            table.post();
        }
        // The appends leave the cursor on the second record; the tests expect to start on the
        // first.
        table.first();
        source.setDataSet(&table);
    }

    // Declared before the source that points to it, so that the source is destroyed first and
    // never outlives its table.
    db::MemTable table;
    db::DataSource source;
};

} // namespace

TEST_F(MoreControlsTest, MemoAndComboWriteTheirTextOnPost)
{
    ui::DBMemo memo;
    memo.setDataSource(&source);
    memo.setDataField(QStringLiteral("TEXTE"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("ligne 0"));
    // Setting the text from code is enough to put the table in Edit state; no explicit edit() is
    // needed.
    memo.setPlainText(QStringLiteral("deux\nlignes"));
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    table.post();
    EXPECT_EQ(table.fieldByName(QStringLiteral("TEXTE"))->asString(), QStringLiteral("deux\nlignes"));

    ui::DBComboBox combo;
    combo.addItems({QStringLiteral("OUI"), QStringLiteral("NON")});
    combo.setDataSource(&source);
    combo.setDataField(QStringLiteral("TEXTE"));
    // "ligne 1" is not among the combo's items, yet it must be shown as it is: a stored value
    // outside the list is not lost from view. Index 1 then picks "NON".
    table.next();
    EXPECT_EQ(combo.currentText(), QStringLiteral("ligne 1"));
    combo.setCurrentIndex(1);
    table.post();
    EXPECT_EQ(table.fieldByName(QStringLiteral("TEXTE"))->asString(), QStringLiteral("NON"));
}

TEST_F(MoreControlsTest, DateEditShowsTheDateAndBlankForNull)
{
    ui::DBDateEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("DATE_RDV"));
    EXPECT_EQ(edit.date(), QDate(2010, 5, 12));
    edit.setDate(QDate(2011, 1, 2));
    table.post();
    EXPECT_EQ(table.fieldByName(QStringLiteral("DATE_RDV"))->asDate(), QDate(2011, 1, 2));
    // post() ended the previous edit, so a new one is opened before the field is cleared. A null
    // is shown as the minimum date with a single space for text, so date() alone does not tell a
    // caller that the field is empty.
    table.edit();
    table.fieldByName(QStringLiteral("DATE_RDV"))->clear();
    EXPECT_EQ(edit.date(), edit.minimumDate());
    EXPECT_EQ(edit.text(), QStringLiteral(" "));
}

TEST_F(MoreControlsTest, RadioGroupStandsForTheValuesOfItsButtons)
{
    ui::DBRadioGroup group;
    // The first list holds the labels and the second the values, paired by position. The values
    // are strings even for an integer field: TYPE 1 selects the button whose value is "1".
    group.setItems({QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")},
                   {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    group.setDataSource(&source);
    group.setDataField(QStringLiteral("TYPE"));
    EXPECT_EQ(group.value(), QStringLiteral("1"));
    // The button at index 2 stands for "3", and the field reads 3 before any post(). Clearing the
    // field then matches no value, which gives index -1.
    group.findChildren<QRadioButton*>().at(2)->click();
    EXPECT_EQ(table.fieldByName(QStringLiteral("TYPE"))->asInteger(), 3);
    table.fieldByName(QStringLiteral("TYPE"))->clear();
    EXPECT_EQ(group.itemIndex(), -1);
}

TEST_F(MoreControlsTest, ImageShowsThePictureOfTheBlob)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the picture can be encoded into the byte array
    // that becomes the blob.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    table.edit();
    table.fieldByName(QStringLiteral("PHOTO"))->setValue(bytes);
    table.post();

    ui::DBImage image;
    image.resize(20, 20);
    image.setDataSource(&source);
    image.setDataField(QStringLiteral("PHOTO"));
    EXPECT_TRUE(image.hasPicture());
    table.next();
    EXPECT_FALSE(image.hasPicture());
}

TEST_F(MoreControlsTest, NavigatorFollowsTheStateAndAsksBeforeDeleting)
{
    // Created before any click that asks a question: while it exists the question is recorded and
    // answered from code, where a real modal box would block the test.
    ui::MessageRecorder messages;
    ui::DBNavigator navigator;
    navigator.setDataSource(&source);
    EXPECT_FALSE(navigator.button(ui::DBNavigator::Prior)->isEnabled());
    EXPECT_TRUE(navigator.button(ui::DBNavigator::Next)->isEnabled());
    EXPECT_FALSE(navigator.button(ui::DBNavigator::Post)->isEnabled());
    navigator.button(ui::DBNavigator::Edit)->click();
    EXPECT_TRUE(navigator.button(ui::DBNavigator::Post)->isEnabled());
    EXPECT_FALSE(navigator.button(ui::DBNavigator::Next)->isEnabled());
    // Leaves the edit so that the deletions below start from an unmodified record.
    navigator.button(ui::DBNavigator::Cancel)->click();

    navigator.click(ui::DBNavigator::Delete); // closing the box answers No
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Supprimer l'enregistrement ?"));
    // Queues the answer for the next question. The first deletion was refused and kept 2 records;
    // this one goes through and leaves 1.
    messages.answers << ui::MessageAnswer::Yes;
    navigator.click(ui::DBNavigator::Delete);
    EXPECT_EQ(table.recordCount(), 1);
}

TEST(MenuImages, PicturesComeFromTheFolderAndMissingOnesGetAStandIn)
{
    ensureApplication();
    QTemporaryDir folder;
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("121.png"))));
    ui::MenuImages& images = ui::MenuImages::instance();
    images.setImageFolder(folder.path());
    EXPECT_TRUE(images.hasPicture(121));
    EXPECT_FALSE(images.hasPicture(122));
    EXPECT_FALSE(images.icon(122).isNull());
    EXPECT_TRUE(images.icon(-1).isNull());
    EXPECT_EQ(images.icon(121).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    QWidget window;
    auto* button = new QToolButton(&window);
    // apply() finds the button among the window's children and reads the image number from this
    // dynamic property.
    button->setProperty("imageIndex", 121);
    images.apply(&window);
    EXPECT_FALSE(button->icon().isNull());
    // The image list is shared by the whole program and the temporary folder is deleted on return,
    // so the path must not stay behind for later tests.
    images.setImageFolder(QString());
}
