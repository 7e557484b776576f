/*
 * Shows a cube's fields and their arrangement on the pivot grid, and turns drops and clicks into
 * changes of the grid's slice. The zones hold no state of their own that counts: a handler edits
 * copies of the slice's field lists, measures or options, hands them back, then calls refresh,
 * which reads the slice again and rebuilds the buttons if something visible changed. The grid's
 * sliceChangedByUser signal comes last, once this widget agrees with the slice. The grid is held
 * by reference and must outlive the region's use of it.
 */
#include "platform/cube/widgets/tool_region.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/widgets/field_button.h"
#include "platform/cube/widgets/field_list.h"
#include "platform/cube/widgets/field_zone.h"
#include "platform/cube/widgets/filter_popup.h"
#include "platform/cube/widgets/pivot_grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>

namespace cube {

namespace {

const std::pair<Aggregate, const char*> kAggregates[] = {{Aggregate::Sum, "Somme"},
                                                         {Aggregate::Count, "Nombre"},
                                                         {Aggregate::Min, "Minimum"},
                                                         {Aggregate::Max, "Maximum"},
                                                         {Aggregate::Average, "Moyenne"}};

// Maps Rows, Columns, Measures and Filters to 0 to 3, the order shared by m_zones and by the lists
// in moveField. List has no slot and would wrap round to a huge index, so callers rule it out
// first.
size_t zoneIndex(FieldZoneKind kind)
{
    return size_t(kind) - 1;
}

} // namespace

// The zones fill two rows of two: index 2, the measures, lands at row 1, column 0. The final
// refresh needs the list and all four zones to exist already.
ToolRegion::ToolRegion(PivotGrid& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    m_list = new FieldList(this);
    m_list->setMaximumWidth(220);
    m_list->setFixedHeight(110);
    const std::pair<FieldZoneKind, const char*> zones[] = {{FieldZoneKind::Rows, "Lignes"},
                                                           {FieldZoneKind::Columns, "Colonnes"},
                                                           {FieldZoneKind::Measures, "Mesures"},
                                                           {FieldZoneKind::Filters, "Filtres"}};
    auto* zoneLayout = new QGridLayout;
    zoneLayout->setSpacing(2);
    for (size_t index = 0; index < 4; ++index) {
        auto* zone = new FieldZone(zones[index].first, QString::fromUtf8(zones[index].second), this);
        m_zones[index] = zone;
        zoneLayout->addWidget(zone, int(index / 2), int(index % 2));
        connect(zone, &FieldZone::fieldDropped, this, &ToolRegion::moveField);
        connect(zone, &FieldZone::fieldClicked, this, &ToolRegion::buttonClicked);
    }
    connect(m_list, &FieldList::fieldDropped, this,
            [this](const FieldDrag& field) { moveField(field, FieldZoneKind::List, -1); });
    connect(m_list, &FieldList::filterRequested, this, &ToolRegion::showFilter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list);
    layout->addLayout(zoneLayout, 1);
    refresh();
}

FieldZone* ToolRegion::zone(FieldZoneKind kind) const
{
    return kind == FieldZoneKind::List ? nullptr : m_zones[zoneIndex(kind)];
}

// A key the cube doesn't know is shown as its own caption instead of being dropped, so positions
// in the zone still match positions in the slice's list.
std::vector<std::pair<QString, QString>> ToolRegion::captioned(const QStringList& keys) const
{
    std::vector<std::pair<QString, QString>> fields;
    for (const QString& key : keys) {
        const int field = m_grid.data().fieldIndex(key);
        fields.emplace_back(key, field >= 0 ? m_grid.data().field(field).caption : key);
    }
    return fields;
}

// Appends the aggregate's name, so a sum of a field captioned Montant reads "Montant (Somme)".
QString ToolRegion::measureCaption(const Measure& measure) const
{
    const int field = m_grid.data().fieldIndex(measure.field);
    QString caption = field >= 0 ? m_grid.data().field(field).caption : measure.field;
    for (const auto& [aggregate, name] : kAggregates) {
        if (aggregate == measure.aggregate)
            caption += QStringLiteral(" (") + QString::fromUtf8(name) + QLatin1Char(')');
    }
    return caption;
}

// Joins all that the region displays into one text and compares it with the last one, so calling
// this after any change is cheap. Whatever the buttons come to show must be added to that text, or
// a change in it would leave them stale. Even with no fields the text holds line breaks, so the
// first call differs from the empty m_shown and fills the zones.
void ToolRegion::refresh()
{
    const Slice& slice = m_grid.slice();
    const CubeData& data = m_grid.data();
    std::vector<std::pair<QString, QString>> fields;
    for (int field : data.fieldsByCaption())
        fields.emplace_back(data.field(field).key, data.field(field).caption);
    std::vector<std::pair<QString, QString>> measures;
    for (size_t index = 0; index < slice.measures().size(); ++index)
        measures.emplace_back(slice.measures()[index].field, measureCaption(slice.measures()[index]));
    const QStringList filtered = slice.filters().keys();
    QStringList shown;
    for (const auto& [key, caption] : fields)
        shown << key + caption;
    shown << slice.fields(Axis::Rows).join(',') << slice.fields(Axis::Columns).join(',')
          << m_grid.options().filterFields.join(',') << filtered.join(',');
    // The caption carries the aggregate's name, so changing a sum to a count also triggers a
    // rebuild.
    for (const auto& [key, caption] : measures)
        shown << caption;
    const QString signature = shown.join('\n');
    if (signature == m_shown)
        return;
    m_shown = signature;
    m_list->setFields(fields, filtered);
    zone(FieldZoneKind::Rows)->setFields(captioned(slice.fields(Axis::Rows)));
    zone(FieldZoneKind::Columns)->setFields(captioned(slice.fields(Axis::Columns)));
    zone(FieldZoneKind::Measures)->setFields(measures);
    zone(FieldZoneKind::Filters)->setFields(captioned(m_grid.options().filterFields));
}

// Edits copies of the whole arrangement and applies them in one slice update, so no half-moved
// state is laid out. Dropping on the list just removes the field from its zone; dragging from the
// list to the measures leaves it on its axis as well. An unknown key changes nothing.
void ToolRegion::moveField(const FieldDrag& field, FieldZoneKind to, int index)
{
    Slice& slice = m_grid.slice();
    const int dataField = m_grid.data().fieldIndex(field.key);
    if (dataField < 0)
        return;
    QStringList rows = slice.fields(Axis::Rows);
    QStringList columns = slice.fields(Axis::Columns);
    std::vector<Measure> measures = slice.measures();
    GridOptions options = m_grid.options();
    // Indexed by zoneIndex; the measures' slot is null because they are not a list of keys.
    QStringList* lists[] = {&rows, &columns, nullptr, &options.filterFields};
    std::optional<Measure> moved;
    // Out of the zone it leaves...
    if (field.from == FieldZoneKind::Measures) {
        // A measure is removed by position, not by key, since one field may be measured several
        // times. Keeping it in moved preserves its aggregate when it is only reordered.
        if (field.index >= 0 && size_t(field.index) < measures.size()) {
            moved = measures[size_t(field.index)];
            measures.erase(measures.begin() + field.index);
        }
    } else if (field.from != FieldZoneKind::List) {
        QStringList& list = *lists[zoneIndex(field.from)];
        // The position is trusted only while it still names the dragged key; otherwise the field
        // is removed wherever it stands in the list.
        if (field.index >= 0 && field.index < list.size() && list[field.index] == field.key)
            list.removeAt(field.index);
        else
            list.removeAll(field.key);
    }
    // With A, B, C, dragging A (index 0) to place 2 leaves B, C after the removal; place 2 becomes
    // 1 and the result is B, A, C.
    if (field.from == to && index > field.index && field.index >= 0)
        --index; // the place counted the field itself
    // ...and into the one it enters; a field stands on one axis or filter zone at a time.
    if (to == FieldZoneKind::Measures) {
        Measure measure = moved.value_or(
            Measure{field.key, m_grid.data().field(dataField).isNumeric() ? Aggregate::Sum : Aggregate::Count});
        index = std::clamp(index, 0, int(measures.size()));
        measures.insert(measures.begin() + index, measure);
    } else if (to != FieldZoneKind::List) {
        for (QStringList* list : lists) {
            if (list)
                list->removeAll(field.key);
        }
        QStringList& list = *lists[zoneIndex(to)];
        list.insert(std::clamp(index, 0, int(list.size())), field.key);
    }
    // The options live in the grid, outside the slice, so a refused layout doesn't bring them
    // back: they are saved here and restored by hand.
    const GridOptions previous = m_grid.options();
    slice.beginUpdate();
    slice.setFields(Axis::Rows, rows);
    slice.setFields(Axis::Columns, columns);
    slice.setMeasures(measures);
    m_grid.setOptions(options);
    try {
        slice.endUpdate();
    } catch (...) {
        // A layout refused (too many cells) leaves the slice as it was: the zones follow it.
        m_grid.setOptions(previous);
        refresh();
        throw;
    }
    refresh();
    emit m_grid.sliceChangedByUser();
}

// Builds the menu without opening it. It deletes itself on closing, so a caller must not keep the
// pointer. An index out of range gives an empty menu.
QMenu* ToolRegion::measureMenu(int index)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::vector<Measure> measures = m_grid.slice().measures();
    if (index < 0 || size_t(index) >= measures.size())
        return menu;
    for (const auto& [aggregate, name] : kAggregates) {
        QAction* action = menu->addAction(QString::fromUtf8(name));
        action->setCheckable(true);
        action->setChecked(measures[size_t(index)].aggregate == aggregate);
        const Aggregate chosen = aggregate;
        // The measures are read again at the click, as they may have changed while the menu was
        // open; an index now past the end is ignored.
        connect(action, &QAction::triggered, this, [this, index, chosen] {
            std::vector<Measure> changed = m_grid.slice().measures();
            if (size_t(index) >= changed.size())
                return;
            changed[size_t(index)].aggregate = chosen;
            m_grid.slice().setMeasures(changed);
            refresh();
            emit m_grid.sliceChangedByUser();
        });
    }
    return menu;
}

// Returns at once with the popup open; the region is refreshed and the change announced only if
// the user accepts. The popup deletes itself on closing.
FilterPopup* ToolRegion::showFilter(const QString& key)
{
    auto* popup = new FilterPopup(m_grid.slice(), key, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &QDialog::accepted, this, [this] {
        refresh();
        emit m_grid.sliceChangedByUser();
    });
    popup->show();
    return popup;
}

void ToolRegion::buttonClicked(FieldButton* button)
{
    if (button->field().from == FieldZoneKind::Measures)
        measureMenu(button->field().index)->popup(button->mapToGlobal(QPoint(0, button->height())));
    else
        showFilter(button->field().key);
}

} // namespace cube
