// Parameters, options and the one-value query against a real database, and
// the binding of a settings form's controls to parameters.

#include "framework_test_support.h"

#include "core/framework/UGlobalData.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

using frameworktest::connectedFunctions;
using frameworktest::execute;

namespace {

// Each test runs on its own demo database, reached two ways: execute(path, ...) changes rows
// directly by path, while data and functions go through the connected service objects. Tests set
// up a row by one route and check it by the other, so a service is not judged only by its own
// reading.
class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = frameworktest::freshDemoDatabase();
        functions = connectedFunctions(path);
        // A fatal assertion leaves SetUp here, and googletest then skips the test body, so a
        // failed connection never reaches the code that uses functions.
        ASSERT_TRUE(functions);
        data = std::make_unique<TGlobalData>(functions.get());
    }

    // Reads the column with its own SQL instead of GetParam, so a test sees the stored text before
    // any rule such as "oui" becoming "OUI" is applied. The marker "<no row>" keeps a missing key
    // apart from an empty value, which GetParam reports alike.
    QString storedValue(const QString& key)
    {
        db::Transaction transaction(functions->DBBrelac);
        transaction.start();
        db::Statement statement(functions->DBBrelac, &transaction);
        statement.prepare(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = ?"));
        statement.setParam(0, key);
        statement.execute();
        const QString value = statement.fetch() ? statement.value(0).toString() : QStringLiteral("<no row>");
        statement.close();
        transaction.commit();
        return value;
    }

    QString path;
    std::unique_ptr<TGlobalFunction> functions;
    // Built on the raw pointer functions.get(), so it is declared after functions: members are
    // destroyed in reverse order, and data goes first.
    std::unique_ptr<TGlobalData> data;
};

TEST_F(ParamsTest, GetParamUpperCasesOnlyTheExactLowerCaseYesNoWords)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    // "Oui" staying as it is rules out a case-insensitive match, " oui" rules out trimming, and
    // "ouii" rules out a prefix match.
    const Case cases[] = {{"oui", "OUI"},   {"non", "NON"},   {"Oui", "Oui"}, {"NON", "NON"},
                          {"ouii", "ouii"}, {" oui", " oui"}, {"", ""}};
    int index = 0;
    for (const Case& c : cases) {
        // A key per case keeps the inserts from colliding and stops an earlier case's row from
        // answering for a later one.
        const QString key = QStringLiteral("TEST_YESNO_%1").arg(index++);
        execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values (?, ?)"),
                {key, QString::fromUtf8(c.stored)});
        EXPECT_EQ(data->GetParam(key), QString::fromUtf8(c.expected)) << c.stored;
    }
    // Qt treats a null and an empty QString as equal, so these checks accept either form of
    // "nothing" for an absent key and for a NULL value.
    EXPECT_EQ(data->GetParam(QStringLiteral("NO_SUCH_KEY")), QString());
    execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM) values ('TEST_NULL')"));
    EXPECT_EQ(data->GetParam(QStringLiteral("TEST_NULL")), QString());
}

// A parameter read as a number takes its reader's default when it is absent,
// empty or not a whole number: no conversion error reaches the user.
TEST_F(ParamsTest, GetParamIntTakesTheDefaultForAnAbsentEmptyOrMalformedValue)
{
    struct Case {
        const char* stored; // null: no row; "<null>": a row without value
        int expected;
    };
    // The default of 600 appears wherever the text is not a whole number: "12.5" is refused, not
    // cut to 12. Surrounding blanks are tolerated, so " 250 " gives 250, and "0" gives 0, showing
    // that a real zero is not taken for a missing value.
    const Case cases[] = {{nullptr, 600}, {"<null>", 600}, {"", 600},      {"   ", 600}, {"abc", 600},
                          {"12.5", 600},  {"250", 250},    {" 250 ", 250}, {"-3", -3},   {"0", 0}};
    int index = 0;
    for (const Case& c : cases) {
        const QString key = QStringLiteral("TEST_INT_%1").arg(index++);
        // Wrapping the pointer in QByteArray compares the characters, where == on two char
        // pointers would compare addresses. A null pointer matches neither branch, so no row is
        // inserted for it.
        if (c.stored && QByteArray(c.stored) == "<null>")
            execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM) values (?)"), {key});
        else if (c.stored)
            execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values (?, ?)"),
                    {key, QString::fromUtf8(c.stored)});
        EXPECT_EQ(data->GetParamInt(key, 600), c.expected) << (c.stored ? c.stored : "<no row>");
        // The same reading is offered on both objects, and they have to agree on each case.
        EXPECT_EQ(functions->GetParamInt(key, 600), c.expected) << (c.stored ? c.stored : "<no row>");
    }
    // The default passed here is 1, so a result of 600 can only have come from the row in the
    // database.
    EXPECT_EQ(data->GetParamInt(QStringLiteral("OPT_TIME_FRAPPE"), 1), 600) << "the delivered value";
}

TEST_F(ParamsTest, KeysAndValuesAreBoundNotSpliced)
{
    // Pasted between quotes, this key would turn the condition into ID_PARAM = 'X' or '1'='1',
    // which is true for any row. The row 'X' added next is there to show up if that happened.
    const QString hostileKey = QStringLiteral("X' or '1'='1");
    execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('X', 'secret')"));
    EXPECT_EQ(data->GetParam(hostileKey), QString());
    // Writing under the same key must add a row of its own and leave 'X' at "secret"; a pasted
    // condition would have matched that row too.
    data->SetParam(hostileKey, QStringLiteral("v"));
    EXPECT_EQ(storedValue(QStringLiteral("X")), QStringLiteral("secret"));
    EXPECT_EQ(data->GetParam(hostileKey), QStringLiteral("v"));
    // A key longer than the column can only be absent.
    EXPECT_EQ(data->GetParam(QString(200, QLatin1Char('K'))), QString());
}

TEST_F(ParamsTest, SetParamOfAMissingKeyInsertsItWithQuotesKeptExactly)
{
    data->SetParam(QStringLiteral("TEST_NEW"), QStringLiteral("l'ann'ée"), QStringLiteral("L'étiquette"));
    EXPECT_EQ(data->GetParam(QStringLiteral("TEST_NEW")), QStringLiteral("l'ann'ée"));
    // An empty label leaves the label alone.
    data->SetParam(QStringLiteral("TEST_NEW"), QStringLiteral("deux"), QString());
    EXPECT_EQ(data->GetParam(QStringLiteral("TEST_NEW")), QStringLiteral("deux"));
    // The label is read by a direct query because GetParam returns only the value. It must still
    // be the one given at the insert, although the second SetParam changed the value.
    db::Transaction transaction(functions->DBBrelac);
    transaction.start();
    db::Statement label(functions->DBBrelac, &transaction);
    label.prepare(QStringLiteral("select NOM_PARAM from APP_PARAM where ID_PARAM = 'TEST_NEW'"));
    label.execute();
    ASSERT_TRUE(label.fetch());
    EXPECT_EQ(label.value(0).toString(), QStringLiteral("L'étiquette"));
}

TEST_F(ParamsTest, ServicesLeaveTheCallersTransactionAlone)
{
    // This transaction is open on the same connection while SetParam works, so SetParam must
    // neither commit it nor roll it back.
    db::Transaction caller(functions->DBBrelac);
    caller.start();
    data->SetParam(QStringLiteral("TEST_TX"), QStringLiteral("1"));
    EXPECT_TRUE(caller.active());
    // Committed at once: a second attachment sees it.
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    // Started only after SetParam has returned, since a snapshot taken earlier would not show the
    // new row.
    db::Transaction otherTransaction(other.get());
    otherTransaction.start();
    db::Statement read(other.get(), &otherTransaction);
    read.prepare(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = 'TEST_TX'"));
    read.execute();
    ASSERT_TRUE(read.fetch());
    EXPECT_EQ(read.value(0).toString(), QStringLiteral("1"));
    // The caller ends with a rollback, after the row was already seen from outside, so the stored
    // value owes nothing to a commit by the caller.
    caller.rollback();
}

TEST_F(ParamsTest, GetSQLIntResultGivesZeroForNoRowAndNull)
{
    EXPECT_EQ(data->GetSQLIntResult(QStringLiteral("select NUM_CONS from GEN_CONSEILLER where NUM_CONS = -5")), 0);
    // RDB$DATABASE holds exactly one row in Firebird, so this query returns a row whose value is
    // NULL, unlike the one above, which returns no row.
    EXPECT_EQ(data->GetSQLIntResult(QStringLiteral("select cast(null as integer) from RDB$DATABASE")), 0);
    EXPECT_EQ(data->GetSQLIntResult(QStringLiteral("select count(*) from GEN_CONSEILLER")), 5);
    EXPECT_EQ(data->GetSQLIntResult(QStringLiteral("select NUM_CONS from GEN_CONSEILLER where NOM_CONS = :NOM"),
                                    {{QStringLiteral("NOM"), QStringLiteral("GUILLOU")}}),
              4);
    // A transaction handed in stays the caller's: the query must leave it active.
    db::Transaction given(functions->DBBrelac);
    given.start();
    EXPECT_EQ(data->GetSQLIntResult(QStringLiteral("select 7 from RDB$DATABASE"), &given), 7);
    EXPECT_TRUE(given.active());
    // Zero stands for no row or NULL only. A statement that fails throws, so callers can tell an
    // error from a zero.
    EXPECT_THROW(data->GetSQLIntResult(QStringLiteral("select nonsense from nowhere")), db::DatabaseError);
}

TEST_F(ParamsTest, OptionsReadAndWriteTheUsersColumns)
{
    // Selects whose row the option calls read and write; it has to be set before them.
    functions->setConsOptUser(2);
    data->SetOption(QStringLiteral("OPT_LST_COLOR_CONS"), true);
    EXPECT_TRUE(data->GetOption(QStringLiteral("OPT_LST_COLOR_CONS")));
    // Writing false after true shows that the read follows the stored value and not a fixed
    // default.
    data->SetOption(QStringLiteral("OPT_LST_COLOR_CONS"), false);
    EXPECT_FALSE(data->GetOption(QStringLiteral("OPT_LST_COLOR_CONS")));
    data->SetOptionSTR(QStringLiteral("OPT_STYLE_CONS"), QStringLiteral("7"));
    EXPECT_EQ(data->GetOptionSTR(QStringLiteral("OPT_STYLE_CONS")), QStringLiteral("7"));
    // Only the option columns reach the SQL.
    EXPECT_THROW(data->GetOption(QStringLiteral("PASS_CONS")), db::DatabaseError);
    // A column name cannot be bound as a parameter, so it has to be checked before it enters the
    // SQL. This one would complete a select by itself and comment out whatever followed.
    EXPECT_THROW(data->GetOption(QStringLiteral("NOM_CONS from GEN_CONSEILLER --")), db::DatabaseError);
    functions->setConsOptUser(999);
    // The read that worked for user 2 throws for user 999, where GetParam would return an empty
    // string for a missing key.
    EXPECT_THROW(data->GetOption(QStringLiteral("OPT_LST_COLOR_CONS")), db::DatabaseError);
}

TEST_F(ParamsTest, ConnectDataBaseWithAnUnreachableDatabaseIsFalseAndDisconnected)
{
    // A separate object is used so that the fixture's own connection stays open for the checks
    // below. The failure is reported by the return value, not by an exception.
    TGlobalFunction other;
    other.DBBrelac->setDatabaseName(QStringLiteral("/nonexistent/folder/none.fdb"));
    EXPECT_FALSE(other.ConnectDataBase(QStringLiteral("SYSDBA"), QStringLiteral("x")));
    EXPECT_FALSE(other.DBBrelac->connected());
    EXPECT_EQ(functions->DBBrelac->objectName(), QStringLiteral("DBBrelac"));
    // The list comparison also checks the order of the entries.
    EXPECT_EQ(functions->DBBrelac->params(),
              (QStringList{"user_name=SYSDBA", "sql_role_name=USERRUO", "password=", "lc_ctype=ISO8859_1",
                           "connect_timeout=15"}));
}

// Adds a form whose controls carry parameter keys as object names; LoadParams and SaveParams pair
// a control with its row by that name.
class SettingsFormTest : public ParamsTest {
protected:
    void SetUp() override
    {
        // Must come first: it sets the path and creates the data object that the rest relies on.
        ParamsTest::SetUp();
        // The form's keys as this test wants them, in place of the delivered ones.
        execute(path, QStringLiteral("delete from APP_PARAM"));
        execute(path,
                QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM, COMMENT_PARAM) values "
                               "('FTP_HOST', 'ftp.example.invalid', 'Serveur FTP')"));
        execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('FTP_PASS', 's3cret')"));
        // These rows exist without a value, so the keys are known and each test decides what they
        // hold.
        for (const char* key : {"FTP_ACTIF", "OPT_MAJ_AUTO", "USE_LDAP", "ENV_CITRIX"})
            execute(path, QStringLiteral("insert into APP_PARAM (ID_PARAM) values (?)"), {QString::fromLatin1(key)});
        // Day and month are both below 13, so reading them in the wrong order would give 3 May
        // instead of 5 March and fail the load test, not just produce an invalid date.
        execute(
            path,
            QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('PLAN_DATE_LOCK', '05.03.2026')"));
        form = std::make_unique<QWidget>();
        host = makeChild<QLineEdit>("FTP_HOST");
        password = makeChild<QLineEdit>("FTP_PASS");
        // Has no row in APP_PARAM: loading must keep its text and saving must not create a row for
        // it.
        notAParam = makeChild<QLineEdit>("NOT_A_PARAM");
        notAParam->setText(QStringLiteral("untouched"));
        for (const char* name : {"FTP_ACTIF", "OPT_MAJ_AUTO", "USE_LDAP", "ENV_CITRIX"}) {
            auto* combo = makeChild<QComboBox>(name);
            // The order matters to the tests, which pick index 0 for OUI and 1 for NON.
            combo->addItems({QStringLiteral("OUI"), QStringLiteral("NON")});
            combos << combo;
        }
        dateLock = makeChild<QDateEdit>("PLAN_DATE_LOCK");
    }

    // The form becomes the Qt parent and so owns the widget; the raw pointers kept in the fixture
    // are valid only as long as form lives.
    template <typename Widget>
    Widget* makeChild(const char* name)
    {
        auto* widget = new Widget(form.get());
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    std::unique_ptr<QWidget> form;
    QLineEdit* host = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* notAParam = nullptr;
    // Filled in the order of the name list in SetUp, so combos[0] is FTP_ACTIF and combos[1] is
    // OPT_MAJ_AUTO.
    QList<QComboBox*> combos;
    QDateEdit* dateLock = nullptr;
};

TEST_F(SettingsFormTest, LoadParamsShowsValuesHintsAndMasksPasswords)
{
    // One value per combo, by position. Only "oui" selects OUI; "Non" and even "peut-être" end on
    // NON, so an unknown text never turns a setting on.
    const char* stored[] = {"oui", "non", "Non", "peut-être"};
    for (int i = 0; i < combos.size(); ++i)
        data->SetParam(combos[i]->objectName(), QString::fromUtf8(stored[i]));
    data->LoadParams(form.get());
    EXPECT_EQ(host->text(), QStringLiteral("ftp.example.invalid"));
    EXPECT_EQ(host->toolTip(), QStringLiteral("Serveur FTP"));
    EXPECT_EQ(password->text(), QStringLiteral("s3cret"));
    // The fixture leaves the echo mode at its default, so the masking comes from LoadParams. It
    // affects display only: text() still returns the real value, which is what a later save needs.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(notAParam->text(), QStringLiteral("untouched"));
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("OUI"));
    for (int i = 1; i < combos.size(); ++i)
        EXPECT_EQ(combos[i]->currentText(), QStringLiteral("NON")) << stored[i];
    EXPECT_EQ(dateLock->date(), QDate(2026, 3, 5));
}

TEST_F(SettingsFormTest, SaveParamsWritesExistingKeysOnlyAndDatesInTheFixedForm)
{
    // Under US English a locale-dependent format would put the month first, so this setting
    // exposes a save that follows the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Loading first gives the controls the test does not touch their stored values before
    // everything is saved.
    data->LoadParams(form.get());
    host->setText(QStringLiteral("ftp.other.invalid"));
    combos[0]->setCurrentIndex(0);
    combos[1]->setCurrentIndex(1);
    dateLock->setDate(QDate(2027, 12, 1));
    notAParam->setText(QStringLiteral("never stored"));
    data->SaveParams(form.get());
    // The default locale is shared by the whole process, so it is reset before the checks to keep
    // it from reaching later tests.
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(storedValue(QStringLiteral("FTP_HOST")), QStringLiteral("ftp.other.invalid"));
    EXPECT_EQ(storedValue(QStringLiteral("FTP_ACTIF")), QStringLiteral("OUI"));
    EXPECT_EQ(storedValue(QStringLiteral("OPT_MAJ_AUTO")), QStringLiteral("NON"));
    // 1 December 2027 is written day first with two digits each, the same form that SetUp stores
    // and LoadParams reads.
    EXPECT_EQ(storedValue(QStringLiteral("PLAN_DATE_LOCK")), QStringLiteral("01.12.2027"));
    EXPECT_EQ(storedValue(QStringLiteral("NOT_A_PARAM")), QStringLiteral("<no row>"));
}

} // namespace
