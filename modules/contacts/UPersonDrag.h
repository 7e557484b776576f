#pragma once
// The persons a drag from the side panel's search grid carries: the grid's
// current row, for targets that take one person, and the selected rows in
// the order the user selected them, for targets that take a list. Carried
// under the application's own MIME type; a target first asks the main
// window's DragAcceptIndiv whether the drag comes from that grid.

#include <QList>
#include <QString>

class QDropEvent;
class QMimeData;

struct TDraggedPerson {
    int NUM_ADR = 0;
    int SEQ_ADR = 0;
    int SOCIETE_ADR = 0;
    QString NOM_ADR;

    bool operator==(const TDraggedPerson& other) const = default;
};

class TPersonDrag {
public:
    TDraggedPerson current;
    QList<TDraggedPerson> selected;

    // A new object for a QDrag to own.
    QMimeData* toMimeData() const;
    // Empty (no current number, no rows) when data carries no persons.
    static TPersonDrag fromMimeData(const QMimeData* data);
    bool isEmpty() const { return current.NUM_ADR == 0 && selected.isEmpty(); }

    // Whether a drag or drop carries persons from the side panel's search
    // grid of this process: the one check every drop target of persons makes.
    static bool fromSearchGrid(const QDropEvent* event);

    // The main window's drop check (TMainServices::PersonMimeType) reads the same.
    static inline const QString MimeType = QStringLiteral("application/x-tamro-person");
    // The component name the drop targets recognise the source by.
    static inline const QString SourceName = QStringLiteral("dbgSearch");
};
