#pragma once
// The calendar of the main window's "Agenda" side panel: the chosen day in
// large, the month with a coloured square on every day that holds a dossier
// deadline of the user (or of a user who passes his alerts on to him), and
// the user's coming appointments that the main window's alert pass fills.
// Choosing a day moves an open planning window to it. It only reads.

#include "core/framework/UCalendarFrameRole.h"
#include "core/framework/URuoFrame.h"

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

class QLabel;
class QMenu;
class QToolButton;
class QTreeWidgetItem;

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

// One marked day: the hint lists every deadline of the day; the name and the
// colour are the last deadline read's.
struct TCalendarMark {
    QDate date;
    QString name;
    QString hint;
    QColor color;
};

// The month calendar with French names, week-ends in red, the marks drawn as
// squares in the day cells and the marks' hints as the cells' tips.
class TRUOCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TRUOCalendar(QWidget* parent = nullptr);

    void clearMarks();
    // Adds a mark, or gives the day's mark when it has one.
    TCalendarMark& mark(QDate date);
    const QMap<QDate, TCalendarMark>& marks() const { return m_marks; }
    // Shows the marks' hints as the day cells' tips.
    void applyMarks();

    static const QStringList& dayNames();
    static const QStringList& monthNames();
    // "Aujourd'hui", the short day name and dd.mm.yyyy.
    static QString todayText(QDate today);

    QToolButton* btnPrevYear = nullptr;
    QToolButton* btnNextYear = nullptr;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void showMonthName();

    QMap<QDate, TCalendarMark> m_marks;
};

class TFrmToolCalendar : public TRUOFrame, public TCalendarFrameRole {
    Q_OBJECT
public:
    explicit TFrmToolCalendar(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TFrmToolCalendar() override;

    // Applies the application's style.
    void Load() override;
    // The calendar's selected day, its month shown.
    void setCalendarDate(QDate date) override;

    // TCalendarFrameRole
    ui::GroupedList* lstEvents() override { return m_lstEvents; }
    // Clears the marks, commits the read transaction, reads the marks again
    // and shows the header of the selected day.
    void ShowEvent() override;

    // The header of a day: lbDay "dd", lbDayDetail the day's name, a line
    // break, the month and year, ", sem. " and the ISO 8601 week.
    void ShowHeader();
    static QString dayDetail(QDate date);

    // A day chosen in the calendar: an active planning window is moved to it.
    void CalDaySelect(QDate date);
    // The selected day's deadlines, entries without action.
    void FillPopCalendar();
    // A double-click on an appointment shows it on the planning.
    void lstEventsDblClick(QTreeWidgetItem* item);

    // The colours of a mark: done, due or overdue, to come.
    static inline const QColor DoneColor{203, 225, 252};
    static inline const QColor DueColor{238, 149, 21};
    static inline const QColor ComingColor{251, 230, 148};

    // The appointment items' columns (the main window's item texts).
    enum EventColumn { colEvent = 0, colIdPlanning = 1, colIcon = 2, colAgenda = 3, colPreview = 4, colDateDeb = 5 };

    QLabel* lbDay = nullptr;
    QLabel* lbDayDetail = nullptr;
    TRUOCalendar* Cal = nullptr;
    QToolButton* btnToday = nullptr;
    QMenu* popCalendar = nullptr;
    db::Transaction* trCalendar = nullptr;
    db::Query* QEcheances = nullptr;
    db::Query* QEchJour = nullptr;

private:
    void LoadMarks();
    void showEventIcons();

    ui::GroupedList* m_lstEvents = nullptr;
};
