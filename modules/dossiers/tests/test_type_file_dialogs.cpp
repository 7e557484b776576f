/*
 * Checks the tree viewer and the import dialog for follow-up type files, both fed with the same
 * sample XML parsed into a tree of elements. The viewer turns elements into tree nodes whose icons
 * depend on the element's name. The dialog lists the items to tick and hands the chosen ones to an
 * import target, which is replaced here by a recorder, so what would be stored can be compared
 * without a database.
 */
#include "modules/dossiers/UAM024K.h"
#include "modules/dossiers/UAM024L.h"
#include "modules/dossiers/UFollowUpTypeImportTarget.h"

#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using File = TFollowUpTypeFile;

// A file that cannot be opened is reported with EXPECT, since ASSERT needs a function returning
// void; parsing then goes on with empty data.
File::Element goldenFile()
{
    QFile file(QStringLiteral(TAMRO_DOSSIERS_TEST_DATA "/follow_up_type.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return File::parse(file.readAll());
}

// Keeps what the import posts, numbering items from 100.
class RecordingTarget : public TFollowUpTypeImportTarget {
public:
    int chosenType() const override { return 900009; }
    void setTypeCode(const QString& column, const QString& value) override { codes << column + u'=' + value; }
    int appendItem(const QList<QPair<QString, QString>>& columns) override
    {
        QStringList row;
        for (const auto& [name, value] : columns)
            row << name + u'=' + value;
        items << row.join(u';');
        // The row is already in the list, so the first item gets 100 + 1 - 1 = 100 and the second
        // 101. The dialog needs this number to attach children to their parent.
        return 100 + items.size() - 1;
    }
    void appendChoice(int item, const QString& label, const QString&) override
    {
        choices << QString::number(item) + u':' + label;
    }
    QStringList codes;
    QStringList items;
    QStringList choices;
};

TEST(TypeFileViewer, TheTreeShowsLabelledElementsWithTheIconsOfTheirNames)
{
    TFAM024K viewer;
    viewer.ShowXMLDocument(goldenFile(), QString());
    ASSERT_EQ(viewer.Tree->topLevelItemCount(), 1);
    const QTreeWidgetItem* type = viewer.Tree->topLevelItem(0);
    EXPECT_EQ(type->text(0), QStringLiteral("Grandes cultures"));
    EXPECT_EQ(type->data(0, TFAM024K::SelectedRole).toInt(), 1);
    ASSERT_EQ(type->childCount(), 7);
    const QTreeWidgetItem* quantity = type->child(0);
    EXPECT_EQ(quantity->text(0), QString::fromUtf8("Quantité récoltée"));
    EXPECT_EQ(quantity->data(0, TFAM024K::ImageRole).toInt(), 2);
    ASSERT_EQ(quantity->childCount(), 2);
    EXPECT_EQ(quantity->child(1)->text(0), QStringLiteral("Forte"));
    EXPECT_EQ(quantity->child(1)->data(0, TFAM024K::ImageRole).toInt(), 6);
    // "Surface" is a column of "Parcelles".
    EXPECT_EQ(type->child(2)->data(0, TFAM024K::ImageRole).toInt(), 8);

    // The last of the three indexes is the icon of a selected node. An ATTRIBUT with a parent
    // number takes 8 in place of 2, and SUIVIA does not pass for SUIVI.
    const struct {
        const char* name;
        const char* parent;
        TFAM024K::IconIndexes icons;
    } cases[] = {
        {"SUIVI", "", {0, 0, 1}},        {"ATTRIBUT", "", {2, 2, 3}},  {"ATTRIBUT", "12", {8, 8, 9}},
        {"LISTECHOIX", "", {6, 6, 7}},   {"PROGRAMME", "", {2, 2, 3}}, {"SUIVIA", "", {2, 2, 3}},
        {"ACTION_SUIVI", "", {4, 4, 5}}, {"TACHE_1", "", {6, 6, 7}},   {"NOM", "", {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        File::Element element{QString::fromLatin1(c.name), {}, {}, {}};
        // An empty parent adds no child element at all, which is not the same as an element with
        // empty text.
        if (*c.parent)
            element.children << File::Element{
                QStringLiteral("NUM_PARENT_MOD_DON"), {}, QString::fromLatin1(c.parent), {}};
        EXPECT_EQ(TFAM024K::iconsFor(element), c.icons) << c.name;
    }
}

TEST(TypeFileImportDialog, TickedItemsAndTheIdentificationAreImported)
{
    ui::MessageRecorder recorder;
    const File::Element root = goldenFile();
    RecordingTarget target;
    TFAM024L dialog;
    dialog.LoadXMLDocument(root, &target);
    EXPECT_EQ(dialog.NBChk, 7);
    ASSERT_EQ(dialog.Chk_XML->count(), 7);

    // Both buttons act on the identification box as well as on the list.
    dialog.BtnSelect->click();
    EXPECT_TRUE(dialog.ChkSuiv->isChecked());
    dialog.BtnUnselect->click();
    EXPECT_FALSE(dialog.ChkSuiv->isChecked());
    EXPECT_EQ(dialog.Chk_XML->item(0)->checkState(), Qt::Unchecked);

    dialog.ChkSuiv->setChecked(true);
    dialog.Chk_XML->item(1)->setCheckState(Qt::Checked); // Parcelles
    dialog.Chk_XML->item(2)->setCheckState(Qt::Checked); // Surface, in Parcelles
    dialog.BitBtn1->click();
    // The identification codes are sent because ChkSuiv is ticked; the extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(target.codes, (QStringList{"CODE_REG_SUIV=GC_REG", "CODE_NAT_SUIV=GC_NAT", "CODE_DEP_SUIV=GC"}));
    ASSERT_EQ(target.items.size(), 2);
    // Parcelles is appended first and gets 100 from the target, so Surface must carry that new
    // number as its parent.
    EXPECT_TRUE(target.items[1].contains(QStringLiteral("NUM_PARENT_MOD_DON=100"))) << qPrintable(target.items[1]);
    EXPECT_TRUE(target.items[1].endsWith(QStringLiteral("ACTIVITE_MOD_DON=900009")));
    // Nothing left out, nothing to tell.
    EXPECT_TRUE(recorder.shown.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
