/*
 * Paints a month calendar with a coloured square on the days that have deadlines, above a list of
 * appointments. ShowEvent is the central refresh: it empties the marks, ends the old read, lets
 * LoadMarks turn the query's rows into one mark per day, sets the list's pictures and rewrites the
 * header. The marks live in one map in TRUOCalendar, which paintCell reads for the squares and
 * applyMarks copies into the cells' tips. Choosing a day runs CalDaySelect, which moves a planning
 * window in front, if there is one, and then refreshes. The appointment rows are filled from
 * outside.
 */
#include "modules/contacts/UFrmToolCalendar.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UPlanningRole.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/menu_images.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QLocale& french()
{
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

// The deadlines of the user and of every user whose deadlines are passed on
// to him, the latest first.
const QString DeadlinesSql =
    QStringLiteral("select DATE_ECH, NOM_INDIV_ECH, LIBELLE_ECH, REALISE_ECH from V_GEN_SUIV_ECH_ALL"
                   " where NUM_CONS_ECH = :NUM_CONS"
                   " or NUM_CONS_ECH in (select NUM_CONS2_ECH from LIA_CONS_ECH where NUM_CONS1_ECH = :NUM_CONS)"
                   " order by DATE_ECH desc");

// The same choice of users as in DeadlinesSql, narrowed to one day. The parentheses around the two
// user conditions matter: "and" binds tighter than "or", so without them the passed-on users'
// deadlines of all days would come back.
const QString DayDeadlinesSql =
    QStringLiteral("select LIBELLE_ECH from V_GEN_SUIV_ECH_ALL"
                   " where DATE_ECH = :DATE_ECH and (NUM_CONS_ECH = :NUM_CONS"
                   " or NUM_CONS_ECH in (select NUM_CONS2_ECH from LIA_CONS_ECH where NUM_CONS1_ECH = :NUM_CONS))"
                   " order by DATE_ECH desc");

// The pictures of the kinds of appointment, by the index the alert pass writes.
constexpr int EventImages[] = {24, 17, 95, 30, 78, 165};

} // namespace

TRUOCalendar::TRUOCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("Cal"));
    setLocale(french());
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    QTextCharFormat weekEnd;
    weekEnd.setForeground(QColor(Qt::red));
    setWeekdayTextFormat(Qt::Saturday, weekEnd);
    setWeekdayTextFormat(Qt::Sunday, weekEnd);
    // The header's day names as the French abbreviations.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        // The format is read back rather than built anew, so Saturday and Sunday keep the red set
        // above. Qt counts Monday as 1 and the list starts at 0: Sunday, 7, takes index 6, "dim.".
        QTextCharFormat format = weekdayTextFormat(Qt::DayOfWeek(day));
        format.setToolTip(dayNames().at(day - 1));
        setWeekdayTextFormat(Qt::DayOfWeek(day), format);
    }
    // These child names are internal to Qt's calendar. A child that is not found leaves its part
    // of the bar as Qt made it.
    if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setToolTip(QStringLiteral("Mois précédent"));
    if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setToolTip(QStringLiteral("Mois suivant"));
    // The year steps the month calendar has not: two more buttons at the ends of its bar.
    if (QWidget* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        // If the bar has another kind of layout, no year buttons are made and both pointers stay
        // null, so users of them must test first.
        if (auto* layout = qobject_cast<QHBoxLayout*>(bar->layout())) {
            btnPrevYear = new QToolButton(bar);
            btnPrevYear->setObjectName(QStringLiteral("btnPrevYear"));
            btnPrevYear->setAutoRaise(true);
            btnPrevYear->setText(QStringLiteral("«"));
            btnPrevYear->setToolTip(QStringLiteral("Année précédente"));
            // Index 0 puts the button before the previous month arrow; its counterpart is added
            // after the last item of the bar.
            layout->insertWidget(0, btnPrevYear);
            btnNextYear = new QToolButton(bar);
            btnNextYear->setObjectName(QStringLiteral("btnNextYear"));
            btnNextYear->setAutoRaise(true);
            btnNextYear->setText(QStringLiteral("»"));
            btnNextYear->setToolTip(QStringLiteral("Année suivante"));
            layout->addWidget(btnNextYear);
            connect(btnPrevYear, &QToolButton::clicked, this, [this] { showPreviousYear(); });
            connect(btnNextYear, &QToolButton::clicked, this, [this] { showNextYear(); });
        }
    }
    // Qt writes its own month name when the page turns, so the short one is put back each time.
    // The direct call below serves the month shown at the start, for which no signal reaches this
    // connection.
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { showMonthName(); });
    showMonthName();
}

const QStringList& TRUOCalendar::dayNames()
{
    static const QStringList names = {QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."),
                                      QStringLiteral("jeu."), QStringLiteral("ven."), QStringLiteral("sam."),
                                      QStringLiteral("dim.")};
    return names;
}

const QStringList& TRUOCalendar::monthNames()
{
    static const QStringList names = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                                      QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                                      QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                                      QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    return names;
}

// Needs a valid date: an invalid one has day of week 0 and would ask for index -1. A Wednesday,
// day 3, takes index 2, "mer.".
QString TRUOCalendar::todayText(QDate today)
{
    return QStringLiteral("Aujourd'hui ") + dayNames().at(today.dayOfWeek() - 1) + QLatin1Char(' ')
        + today.toString(QStringLiteral("dd.MM.yyyy"));
}

void TRUOCalendar::showMonthName()
{
    // The bar's month button and its menu in the abbreviated names.
    if (auto* button = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) {
        // monthShown counts from 1, the list from 0: March, 3, takes index 2.
        button->setText(monthNames().at(monthShown() - 1));
        if (QMenu* menu = button->menu()) {
            const QList<QAction*> actions = menu->actions();
            // Bounded by both the menu's length and the twelve names, so a menu of another length
            // cannot run past either list.
            for (int index = 0; index < actions.size() && index < 12; ++index)
                actions.at(index)->setText(monthNames().at(index));
        }
    }
}

void TRUOCalendar::clearMarks()
{
    // The tips were copied into the widget's own date formats, so emptying the map alone would
    // leave them on the cells. The map's keys say which days to reset, hence the reset before the
    // clear.
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
        setDateTextFormat(it.key(), QTextCharFormat());
    m_marks.clear();
}

TCalendarMark& TRUOCalendar::mark(QDate date)
{
    // The index operator creates an empty mark for a day that has none. The reference points into
    // the map, so it must not be kept past clearMarks.
    TCalendarMark& found = m_marks[date];
    found.date = date;
    return found;
}

void TRUOCalendar::applyMarks()
{
    for (const TCalendarMark& one : std::as_const(m_marks)) {
        // Starts from the day's present format, so that whatever else is set on it survives the
        // new tip. The colour is not copied here, as paintCell takes it straight from the map.
        QTextCharFormat format = dateTextFormat(one.date);
        format.setToolTip(one.hint);
        setDateTextFormat(one.date, format);
    }
}

// Qt draws the whole cell first and the square goes on top; in the other order the cell's
// background would cover it.
void TRUOCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    QCalendarWidget::paintCell(painter, rect, date);
    const auto found = m_marks.constFind(date);
    if (found == m_marks.cend())
        return;
    // A square in the cell's top right corner, in the mark's colour.
    const int side = qMax(5, qMin(rect.width(), rect.height()) / 4);
    // The side is a quarter of the cell's shorter edge, but at least 5: a 40 by 28 cell gives 7, a
    // 16 by 16 cell gives 5 rather than 4. In a 40 wide cell starting at 0, right() is 39 and the
    // square starts at 39 - 7 - 1 = 31.
    const QRect square(rect.right() - side - 1, rect.top() + 2, side, side);
    // The painter is shared with the cells drawn after this one, so the pen and brush must not
    // leak out.
    painter->save();
    painter->setPen(found->color.darker(140));
    painter->setBrush(found->color);
    painter->drawRect(square);
    painter->restore();
}

TFrmToolCalendar::TFrmToolCalendar(QWidget* parent, db::Database* database) : TRUOFrame(parent)
{
    setObjectName(QStringLiteral("FrmToolCalendar"));
    // Without a given database the frame reads from the run's own.
    const TFormKit kit(this, components(), database ? database : TFormKit::runDatabase());
    // Both queries hang on this one transaction, so the single commit in ShowEvent renews the read
    // for the two of them.
    trCalendar = kit.transaction(QStringLiteral("trCalendar"));
    QEcheances = kit.query(QStringLiteral("QEcheances"), trCalendar);
    QEcheances->setSql(DeadlinesSql);
    QEchJour = kit.query(QStringLiteral("QEchJour"), trCalendar);
    QEchJour->setSql(DayDeadlinesSql);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* header = new QHBoxLayout;
    lbDay = kit.label(this, QStringLiteral("lbDay"), QString());
    QFont big = lbDay->font();
    big.setPointSize(28);
    big.setBold(true);
    lbDay->setFont(big);
    lbDayDetail = kit.label(this, QStringLiteral("lbDayDetail"), QString());
    header->addWidget(lbDay);
    header->addWidget(lbDayDetail, 1);
    layout->addLayout(header);

    Cal = own(new TRUOCalendar(this));
    // Without this policy customContextMenuRequested, connected below, is not emitted.
    Cal->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Cal);
    btnToday = new QToolButton(this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setAutoRaise(true);
    btnToday->setText(TRUOCalendar::todayText(QDate::currentDate()));
    layout->addWidget(btnToday, 0, Qt::AlignHCenter);

    popCalendar = new QMenu(this);
    popCalendar->setObjectName(QStringLiteral("popCalendar"));

    m_lstEvents = own(new ui::GroupedList(this));
    m_lstEvents->setObjectName(QStringLiteral("lstEvents"));
    // The titles must stay in the order of EventColumn, since the items are read and the columns
    // hidden by those numbers.
    m_lstEvents->setColumns({QStringLiteral("Evénement"), QStringLiteral("ID Planning"), QString(),
                             QStringLiteral("votre agenda"), QString(), QStringLiteral("Date début")});
    // Hidden but needed: the double click reads the appointment's number from this column.
    m_lstEvents->setColumnHidden(colIdPlanning, true);
    m_lstEvents->setColumnHidden(colDateDeb, true);
    m_lstEvents->setPreviewColumn(colPreview);
    m_lstEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstEvents->setIconSize(QSize(16, 16));
    m_lstEvents->setColumnWidth(colEvent, 120);
    m_lstEvents->setColumnWidth(colIcon, 24);
    m_lstEvents->setStyleSheet(QStringLiteral("QTreeView::item { min-height: 18px; }"));
    layout->addWidget(m_lstEvents, 1);

    // Qt sends clicked for the mouse and activated for the Enter key or a double click, so both
    // lead to the same method.
    connect(Cal, &QCalendarWidget::clicked, this, [this](QDate date) { CalDaySelect(date); });
    connect(Cal, &QCalendarWidget::activated, this, [this](QDate date) { CalDaySelect(date); });
    connect(Cal, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is filled again at each request, and for a day without deadlines it is not
        // opened at all.
        FillPopCalendar();
        if (!popCalendar->isEmpty())
            popCalendar->popup(Cal->mapToGlobal(pos));
    });
    connect(btnToday, &QToolButton::clicked, this, [this] {
        const QDate today = QDate::currentDate();
        // Setting the date in code emits neither clicked nor activated, hence the explicit call of
        // CalDaySelect at the end.
        Cal->setSelectedDate(today);
        Cal->setCurrentPage(today.year(), today.month());
        CalDaySelect(today);
    });
    connect(m_lstEvents, &ui::GroupedList::itemChosen, this,
            [this](QTreeWidgetItem* item) { lstEventsDblClick(item); });
    ShowHeader();
}

TFrmToolCalendar::~TFrmToolCalendar() = default;

void TFrmToolCalendar::Load()
{
    ApplyAppStyle();
}

// Moves the calendar alone. CalDaySelect hangs on clicked and activated, which these calls do not
// emit, so an open planning window stays where it is.
void TFrmToolCalendar::setCalendarDate(QDate date)
{
    Cal->setSelectedDate(date);
    Cal->setCurrentPage(date.year(), date.month());
}

// The week belongs to the ISO year, the month and year to the date itself: for a Monday 30
// December the text shows December of the old year with "sem. 1".
QString TFrmToolCalendar::dayDetail(QDate date)
{
    return french().toString(date, QStringLiteral("dddd")) + QLatin1Char('\n')
        + french().toString(date, QStringLiteral("MMMM yyyy")) + QStringLiteral(", sem. ")
        + QString::number(date.weekNumber());
}

void TFrmToolCalendar::ShowHeader()
{
    QDate date = Cal->selectedDate();
    if (!date.isValid())
        date = QDate::currentDate();
    lbDay->setText(date.toString(QStringLiteral("dd")));
    lbDayDetail->setText(dayDetail(date));
}

void TFrmToolCalendar::ShowEvent()
{
    // The marks must go before LoadMarks runs, or days whose deadlines were removed since would
    // keep their squares.
    Cal->clearMarks();
    Cal->update();
    // Ends the read of the previous pass, so LoadMarks starts a new one and can see deadlines
    // saved in between.
    if (trCalendar->active())
        trCalendar->commit();
    LoadMarks();
    showEventIcons();
    ShowHeader();
    // The squares are drawn from the map and not through a date format, so a repaint is asked for
    // once the new marks stand.
    Cal->update();
}

// Relies on the query's order by date: rows of one day come together, so comparing with the
// previous row's day is enough to tell a new day from a further deadline.
void TFrmToolCalendar::LoadMarks()
{
    QEcheances->close();
    QEcheances->setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
    QEcheances->open();
    const QDate today = QDate::currentDate();
    db::Field* date = QEcheances->fieldByName(QStringLiteral("DATE_ECH"));
    db::Field* person = QEcheances->fieldByName(QStringLiteral("NOM_INDIV_ECH"));
    db::Field* label = QEcheances->fieldByName(QStringLiteral("LIBELLE_ECH"));
    db::Field* done = QEcheances->fieldByName(QStringLiteral("REALISE_ECH"));
    QDate lastDate;
    for (QEcheances->first(); !QEcheances->eof(); QEcheances->next()) {
        const QDate day = date->asDate();
        // A row without a date has no cell to mark. It must not reach setDateTextFormat either,
        // where a null date clears the formats of all days.
        if (!day.isValid())
            continue;
        const QString text = french().toString(day, QStringLiteral("dd/MM/yyyy")) + QStringLiteral(": ")
            + person->asString() + QStringLiteral(", ") + label->asString();
        TCalendarMark& mark = Cal->mark(day);
        // The first row of a day starts the hint and later ones add a line. Rows 12th A, 12th B,
        // 11th C give the 12th the hint A, line break, B, and the 11th the hint C.
        if (day != lastDate || mark.hint.isEmpty())
            mark.hint = text;
        else
            mark.hint += QStringLiteral("\r\n") + text;
        lastDate = day;
        mark.name = label->asString();
        // A finished deadline takes its colour whatever its date. Otherwise today already counts
        // as due, and tomorrow is still to come.
        if (done->asInteger() != 0)
            mark.color = DoneColor;
        else if (today >= day)
            mark.color = DueColor;
        else
            mark.color = ComingColor;
    }
    QEcheances->close();
    // After the loop, because the hints are complete only then and applyMarks copies them.
    Cal->applyMarks();
}

void TFrmToolCalendar::showEventIcons()
{
    // The list's preview switch shows every column but the preview's again.
    m_lstEvents->setColumnHidden(colIdPlanning, true);
    m_lstEvents->setColumnHidden(colDateDeb, true);
    // The alert pass writes the kind of each appointment as its picture's index.
    for (int g = 0; g < m_lstEvents->groupCount(); ++g) {
        QTreeWidgetItem* group = m_lstEvents->group(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* item = group->child(i);
            bool ok = false;
            const int index = item->text(colIcon).toInt(&ok);
            // Items handled by an earlier pass have an empty text here, which is not a number, so
            // they keep the picture they got then.
            if (!ok)
                continue;
            // Index 1 gives picture 17; an index outside the table, such as -1 or 6, falls back to
            // the entry at 3, picture 30.
            const int image = index >= 0 && index < int(std::size(EventImages)) ? EventImages[index] : EventImages[3];
            item->setIcon(colIcon, ui::MenuImages::instance().icon(image));
            // The text is emptied below so that the number does not show beside the picture; the
            // index stays readable under this role.
            item->setData(colIcon, Qt::UserRole + 7, index);
            item->setText(colIcon, QString());
        }
    }
}

// The main window, its area and a current window may each be missing, and the window may hold
// something other than a planning. In all these cases the planning step is skipped and just this
// panel is refreshed.
void TFrmToolCalendar::CalDaySelect(QDate date)
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    if (auto* planning = active ? dynamic_cast<TPlanningRole*>(active->widget()) : nullptr) {
        planning->SetInactivePlan();
        planning->setPlanDate(date);
        planning->RefreshPlan();
    }
    ShowEvent();
}

void TFrmToolCalendar::FillPopCalendar()
{
    // Comes first because ShowEvent commits the transaction that the day's query is opened in
    // below.
    ShowEvent();
    popCalendar->clear();
    QEchJour->close();
    // The selected day counts, not the one under the pointer.
    QEchJour->setParam(QStringLiteral("DATE_ECH"), Cal->selectedDate());
    QEchJour->setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
    QEchJour->open();
    for (QEchJour->first(); !QEchJour->eof(); QEchJour->next())
        popCalendar->addAction(QEchJour->fieldByName(QStringLiteral("LIBELLE_ECH"))->asString());
    QEchJour->close();
}

void TFrmToolCalendar::lstEventsDblClick(QTreeWidgetItem* item)
{
    // Group lines carry no appointment, so a double click on them does nothing.
    if (!item || ui::GroupedList::isGroup(item))
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->ShowOnPLanning(item->text(colIdPlanning).toInt());
}
