#pragma once
// Above the pivot grid's cells: the cube's fields and the four zones that
// arrange them ("Lignes", "Colonnes", "Mesures", "Filtres"). Fields move by
// drag and drop; a measure's menu chooses its aggregate; a field's filter
// opens from its button or from the list.

#include "platform/cube/slice.h"
#include "platform/cube/widgets/field_drag.h"

#include <QWidget>

class QMenu;

namespace cube {

class FieldButton;
class FieldList;
class FieldZone;
class FilterPopup;
class PivotGrid;

class ToolRegion : public QWidget {
    Q_OBJECT
public:
    ToolRegion(PivotGrid& grid, QWidget* parent = nullptr);

    FieldList* fieldList() const { return m_list; }
    FieldZone* zone(FieldZoneKind kind) const;
    // Shows the slice's fields again (after any change of the slice).
    void refresh();

    // What a drop does: the field leaves where it was and takes the place.
    void moveField(const FieldDrag& field, FieldZoneKind to, int index);
    // The aggregate menu of the measure at the index.
    QMenu* measureMenu(int index);
    FilterPopup* showFilter(const QString& key);

private:
    void buttonClicked(FieldButton* button);
    std::vector<std::pair<QString, QString>> captioned(const QStringList& keys) const;
    QString measureCaption(const Measure& measure) const;

    PivotGrid& m_grid;
    FieldList* m_list = nullptr;
    FieldZone* m_zones[4] = {};
    QString m_shown; // what the zones show, to rebuild them only when it changes
};

} // namespace cube
