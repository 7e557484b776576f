/*
 * Builds the same starting state for every test. SetUp() fills the table with one row per day and
 * resource, then installs the recording handlers, and last links table, data source, item source
 * and view before activating the item source. Since the rows go in before the handlers, calls is
 * still empty of them when linking begins. Tests steer the fixture through beforePost and
 * fixedKeys and read calls and decorated.
 */
#pragma once
// A memory table of planning elements for the planner tests, a day view over
// three days and three resources (keys 10, 20, 30) bound to it, and handlers
// that record their calls.

#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"

#include <QApplication>

#include <gtest/gtest.h>

// Qt allows one application object per process, so an existing one is kept.
inline void ensurePlannerApplication()
{
    if (!QApplication::instance()) {
        // QApplication keeps a reference to argc and the argv pointer, so both must outlive this
        // function; hence the statics.
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

// Made before the fixture's widgets.
struct PlannerApplication {
    PlannerApplication() { ensurePlannerApplication(); }
};

// Base classes are constructed before members, so the application exists when view is constructed.
// The call in SetUp() alone would come too late for that.
class PlannerTableTest : public ::testing::Test, private PlannerApplication {
protected:
    // 6 May 2024, a fixed Monday, so results do not depend on the day of the run.
    static QDate monday() { return QDate(2024, 5, 6); }
    // Days count from that Monday: at(1, 15, 30) is Tuesday 7 May at 15:30.
    static QDateTime at(int day, int hour, int minute = 0)
    {
        return QDateTime(monday().addDays(day), QTime(hour, minute));
    }

    void SetUp() override
    {
        ensurePlannerApplication();
        table.setObjectName(QStringLiteral("QPlanner"));
        table.addField(QStringLiteral("NUM"), db::FieldType::Integer);
        table.addField(QStringLiteral("DEBUT"), db::FieldType::DateTime);
        table.addField(QStringLiteral("FIN"), db::FieldType::DateTime);
        table.addField(QStringLiteral("RES"), db::FieldType::Integer);
        table.addField(QStringLiteral("SUJET"), db::FieldType::String, 50);
        table.addField(QStringLiteral("TEXTE"), db::FieldType::String, 255);
        table.open();
        addRow(1, at(0, 9), at(0, 10), 10, QStringLiteral("Premier"));
        addRow(2, at(1, 14), at(1, 15, 30), 20, QStringLiteral("Second"));
        addRow(3, at(2, 11), at(2, 12), 30, QStringLiteral("Troisième"));
        table.first();
        // The highest key in use; the handler below increments before assigning, so the next new
        // record gets 4.
        lastKey = 3;
        table.events.onNewRecord = [this](db::DataSet& set) {
            set.fieldByName(QStringLiteral("NUM"))->setValue(++lastKey);
        };
        table.events.afterInsert = [this](db::DataSet& set) {
            calls << QStringLiteral("afterInsert %1").arg(set.fieldByName(QStringLiteral("NUM"))->asInteger());
        };
        table.events.beforePost = [this](db::DataSet&) {
            // Recorded before the test's own hook runs, so the call is listed even if the hook
            // throws.
            calls << QStringLiteral("beforePost");
            if (beforePost)
                beforePost(table);
        };
        table.events.afterPost = [this](db::DataSet&) { calls << QStringLiteral("afterPost"); };
        table.events.afterDelete = [this](db::DataSet&) { calls << QStringLiteral("afterDelete"); };
        dataSource.setDataSet(&table);

        source.setFieldNames({QStringLiteral("NUM"), QStringLiteral("DEBUT"), QStringLiteral("FIN"),
                              QStringLiteral("RES"), QStringLiteral("SUJET"), QStringLiteral("TEXTE")});
        // fixedKeys is read at the time of the call, so a change to it reaches an item only when
        // that item is decorated again.
        source.decorate = [this](db::DataSet& set, ui::PlannerItem& item) {
            ++decorated;
            item.fixed = fixedKeys.contains(set.fieldByName(QStringLiteral("NUM"))->asInteger());
        };
        source.setDataSource(&dataSource);
        view.setDate(monday());
        view.setDayCount(3);
        view.setResources(
            {{10, QStringLiteral("DUPONT J.")}, {20, QStringLiteral("MARTIN C.")}, {30, QStringLiteral("DURAND M.")}});
        view.setSource(&source);
        source.setActive(true);
        view.resize(900, 700);
        // One hour before the earliest start time among the rows.
        view.scrollToTime(QTime(8, 0));
    }

    // Called from a test, after SetUp(), it goes through the installed handlers; the key given
    // here then replaces the one onNewRecord assigned. TEXTE is left unset.
    void addRow(int key, const QDateTime& start, const QDateTime& end, int resource, const QString& subject)
    {
        table.append();
        table.fieldByName(QStringLiteral("NUM"))->setValue(key);
        table.fieldByName(QStringLiteral("DEBUT"))->setValue(start);
        table.fieldByName(QStringLiteral("FIN"))->setValue(end);
        table.fieldByName(QStringLiteral("RES"))->setValue(resource);
        table.fieldByName(QStringLiteral("SUJET"))->setValue(subject);
        table.post();
    }

    // The id of the item of a row, -1 when it is not shown.
    int itemOf(int key) const
    {
        // The id is the position in items(), so look it up again after the items have changed.
        for (size_t i = 0; i < source.items().size(); ++i)
            if (source.items()[i].key.toInt() == key)
                return int(i);
        return -1;
    }

    // Reads the table itself, to check what was saved rather than what the view shows.
    QVariant stored(int key, const QString& field) { return table.lookup(QStringLiteral("NUM"), {key}, field); }

    // The order matters: members are destroyed in reverse, so the view goes before its source,
    // then the data source, then the table.
    db::MemTable table;
    db::DataSource dataSource;
    ui::DataSetItemSource source;
    ui::DayPlanner view;
    QStringList calls;
    std::function<void(db::DataSet&)> beforePost;
    QList<int> fixedKeys;
    // Counts from the fixture's construction, so items decorated during SetUp() are included.
    int decorated = 0;
    int lastKey = 0;
};
