// SMTP sends against a loopback server: the message with its subject, text
// and attachment as the server kept it, a refused log-in without the
// password in the error, header injection refused before anything is sent,
// and a cancel that stops the send.

#include "loopback_server.h"

#include "platform/net/net_error.h"
#include "platform/net/smtp_client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

const QString smtpUser = QStringLiteral("conseil");
const QString smtpPassword = QStringLiteral("S3cret-mail!");

net::MailMessage sampleMessage()
{
    net::MailMessage mail;
    mail.from = QStringLiteral("etats@chambre-agri.fr");
    // The blanks and the empty entry after the last semicolon must vanish: two recipients remain,
    // as the envelope check in the first test shows.
    mail.to = net::SmtpClient::splitAddresses(QStringLiteral("claire.martin@exemple.fr; yann@exemple.fr ;"));
    mail.subject = QStringLiteral("Relevé des prestations — décembre");
    mail.text = QStringLiteral("Bonjour,\nvoici le relevé.\n");
    // The length is given because the data is binary. The literal has 25 characters, so 26 takes
    // in its closing zero byte, and the attachment must keep that byte too.
    mail.attachments.push_back({QStringLiteral("Relevé.pdf"), QStringLiteral("application/pdf"),
                                QByteArray("%PDF-1.4\n\x01\x02 binary \r\n end", 26)});
    return mail;
}

// One server and one mail folder serve the whole suite, so messages pile up from test to test.
// Tests therefore compare the number of kept messages before and after, not with a fixed count.
class SmtpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = std::make_unique<QTemporaryDir>();
        // The interpreter must be able to import aiosmtpd. Without it no server is made and SetUp
        // skips the tests.
        const QString python = LoopbackServer::findPython("aiosmtpd");
        if (!python.isEmpty())
            server =
                std::make_unique<LoopbackServer>(python, QStringList{"smtp", root->path(), smtpUser, smtpPassword});
    }
    static void TearDownTestSuite()
    {
        // The server is stopped before the folder it writes to is removed.
        server.reset();
        root.reset();
    }
    void SetUp() override
    {
        if (!server || !server->started())
            GTEST_SKIP() << "no SMTP server (python3-aiosmtpd) on loopback";
    }
    // Uses the running server's port, so it may be called only after SetUp has let the test
    // through. The default password is the right one; a test passes another to be refused.
    static net::SmtpSettings settings(const QString& password = smtpPassword)
    {
        net::SmtpSettings result;
        result.host = QStringLiteral("127.0.0.1");
        result.port = server->port();
        result.user = smtpUser;
        result.password = password;
        return result;
    }
    // The server stores each accepted message as one .eml file.
    static int messagesKept() { return int(QDir(root->path()).entryList({"*.eml"}).size()); }

    static std::unique_ptr<QTemporaryDir> root;
    static std::unique_ptr<LoopbackServer> server;
};

std::unique_ptr<QTemporaryDir> SmtpClientTest::root;
std::unique_ptr<LoopbackServer> SmtpClientTest::server;

TEST_F(SmtpClientTest, TheMessageArrivesWithItsSubjectTextAndAttachment)
{
    const int before = messagesKept();
    net::SmtpClient(settings()).send(sampleMessage());
    ASSERT_EQ(messagesKept(), before + 1);
    // Files are numbered from 0 with four digits, so the count before the send is the name of the
    // new message: with 2 messages kept, the next is 0002.
    const QString base = QDir(root->path()).filePath(QStringLiteral("%1").arg(before, 4, 10, QLatin1Char('0')));
    QFile recipients(base + ".rcpt");
    ASSERT_TRUE(recipients.open(QIODevice::ReadOnly));
    // The recipients come from the envelope, which the server keeps apart from the message
    // headers.
    EXPECT_EQ(recipients.readAll(), QByteArray("claire.martin@exemple.fr\nyann@exemple.fr"));
    QFile kept(base + ".eml");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray mail = kept.readAll();
    // The subject is 37 bytes in UTF-8, which makes 52 base64 characters and an encoded word of
    // 64. That is below the 75 allowed, so it stands in one piece and can be searched as such.
    EXPECT_TRUE(
        mail.contains("Subject: =?UTF-8?B?" + QStringLiteral("Relevé des prestations — décembre").toUtf8().toBase64()));
    // The text takes 36 base64 characters, too few for a line break inside them, so a plain search
    // finds it. The same holds for the attachment.
    EXPECT_TRUE(mail.contains(QStringLiteral("Bonjour,\nvoici le relevé.\n").toUtf8().toBase64()));
    EXPECT_TRUE(mail.contains("Content-Type: application/pdf"));
    EXPECT_TRUE(mail.contains(QByteArray("%PDF-1.4\n\x01\x02 binary \r\n end", 26).toBase64()));
}

TEST_F(SmtpClientTest, ARefusedLogInNamesTheServerWithoutThePassword)
{
    const QString wrong = QStringLiteral("mauvais-Secret-42");
    try {
        net::SmtpClient(settings(wrong)).send(sampleMessage());
        FAIL() << "sent with a wrong password";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Login);
        // The server is named with its port, so that a user with several accounts can tell which
        // one refused.
        EXPECT_TRUE(error.message().contains(QStringLiteral("127.0.0.1:%1").arg(server->port())))
            << error.message().toStdString();
        // Neither the password that was tried nor the right one may show in the error.
        EXPECT_FALSE(error.message().contains(wrong));
        EXPECT_FALSE(error.message().contains(smtpPassword));
    }
}

TEST_F(SmtpClientTest, ALineBreakInAnAddressOrTheSubjectIsRefusedBeforeSending)
{
    const int before = messagesKept();
    // Puts the line break in turn into the recipient, the subject, the sender and the attachment's
    // file name. The subject uses a lone line feed and the others a carriage return with it, so
    // both forms must be refused.
    for (int field = 0; field < 4; ++field) {
        net::MailMessage mail = sampleMessage();
        const QString injected = QStringLiteral("x@exemple.fr\r\nBcc: victime@exemple.fr");
        if (field == 0)
            mail.to = {injected};
        else if (field == 1)
            mail.subject = QStringLiteral("Relevé\nBcc: victime@exemple.fr");
        else if (field == 2)
            mail.from = injected;
        else
            mail.attachments.front().fileName = QStringLiteral("a\r\n.pdf");
        // A new client and message for each round keep one refusal from hiding the next; the
        // number printed on failure tells which field got through.
        EXPECT_THROW(net::SmtpClient(settings()).send(mail), net::NetError) << field;
    }
    EXPECT_EQ(messagesKept(), before);
}

// The header lines of a composed message, unfolded back into one line each.
QMap<QByteArray, QByteArray> headersOf(const QByteArray& mail, QList<QByteArray>* physicalLines = nullptr)
{
    // The first empty line ends the message's own headers, so those of the text and attachment
    // parts are left out.
    const QByteArray head = mail.left(mail.indexOf("\r\n\r\n"));
    QMap<QByteArray, QByteArray> headers;
    QByteArray last;
    for (const QByteArray& line : head.split('\n')) {
        // Splitting at the line feed leaves the carriage return at the end of each line; it is
        // dropped here.
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        if (physicalLines)
            *physicalLines << bare;
        // The leading blank is kept when a folded line is joined, so "Subject: A" followed by " B"
        // gives "A B" and the words can later be split at the blank.
        if (bare.startsWith(' ') && !last.isEmpty()) {
            headers[last] += bare; // folded: the line goes on
            continue;
        }
        const qsizetype colon = bare.indexOf(':');
        last = bare.left(colon);
        // Skips the colon and the blank after it. A header that occurs twice keeps its last value.
        headers[last] = bare.mid(colon + 2);
    }
    return headers;
}

// What a reader of the encoded words gets back (the blanks between words go).
QString decodedWords(const QByteArray& value)
{
    QByteArray bytes;
    for (const QByteArray& word : value.split(' ')) {
        // A single part that is not an encoded word makes the whole value count as plain text,
        // which is how an ASCII subject comes back unchanged.
        if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?="))
            return QString::fromUtf8(value);
        // The prefix "=?UTF-8?B?" has 10 characters and the closing "?=" has 2, so the base64 text
        // is the word's size less 12.
        bytes += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

TEST(SmtpClient, TheDateCarriesANumericZone)
{
    const QDate winter(2026, 1, 15);
    const QDate summer(2026, 7, 14);
    // The cases cover winter and summer time in one zone, zero offset, and offsets with minutes on
    // both sides of zero. Minus 3 h 30 must read -0330: the sign belongs to the hours and the
    // minutes together.
    const struct {
        QDateTime date;
        const char* expected;
    } cases[] = {
        {QDateTime(winter, QTime(9, 5, 7), QTimeZone("Europe/Paris")), "Thu, 15 Jan 2026 09:05:07 +0100"},
        {QDateTime(summer, QTime(18, 0), QTimeZone("Europe/Paris")), "Tue, 14 Jul 2026 18:00:00 +0200"},
        {QDateTime(winter, QTime(23, 59, 59), QTimeZone(0)), "Thu, 15 Jan 2026 23:59:59 +0000"},
        {QDateTime(summer, QTime(6, 30), QTimeZone(-(3 * 3600 + 30 * 60))), "Tue, 14 Jul 2026 06:30:00 -0330"},
        {QDateTime(summer, QTime(6, 30), QTimeZone(5 * 3600 + 45 * 60)), "Tue, 14 Jul 2026 06:30:00 +0545"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expected);
        // Composing needs no server, so these tests use the plain TEST form and run even where the
        // fixture skips.
        EXPECT_EQ(headersOf(net::SmtpClient::compose(sampleMessage(), test.date)).value("Date"),
                  QByteArray(test.expected));
    }
}

TEST(SmtpClient, LongSubjectsAreFoldedIntoShortEncodedWords)
{
    const QString french =
        QStringLiteral("Relevé des prestations de conseil en agronomie réalisées pour l'exploitation "
                       "du Gaec des Épis d'Or — décembre, février et mars : à régler avant l'été");
    // Mixes characters of two and four bytes in UTF-8, so a cut at a fixed number of bytes would
    // easily fall inside one.
    const QString emoji =
        QStringLiteral("Récolte ") + QString(12, QChar(0x00E9)) + QString::fromUtf8("🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾🌾");
    // A minimum of 0 marks a subject that must not be encoded at all.
    const struct {
        QString subject;
        int minimumWords;
    } cases[] = {
        {QStringLiteral("Relevé"), 1},
        {french, 4},
        {emoji, 2},
        {QStringLiteral("Plain ASCII subject of a fair length, kept as it stands without any encoding at all"), 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.subject.toStdString());
        net::MailMessage message = sampleMessage();
        message.subject = test.subject;
        QList<QByteArray> lines;
        const QByteArray subject =
            headersOf(net::SmtpClient::compose(message, QDateTime::currentDateTime()), &lines).value("Subject");
        // Joining the decoded words must give back the very subject, whatever way it was cut.
        EXPECT_EQ(decodedWords(subject), test.subject);
        const QList<QByteArray> words = subject.split(' ');
        if (test.minimumWords == 0) {
            EXPECT_EQ(subject, test.subject.toUtf8());
            continue;
        }
        EXPECT_GE(words.size(), test.minimumWords);
        for (const QByteArray& word : words) {
            // With 12 characters of framing, 63 remain for base64: 15 full groups of four, or 45
            // bytes of text at most in one word.
            EXPECT_LE(word.size(), 75) << word.toStdString();
            // Every word holds whole characters.
            const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
            // A character cut in two would decode to a replacement character, and encoding that
            // again would give other bytes.
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
            EXPECT_FALSE(QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));
        }
        // 998 characters is the longest line the mail format allows, without its line ending.
        // Every header line is checked, not only the subject.
        for (const QByteArray& line : lines)
            EXPECT_LE(line.size(), 998);
        const qsizetype subjectLines = std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
            return line.startsWith("Subject:") || line.startsWith(" =?");
        });
        // One encoded word on each line: fewer lines would mean that two words share one.
        EXPECT_EQ(subjectLines, words.size());
    }
}

TEST(SmtpClient, CancelStopsASendTheServerDoesNotAnswer)
{
    const QString python = LoopbackServer::findPython("socket");
    LoopbackServer silent(python, {"silent"});
    // Comes before the thread is started, because a failed ASSERT returns at once and a thread
    // still to be joined would end the program.
    ASSERT_TRUE(silent.started());
    net::SmtpSettings target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = silent.port();
    net::SmtpClient client(target);
    // The send blocks this thread, so the cancel has to come from another one. The delay gives the
    // send time to connect and wait for the greeting that never comes.
    std::thread canceller([&client] {
        QThread::msleep(300);
        client.cancel();
    });
    try {
        client.send(sampleMessage());
        // ADD_FAILURE carries on where FAIL would return and skip the join below; destroying a
        // thread that was not joined ends the whole test program.
        ADD_FAILURE() << "a silent server accepted the message";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Cancelled) << error.message().toStdString();
    }
    // The thread uses the client by reference, so it must be finished before the client is
    // destroyed.
    canceller.join();
}

} // namespace
