/*
 * Tests the document behind the designer without any window: objects, bands and pages are edited
 * by name or index, and an edit is expected to become one step on the undo stack. The strongest
 * check is equality of whole templates, taken before an edit and compared after undo, or compared
 * after a save and a fresh load. Other tests follow the modified mark across save and undo, and
 * the signals through which views learn of changes. The failed save needs a folder that refuses
 * writes, so a small guard drops one Linux capability around it.
 */
#include "platform/report/designer/design_document.h"
#include "platform/report/designer/tests/designer_test_support.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/report_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace report;
using report::test::designerDataPath;
using report::test::designMemo;
using report::test::twoBandTemplate;

namespace {

// Page 0, band 1: the master data band, where Nom already occupies 0 to 300.
const DesignContainer kDataBand{0, 1};

// Root may write into a read-only folder: for the time of the test the
// thread gives up that right (its effective capability only, taken back
// afterwards).
class WithoutPermissionOverride {
public:
    // Reads the thread's capabilities, keeps them in m_saved and sets a copy with one bit cleared.
    // If either call fails, m_lowered stays false and the destructor has nothing to restore.
    WithoutPermissionOverride()
    {
        // Version 3 passes 64 capability bits as two 32-bit structures, hence the arrays of two.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // CAP_DAC_OVERRIDE lies in the first 32 bits, so the first structure holds it. The
        // permitted set is left alone; without it the kernel would refuse to raise the bit again.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace

TEST(DesignDocument, EveryEditIsUndoneToTheOriginalAndRedoneToTheEdited)
{
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    const ReportTemplate original = document.reportTemplate();
    EXPECT_FALSE(document.isModified());

    // The empty name asks the document to choose one, and the later edits use what it returned.
    const QString memo = document.insertObject(kDataBand, designMemo({}, 310, 0, 100, 20, QStringLiteral("Neuf")));
    EXPECT_EQ(memo, QStringLiteral("Memo1"));
    document.moveObjects({memo}, QPointF(10, 5), QStringLiteral("Déplacer"));
    document.resizeObjects({memo}, QSizeF(20, 0));
    document.changeObjects(
        {memo}, [](ReportObject& object) { object.font.bold = true; }, QStringLiteral("Police"));
    document.group({memo, QStringLiteral("Nom")});
    document.deleteObjects({QStringLiteral("Titre")});
    EXPECT_TRUE(document.isModified());
    // One step per call: insert, move, resize, change, group and delete.
    EXPECT_EQ(document.undoStack().count(), 6);

    const ReportObject* edited = document.object(memo);
    ASSERT_NE(edited, nullptr);
    // Move and resize add up: 310 + 10 = 320 and 0 + 5 = 5 for the corner, 100 + 20 = 120 for the
    // width, and the height of 20 is unchanged.
    EXPECT_EQ(QRectF(edited->left, edited->top, edited->width, edited->height), QRectF(320, 5, 120, 20));
    EXPECT_TRUE(edited->font.bold);
    EXPECT_EQ(DesignDocument::groupOf(*edited), DesignDocument::groupOf(*document.object(QStringLiteral("Nom"))));
    EXPECT_EQ(document.object(QStringLiteral("Titre")), nullptr);
    // Selecting one object of a group selects the group.
    document.setSelection({memo});
    EXPECT_EQ(document.selection(), QStringList({memo, QStringLiteral("Nom")}));
    const ReportTemplate editedTemplate = document.reportTemplate();

    while (document.undoStack().canUndo())
        document.undoStack().undo();
    EXPECT_EQ(document.reportTemplate(), original);
    EXPECT_FALSE(document.isModified());
    while (document.undoStack().canRedo())
        document.undoStack().redo();
    EXPECT_EQ(document.reportTemplate(), editedTemplate);
    EXPECT_TRUE(document.isModified());
}

TEST(DesignDocument, NewObjectsTakeTheFirstFreeNumberOfTheirKind)
{
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    // Occupies number 2 in advance, so the second memo inserted below has to skip from Memo1 to
    // Memo3.
    document.insertObject(kDataBand, designMemo(QStringLiteral("Memo2"), 0, 0, 10, 10));
    struct Case {
        ObjectKind kind;
        QString expected;
    };
    // The cases build on each other in one document, so their order matters.
    const Case cases[] = {{ObjectKind::Memo, "Memo1"},
                          {ObjectKind::Memo, "Memo3"},
                          {ObjectKind::Picture, "Picture1"},
                          {ObjectKind::Line, "Line1"},
                          {ObjectKind::Memo, "Memo4"}};
    for (const Case& test : cases) {
        ReportObject object;
        object.kind = test.kind;
        EXPECT_EQ(document.insertObject(kDataBand, object), test.expected);
    }
    // A name taken by a band or a page counts too.
    EXPECT_EQ(document.uniqueName(QStringLiteral("MasterData")), QStringLiteral("MasterData2"));
    EXPECT_EQ(document.insertBand(0, BandKind::MasterData, QStringLiteral("QSuivi")), QStringLiteral("MasterData2"));
}

TEST(DesignDocument, SavingMarksCleanAndUndoingPastTheSaveMarksModifiedAgain)
{
    QTemporaryDir folder;
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    document.moveObjects({QStringLiteral("Nom")}, QPointF(5, 0), QStringLiteral("Déplacer"));
    const QString path = folder.filePath(QStringLiteral("suivi.fr3"));
    document.save(path);
    EXPECT_FALSE(document.isModified());
    // The saved state is a position on the undo stack: stepping back from it is a change, and
    // returning to it by redo is not.
    document.undoStack().undo();
    EXPECT_TRUE(document.isModified());
    document.undoStack().redo();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(Fr3Reader().readFile(path), document.reportTemplate());
}

TEST(DesignDocument, BandHeightMovesTheBandsBelowWithTheirObjects)
{
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    // The title grows from 60 to 100, so the band below moves by 40, from 110 to 150.
    document.setBandHeight(0, 0, 100);
    const ReportPage& page = document.reportTemplate().pages[0];
    EXPECT_EQ(page.bands[0].height, 100);
    EXPECT_EQ(page.bands[1].top, 150);
    EXPECT_EQ(page.bands[1].objects[0].top, 0); // objects stay on their band
    document.undoStack().undo();
    EXPECT_EQ(document.reportTemplate(), twoBandTemplate());
}

TEST(DesignDocument, PagesAreAddedAndDeletedAsOneStepEach)
{
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    QList<int> added;
    QObject::connect(&document, &DesignDocument::pageAdded, [&](int index) { added << index; });
    EXPECT_EQ(document.addPage(), 1);
    EXPECT_EQ(document.reportTemplate().pages[1].name, QStringLiteral("Page2"));
    document.deletePage(0);
    ASSERT_EQ(document.reportTemplate().pages.size(), 1u);
    document.deletePage(0); // the last page stays
    EXPECT_EQ(document.reportTemplate().pages.size(), 1u);
    // Two undos are enough, because the refused deletion of the last page left no step: the first
    // brings page 0 back, the second removes the added one.
    document.undoStack().undo();
    document.undoStack().undo();
    EXPECT_EQ(document.reportTemplate(), twoBandTemplate());
    // The second entry comes from the undo, which announces the restored page at index 0.
    EXPECT_EQ(added, QList<int>({1, 0}));
}

TEST(DesignDocument, AlignmentsOnThreeObjects)
{
    struct Case {
        Alignment alignment;
        std::vector<QRectF> expected;
    };
    // Left, top, width and height of M0, M1 and M2. M0 is the reference for the alignments and the
    // equal sizes: its right edge at 60 puts M1 at 60 - 30 = 30, and its bottom at 30 puts M2 at
    // 30 - 40 = -10, so a result may leave the band.
    const std::vector<QRectF> start{{10, 10, 50, 20}, {100, 40, 30, 10}, {40, 80, 60, 40}};
    // Equal spacing goes by position, not by list order: along x the sequence is M0, M2, M1, and
    // the outer two stay in place.
    const Case cases[] = {
        {Alignment::Lefts, {{10, 10, 50, 20}, {10, 40, 30, 10}, {10, 80, 60, 40}}},
        {Alignment::Rights, {{10, 10, 50, 20}, {30, 40, 30, 10}, {0, 80, 60, 40}}},
        {Alignment::Tops, {{10, 10, 50, 20}, {100, 10, 30, 10}, {40, 10, 60, 40}}},
        {Alignment::Bottoms, {{10, 10, 50, 20}, {100, 20, 30, 10}, {40, -10, 60, 40}}},
        {Alignment::HorizontalCentres, {{10, 10, 50, 20}, {20, 40, 30, 10}, {5, 80, 60, 40}}},
        {Alignment::VerticalCentres, {{10, 10, 50, 20}, {100, 15, 30, 10}, {40, 0, 60, 40}}},
        {Alignment::SameWidth, {{10, 10, 50, 20}, {100, 40, 50, 10}, {40, 80, 50, 40}}},
        {Alignment::SameHeight, {{10, 10, 50, 20}, {100, 40, 30, 20}, {40, 80, 60, 20}}},
        // Along x: 10..60, 40..100, 100..130; 120 long, 140 occupied: overlaps of 10.
        {Alignment::EqualHorizontalSpacing, {{10, 10, 50, 20}, {100, 40, 30, 10}, {50, 80, 60, 40}}},
        // Along y: 10..30, 40..50, 80..120; 110 long, 70 occupied: gaps of 20.
        {Alignment::EqualVerticalSpacing, {{10, 10, 50, 20}, {100, 50, 30, 10}, {40, 80, 60, 40}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(int(test.alignment));
        DesignDocument document;
        ReportTemplate reportTemplate = twoBandTemplate();
        auto& objects = reportTemplate.pages[0].bands[1].objects;
        objects.clear();
        for (int i = 0; i < 3; ++i)
            objects.push_back(designMemo(QStringLiteral("M%1").arg(i), start[i].left(), start[i].top(),
                                         start[i].width(), start[i].height()));
        document.setTemplate(reportTemplate);
        document.align(test.alignment, {"M0", "M1", "M2"});
        EXPECT_EQ(document.undoStack().count(), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(document.rectOf(*document.find(QStringLiteral("M%1").arg(i))), test.expected[i]) << i;
    }
}

TEST(DesignDocument, UnknownObjectMovesAndDeletesLikeAnyOther)
{
    DesignDocument document;
    document.load(designerDataPath(QStringLiteral("opaque_parts.fr3")));
    const auto chart = document.find(QStringLiteral("Chart1"));
    ASSERT_TRUE(chart && chart->opaque);
    EXPECT_EQ(document.rectOf(*chart), QRectF(310, 0, 200, 50));
    document.moveObjects({QStringLiteral("Chart1")}, QPointF(10, 10), QStringLiteral("Déplacer"));
    EXPECT_EQ(document.rectOf(*document.find(QStringLiteral("Chart1"))), QRectF(320, 10, 200, 50));
    // Deleting the memo before it keeps it between the two that remain.
    document.deleteObjects({QStringLiteral("Memo1")});
    EXPECT_EQ(document.opaqueElement(QStringLiteral("Chart1"))->position, 0);
    document.deleteObjects({QStringLiteral("Chart1")});
    EXPECT_FALSE(document.find(QStringLiteral("Chart1")));
    // One undo each for the second deletion, the first deletion and the move; the result must
    // equal the file as read anew.
    document.undoStack().undo();
    document.undoStack().undo();
    document.undoStack().undo();
    EXPECT_EQ(document.reportTemplate(), Fr3Reader().readFile(designerDataPath(QStringLiteral("opaque_parts.fr3"))));
}

TEST(DesignDocument, FixtureTemplatesLoadSaveLoadEqual)
{
    QTemporaryDir folder;
    for (const char* name : {"groups.fr3", "subdetail.fr3", "unknown_object.fr3", "opaque_parts.fr3"}) {
        SCOPED_TRACE(name);
        DesignDocument document;
        document.load(designerDataPath(QLatin1String(name)));
        const QString copy = folder.filePath(QLatin1String(name));
        document.save(copy);
        // A second document reads the copy, so nothing held in memory by the first can hide a loss
        // in the file.
        DesignDocument reloaded;
        reloaded.load(copy);
        EXPECT_EQ(reloaded.reportTemplate(), document.reportTemplate());
    }
}

TEST(DesignDocument, FailedSaveKeepsTheOldFileAndTheModifiedMark)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("suivi.fr3"));
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    document.save(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The exact bytes are kept, since the failed save must not touch even the layout of the file.
    const QByteArray before = saved.readAll();
    saved.close();

    document.moveObjects({QStringLiteral("Nom")}, QPointF(5, 0), QStringLiteral("Déplacer"));
    // The folder loses its write bit while the file keeps its own. The save must fail because
    // nothing can be created in the folder, even though the old file could be opened for writing.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        // The inner block limits the dropped right to the save itself; without the guard root
        // would write in spite of the folder's mode.
        WithoutPermissionOverride guard;
        EXPECT_THROW(document.save(path), ReportError);
    }
    // Write permission comes back before the end, because the temporary folder could otherwise not
    // delete its contents.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(document.isModified());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    // No half-written temporary file may be left beside the old one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"suivi.fr3"}));
}

TEST(DesignDocument, MissingAndOldFilesRaiseTheEnginesMessages)
{
    DesignDocument document;
    try {
        document.load(QStringLiteral("/nulle/part.fr3"));
        FAIL();
    } catch (const ReportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Fichier \"/nulle/part.fr3\" inexistant"));
    }
    EXPECT_THROW(document.load(QStringLiteral("/nulle/ancien.frf")), ReportError);
}

TEST(DesignDocument, ViewsAreToldWhatWasAddedChangedAndRemoved)
{
    DesignDocument document;
    document.setTemplate(twoBandTemplate());
    QStringList told;
    QObject::connect(&document, &DesignDocument::objectAdded, [&](const QString& name) { told << "+" + name; });
    QObject::connect(&document, &DesignDocument::objectChanged, [&](const QString& name) { told << "~" + name; });
    QObject::connect(&document, &DesignDocument::objectRemoved, [&](const QString& name) { told << "-" + name; });
    int selections = 0;
    QObject::connect(&document, &DesignDocument::selectionChanged, [&] { ++selections; });
    const QString memo = document.insertObject(kDataBand, designMemo({}, 310, 0, 100, 20));
    document.setSelection({memo, QStringLiteral("Nom")});
    document.moveObjects({memo, QStringLiteral("Nom")}, QPointF(1, 0), QStringLiteral("Déplacer"));
    document.deleteObjects({memo});
    document.undoStack().undo();
    // The last entry comes from the undo, which announces the restored object as an addition.
    EXPECT_EQ(told, QStringList({"+Memo1", "~Nom", "~Memo1", "-Memo1", "+Memo1"})); // in the band's order
    // Selected, then the deleted object left the selection.
    EXPECT_EQ(selections, 2);
    // Undoing the deletion restores the object but not its place in the selection.
    EXPECT_EQ(document.selection(), QStringList({"Nom"}));
}
