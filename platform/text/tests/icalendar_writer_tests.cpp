// The iCalendar writer: the file's frame, floating times, the escaping and
// folding of texts, and each event read back by libical as it was written.

#include "platform/text/icalendar_writer.h"

#include <gtest/gtest.h>

namespace {

// A fixed UTC time passed to the writer keeps the output the same from run to run, and lets the
// test compare DTSTAMP exactly.
const QDateTime Stamp(QDate(2011, 3, 1), QTime(12, 0), Qt::UTC);

// The times carry no zone, so they are local to Qt and are expected in the file without one. Only
// the texts and the uid differ between events.
text::CalendarEvent event(const QString& uid, const QString& summary, const QString& description)
{
    return {QDateTime(QDate(2011, 3, 14), QTime(9, 0)), QDateTime(QDate(2011, 3, 14), QTime(10, 30)), summary,
            description, uid};
}

// Cuts the raw file at its line ends without joining folded lines, so that the length of each
// physical line can be measured. CR is dropped because the limit does not count the line end.
QList<QByteArray> lines(const QByteArray& file)
{
    QList<QByteArray> result = file.split('\n');
    for (QByteArray& line : result)
        if (line.endsWith('\r'))
            line.chop(1);
    return result;
}

} // namespace

TEST(ICalendarWriterTest, ACalendarWithoutEventsIsStillACalendar)
{
    text::ICalendarWriter writer;
    const QByteArray file = writer.toByteArray(Stamp);
    EXPECT_TRUE(file.startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(file.contains("\r\nVERSION:2.0\r\n"));
    EXPECT_TRUE(file.contains(QByteArray("\r\nPRODID:") + text::ICalendarWriter::ProductId + "\r\n"));
    EXPECT_FALSE(file.contains("VEVENT"));
    // Starts as false so that parse has to set it. The flag is what tells an empty calendar from a
    // text that is no calendar, since both give an empty list.
    bool valid = false;
    EXPECT_TRUE(text::ICalendarWriter::parse(file, &valid).empty());
    EXPECT_TRUE(valid);
}

TEST(ICalendarWriterTest, TextsComeBackAsWrittenThroughEscapesAndFolds)
{
    // 132 characters, 144 with "DESCRIPTION:" in front, which forces at least one fold. The fold
    // cuts the text in the file, so its case gives no expected bytes and relies on the reading
    // back.
    const QString longText = QStringLiteral("Lieu :") + QString(120, QLatin1Char('x')) + QStringLiteral(" ferme");
    struct Case {
        QString summary;
        QString description;
        QByteArray written; // what the file holds for the description
    } cases[] = {
        {QStringLiteral("Rendez-vous : Reunion"), QString(), {}}, // written without a description
        {QStringLiteral("a, b; c"), QStringLiteral("un\\deux"), "DESCRIPTION:un\\\\deux"},
        {QStringLiteral("Visite"), QStringLiteral("Observations : x\nAbsence : RTT\n"),
         "DESCRIPTION:Observations : x\\nAbsence : RTT\\n"},
        {QStringLiteral("Réunion été"), longText, {}},
    };
    text::ICalendarWriter writer;
    int number = 0;
    for (const Case& c : cases)
        writer.addEvent(event(QStringLiteral("plan-%1@base").arg(++number), c.summary, c.description));
    const QByteArray file = writer.toByteArray(Stamp);
    // The limit is 75 bytes, not characters: an é takes two in UTF-8.
    for (const QByteArray& line : lines(file))
        EXPECT_LE(line.size(), 75) << line.constData();
    EXPECT_TRUE(file.contains("SUMMARY:a\\, b\\; c"));
    // Four events but three descriptions, as an empty one leaves no property behind.
    EXPECT_EQ(file.count("DESCRIPTION:"), 3);
    EXPECT_TRUE(file.contains("DTSTART:20110314T090000\r\n")); // floating: neither zone nor Z
    EXPECT_TRUE(file.contains("DTEND:20110314T103000\r\n"));
    EXPECT_TRUE(file.contains("DTSTAMP:20110301T120000Z\r\n"));
    for (const Case& c : cases)
        if (!c.written.isEmpty())
            EXPECT_TRUE(file.contains(c.written + "\r\n")) << c.written.constData();

    bool valid = false;
    const auto events = text::ICalendarWriter::parse(file, &valid);
    ASSERT_TRUE(valid);
    // ASSERT stops the test here, because the loop uses the index of each event to reach into the
    // cases.
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].summary, cases[i].summary);
        EXPECT_EQ(events[i].description, cases[i].description);
        // The uids were numbered from 1 when the events were added, hence i + 1.
        EXPECT_EQ(events[i].uid, QStringLiteral("plan-%1@base").arg(i + 1));
        EXPECT_EQ(events[i].start, QDateTime(QDate(2011, 3, 14), QTime(9, 0)));
        EXPECT_EQ(events[i].end, QDateTime(QDate(2011, 3, 14), QTime(10, 30)));
    }
}

TEST(ICalendarWriterTest, WhatIsNotACalendarReadsAsInvalid)
{
    // Starts as true so that parse must clear it. A vCard shares the BEGIN and END syntax, so
    // well-formed lines are not enough to pass.
    bool valid = true;
    EXPECT_TRUE(text::ICalendarWriter::parse("BEGIN:VCARD\r\nEND:VCARD\r\n", &valid).empty());
    EXPECT_FALSE(valid);
}
