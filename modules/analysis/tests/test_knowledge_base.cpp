// The knowledge base on a database made from the shipped schema: its views,
// the search window's word and theme rules, the list's rights and deletion,
// and the record's read-only opening and length checks.

#include "modules/analysis/UAM035A.h"
#include "modules/analysis/UAM035B.h"
#include "modules/analysis/UAM035C.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_memo.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

// Opens the knowledge base's search, list and record forms through TFormFactory, works them by
// their buttons and queries, and checks what they show and what the database keeps. The fixture
// stores two themes and six entries, and rights come from environment.services, either all at once
// or level by level. value() reads through a separate connection, so it sees what the forms have
// committed. At the end the destructor closes the forms and carries out their deferred deletion.
// QString gets a printer for readable failures.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class KnowledgeBaseTest : public ::testing::Test {
protected:
    // The texts are chosen for the search rules. Entry 1 has "ble", entry 3 only "Ble", and entry
    // 2 "MAIS" in capitals. Entry 4 says "mai", which must not answer to "mais". Entry 6 has
    // "500", which "50%" would also find if the percent sign were a wildcard.
    KnowledgeBaseTest()
    {
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM035A>(QStringLiteral("TFAM035A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM035B>(QStringLiteral("TFAM035B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM035C>(QStringLiteral("TFAM035C"));
        Session::current().userNumber = 2;
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                            "values (930001, 930, 'Cultures', 1)"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                            "values (930002, 930, 'Elevage', 2)"));
        struct Entry {
            int number;
            const char* question;
            int theme;
            const char* keywords;
        } entries[] = {
            {1, "Quand semer le ble ?", 930001, "ble semis"}, {2, "Quel MAIS choisir ?", 930001, "MAIS variete"},
            {3, "Le Ble en hiver", 930002, "Ble hiver"},      {4, "Le lait de mai", 930002, "lait cellules"},
            {5, "Une aide a 50% ?", 930001, "taux 50% aide"}, {6, "Combien de vaches ?", 930002, "500 vaches"},
        };
        for (const Entry& entry : entries)
            exec(QStringLiteral("insert into BCN_GEN (NUM_BCN, QUESTION_BCN, REPONSE_BCN, THEME_BCN, MOT_CLEF_BCN) "
                                "values (?, ?, 'R', ?, ?)"),
                 {entry.number, QString::fromUtf8(entry.question), entry.theme, QString::fromUtf8(entry.keywords)});
    }
    // Closing leaves the forms' deletion pending, so it is forced here, while the database and the
    // environment still exist; members are destroyed only after this body.
    ~KnowledgeBaseTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Uses a new connection each time, so a change that a form has not committed stays out of the
    // answer.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql, params);
    }
    // Walks the whole query and returns its entry numbers sorted and joined, such as "1,4", so
    // comparisons do not depend on the query's order. No rows give an empty string. The query is
    // left past its last row.
    static QString numbers(db::Query* query)
    {
        QList<int> found;
        for (query->first(); !query->eof(); query->next())
            found << query->fieldByName(QStringLiteral("NUM_BCN"))->asInteger();
        std::sort(found.begin(), found.end());
        QStringList text;
        for (int number : found)
            text << QString::number(number);
        return text.join(u',');
    }
    // The result is null if the factory makes nothing or a form of another class. Pending events
    // are handled before the form is returned, so a test finds it settled.
    TFAM035C* openSearch()
    {
        auto* search = qobject_cast<TFAM035C*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM035C"), QStringLiteral("FAM035C"),
            QStringLiteral("AM035-C: Recherche dans la base de connaissance"), 4, true, true, false));
        QCoreApplication::processEvents();
        return search;
    }
    TFAM035A* openList()
    {
        auto* list = qobject_cast<TFAM035A*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM035A"), QStringLiteral("FAM035A"), QStringLiteral("AM035-A: Base de connaissance"), 4,
            true, true, false));
        QCoreApplication::processEvents();
        return list;
    }

    // Looks through the application's widgets because a record opened from the list is not handed
    // back to the test. The first widget with the name is returned, or null when there is none.
    static QWidget* window(const QString& name)
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == name)
                return widget;
        return nullptr;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

// Links entry 1 to one telephone request and reads the link through the view, which adds theme,
// contact and adviser. A link to entry 99, which does not exist, is refused.
TEST_F(KnowledgeBaseTest, TheViewsGiveTheThemeAndARequestsQuestionsGoWithTheirEntry)
{
    EXPECT_EQ(value(QStringLiteral("select LIB_THEME_BCN from V_BCN_GEN where NUM_BCN = 4")).toString(),
              QStringLiteral("Elevage"));
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                        "PNOM_INDIV) values (10, 0, 'A035', 0, 'LE GALL', 'Yann')"));
    exec(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, MOTIF_TEL, NUM_INDIV_TEL, SEQ_INDIV_TEL, "
                        "NUM_CONS_TEL) values (7, 'Semis', 10, 0, 2)"));
    exec(QStringLiteral("insert into LIA_APPEL_BCN (NUM_APPEL_LIA, NUM_BCN_LIA) values (7, 1)"));
    // A single null among the joined columns would make the whole text null, so this also proves
    // that each column has a value.
    EXPECT_EQ(value(QStringLiteral("select NUM_APPEL_LIA || ':' || NUM_BCN_LIA || ':' || THEME_LIA || ':' || "
                                   "LIB_THEME_LIA || ':' || QUESTION_LIA || ':' || REPONSE_LIA || ':' || "
                                   "NUM_INDIV_LIA || ':' || SEQ_INDIV_LIA || ':' || NOM_INDIV_LIA || ':' || "
                                   "NUM_CONS_LIA || ':' || NOM_CONS_LIA || ':' || MOTIF_LIA from V_LIA_APPEL_BCN"))
                  .toString(),
              QStringLiteral("7:1:930001:Cultures:Quand semer le ble ?:R:10:0:LE GALL Yann:2:DUPONT Anne:Semis"));
    EXPECT_THROW(exec(QStringLiteral("insert into LIA_APPEL_BCN (NUM_APPEL_LIA, NUM_BCN_LIA) values (7, 99)")),
                 db::DatabaseError);
    // Plain SQL with no form involved, so it is the schema that takes the link away with its
    // entry.
    exec(QStringLiteral("delete from BCN_GEN where NUM_BCN = 1"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_APPEL_BCN")).toInt(), 0);
}

// Blanks at either end or in a row produce no word, and a text of blanks alone gives the same
// empty list as an empty text.
TEST_F(KnowledgeBaseTest, SearchWordsAreSplitAtBlanksWithoutEmptyWords)
{
    struct Case {
        const char* text;
        QStringList words;
    } cases[] = {
        {"", {}},
        {"ble", {QStringLiteral("ble")}},
        {"ble mais", {QStringLiteral("ble"), QStringLiteral("mais")}},
        {"a  b", {QStringLiteral("a"), QStringLiteral("b")}},
        {" ble ", {QStringLiteral("ble")}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFAM035C::searchWords(QString::fromUtf8(c.text)), c.words) << c.text;
}

// Each word is tried in lower case and in capitals, and finding one of the words is enough. "BLE
// Mais" therefore looks for ble, BLE, mais and MAIS, and gives entries 1 and 2. Keywords and
// questions are searched apart, each with its own result and count.
TEST_F(KnowledgeBaseTest, TheSearchFindsEitherWordInLowerCaseOrCapitalsWithinTheTheme)
{
    environment.services.allowAll = true;
    TFAM035C* search = openSearch();
    ASSERT_NE(search, nullptr);
    // The line for no theme and the two of the fixture, so index 1 is Cultures and index 2 is
    // Elevage.
    ASSERT_EQ(search->cbTheme->count(), 3);
    EXPECT_EQ(search->cbTheme->itemText(0), QStringLiteral("Tous..."));
    struct Case {
        const char* text;
        int theme; // index in the theme box
        const char* keywords;
        const char* questions;
    } cases[] = {
        // "Ble" only with an initial capital is not found; "MAIS" in capitals is.
        {"ble mais", 0, "1,2", "1,2"},
        {"BLE Mais", 0, "1,2", "1,2"},
        {"", 0, "1,2,3,4,5,6", "1,2,3,4,5,6"},
        // The theme narrows only a search with words.
        {"", 2, "1,2,3,4,5,6", "1,2,3,4,5,6"},
        {"ble lait", 2, "4", "4"},
        {"ble lait", 1, "1", "1"},
        // Two blanks do not make a word that matches everything.
        {"lait  semis", 0, "1,4", "4"},
        {" lait ", 0, "4", "4"},
        // "%" is a character like any other.
        {"50%", 0, "5", "5"},
        {"a_de", 0, "", ""},
    };
    // One form serves the cases in turn, so a filter left over from the search before would show
    // up as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search->cbTheme->setCurrentIndex(c.theme);
        search->edRecherche->setText(QString::fromUtf8(c.text));
        search->btRechercher->click();
        // "a_de" has to find nothing: with the underscore as a wildcard it would match "aide" in
        // entry 5.
        EXPECT_EQ(numbers(search->QMotClef), QLatin1String(c.keywords));
        // The two results may differ: "lait  semis" finds entries 1 and 4 by keyword but only 4 by
        // question, since the question of entry 1 says "semer".
        EXPECT_EQ(numbers(search->QQuestion), QLatin1String(c.questions));
        // Splitting an empty string gives one empty piece, so the empty list is counted apart: ""
        // gives 0 and "1,4" gives 2.
        const auto count = [](const char* list) {
            return QString::fromLatin1(list).isEmpty() ? 0 : int(QString::fromLatin1(list).split(u',').size());
        };
        EXPECT_EQ(search->lbCountMotClef->text(),
                  QStringLiteral(" %1 résultats sur la recherche par mots clefs").arg(count(c.keywords)));
        EXPECT_EQ(search->lbCountQuestion->text(),
                  QStringLiteral(" %1 résultats sur la recherche par question").arg(count(c.questions)));
    }
}

// The form stays open between the clicks, so each search has to read afresh; a view of the data
// kept from the first click would miss entry 7. The theme box is refilled too and goes from three
// lines to four.
TEST_F(KnowledgeBaseTest, TheSearchSeesWhatOthersCommittedSinceTheLastOne)
{
    TFAM035C* search = openSearch();
    search->edRecherche->setText(QStringLiteral("orge"));
    search->btRechercher->click();
    EXPECT_EQ(numbers(search->QMotClef), QString());
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                        "values (930003, 930, 'Aides', 3)"));
    exec(QStringLiteral("insert into BCN_GEN (NUM_BCN, QUESTION_BCN, THEME_BCN, MOT_CLEF_BCN) "
                        "values (7, 'Q', 930003, 'orge')"));
    search->btRechercher->click();
    EXPECT_EQ(numbers(search->QMotClef), QStringLiteral("7"));
    EXPECT_EQ(search->cbTheme->count(), 4);
}

// Level 1 only reads, level 2 also adds and changes, and level 3 also deletes. The record follows
// the same right as the list that opens it.
TEST_F(KnowledgeBaseTest, TheRightDecidesWhatTheListAndTheRecordAllow)
{
    struct Case {
        int level;
        bool add, del, readOnly;
    } cases[] = {{1, false, false, true}, {2, true, false, false}, {3, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Emptied so that each case holds just its own levels; level 2 then stands for FIC_BCN/1
        // and FIC_BCN/2 together.
        environment.services.rights.clear();
        for (int level = 1; level <= c.level; ++level)
            environment.services.rights.insert(QStringLiteral("FIC_BCN/%1").arg(level));
        TFAM035A* list = openList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->panForm->isVisible());
        EXPECT_FALSE(list->cbActiviteAction->isVisible());
        EXPECT_EQ(list->btAdd->isEnabled(), c.add);
        EXPECT_EQ(list->btDel->isEnabled(), c.del);
        // By theme, then question: "Quand semer le ble ?" comes first.
        EXPECT_EQ(list->QData->fieldByName(QStringLiteral("NUM_BCN"))->asInteger(), 1);
        // Opens the entry on which the list stands, number 1, hence the window name AM035B1 below.
        list->btDetailClick();
        QCoreApplication::processEvents();
        auto* record = qobject_cast<TFAM035B*>(window(QStringLiteral("AM035B1")));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->windowTitle().trimmed(), QStringLiteral("Question N°1"));
        EXPECT_EQ(record->btOk->isEnabled(), !c.readOnly);
        EXPECT_EQ(record->edQuestion->isReadOnly(), c.readOnly);
        if (c.readOnly)
            EXPECT_EQ(record->lbInfoPanBot->text(), TFMainDetData::noModifyRightText());
        // Both forms must be gone before the next case, or window() could find the earlier
        // AM035B1, opened under the former rights.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same row is tried with both answers. No leaves the six entries alone; Yes removes entry 1
// and its link.
TEST_F(KnowledgeBaseTest, TheListDeletesAnEntryWithItsRequestLinksAfterTheQuestion)
{
    environment.services.allowAll = true;
    exec(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, MOTIF_TEL) values (7, 'Semis')"));
    exec(QStringLiteral("insert into LIA_APPEL_BCN (NUM_APPEL_LIA, NUM_BCN_LIA) values (7, 1)"));
    TFAM035A* list = openList();
    ASSERT_EQ(list->QData->fieldByName(QStringLiteral("NUM_BCN"))->asInteger(), 1);
    environment.messages.answers = {ui::MessageAnswer::No};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Supprimer l'enregistrement ?"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from BCN_GEN")).toInt(), 6);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from BCN_GEN where NUM_BCN = 1")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_APPEL_BCN")).toInt(), 0);
    // Counted in the list's own query, so the open list no longer holds the deleted row.
    EXPECT_EQ(list->QData->recordCount(), 5);
}

// The lengths 501 and 256 are one character over their limits, the smallest that must be refused.
// The text stays in the field after the refusal, so the user can shorten it instead of typing it
// again.
TEST_F(KnowledgeBaseTest, ANewEntryTakesItsNumberAndATooLongTextIsRefusedInFrenchAndKept)
{
    environment.services.allowAll = true;
    // The fixture's entries were written with their numbers.
    exec(QStringLiteral("ALTER SEQUENCE INC_NUM_BCN RESTART WITH 6"));
    TFAM035A* list = openList();
    list->btAddClick();
    QCoreApplication::processEvents();
    // The new record's object name is not known here, so it is found by its class. The loop keeps
    // the last match, which is the right one as long as no other record is open.
    TFAM035B* record = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<TFAM035B*>(widget))
            record = found;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->windowTitle().trimmed(), QStringLiteral("Question N° Nouvelle question"));
    struct Case {
        const char* field;
        int length;
        const char* message;
    } cases[] = {
        {"QUESTION_BCN", 501, "Le champ « Question » ne peut pas dépasser 500 caractères."},
        {"MOT_CLEF_BCN", 256, "Le champ « Mots clefs » ne peut pas dépasser 255 caractères."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        db::Field* field = record->QDetail->fieldByName(QLatin1String(c.field));
        // The field itself takes the long text without complaint; the length is checked only when
        // the record is saved.
        field->setValue(QString(c.length, u'x'));
        QString refused;
        // If nothing is thrown, refused stays empty and the comparison below fails, so a missing
        // check cannot pass unnoticed.
        try {
            record->btEnregDetClick();
        } catch (const db::DatabaseError& error) {
            refused = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(refused, QString::fromUtf8(c.message));
        EXPECT_EQ(field->asString(), QString(c.length, u'x'));
        // Puts a valid text in place of the long one, so that the next case and the final save are
        // not stopped by this field.
        field->setValue(QStringLiteral("orge"));
    }
    record->QDetail->fieldByName(QStringLiteral("THEME_BCN"))->setValue(930002);
    // The save has to succeed after two refusals, which shows that they left the record usable.
    // The view then gives the label Elevage for the theme number 930002.
    record->btOkClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_BCN_GEN where QUESTION_BCN = 'orge' and "
                                   "MOT_CLEF_BCN = 'orge' and LIB_THEME_BCN = 'Elevage' and NUM_BCN = 7"))
                  .toInt(),
              1);
}
