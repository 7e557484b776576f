#pragma once
// The row of buttons that moves through a data source and edits it: first,
// prior, next, last, insert, delete, edit, post, cancel, refresh. Buttons are
// enabled by the dataset's state; deleting asks first.

#include "platform/db/datalink.h"

#include <QWidget>

#include <memory>

class QToolButton;

namespace db {
class DataSource;
}

namespace ui {

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit DBNavigator(QWidget* parent = nullptr);
    ~DBNavigator() override;

    void setDataSource(db::DataSource* source);
    QToolButton* button(Button which) const { return m_buttons[which]; }
    void click(Button which);
    // Ask "Supprimer l'enregistrement ?" before a delete (on by default).
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

private:
    class Link;
    void updateButtons();

    std::unique_ptr<Link> m_link;
    QToolButton* m_buttons[ButtonCount];
    bool m_confirmDelete = true;
};

} // namespace ui
