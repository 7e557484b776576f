/*
 * Checks the directory login from its parts up to the whole: group matching, the server address
 * made from a directory path, then TDirectoryLogin with a fake bind. Two databases take part: env
 * holds the application's own, and its SLV_LDAP parameter names a second one that lists the
 * servers and the directory's users. A login needs a user found there, membership of the
 * GROUP_LDAP group and an accepted bind; its outcome is read from the application's rows, the
 * session and the progress lines.
 */
#include "shell_test_support.h"

#include "shell/UDirectoryBind.h"
#include "shell/UDirectoryGroups.h"
#include "shell/UDirectoryLogin.h"
#include "shell/ULdapDirectoryBind.h"

#include "db/testing/embedded_test_database.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

namespace {

using shelltest::ShellEnvironment;

TEST(DirectoryGroups, AnEntryMatchesExactlyIgnoringCase)
{
    // Entries end at a semicolon, a comma or a line break, and blanks around them do not count. Of
    // a distinguished name only the CN value is a group: "Conseillers" matches, "Groupes" from its
    // OU does not. Matching on part of a name would let "ADM" pass for "ADMINS". An empty group
    // has no members.
    const struct {
        QString groups;
        QString group;
        bool member;
    } cases[] = {
        {"ADMINS;USERS", "ADM", false},
        {"ADMINS;USERS", "users", true},
        {"CN=Conseillers,OU=Groupes,DC=demo,DC=invalid", "conseillers", true},
        {"CN=Conseillers,OU=Groupes,DC=demo,DC=invalid", "Groupes", false},
        {"CN=Conseillers Plus,OU=Groupes", "Conseillers", false},
        {"Secretariat\r\nTamro", "TAMRO", true},
        {"Tamro", "", false},
        {"", "Tamro", false},
        {" Tamro , Autre ", "Tamro", true},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(TDirectoryGroups::contains(testCase.groups, testCase.group), testCase.member)
            << testCase.groups.toStdString() << " / " << testCase.group.toStdString();
}

TEST(LdapDirectoryBind, ServerOfTheDirectoryPath)
{
    EXPECT_EQ(TLdapDirectoryBind::serverUri("LDAP://ldap.demo.invalid"), "ldap://ldap.demo.invalid");
    EXPECT_EQ(TLdapDirectoryBind::serverUri("LDAP://ldap.demo.invalid:389/dc=demo"), "ldap://ldap.demo.invalid:389");
    EXPECT_EQ(TLdapDirectoryBind::serverUri("WinNT://DOMAINE"), "ldap://DOMAINE");
    EXPECT_EQ(TLdapDirectoryBind::serverUri("LDAP://"), "");
    // An LDAP server may report success for a bind with a name and no password, which would prove
    // nothing about the user.
    TLdapDirectoryBind ldap;
    EXPECT_FALSE(ldap.bind("LDAP://ldap.demo.invalid", "uid=x", "")); // never an anonymous bind
}

// Stands in for the directory server: it accepts one password whoever the user is, and notes each
// request as path|user|password, so that a test can check what was asked or that nothing was.
class FakeDirectory : public TDirectoryBind {
public:
    bool bind(const QString& directoryPath, const QString& userPath, const QString& password) override
    {
        binds << directoryPath + '|' + userPath + '|' + password;
        return password == acceptedPassword;
    }
    QStringList binds;
    QString acceptedPassword = "directory-secret";
};

// Prepares both databases for a login. The directory's rows are chosen so that one user is new to
// the application, one shares the supervisor's login and one is outside the group.
class DirectoryLoginTest : public ::testing::Test {
protected:
    DirectoryLoginTest()
    {
        directoryPath = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::Without);
        directoryExecute("insert into APP_LDAP (TYPE_LDAP, HOST_LDAP) values (0, 'ldap.demo.invalid')");
        directoryExecute(
            "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, UID_CONS, GROUPS_CONS, DN_CONS) values "
            "(10, 'NOUVEAU', 'Paul', 'pnouveau', 'CN=Tamro,OU=Groupes;CN=Autres', "
            "'uid=pnouveau,ou=people,dc=demo')");
        // Same login as row 1 of the application but with other names, so a row overwritten from
        // the directory would show.
        directoryExecute(
            "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, UID_CONS, GROUPS_CONS, DN_CONS) values "
            "(11, 'Admin', 'Directory', 'superv', 'Tamro', 'uid=superv,dc=demo')");
        // "TamroUsers" begins like the wanted group without being it.
        directoryExecute(
            "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, UID_CONS, GROUPS_CONS, DN_CONS) values "
            "(12, 'MARTIN', 'Claire', 'cmartin', 'TamroUsers', 'uid=cmartin,dc=demo')");
        env.data->SetParam("SLV_LDAP", directoryPath);
        // Written in lower case although the entries say "Tamro": membership ignores case, and the
        // refusal text repeats the parameter as it is written here.
        env.data->SetParam("GROUP_LDAP", "tamro");
        // The database takes a directory user only while it logs in through the directory.
        env.data->SetParam("USE_LDAP", "OUI");
        // The application's spelling differs in case from the directory's "superv", so the
        // supervisor must be recognised whatever the case.
        env.execute("update GEN_CONSEILLER set UID_CONS = 'SUPERV' where NUM_CONS = 1");
    }
    // Runs one statement on the directory's database over a connection of its own, committed and
    // released before returning, so that the next check sees the change. The locals are destroyed
    // in reverse order: statement, transaction, then connection.
    void directoryExecute(const QString& sql)
    {
        auto database = testdb::EmbeddedTestDatabase::connect(directoryPath);
        db::Transaction transaction(database.get());
        transaction.start();
        db::Statement statement(database.get(), &transaction);
        statement.prepare(sql);
        statement.execute();
        statement.close();
        transaction.commit();
    }
    // Uses a new TDirectoryLogin for each attempt, but the progress lines pile up over the
    // attempts of a test, which is why the tests read the last one.
    bool check(const QString& user, const QString& password)
    {
        TDirectoryLogin login(directory, [this](const QString& line) { progress << line; });
        return login.check(user, password);
    }
    ShellEnvironment env;
    QString directoryPath;
    FakeDirectory directory;
    QStringList progress;
};

// The name is typed as "PNouveau", yet the bind uses the directory's distinguished name and the
// new row gets the directory's spelling "pnouveau".
TEST_F(DirectoryLoginTest, NewDirectoryUserIsAddedWithTheDefaultsAndLoggedIn)
{
    ASSERT_TRUE(check("PNouveau", "directory-secret")) << progress.join('\n').toStdString();
    EXPECT_EQ(directory.binds, QStringList{"LDAP://ldap.demo.invalid|uid=pnouveau,ou=people,dc=demo|directory-secret"});
    const int number = env.value("select NUM_CONS from GEN_CONSEILLER where UID_CONS = 'pnouveau'").toInt();
    // A missing row would read as 0, so this also stops the test before the number is used below.
    ASSERT_GT(number, 5);
    // Joining the columns checks them in one comparison. In SQL a null makes the whole
    // concatenation null, so a default left unset fails too; the casts keep decimals out of the
    // hours.
    EXPECT_EQ(
        env.value("select NOM_CONS || '|' || PNOM_CONS || '|' || VISU_LOGGIN_CONS || '|' || VISU_PLAN_CONS || '|' "
                  "|| OPT_PLANNING_VUE_CONS || '|' || cast(HEURE_DAY_CONS as integer) || '|' || "
                  "cast(HEURE_WEEK_CONS as integer) || '|' || cast(HEURE_MONTH_CONS as integer) || '|' || "
                  "cast(HEURE_YEAR_CONS as integer) || '|' || ENCODED_CONS from GEN_CONSEILLER "
                  "where NUM_CONS = ?",
                  {number})
            .toString(),
        "NOUVEAU|Paul|1|1|1|8|35|140|7280|2");
    // The accepted password is kept in the application's own encoding, so it is compared after
    // decoding.
    const QString stored = env.value("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = ?", {number}).toString();
    EXPECT_EQ(env.functions->DecodedPassText(stored), "directory-secret");
    EXPECT_EQ(Session::current().userNumber, number);
    EXPECT_EQ(Session::current().userFullName, "Paul NOUVEAU");
}

// The four attempts fail for different reasons, and each must leave its own text as the last
// progress line. The final count shows that no refusal added a row.
TEST_F(DirectoryLoginTest, RefusalsSayWhyOnTheProgressLine)
{
    EXPECT_FALSE(check("inconnu", "directory-secret"));
    EXPECT_EQ(progress.last(), "Utilisateur inconnu inéxistant");
    EXPECT_FALSE(check("cmartin", "directory-secret")); // TamroUsers is not Tamro
    EXPECT_EQ(progress.last(), "L'utilisateur cmartin n'est pas dans le groupe tamro");
    EXPECT_FALSE(check("pnouveau", "wrong"));
    EXPECT_EQ(progress.last(), "Mot de passe incorrect");
    // The user and password are the ones that succeed elsewhere; the missing file alone makes the
    // directory unreachable.
    env.data->SetParam("SLV_LDAP", "/nowhere/missing.fdb");
    EXPECT_FALSE(check("pnouveau", "directory-secret"));
    EXPECT_EQ(progress.last(), TDirectoryLogin::unreachableText("pnouveau"));
    EXPECT_EQ(env.count("select count(*) from GEN_CONSEILLER where UID_CONS = 'pnouveau'"), 0);
}

TEST_F(DirectoryLoginTest, EmptyGroupParameterRefusesEveryone)
{
    env.data->SetParam("GROUP_LDAP", "");
    EXPECT_FALSE(check("pnouveau", "directory-secret"));
    // The text ends with a blank because the empty group name follows it.
    EXPECT_EQ(progress.last(), "L'utilisateur pnouveau n'est pas dans le groupe ");
}

TEST_F(DirectoryLoginTest, EmptyPasswordIsRefusedWithoutAskingTheDirectory)
{
    const QString before = env.value("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 1").toString();
    EXPECT_FALSE(check("superv", ""));
    // The fake would refuse an empty password as well, so the refusal alone proves little; the
    // empty list shows that no bind was tried.
    EXPECT_TRUE(directory.binds.isEmpty());
    EXPECT_EQ(env.value("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 1").toString(), before);
}

TEST_F(DirectoryLoginTest, SupervisorLogsInOnlyWithHisOwnPasswordAndKeepsHisRow)
{
    // Starts with nobody logged in, so that the 0 checked after the refusal shows the attempt set
    // no user.
    Session::current().clearUser();
    // The directory's word never gives him a password: with another one he is told why.
    const QString before = env.value("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 1").toString();
    EXPECT_FALSE(check("superv", "directory-secret"));
    EXPECT_EQ(progress.last(), TDirectoryLogin::PrivilegedUserText);
    EXPECT_EQ(env.value("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 1").toString(), before);
    EXPECT_EQ(Session::current().userNumber, 0);

    // With the application's password the directory's, he logs in and his row stays as it was.
    env.execute("update GEN_CONSEILLER set PASS_CONS = ? where NUM_CONS = 1",
                {QString::fromLatin1(env.functions->EncodedPass(QStringLiteral("directory-secret")))});
    ASSERT_TRUE(check("superv", "directory-secret")) << progress.join('\n').toStdString();
    // The directory calls him "Admin Directory" and "superv"; names and spelling of the
    // application's row must survive the login.
    EXPECT_EQ(env.value("select NOM_CONS || '|' || PNOM_CONS || '|' || UID_CONS from GEN_CONSEILLER where NUM_CONS = 1")
                  .toString(),
              "SUPERVISEUR|Tamro|SUPERV");
    EXPECT_EQ(Session::current().userNumber, 1);
    EXPECT_FALSE(Session::current().loginToken.isEmpty());
}

TEST_F(DirectoryLoginTest, ARowWithAPasswordOfItsOwnIsNotTakenOverByItsNames)
{
    // Claire of the directory (cmartin) is refused the group; a namesake in it is not the demo's Claire.
    directoryExecute("update GEN_CONSEILLER set GROUPS_CONS = 'Tamro' where NUM_CONS = 12");
    // Row 2 has no UID_CONS, so nothing but its names could tie it to the directory's user. The
    // password of its own is what forbids that link, although group and bind password are right
    // this time.
    env.execute("update GEN_CONSEILLER set PASS_CONS = ?, ENCODED_CONS = 2 where NUM_CONS = 2",
                {QString::fromLatin1(env.functions->EncodedPass(QStringLiteral("own")))});
    EXPECT_FALSE(check("cmartin", "directory-secret"));
    EXPECT_EQ(progress.last(), TDirectoryLogin::TakenRowText);
    EXPECT_EQ(
        env.functions->DecodedPassText(env.value("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 2").toString()),
        "own");
    // Still null: the refusal has not linked the row to the directory's user.
    EXPECT_TRUE(env.value("select UID_CONS from GEN_CONSEILLER where NUM_CONS = 2").isNull());
}

TEST_F(DirectoryLoginTest, WindowsDomainBindsWithTheAccountName)
{
    directoryExecute("update APP_LDAP set TYPE_LDAP = 1, HOST_LDAP = 'DOMAINE'");
    ASSERT_TRUE(check("pnouveau", "directory-secret"));
    // For a domain the bind takes the account name, not the distinguished name stored in DN_CONS.
    EXPECT_EQ(directory.binds, QStringList{"WinNT://DOMAINE|pnouveau|directory-secret"});
}

} // namespace
