#pragma once
// The designer's commands as actions named as its host's menus name them
// ("Save", "Find Next"...), with their shortcuts and their states, which
// follow the selection, the undo stack, the clipboard and the pages. A host
// binds its menu items to them by name.

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace report {

class Designer;

class DesignerActions : public QObject {
    Q_OBJECT
public:
    explicit DesignerActions(Designer& designer);
    ~DesignerActions() override;

    // Null for a name no command has.
    QAction* action(const QString& name) const;
    const QList<QAction*>& all() const { return m_actions; }
    // The check items of "Toolbars" go in once the tool bars and docks exist.
    QMenu* toolbarsMenu() const { return m_toolbarsMenu; }
    void updateStates();

    // The commands that wait for the editors of the report's settings.
    static QStringList reportSettingsCommands();

private:
    template <class Result>
    QAction* add(const QString& name, const QString& shortcut, Result (Designer::*command)());
    QAction* add(const QString& name, const QString& shortcut = {});
    void buildFileCommands();
    void buildEditCommands();
    void buildViewCommands();
    bool clipboardHoldsFragment() const;

    Designer& m_designer;
    QList<QAction*> m_actions;
    QMenu* m_newMenu;
    QMenu* m_toolbarsMenu;
};

} // namespace report
