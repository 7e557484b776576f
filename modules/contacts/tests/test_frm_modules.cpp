// The module switches as their host window uses them: a small host opens the
// frame's query, applies and commits on save, rolls back on cancel.

#include "modules/contacts/UfrmModules.h"

#include "FormTestSupport.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The frame is created with the host as its parent, so the raw pointer owns nothing: Qt deletes
// the frame along with the host.
class ModulesHost : public QWidget {
public:
    explicit ModulesHost(db::Database* database) : frame(new TfrmModules(this, database)) {}
    // Hides QWidget::show and puts no window on screen; it just opens the query that feeds the
    // grid.
    void show() { frame->QModules->open(); }
    void save()
    {
        // The order matters: a row still being edited is posted first, then the posted changes are
        // sent to the database, then the transaction makes them permanent. Committing earlier
        // would leave the changes out.
        frame->QModules->checkBrowseMode();
        frame->QModules->applyUpdates();
        frame->trModules->commit();
    }
    void cancel()
    {
        frame->QModules->cancel();
        frame->trModules->rollback();
    }
    TfrmModules* frame;
};

class FrmModulesTest : public ::testing::Test {
protected:
    FrmModulesTest()
    {
        // Gives every test the same start, whatever value the test database holds for this module,
        // so a later 1 can only come from a save.
        database.exec(QStringLiteral("update APP_MODULE set ACTIVE_MOD = 0 where ID_MOD = 'ID_SUIVIS'"));
    }

    int suivisActive()
    {
        // Reads the table through the fixture's database and not through the frame's query, so a
        // tick that is merely posted in the grid does not show.
        return database.scalar(QStringLiteral("select ACTIVE_MOD from APP_MODULE where ID_MOD = 'ID_SUIVIS'"));
    }

    // ASSERT_TRUE needs a function returning void. If the module's row is not found, the helper
    // stops there and edits nothing.
    void tickSuivis(ModulesHost& host)
    {
        db::Query* modules = host.frame->QModules;
        ASSERT_TRUE(modules->locate(QStringLiteral("ID_MOD"), QStringLiteral("ID_SUIVIS")));
        modules->edit();
        modules->fieldByName(QStringLiteral("ACTIVE_MOD"))->setValue(1);
        modules->post();
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(FrmModulesTest, TheGridShowsTheNoteAndOnlyActiveIsEditable)
{
    ModulesHost host(database.connection.get());
    host.show();
    EXPECT_EQ(host.frame->lbModules->text(), TfrmModules::Note);
    TDBGGridColumns& columns = host.frame->dbgModules->Columns();
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns[1]->FieldName(), QStringLiteral("ACTIVE_MOD"));
    // Column 1 is the single editable one; columns 0, 2 and 3 must refuse input. The index is
    // printed on failure to tell which column broke the rule.
    for (int i = 0; i < columns.Count(); ++i)
        EXPECT_EQ(columns[i]->ReadOnly(), i != 1) << i;
    EXPECT_EQ(host.frame->QModules->fieldByName(QStringLiteral("IMAGE_MOD"))->asInteger(), 0);
    EXPECT_EQ(host.frame->QModules->recordCount(), 6);
}

TEST_F(FrmModulesTest, TickingActiveAndSavingSwitchesTheModuleOn)
{
    ModulesHost host(database.connection.get());
    host.show();
    tickSuivis(host);
    // The tick has been posted by now, yet the table still holds 0: post() keeps the change in the
    // query until save() applies it.
    EXPECT_EQ(suivisActive(), 0) << "nothing written before the save";
    host.save();
    EXPECT_EQ(suivisActive(), 1);
}

TEST_F(FrmModulesTest, CancellingLeavesTheModulesUnchanged)
{
    ModulesHost host(database.connection.get());
    host.show();
    tickSuivis(host);
    // The posted tick was never applied, so cancel() drops it from the query and the rollback
    // leaves the stored 0 in place.
    host.cancel();
    EXPECT_EQ(suivisActive(), 0);
}

TEST_F(FrmModulesTest, ThePictureColumnStaysInViewOnceTheColumnsAreFitted)
{
    ModulesHost host(database.connection.get());
    host.show();
    // The frame on its own, so that it is really laid out at its size.
    host.frame->setParent(nullptr);
    host.frame->resize(700, 400);
    host.frame->show();
    const QImage picture = host.frame->grab().toImage();
    TBMDBGrid* grid = host.frame->dbgModules;
    // Cells are addressed as column, then row: this is column 0 in row 1, and the description
    // further down is column 3 of the same row.
    const QRect pictureCell = grid->cellRect(0, 1);
    EXPECT_FALSE(pictureCell.isEmpty()) << "the picture column is in view";
    EXPECT_EQ(pictureCell.left(), 0);
    EXPECT_EQ(pictureCell.width(), TfrmModules::kImageColumnWidth) << "fitting leaves the picture its size";
    const QRect description = grid->cellRect(3, 1);
    // The last column may end up to 8 pixels short of the viewport's right edge, which leaves room
    // for rounding when the widths are shared out.
    EXPECT_GT(description.right(), grid->viewport()->width() - 8) << "the texts share the rest of the width";
    EXPECT_TRUE(
        picture.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("module-switches.png"))));
    // Handing the frame back to the host restores its owner; left without a parent, it would not
    // be deleted with the host.
    host.frame->setParent(&host);
}

} // namespace
