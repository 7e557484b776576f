// The planning's pure rules: the period and the element statement of each
// view, the working hours and what they hide and shade, the advisers' names,
// the item text and the item look.

#include "modules/planning/UPlanningBuild.h"

#include <gtest/gtest.h>

using namespace planning;

// The quotes make blanks at the end visible in a failure message, which matters here because some
// expected item texts end in one, such as the text after "-Prg:" when there is no second
// programme.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// An element belongs to the period if it starts inside it, ends inside it, or starts before and
// ends after it. Without the third line, one that spans the whole period would be lost. The third
// line compares its end with %3, which can be a day earlier than %2.
const QString PeriodLines = QStringLiteral("AND ((DATE_TIME_DEB_PLAN BETWEEN '%1' AND '%2')\n"
                                           "OR (DATE_TIME_FIN_PLAN BETWEEN '%1' AND '%2')\n"
                                           "OR (DATE_TIME_DEB_PLAN <'%1' AND DATE_TIME_FIN_PLAN >'%3'))");

} // namespace

TEST(PlanningBuild, ThePeriodOfEachView)
{
    struct Case {
        PlanView view;
        QDate displayed;
        int days;
        // a and b are the two bounds of the BETWEEN lines and d is the bound of the spanning line,
        // so they fill %1, %2 and %3 in the statement test.
        QDate a, b, d;
    } cases[] = {
        {PlanView::Agenda, {2011, 3, 14}, 1, {2011, 2, 18}, {2011, 4, 12}, {2011, 4, 12}},
        {PlanView::Day, {2011, 3, 14}, 3, {2011, 3, 14}, {2011, 3, 18}, {2011, 3, 17}},
        {PlanView::Week, {2011, 3, 16}, 1, {2011, 3, 14}, {2011, 3, 21}, {2011, 3, 20}},
        {PlanView::Week, {2011, 3, 20}, 1, {2011, 3, 14}, {2011, 3, 21}, {2011, 3, 20}},
        {PlanView::Absences, {2011, 2, 10}, 1, {2011, 2, 1}, {2011, 3, 1}, {2011, 2, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayed.toString(Qt::ISODate).toStdString());
        // In the day view, 3 days from 14 March give b = 14 + 3 + 1 = 18 and d = 17. In the week
        // view, Wednesday 16 and Sunday 20 lead to the same Monday 14, with b the next Monday and
        // d the Sunday. The agenda runs from 24 days before the date to 29 days after it.
        const PlanPeriod period = periodOf(c.view, c.displayed, c.days);
        EXPECT_EQ(period.a, c.a);
        EXPECT_EQ(period.b, c.b);
        EXPECT_EQ(period.d, c.d);
    }
}

TEST(PlanningBuild, TheElementStatementOfEachView)
{
    const QString head = QStringLiteral("select *\nfrom V_GEN_PLANNING\n");
    // Lets through what is not private, plus the current user's own private elements. The two
    // cases with user 1 expect a statement without these lines, since that user sees other
    // people's private elements too.
    const QString privateLines = QStringLiteral("and (PRIVEE_PLAN=0\nor (PRIVEE_PLAN=1 AND NUM_CONS_PLAN=%1))\n");
    const QString order = QStringLiteral("order by DATE_TIME_DEB_PLAN");
    struct Case {
        const char* what;
        // The values are the view, the date, the number of days, the adviser, the group, whether
        // works are shown, and the current user. -1 stands for everyone as adviser and for no
        // group.
        ElementQuery query;
        QString expected;
    } cases[] = {
        {"agenda, everyone, becomes the current user's",
         {PlanView::Agenda, {2011, 3, 14}, 1, -1, -1, true, 2},
         head + "where NUM_CONS_PLAN=2\n" + PeriodLines.arg("18.02.2011", "12.04.2011", "12.04.2011") + "\n"
             + privateLines.arg(2) + order},
        {"day of 3 days, one adviser, user 1",
         {PlanView::Day, {2011, 3, 14}, 3, 3, -1, true, 1},
         head + "where NUM_CONS_PLAN=3\n" + PeriodLines.arg("14.03.2011", "18.03.2011", "17.03.2011") + "\n" + order},
        {"day, everyone of a group",
         {PlanView::Day, {2011, 3, 14}, 1, -1, 3, true, 2},
         head + "where NUM_CONS_PLAN<>-1\n"
             + "AND  NUM_CONS_PLAN in (select NUM_CONS_LIA from LIA_CONS_GRP where NUM_GRP_LIA=3)\n"
             + PeriodLines.arg("14.03.2011", "16.03.2011", "15.03.2011") + "\n" + privateLines.arg(2) + order},
        {"week without the works",
         {PlanView::Week, {2011, 3, 16}, 1, -1, -1, false, 4},
         head + "where NUM_CONS_PLAN<>-1\n" + PeriodLines.arg("14.03.2011", "21.03.2011", "20.03.2011") + "\n"
             + "and NUM_ACTION_PLAN<>920006\n" + privateLines.arg(4) + order},
        {"absences of the month",
         {PlanView::Absences, {2011, 3, 14}, 1, -1, -1, true, 1},
         head + "where NUM_CONS_PLAN<>-1\n" + PeriodLines.arg("01.03.2011", "01.04.2011", "31.03.2011") + "\n"
             + "AND NUM_ACTION_PLAN=920005\n" + order},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole text is compared, so the order of the lines counts: adviser, group, period,
        // action, private, order by. For everyone the first condition is NUM_CONS_PLAN<>-1, which
        // keeps a where in place so that the following lines can start with "and".
        EXPECT_EQ(elementSql(c.query).join(u'\n'), c.expected);
    }
}

TEST(PlanningBuild, WorkingHoursReadTheParametersAndNameEachOneMissing)
{
    QString warning;
    WorkingHours hours = workingHours("08:00", "12:30", "14:00", "18:00", &warning);
    EXPECT_TRUE(warning.isEmpty());
    // The hours are held as fractions of a day, so 08:00 is a third and has to be multiplied by 24
    // to be read as an hour.
    EXPECT_DOUBLE_EQ(hours.amStart * 24, 8);
    EXPECT_DOUBLE_EQ(hours.pmEnd * 24, 18);

    // An empty text and one that is not a time are treated alike: each falls back to its own
    // default, 08:30 and 13:30, while the valid 12:30 is kept. The warning names the two
    // parameters concerned but quotes the full set of defaults, so its 12:00 is not the value in
    // use.
    hours = workingHours("", "12:30", "midi", "18:00", &warning);
    EXPECT_DOUBLE_EQ(hours.amStart * 24, 8.5);
    EXPECT_DOUBLE_EQ(hours.amEnd * 24, 12.5);
    EXPECT_DOUBLE_EQ(hours.pmStart * 24, 13.5);
    EXPECT_TRUE(warning.contains("PLAN_AM_DEBUT, PLAN_PM_DEBUT")) << warning.toStdString();
    EXPECT_TRUE(warning.contains("08:30-12:00, 13:30-17:30"));
}

TEST(PlanningBuild, HiddenHoursActiveAndLunchSlots)
{
    // The warning pointer may be null when the caller does not want the text.
    const WorkingHours demo = workingHours("08:30", "12:00", "13:30", "17:30", nullptr);
    // Hours are hidden whole, so with a start at 08:30 the hour from 8 to 9 stays visible. At the
    // other end 5 hidden hours leave the day open until 19:00, later than the 17:30 end. The rest
    // is 24 - 8 - 5 = 11.
    EXPECT_EQ(hiddenHoursAtStart(demo), 8);
    EXPECT_EQ(hiddenHoursAtEnd(demo), 5);
    EXPECT_EQ(visibleHours(demo), 11);
    // Five or seven whole days of the visible hours.
    EXPECT_EQ(weekLastSlot(demo, false), 54);
    // Slots in the week view are whole hours counted from 0: 7 days of 11 hours make 77 slots, the
    // last being 76. With 12 visible hours, five days end at 5 * 12 - 1 = 59.
    EXPECT_EQ(weekLastSlot(demo, true), 76);
    const WorkingHours twelve = workingHours("08:00", "12:00", "13:30", "18:00", nullptr);
    EXPECT_EQ(visibleHours(twelve), 12);
    EXPECT_EQ(weekLastSlot(twelve, false), 59);
    EXPECT_EQ(weekLastSlot(twelve, true), 83);

    // Here the slots are half-hours counted from midnight: 12:00 is slot 24, and 13:30 would be
    // slot 27, so lunch ends with 26. The second argument is the number of slots to subtract,
    // which is why 10 moves the start to 14.
    const SlotRange lunch = lunchSlots(demo, 0);
    EXPECT_EQ(lunch.first, 24);
    EXPECT_EQ(lunch.last, 26); // three half-hours, 12:00 to 13:30
    EXPECT_EQ(lunchSlots(demo, 10).first, 14);
    const SlotRange active = activeSlots(demo, 0);
    EXPECT_EQ(active.first, 17);
    // Slot 35 is the one that begins at 17:30, so the active range includes the slot of its
    // closing time, whereas the lunch range stops before the slot of its end.
    EXPECT_EQ(active.last, 35);
}

TEST(PlanningBuild, AdvisersNamesPerView)
{
    // Surnames go to capitals whatever was typed, and first names get one capital followed by
    // small letters. Without a first name neither form may leave a trace: no blank or full stop in
    // the day view, no line break in the line view.
    struct Case {
        const char* name;
        const char* firstName;
        const char* day;
        const char* line;
    } cases[] = {
        {"Martin", "claire", "MARTIN C.", "MARTIN\nClaire"},
        {"le breton", "YANN", "LE BRETON Y.", "LE BRETON\nYann"},
        {"Prigent", "", "PRIGENT", "PRIGENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dayViewName(QString::fromUtf8(c.name), QString::fromUtf8(c.firstName)), QString::fromUtf8(c.day));
        EXPECT_EQ(lineViewName(QString::fromUtf8(c.name), QString::fromUtf8(c.firstName)), QString::fromUtf8(c.line));
    }
}

TEST(PlanningBuild, CaptionsAndTheMonthNote)
{
    EXPECT_EQ(weekCaption({2011, 3, 14}), QStringLiteral("Planning de la semaine 11"));
    // 2 January 2011 was a Sunday, and by ISO counting it belongs to week 52 of 2010. Numbering
    // the weeks from 1 January would give a different caption.
    EXPECT_EQ(weekCaption({2011, 1, 2}), QStringLiteral("Planning de la semaine 52"));
    EXPECT_EQ(absenceCaption({2011, 3, 14}), QStringLiteral("Planning des absences : 3/2011"));
    EXPECT_EQ(monthNoteText({2011, 3, 14}), QStringLiteral("Notes de mars 2011:"));
}

// The columns run day by day, with the advisers side by side inside each day: column = day *
// advisers + adviser. With 2 advisers from a Friday, Saturday is day 1 and takes columns 2 and 3,
// and Sunday takes 4 and 5.
TEST(PlanningBuild, WeekEndsAndHolidaysAreColouredColumns)
{
    // Friday 11 March 2011, 3 days of 2 advisers; and Friday to Monday with a holiday Monday.
    EXPECT_EQ(dayOffColumns({2011, 3, 11}, 3, 2, {}), (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(dayOffColumns({2011, 4, 22}, 4, 1, {QDate(2011, 4, 25)}), (QList<int>{1, 2, 3}));
    // Monday to Friday without a holiday: the result is an empty list, whatever the number of
    // advisers.
    EXPECT_TRUE(dayOffColumns({2011, 3, 14}, 5, 3, {}).isEmpty());
}

TEST(PlanningBuild, TheItemText)
{
    EXPECT_EQ(calcTime(QDateTime({2011, 3, 14}, {9, 30}), QDateTime({2011, 3, 14}, {11, 0})),
              QStringLiteral("09:30-11:00"));
    ElementText full;
    // A typed line break has to become a tag, because the item text is markup and a plain newline
    // would not be shown as one.
    full.label = "Visite\nsuite";
    full.personFirstName = "Jean";
    full.personName = "Le Gall";
    full.followUp = "Installation 12";
    full.place = "Rennes";
    full.programme = "Élevage";
    full.action = "Conseil";
    full.task = "Visite";
    full.code = "EL-C-V";
    full.programme2 = "Région";
    // With nothing but a label, the follow-up and place lines are left out, but the bold person
    // line stays with its single blank. Asking for the works adds the Act and Prg lines even when
    // they are empty, and the code then loses its brackets.
    ElementText bare;
    bare.label = "Réunion";
    // Typed angle brackets and ampersands must come out as entities while the tags put in by
    // calcNotes stay tags. Escaping therefore has to be done on the typed parts, before they are
    // joined with the markup.
    ElementText markup;
    markup.label = "a<b>c & d";
    markup.place = "<u>x</u>";
    struct Case {
        const char* what;
        ElementText element;
        bool works;
        QString expected;
    } cases[] = {
        {"everything, with the works", full, true,
         "Visite<br>suite<BR><b>Jean LE GALL</b><br>(<u>Suivi</u>: Installation 12)<br>(<u>Lieu</u>: Rennes)"
         "<br><b>-Act:</b> Élevage/Conseil/Visite (EL-C-V)<br><b>-Prg:</b> Région"},
        {"everything, without the works", full, false,
         "Visite<br>suite<BR><b>Jean LE GALL</b><br>(<u>Suivi</u>: Installation 12)<br>(<u>Lieu</u>: Rennes)"},
        {"no person, no follow-up, no place", bare, false, "Réunion<BR><b> </b>"},
        {"no booking, with the works", bare, true, "Réunion<BR><b> </b><br><b>-Act:</b> <br><b>-Prg:</b> "},
        {"typed markup is shown as typed", markup, false,
         "a&lt;b&gt;c &amp; d<BR><b> </b><br>(<u>Lieu</u>: &lt;u&gt;x&lt;/u&gt;)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(calcNotes(c.element, c.works), c.expected);
    }
}

TEST(PlanningBuild, IconsComeInTheirOrder)
{
    ElementLook all;
    all.timeValidated = true;
    all.inSeries = all.outside = all.isPrivate = all.locked = all.extranet = all.alert = all.synchronised = true;
    all.invitationsSent = 2;
    all.fromInvitation = 7;
    all.reservations = 1;
    all.expenses = 12.5;
    all.onExpenseNote = true;
    // Thirteen settings give twelve icons, because the expenses and the expense note share one:
    // 180, shown below for expenses that are on no note, is absent here. The lists are compared in
    // order, so adding an icon at another place breaks this.
    EXPECT_EQ(elementIcons(all, true), (QList<int>{111, 163, 83, 145, 157, 82, 42, 93, 78, 81, 162, 131}));
    ElementLook some;
    some.expenses = 3;
    some.outside = true;
    EXPECT_EQ(elementIcons(some, true), (QList<int>{112, 83, 180}));
    // The second argument governs the time icon alone: with true it is 111 for validated time and
    // 112 otherwise, and with false it is left out, while the remaining icons stay the same.
    EXPECT_EQ(elementIcons(some, false), (QList<int>{83, 180}));
    EXPECT_TRUE(elementIcons(ElementLook{}, false).isEmpty());
}

TEST(PlanningBuild, TheLookOfEachActionAndTheObservationsColour)
{
    // The observation can hold a colour as a decimal number with red in the lowest byte: 255 is
    // pure red and 16711680, or 0xFF0000, is pure blue. Such a colour also resets the fill, as
    // 920005 shows by going from its grey to PANEL. Text that is not a number is ignored.
    struct Case {
        int action;
        const char* observation;
        QColor caption;
        QColor fillTo;
        bool rounded;
    } cases[] = {
        {920001, "", colours::RDV, colours::PANEL, false},
        {920002, "", colours::FORM, colours::PANEL, false},
        {920003, "", colours::REU, colours::PANEL, false},
        {920004, "", colours::AUTRE, colours::PANEL, false},
        {920005, "", colours::REPOS, QColor(0xDD, 0xDD, 0xDD), false},
        {920006, "", colours::TRV, QColor(0xEA, 0xEA, 0xEA), true},
        {920001, "255", QColor(255, 0, 0), colours::PANEL, false},
        {920005, "16711680", QColor(0, 0, 255), colours::PANEL, false},
        {920001, "rouge", colours::RDV, colours::PANEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " " + c.observation);
        ElementLook element;
        element.action = c.action;
        element.actionObservation = QString::fromLatin1(c.observation);
        element.adviser = 2;
        ui::PlannerItem item;
        // The viewer is adviser 2 himself, so the rules on other people's elements stay out of the
        // way and the item must not be fixed.
        decorateElement(element, {2, {}, false}, item);
        EXPECT_EQ(item.look.captionFrom, c.caption);
        EXPECT_EQ(item.look.fillTo, c.fillTo);
        EXPECT_EQ(item.look.shape == ui::PlannerItemShape::Rounded, c.rounded);
        EXPECT_FALSE(item.fixed);
    }
}

TEST(PlanningBuild, WhoSeesMovesAndReadsWhoseElements)
{
    struct Case {
        const char* what;
        int currentUser;
        // Holds the advisers who have authorised the current user. The element always belongs to
        // adviser 2 in this test, so {2} means that its owner has agreed and an empty set that he
        // has not.
        QSet<int> authorising;
        bool isPrivate;
        bool locked;
        bool visible;
        bool italic;
        bool fixed;
    } cases[] = {
        {"own private element", 2, {}, true, false, true, false, false},
        {"another's private element", 3, {}, true, false, false, true, true},
        {"user 1 sees and moves every element", 1, {}, true, true, true, false, false},
        {"an adviser who has not authorised", 3, {}, false, false, true, true, true},
        {"an adviser who authorised", 3, {2}, false, false, true, false, false},
        {"his locked element, authorised", 3, {2}, false, true, true, false, true},
        {"own locked element", 2, {}, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementLook element;
        element.action = 920001;
        element.adviser = 2;
        element.isPrivate = c.isPrivate;
        element.locked = c.locked;
        ui::PlannerItem item;
        // Authorisation lifts both the italic caption and the fixing, but a lock fixes the item
        // again for anyone except its owner and user 1. A private element of someone else is
        // hidden, and is still marked italic and fixed as well.
        decorateElement(element, {c.currentUser, c.authorising, false}, item);
        EXPECT_EQ(item.visible, c.visible);
        EXPECT_EQ(item.look.italicCaption, c.italic);
        EXPECT_EQ(item.fixed, c.fixed);
    }
}
