// The domain editor's floating SQL panel over the axes grid: it shows its
// buttons' captions whole, whatever the width of the SQL cell it opens on,
// and stays inside the grid.

#include "modules/analysis/UAM022D.h"

#include "FormTestSupport.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the same checks in a new window at each of two widths, 1000 and 800. The one axis inserted
// beforehand gives the SQL panel a row to open on, and the ASSERT lines stop the test early if the
// axes query is closed or empty.
TEST(DomainEditorSqlPanel, ItsButtonsShowTheirCaptionsWholeOverANarrowCell)
{
    formtest::ensureApplication();
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    database.exec(QStringLiteral("insert into STAT_CUBE_DOM (NUM_DOM, LIBELLE_DOM, ORDER_DOM) values (1, 'Suivi', 0)"));
    database.exec(QStringLiteral("insert into STAT_CUBE_AXE (NUM_AXE, LIBELLE_AXE, ORDER_AXE, NUM_DOM_AXE, SQL_AXE) "
                                 "values (1, 'Axe', 0, 1, 'select 1 from rdb$database')"));
    for (const int width : {1000, 800}) {
        SCOPED_TRACE(width);
        TFAM022D window;
        window.resize(width, 640);
        window.show();
        QApplication::processEvents();
        ASSERT_TRUE(window.QAxe->active());
        ASSERT_FALSE(window.QAxe->isEmpty());
        window.ShowSqlEditor();
        QApplication::processEvents();
        ASSERT_TRUE(window.pnSQL->isVisible());
        for (QPushButton* button : window.pnSQL->findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->text().toStdString());
            // The caption needs its drawn width plus 8 pixels: one of 60 pixels asks for a button
            // of at least 68.
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8);
        }
        const QRect panel = window.pnSQL->geometry();
        EXPECT_GE(panel.left(), 0);
        // QRect::right() is left + width - 1, so a panel 300 wide placed at 500 ends at 799.
        EXPECT_LE(panel.right(), window.dbgAxe->width());
        // One picture is enough, taken at the wider size and saved beside the test program.
        if (width == 1000)
            EXPECT_TRUE(window.grab().save(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("domain-editor-sql-panel.png"))));
        window.btValiderSqlClick();
    }
}

} // namespace
