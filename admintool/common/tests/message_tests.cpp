/*
 * Exercises the message texts from their English defaults through language files and placeholder
 * formatting to the dialog functions that show them. The message table, the captions and the
 * installed box service are shared by the whole process, so the fixture resets them around each of
 * its tests. Dialog calls end in a recording service, which keeps what it was asked and gives a
 * prepared answer. Tests of pure formatting and of the language file format need none of that
 * state and run without the fixture.
 */
#include "admintool/common/language_file.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wyn;

namespace {

// Records what the tool asked and answers as the test says.
class RecordingMessageBoxes : public MessageBoxes {
public:
    // One entry per box, in call order. Tests compare the caption here because it is resolved
    // before the service is called: an empty caption has already become the one of its kind.
    struct Shown {
        Kind kind;
        QString message;
        QString caption;
    };
    QList<Shown> shown;
    // Returned by both confirm and inputQuery, so setting it to false plays No in the one and
    // Cancel in the other.
    bool answer = true;

    bool confirm(const QString& message, const QString& caption) override
    {
        shown.append({Kind::Confirmation, message, caption});
        return answer;
    }
    void show(Kind kind, const QString& message, const QString& caption) override
    {
        shown.append({kind, message, caption});
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& text) override
    {
        // The text offered must be saved before the assignment below overwrites it. That
        // assignment happens even when answer is false, so a caller that passes its own variable
        // straight through would see it changed on Cancel.
        offered.append(text);
        // An input box is logged as a Confirmation with its prompt as the message, so a test tells
        // it from a real confirmation by the extra entry in offered.
        shown.append({Kind::Confirmation, prompt, caption});
        text = typed;
        return answer;
    }
    QStringList offered;
    QString typed;
};

// A service of an earlier kind, which knows no input box.
class BoxesWithoutInput : public MessageBoxes {
public:
    // inputQuery is deliberately not overridden: this class compiles only as long as the base
    // class supplies a default for it, and that default is what the test of a missing input box
    // reaches.
    bool confirm(const QString&, const QString&) override { return true; }
    void show(Kind, const QString&, const QString&) override {}
};

class MessageTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another test in the same process may have applied a language, so texts and captions go
        // back to their defaults before the recording service is installed.
        MessageTable::instance().reset();
        MessageBoxes::resetCaptions();
        MessageBoxes::install(&boxes);
    }
    void TearDown() override
    {
        // The service is installed by address and boxes dies with the fixture, so it has to be
        // taken out here or later dialogs would call a destroyed object.
        MessageBoxes::install(nullptr);
        MessageTable::instance().reset();
        MessageBoxes::resetCaptions();
    }
    RecordingMessageBoxes boxes;
};

// Fixed separators keep the expected texts independent of the regional settings of the machine
// that runs the tests.
LocaleFormat pointLocale()
{
    LocaleFormat format;
    format.decimalSeparator = u'.';
    format.thousandSeparator = u',';
    return format;
}

// Arguments that fit the placeholders of a text: 7 for integers, "x" for texts, 1234.5 for floats.
QVariantList sampleArguments(const QString& text)
{
    QVariantList arguments;
    // The %% alternative comes first so that an escaped percent sign is consumed whole and
    // captures nothing; otherwise the second sign of "%%d" could start a placeholder. For "%d of
    // %s, 5 %%" the loop yields 7 and "x", and the empty capture of %% adds no argument.
    static const QRegularExpression placeholder(QStringLiteral("%%|%[-0-9.]*([dsfnux])"));
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QString type = it.next().captured(1);
        if (type == QStringLiteral("d") || type == QStringLiteral("u") || type == QStringLiteral("x"))
            arguments.append(7);
        else if (type == QStringLiteral("s"))
            arguments.append(QStringLiteral("x"));
        else if (!type.isEmpty())
            arguments.append(1234.5);
    }
    return arguments;
}

} // namespace

TEST_F(MessageTableTest, HoldsThe284KeysWithTheirEnglishDefaults)
{
    const QStringList keys = MessageTable::instance().keys();
    // More keys may follow, but the first 284 keep their places: index 283 must still be
    // lc_WrongPwd. The assertion is fatal, so at(283) is not reached with a shorter list.
    ASSERT_GE(keys.size(), 284);
    EXPECT_EQ(keys.first(), QStringLiteral("lc_Action"));
    EXPECT_EQ(keys.at(283), QStringLiteral("lc_WrongPwd"));
    // The cases mix texts that follow from the key, such as "Data Files", with others that do not:
    // lc_Dependencies reads "Precedents", lc_FieldType stays one word, and lc_Value1 drops its
    // digit.
    const std::pair<const char*, const char*> cases[] = {
        {"lc_ComputedBy", "Computed By"},
        {"lc_DataFiles", "Data Files"},
        {"lc_UDFs", "UDFs"},
        {"lc_ID", "ID"},
        {"lc_ServerVersionInfo", "Server Version Info"},
        {"lc_GetRecordCount", "Get Record Count"},
        {"lc_Action", "Action:"},
        {"lc_Dependencies", "Precedents"},
        {"lc_FieldType", "FieldType"},
        {"lc_TranExpl", "(if you say \"No\", transaction stays active.)"},
        {"lc_Empty", "<empty>"},
        {"lc_Value1", "Value"},
        {"lc_NotCompatible2", "Wyn Query is compatible only with Interbase 6.x and higher databases."},
    };
    for (const auto& [key, english] : cases)
        EXPECT_EQ(lc(key), QString::fromUtf8(english)) << key;
}

TEST_F(MessageTableTest, EveryTextFormatsWithItsPlaceholders)
{
    for (const QString& key : MessageTable::instance().keys()) {
        const QString text = MessageTable::instance().text(key);
        QString formatted;
        ASSERT_NO_THROW(formatted = MessageFormat::format(text, sampleArguments(text), pointLocale()))
            << key.toStdString();
        // Looks for a placeholder left unfilled. The pattern allows no blank after the percent
        // sign, so a finished text such as "50 % done" does not count as one.
        EXPECT_FALSE(formatted.contains(QRegularExpression(QStringLiteral("%[-0-9.]*[dsfnux]")))) << key.toStdString();
    }
    // Rounding and grouping are pinned with real values: 42.25 is an exact tie and goes up to
    // 42.3, 0.004 becomes 0.00, and 2097152 is grouped as 2,097,152. Values for grouped numbers
    // are given as doubles, counts for plain integers as int.
    const std::tuple<const char*, QVariantList, const char*> cases[] = {
        {"lc_BLOBTitle", {QStringLiteral("DOC")}, "BLOB Editor - [DOC]"},
        {"lc_CompressFinish", {42.25, 1.5}, "Compressing finished - 42.3 %: 1.50 s"},
        {"lc_CompressCommit", {10, 20, 50}, "10 (20) records processed - commiting changes - 50 % done"},
        {"lc_RecCount", {1234567.0}, "Record Count: 1,234,567"},
        {"lc_Size", {2097152.0, 2.0}, "Allocated size: 2,097,152 B (2 MB)"},
        {"lc_Client",
         {QStringLiteral("Firebird"), QStringLiteral("3.0"), QStringLiteral("x")},
         "Client: Firebird 3.0 (x)"},
        {"lc_ODS", {12, 0}, "ODS Version: 12.0"},
        {"lc_EditStatus", {1, 2, 3, 4, 5}, "Line: 1:  Col: 2  Char: 3  Lines: 4  Selected: 5"},
        {"lc_TimeStat", {0.004, 12.345}, "Exec time: 0.00 s / Fetch time: 12.35 s"},
    };
    for (const auto& [key, arguments, expected] : cases)
        EXPECT_EQ(MessageFormat::format(lc(key), arguments, pointLocale()), QString::fromUtf8(expected)) << key;
}

TEST(MessageFormat, UsesTheSeparatorsItIsGiven)
{
    LocaleFormat french;
    french.decimalSeparator = u',';
    french.thousandSeparator = u' ';
    // Seven arguments serve eight items, since %% takes none. Several results are easy to break:
    // -0.004 loses its sign when it rounds to 0,00, a precision of zero still prints the integer
    // 0, where C's printf would print nothing, and hexadecimal digits are upper case, so 255 gives
    // FF.
    EXPECT_EQ(MessageFormat::format(QStringLiteral("%1.0n|%1.2f|%2.2d|%.0d|%-4s|%5s|%x|%%"),
                                    {1234567.4, -0.004, 5, 0, QStringLiteral("ab"), QStringLiteral("cd"), 255}, french),
              QStringLiteral("1 234 567|0,00|05|0|ab  |   cd|FF|%"));
    // A missing argument, a text for an integer and an integer for a text all raise WynError. No
    // conversion is attempted between the two kinds.
    EXPECT_THROW(MessageFormat::format(QStringLiteral("%d"), {}), WynError);
    EXPECT_THROW(MessageFormat::format(QStringLiteral("%d"), {QStringLiteral("x")}), WynError);
    EXPECT_THROW(MessageFormat::format(QStringLiteral("%s"), {3}), WynError);
}

TEST_F(MessageTableTest, ALanguageKeepsThePreviousTextOfKeysItLacks)
{
    // The bytes C3 A4 are the UTF-8 form of ä. The t that follows is no hexadecimal digit, so the
    // escape ends where it should.
    LanguageFile german = LanguageFile::parse(
        QByteArrayLiteral("@code=de\n@name=Deutsch\nlc_Commit=Festschreiben\nlc_Confirmation=Best\xC3\xA4tigung\n"));
    // The doubled backslashes put the characters \r\n into the file as written escapes, and
    // parsing turns them into a real line break. The line starting with # is skipped.
    LanguageFile french = LanguageFile::parse(
        QByteArrayLiteral("# partial\n@code=fr\nlc_Rollback=Annuler\nlc_Warning=Attention\\r\\n!\n"));
    // Parsing alone leaves the table untouched; texts change only through ApplyLanguage.
    EXPECT_EQ(lc("lc_Commit"), QStringLiteral("Commit"));
    ApplyLanguage(german);
    EXPECT_EQ(lc("lc_Commit"), QStringLiteral("Festschreiben"));
    ApplyLanguage(french);
    // French has no lc_Commit, so the German text applied before it remains. The table is
    // overlaid, not reset, which makes the result depend on the order in which languages are
    // applied.
    EXPECT_EQ(lc("lc_Commit"), QStringLiteral("Festschreiben"));
    EXPECT_EQ(lc("lc_Rollback"), QStringLiteral("Annuler"));
    EXPECT_EQ(lc("lc_Warning"), QStringLiteral("Attention\r\n!"));
    EXPECT_EQ(french.code(), QStringLiteral("fr"));
    EXPECT_EQ(german.name(), QStringLiteral("Deutsch"));

    EXPECT_TRUE(ConfirmDlg(QStringLiteral("Save changes?")));
    WarningDlg(QStringLiteral("w"));
    ErrorDlg(QStringLiteral("e"), QStringLiteral("Own caption"));
    ASSERT_EQ(boxes.shown.size(), 3);
    // Captions follow the same overlay: the confirmation caption still comes from the German file
    // and the warning caption from the French one, while a caption given by the caller wins over
    // both.
    EXPECT_EQ(boxes.shown.at(0).caption, QString::fromUtf8("Bestätigung"));
    EXPECT_EQ(boxes.shown.at(1).caption, QStringLiteral("Attention\r\n!"));
    EXPECT_EQ(boxes.shown.at(2).caption, QStringLiteral("Own caption"));
    EXPECT_EQ(boxes.shown.at(2).kind, MessageBoxes::Kind::Error);
}

TEST_F(MessageTableTest, EmptyCaptionsTakeTheKindsCaption)
{
    boxes.answer = false;
    EXPECT_FALSE(ConfirmDlg(QStringLiteral("q")));
    InfoDlg(QStringLiteral("i"));
    ASSERT_EQ(boxes.shown.size(), 2);
    // The fixture has reset the captions, so the English defaults show up here whatever language
    // an earlier test applied.
    EXPECT_EQ(boxes.shown.at(0).caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(boxes.shown.at(1).caption, QStringLiteral("Information"));
    EXPECT_EQ(boxes.shown.at(1).kind, MessageBoxes::Kind::Information);
}

TEST_F(MessageTableTest, TheInputBoxChangesTheTextOnlyOnOk)
{
    boxes.typed = QStringLiteral("Snippet");
    QString text = QStringLiteral("old");
    EXPECT_TRUE(InputQueryDlg(QStringLiteral("New code"), QStringLiteral("Title"), text));
    EXPECT_EQ(text, QStringLiteral("Snippet"));
    ASSERT_EQ(boxes.offered, QStringList{QStringLiteral("old")});
    EXPECT_EQ(boxes.shown.at(0).caption, QStringLiteral("New code"));
    EXPECT_EQ(boxes.shown.at(0).message, QStringLiteral("Title"));

    // The recording box writes "discarded" into the text it receives and then answers false. The
    // variable must still hold "Snippet", so InputQueryDlg may hand a result over only after a
    // positive answer.
    boxes.answer = false;
    boxes.typed = QStringLiteral("discarded");
    EXPECT_FALSE(InputQueryDlg(QStringLiteral("Edit"), QStringLiteral("Title"), text));
    EXPECT_EQ(text, QStringLiteral("Snippet"));
}

TEST_F(MessageTableTest, AServiceWithoutAnInputBoxAnswersCancel)
{
    BoxesWithoutInput service;
    MessageBoxes::install(&service);
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(InputQueryDlg(QStringLiteral("New code"), QStringLiteral("Title"), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    // The local service is destroyed when this body ends, before TearDown runs, so the fixture's
    // own service is put back while the pointer is still valid.
    MessageBoxes::install(&boxes);
}

TEST(LanguageFile, RoundTripsItsTexts)
{
    LanguageFile language;
    language.setCode(QStringLiteral("cs"));
    language.setName(QString::fromUtf8("Čeština"));
    // The text holds a line break, a backslash and a letter outside ASCII. An entry occupies one
    // line of the file, so an unescaped break would cut it short, and an unescaped backslash could
    // be read back as the start of an escape.
    language.setText(QStringLiteral("lc_Error"), QString::fromUtf8("Chyba\r\n\\ ž"));
    const LanguageFile read = LanguageFile::parse(language.toBytes());
    EXPECT_EQ(read.code(), QStringLiteral("cs"));
    EXPECT_EQ(read.name(), QString::fromUtf8("Čeština"));
    EXPECT_EQ(read.translate(QStringLiteral("lc_Error"), {}), QString::fromUtf8("Chyba\r\n\\ ž"));
    // A key the file lacks gives back the fallback passed in, which is what lets a partial
    // language leave other texts alone.
    EXPECT_EQ(read.translate(QStringLiteral("lc_Other"), QStringLiteral("kept")), QStringLiteral("kept"));
}

TEST_F(MessageTableTest, AnExportedLanguageHoldsEveryKey)
{
    QTemporaryDir folder;
    const LanguageFile english = LanguageFile::fromMessageTable(QStringLiteral("en"), QStringLiteral("English"));
    QFile file(folder.filePath(QStringLiteral("en.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(english.toBytes());
    // Closing flushes the buffered bytes; discover opens the file by itself and could otherwise
    // find it empty.
    file.close();
    const QList<LanguageFile> languages = LanguageFile::discover(folder.path());
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages.first().name(), QStringLiteral("English"));
    for (const QString& key : MessageTable::instance().keys())
        EXPECT_TRUE(languages.first().defines(key)) << key.toStdString();
    EXPECT_EQ(languages.first().translate(QStringLiteral("lc_TranExpl"), {}), lc("lc_TranExpl"));
}
