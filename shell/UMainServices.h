#pragma once
// Small services of the main window that every module uses: the icon and
// type name of a kind of file (through the desktop's MIME database and icon
// theme, cached in ImgSys, whose index document grids draw from), posting the
// pending edits of a form's queries, and the acceptance rule for dropping a
// person from the side panel's search grid.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class QDropEvent;
class QObject;
class QWidget;

class TMainServices {
public:
    // Index into ImgSys of the icon of the type; TypeFichier gets its name
    // (at most 80 characters). A missing leading "." is added. Attribus is
    // kept for the callers' sake: a type's icon does not depend on it here.
    int GetIconIndex(const QString& Extension, unsigned Attribus, QString& TypeFichier);
    // The cached icon of an index; a null icon for an unknown index.
    QIcon icon(int index) const { return ImgSys.value(index); }
    // Start-up: the generic file icon goes first, so that index 0 always draws something.
    void LoadSystemIcons();

    // Posts every query of the form, in component order, that is being edited or inserted.
    static void PostAllQuery(QObject* mForm);

    // True only for a drag started in this process by the side panel's grid
    // "dbgSearch", carrying a person.
    static bool DragAcceptIndiv(const QDropEvent* event);

    static inline const QString PersonMimeType = QStringLiteral("application/x-tamro-person");
    static inline const QString SearchGridName = QStringLiteral("dbgSearch");

    QList<QIcon> ImgSys;

private:
    int cache(const QString& key, const QIcon& icon);

    QHash<QString, int> m_indexes;
};
