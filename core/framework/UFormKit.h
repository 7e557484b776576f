#pragma once
// What a window's or frame's constructor builds its parts with, so that every
// window makes them the same way: the data objects on the run's database
// (transactions, queries, update objects, data sources) named as the code
// reaches them, push buttons and tool buttons carrying their ui::MenuImages
// image, labels, and the row of closing buttons of the dialogs. Each part is
// parented to the window and entered into its component list, so that the
// walks over "the components of the window" find it. The static helpers serve
// the rest of the window's code: menu entries, the run's services, a handler
// added to the one a dataset already has, a cursor held while a step runs.
//
//     TFormKit kit(this);
//     trVerrou = kit.transaction(QStringLiteral("trVerrou"));
//     QVerrou = kit.query(QStringLiteral("QVerrou"), trVerrou);
//     DSVerrou = kit.dataSource(QStringLiteral("DSVerrou"), QVerrou);
//     btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);

#include "platform/db/dataset.h"
#include "platform/ui/component_list.h"

#include <QCursor>
#include <QString>

#include <initializer_list>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QObject;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class TFormServices;

namespace db {
class Database;
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TFormKit {
public:
    // Parts are parented to owner and entered into components; data objects
    // work on database.
    TFormKit(QObject* owner, ui::ComponentList& components, db::Database* database);
    // A form or frame (TRUOForm, TRUOFrame) on the run's database, or on another one.
    template <class Form>
    explicit TFormKit(Form* form) : TFormKit(form, form->components(), runDatabase())
    {}
    template <class Form>
    TFormKit(Form* form, db::Database* database) : TFormKit(form, form->components(), database)
    {}

    // The run's shared services and their database; nullptr before the start-up set them.
    static TFormServices* services();
    static db::Database* runDatabase();
    db::Database* database() const { return m_database; }

    db::Transaction* transaction(const QString& name) const;
    db::Query* query(const QString& name, db::Transaction* transaction) const;
    db::UpdateSQL* updateSql(const QString& name) const;
    db::DataSource* dataSource(const QString& name, db::DataSet* dataSet) const;

    // image is an index of ui::MenuImages, or kNoImage; the icons are given
    // when the window is created (TRUOForm::FormCreate).
    QPushButton* button(QWidget* parent, const QString& name, const QString& text, int image) const;
    // Text beside the icon, or the icon alone for an empty text; added to the bar.
    QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, int image) const;
    QLabel* label(QWidget* parent, const QString& name, const QString& text) const;

    // Menu entries belong to their menu, not to the window's components.
    static QAction* menuEntry(QMenu* menu, const QString& name, const QString& text, int image = kNoImage);
    static void setImage(QObject* buttonOrAction, int image);
    // The buttons at the right end of a row, in the given order (Annuler, Ok, Enregistrer).
    static QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);
    // Runs handler after the one already there: a list window's own
    // after-open handler must keep running when a module adds its own.
    static void addHandler(db::DataSet::Handler& slot, db::DataSet::Handler handler);

    static constexpr int kNoImage = -1;

    // The cursor shape while the object lives (the hourglass of long steps).
    class CursorOverride {
    public:
        explicit CursorOverride(Qt::CursorShape shape = Qt::WaitCursor);
        ~CursorOverride();
        CursorOverride(const CursorOverride&) = delete;
        CursorOverride& operator=(const CursorOverride&) = delete;
    };

private:
    template <class Part>
    Part* keep(Part* part, const QString& name) const;

    QObject* m_owner;
    ui::ComponentList& m_components;
    db::Database* m_database;
};
