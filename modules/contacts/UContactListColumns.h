#pragma once
// What the contact lists share: their grid columns from a table of field,
// title and width, the icon of a contact kind in the first column, the card
// a row opens and the statement that keeps the contacts having a follow-up
// of one type.

#include <QString>
#include <QStringList>

class QPainter;
class QRect;
class TBMDBGrid;
class TFMainLstData;

namespace db {
class DataSet;
}

struct TContactListColumn {
    const char* field;
    const char* title;
    int width; // pixels; 0 for the field's own
};

class TContactListColumns {
public:
    template <std::size_t N>
    static void add(TBMDBGrid* grid, const TContactListColumn (&columns)[N])
    {
        for (const TContactListColumn& column : columns)
            addOne(grid, column);
    }
    static void addOne(TBMDBGrid* grid, const TContactListColumn& column);

    // The list's statement over view: every contact, or, for a follow-up type,
    // only the contacts v_lia_adr_activite links to it.
    static QStringList statement(const QString& view, int activite);
    static inline const QString ActivityField = QStringLiteral("v_lia_adr_activite.num_activite");

    // The row's card, with sequence 0, as the main window opens it.
    static void openCard(db::DataSet& rows, TFMainLstData* list);
    // The new card of a kind, in append mode.
    static void openNewCard(int kind, TFMainLstData* list);

    // Paints the icon of image centred in rect, dy pixels below its top.
    static void paintKindIcon(QPainter& canvas, const QRect& rect, int image, int dy);
};
