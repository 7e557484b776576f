#pragma once
// How the contact card's tools find their place on a card built elsewhere:
// the data-aware boxes by the column they edit, the buttons by their names
// (added beside the boxes when the card has none), a box put in place of
// another, and the card's component list, so that the card's save posts the
// tools' datasets with its own.

#include <QList>
#include <QString>

class QLineEdit;

class QAbstractButton;
class QObject;
class QWidget;

namespace ui {
class DBEdit;
}

class TContactCardWidgets {
public:
    static QList<ui::DBEdit*> editsOf(QWidget* root, const QString& fieldName);
    // The page of the card's pager that holds widget (the widget below the
    // card's top level when there is no pager).
    static QWidget* pageOf(QWidget* widget);
    // The button whose name begins with name on root's page, or a new one
    // added to a row of buttons at the end of root's layout.
    static QAbstractButton* button(QWidget* root, const QString& name, const QString& text);
    // replacement takes old's place in its layout; old is hidden and unbound.
    static void replace(ui::DBEdit* old, QWidget* replacement);
    // Adds a widget at the end of root's layout (a layout is made when root has none).
    static void addToLayout(QWidget* root, QWidget* widget);
    static void registerComponent(QWidget* card, QObject* component);
    // A postal code box: as narrow as its five digits allow, wide enough
    // for its whole hint.
    static void fitPostalCode(QLineEdit* box);
};
