#pragma once
// The main window's action list MainManager: every command the ribbon, the
// quick-access bar and other forms offer, by name, with its caption and
// picture. What each one does is TMainActionEffects'; who may see it is
// THideMenus'. The list windows the actions open are kept as data, since
// most actions differ only by what they ask the form factory for.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;

class TMainActions : public QObject {
    Q_OBJECT
public:
    // A list window opened through TFormFactory::CreateLstData.
    struct ListWindow {
        const char* action;
        const char* className;
        const char* windowName;
        const char* caption;
        int image;
        bool refresh;
    };

    explicit TMainActions(QObject* parent = nullptr);

    // Null for a name that is not in the list.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QList<QAction*> actions() const { return m_ordered; }

    static const QList<ListWindow>& listWindows();
    static const ListWindow* listWindow(const QString& action);

    // Opened as modal dialogs through TFormFactory::CreateModal, by class name.
    static QString modalClass(const QString& action);

private:
    QAction* add(const char* name, const char* caption, int image);

    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_ordered;
};
