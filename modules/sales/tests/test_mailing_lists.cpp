// The mailing lists' model: the texts the manager, the wizard and the
// mailing actions compute, and the tree and member writes on a database made
// from the shipped schema with the demo data.

#include "modules/sales/UMailingLists.h"

#include "SalesFixture.h"
#include "core/framework/UMainLstSearchBlock.h"
#include "core/framework/UMainLstSearchError.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace sales::mailing;

TEST(MailingListTexts, ExtractWhereKeepsTheTextFromWhereToOrderBy)
{
    // The cases fix the edges of the cut: keywords match in any letter case, "order  by" may hold
    // extra blanks, and the blank or line break before it stays in the result. An ORDER BY without
    // WHERE gives an empty text.
    const struct {
        const char* sql;
        const char* where;
    } cases[] = {
        {"select * from T", ""},
        {"select * from T where A = 1", "where A = 1"},
        {"SELECT * FROM T WHERE A = 1 ORDER BY NOM_ADR", "WHERE A = 1 "},
        {"select * from T\r\nWhere a = 1\r\norder  by nom_adr", "Where a = 1\r\n"},
        {"select * from T order by X", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractWhere(QString::fromLatin1(c.sql)), QString::fromLatin1(c.where)) << c.sql;
}

TEST(MailingListTexts, ADefinitionWrittenThenReadBackGivesItsRowsAndItsQuery)
{
    // Each row holds five fields: the linking word, what is followed, the criterion, the operator
    // and the value. The second lacks only its last field, the third has empty ones in the middle.
    const QList<QStringList> rows = {
        {"Quand", "Installation", "Date de début de suivi", ">=", "01/01/2010"},
        {"et", "Individu", "Commune", "=", ""},
        {"ou", "Zone", "", "", "Nord"},
    };
    const QString query = QStringLiteral("select distinct a\r\nfrom p_v_gen_adresse(:pcat_adr) pvga\r\n");
    const QString text = writeDefinition(query, rows);
    EXPECT_EQ(text,
              QStringLiteral("select distinct a\r\nfrom p_v_gen_adresse(:pcat_adr) pvga\r\n/* FILTER_DEFINITION\r\n"
                             "Quand;Installation;Date de début de suivi;>=;01/01/2010\r\net;Individu;Commune;=;\r\n"
                             "ou;Zone;;;Nord\r\nEND_FILTER_DEFINITION */\r\n"));
    // The block joins fields with ";", so "et;Individu;Commune;=;" comes back with four fields
    // instead of five. Inner empty fields survive: "ou;Zone;;;Nord" still gives five.
    QList<QStringList> expected = rows;
    expected[1].removeLast(); // an empty last field is dropped when read
    EXPECT_EQ(readDefinition(text), expected);
    // Without a block (a hand-typed query, the default lines), no rows.
    EXPECT_TRUE(readDefinition(QStringLiteral("select * from T")).isEmpty());
    // With no rows no block is written at all, so the stored text is the bare query.
    EXPECT_EQ(writeDefinition(defaultListSql(), {}),
              QStringLiteral("SELECT DISTINCT SOCIETE_ADR,NUM_ADR,ADRESSE1_ADR,ADRESSE2_ADR,ADRESSE3_ADR,ADRESSE4_ADR,"
                             "ADRESSE5_ADR,ADRESSE6_ADR,MAIL_ADR,NUM_TEL_ADR,NUM_FAX_ADR,NUM_PORT_ADR,"
                             "ADRESSE_POSTAL_ADR\r\nFROM P_V_GEN_ADRESSE(:pcat_adr) PVGA\r\n"));
}

TEST(MailingListTexts, AValueTheBlockCannotHoldIsRefusedAndATooLongDefinitionToo)
{
    for (const char* value : {"a;b", "fin */ delete", "deux\nlignes"}) {
        try {
            writeDefinition(defaultListSql(), {{"Quand", "Individu", "Nom", "=", QString::fromUtf8(value)}});
            ADD_FAILURE() << value;
        } catch (const EMainLstSearch& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), TFilterDefinitionBlock::refusalMessage());
        }
    }
    // The limit is inclusive: a text of exactly DefinitionLimit characters passes and one more is
    // refused.
    EXPECT_NO_THROW(checkDefinitionLength(QString(DefinitionLimit, QLatin1Char('x'))));
    try {
        checkDefinitionLength(QString(DefinitionLimit + 1, QLatin1Char('x')));
        ADD_FAILURE();
    } catch (const EMailingList& error) {
        EXPECT_EQ(error.message(), definitionTooLongMessage());
    }
}

TEST(MailingListTexts, TheMailtoLineIsSentWholeUpTo250CharactersElseItsAddressesGoToTheClipboard)
{
    // "mailto:" (7) + addresses + "?subject=L&body=" (16): 227 characters of addresses make 250.
    const QString subject = QStringLiteral("L");
    // The first address has 100 + 5 = 105 characters. For a line of 250 the second gets 250 - 7 -
    // 16 - 105 - 1 - 5 = 116 letters plus its 5, so the addresses with their separator make 105 +
    // 1 + 121 = 227.
    const QString first = QString(100, QLatin1Char('a')) + QStringLiteral("@x.fr");
    for (int length : {250, 251}) {
        const QString second =
            QString(length - 7 - 16 - first.size() - 1 - 5, QLatin1Char('b')) + QStringLiteral("@y.fr");
        const MailtoLine line = mailtoLine({first, second}, QStringLiteral(";"), subject);
        if (length == 250) {
            EXPECT_FALSE(line.tooLong);
            EXPECT_EQ(line.line.size(), 250);
            EXPECT_EQ(line.line,
                      QStringLiteral("mailto:") + first + QStringLiteral(";") + second
                          + QStringLiteral("?subject=L&body="));
            EXPECT_TRUE(line.clipboard.isEmpty());
        } else {
            EXPECT_TRUE(line.tooLong);
            // One character over, the line still opens a message with its subject but carries no
            // address; the joined addresses are handed back for the clipboard.
            EXPECT_EQ(line.line, QStringLiteral("mailto:?subject=L&body="));
            EXPECT_EQ(line.clipboard, first + QStringLiteral(";") + second);
        }
    }
    // RFC 6068: a blank, "&", "?", "%" and accents encoded, separators and empty places kept.
    EXPECT_EQ(mailtoLine({QStringLiteral("a&b@x.fr"), QString(), QStringLiteral("c@x.fr")}, QStringLiteral(","),
                         QStringLiteral("Réunion 100% blé?"))
                  .line,
              QStringLiteral("mailto:a%26b@x.fr,,c@x.fr?subject=R%C3%A9union%20100%25%20bl%C3%A9%3F&body="));
}

TEST(MailingListTexts, TheSeparatorFollowsTheDefaultMailClient)
{
    // Thunderbird is recognised inside the desktop file's name in either letter case and gets a
    // comma. Another client, or no known client, gets a semicolon.
    EXPECT_EQ(mailSeparatorFor(QStringLiteral("thunderbird.desktop")), QStringLiteral(","));
    EXPECT_EQ(mailSeparatorFor(QStringLiteral("org.mozilla.Thunderbird.desktop")), QStringLiteral(","));
    EXPECT_EQ(mailSeparatorFor(QStringLiteral("org.gnome.Evolution.desktop")), QStringLiteral(";"));
    EXPECT_EQ(mailSeparatorFor(QString()), QStringLiteral(";"));
}

TEST(MailingListTexts, EmptyMailsKeepTheirPlaceWhileEmptyPhonesAreSkipped)
{
    // The two joins treat gaps differently: an empty mail leaves two separators side by side,
    // while an empty or blank phone number disappears from the copied column.
    const QStringList values = {QStringLiteral("a@x.fr"), QString(), QStringLiteral("b@x.fr")};
    EXPECT_EQ(joinedAddresses(values, QStringLiteral(";")), QStringLiteral("a@x.fr;;b@x.fr"));
    EXPECT_EQ(clipboardColumn({QStringLiteral("0298"), QString(), QStringLiteral(" "), QStringLiteral("0299")}),
              QStringLiteral("0298\r\n0299"));
}

TEST(MailingListTexts, TheStaticAddMessageCountsWithItsPlurals)
{
    // The arguments are rows added, individuals, companies and rows the query returned. The
    // closing sentence counts the last minus the first and is left out when that is 0, as here and
    // in the case of 5.
    EXPECT_EQ(staticAddMessage(1, 1, 0, 1),
              QStringLiteral("1 enregistrement ajouté à la liste, dont :\r\n - 1 individu\r\n - 0 société"));
    EXPECT_EQ(staticAddMessage(3, 2, 1, 4),
              QStringLiteral("3 enregistrements ajoutés à la liste, dont :\r\n"
                             " - 2 individus\r\n - 1 société\r\n\n\n"
                             "1 se trouvait déjà dans la liste."));
    // Zero takes the singular in French, hence "0 enregistrement", while the two rows already
    // present take the plural verb: 2 - 0 = 2.
    EXPECT_EQ(staticAddMessage(0, 0, 0, 2),
              QStringLiteral("0 enregistrement ajouté à la liste, dont :\r\n"
                             " - 0 individu\r\n - 0 société\r\n\n\n"
                             "2 se trouvaient déjà dans la liste."));
    EXPECT_EQ(staticAddMessage(5, 3, 2, 5),
              QStringLiteral("5 enregistrements ajoutés à la liste, dont :\r\n"
                             " - 3 individus\r\n - 2 sociétés"));
}

// Runs the list store directly on a test database, without a window. The helpers insert contacts
// and group links by plain SQL, so a test can build data the store itself would not create, and
// refusal() turns the store's exceptions into texts to compare.
class MailingListStoreTest : public SalesDatabaseTest {
protected:
    void SetUp() override
    {
        // The base class must go first, because the store is built on the database it sets up.
        SalesDatabaseTest::SetUp();
        store = std::make_unique<TMailingListStore>(*database);
    }
    void contact(int number, int kind)
    {
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                           "values (?, 0, 'A029', ?, ?)"),
            {number, kind, QStringLiteral("Contact %1").arg(number)});
    }
    // Nothing here checks the link, so a member may itself be a group, even one that contains the
    // group it is put in.
    void link(int group, int member)
    {
        run(QStringLiteral("insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA) values (?, ?)"), {group, member});
    }
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    int newList(int kind, int parent = RootNumber)
    {
        return store->createElement(parent, QStringLiteral("Liste"), kind, QStringLiteral("Anne Test"));
    }
    // Returns an empty text when the action goes through, so comparing with an expected message
    // also catches a missing refusal. Only EMailingList is caught; another exception fails the
    // test.
    QString refusal(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const EMailingList& error) {
            return error.message();
        }
        return {};
    }
    std::unique_ptr<TMailingListStore> store;
};

TEST_F(MailingListStoreTest, AGroupTypedByNumberIsRefusedWhileDroppedItAddsItsMembersOnceThroughNestedAndCyclicGroups)
{
    // Group 9100 holds 9001, 9002 and group 9101, which holds 9002, 9003 and group 9100 again.
    contact(9100, 2);
    contact(9101, 2);
    for (int member : {9001, 9002, 9003})
        contact(member, 0);
    link(9100, 9001);
    link(9100, 9002);
    link(9100, 9101);
    link(9101, 9002);
    link(9101, 9003);
    link(9101, 9100);
    const int list = newList(StaticList);

    // The number 9100 exists as a contact, but of kind 2, a group, and typing it is answered as if
    // there were no such contact.
    EXPECT_EQ(refusal([&] { store->addByNumber(list, QStringLiteral("9100")); }),
              QStringLiteral("L'individu/société n°9100 n'existe pas dans Tamro."));
    EXPECT_EQ(refusal([&] { store->addByNumber(list, QStringLiteral("12a")); }),
              QStringLiteral("12a n'est pas un N°RUO."));
    EXPECT_TRUE(store->members(list).isEmpty());

    // The group expands to 9001, 9002 and, through 9101, 9003. Contact 9002 is reached twice and
    // 9001 is also dropped on its own, so three rows are added, not five. The walk must remember
    // visited groups, or 9100 and 9101 would lead to each other without end.
    EXPECT_EQ(store->addDropped(list, {{9100, 2}, {9001, 0}}), 3);
    EXPECT_EQ(store->members(list), (QList<int>{9001, 9002, 9003}));
    // Dropped again: already present, nothing added.
    EXPECT_EQ(store->addDropped(list, {{9101, 2}}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = ?"), {list}), 3);
}

TEST_F(MailingListStoreTest, RemovingAMemberOfADynamicListDoesNothing)
{
    const int list = newList(DynamicList);
    // A stray member row of a dynamic list stays: only static lists lose members.
    run(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET) values (?, 1)"), {list});
    // The refusal is a plain false and not an exception; the row count then confirms that nothing
    // was deleted.
    EXPECT_FALSE(store->removeMember(list, 1));
    EXPECT_EQ(count(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = ?"), {list}), 1);
    const int fixed = newList(StaticList);
    ASSERT_TRUE(store->addByNumber(fixed, QStringLiteral("1")));
    EXPECT_TRUE(store->removeMember(fixed, 1));
    EXPECT_TRUE(store->members(fixed).isEmpty());
}

TEST_F(MailingListStoreTest, TheSupervisorGroupsEntryAlwaysWarnsAndOnlyAdministratorsChangeRights)
{
    const int list = newList(StaticList);
    // The last argument says that the caller is an administrator, and the supervisor entry is
    // refused even so, whether the right is being granted or withdrawn.
    for (bool granted : {true, false})
        EXPECT_EQ(refusal([&] { store->setRight(list, SupervisorGroup, granted, true); }), SupervisorMessage);
    EXPECT_EQ(refusal([&] { store->setRight(list, 3, false, false); }), NotAdminMessage);
    // Both rows are still there, so the refused calls changed nothing; it also shows that a new
    // list starts with rights for groups 1 and 3.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from GEN_PUB_DROIT where NUM_PUB_PDR = ? and NUM_GRP_PDR in (1, 3)"),
              {list}),
        2);
    store->setRight(list, 3, false, true);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from GEN_PUB_DROIT where NUM_PUB_PDR = ? and NUM_GRP_PDR = 3"), {list}),
        0);
}

TEST_F(MailingListStoreTest, ANewElementTakesItsParentsRightsSoItsCreatorSeesIt)
{
    // A folder for the secretariat only (group 4: users 4 and 5); user 2 is an adviser (groups 2, 3).
    const int folder = store->createElement(RootNumber, QStringLiteral("Secrétariat"), Folder, QStringLiteral("S"));
    // Withdrawn before the list is created, because the list takes the rights its parent has at
    // that moment.
    store->setRight(folder, 3, false, true);
    const int list = store->createElement(folder, QStringLiteral("Relances"), StaticList, QStringLiteral("S"));
    auto visible = [&](int user, int number) {
        for (const Element& element : store->visibleElements(user))
            if (element.number == number)
                return true;
        return false;
    };
    EXPECT_TRUE(visible(4, list));
    EXPECT_TRUE(visible(1, list));
    EXPECT_FALSE(visible(2, list));
    // A list made at the root is visible to user 2, so the invisible one above is explained by its
    // folder's rights and not by something about that user.
    EXPECT_TRUE(visible(2, newList(DynamicList)));
    // A name longer than its column is refused naming the field; a parent gone or not a folder too.
    EXPECT_EQ(refusal([&] { store->createElement(folder, QString(51, QLatin1Char('n')), StaticList, {}); }),
              QStringLiteral("Le champ « Nom de la liste » ne peut dépasser 50 caractères."));
    // The parent given here is a static list, which cannot hold elements, and it gets the same
    // answer as a parent that has vanished.
    EXPECT_EQ(refusal([&] { store->createElement(list, QStringLiteral("Sous"), StaticList, {}); }),
              ChangedElsewhereMessage);
}

TEST_F(MailingListStoreTest, DeletingAFolderRemovesItsWholeSubtreeWithMembersAndRights)
{
    // Three levels, with the only member on the deepest, so a deletion that stopped at direct
    // children would leave rows for the queries below to find.
    const int folder = store->createElement(RootNumber, QStringLiteral("Haut"), Folder, {});
    const int sub = store->createElement(folder, QStringLiteral("Bas"), Folder, {});
    const int deep = store->createElement(sub, QStringLiteral("Profonde"), StaticList, {});
    const int kept = newList(StaticList);
    for (int list : {deep, kept})
        ASSERT_TRUE(store->addByNumber(list, QStringLiteral("1")));
    store->deleteElement(folder);
    for (const char* table : {"select count(*) from GEN_PUB_CAT where NUM_PUB in (?, ?, ?)",
                              "select count(*) from GEN_PUB_DROIT where NUM_PUB_PDR in (?, ?, ?)",
                              "select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET in (?, ?, ?)"})
        EXPECT_EQ(count(QString::fromLatin1(table), {folder, sub, deep}), 0) << table;
    EXPECT_EQ(store->members(kept), QList<int>{1});
    // The folder no longer exists, so deleting it again is refused instead of passing silently.
    EXPECT_EQ(refusal([&] { store->deleteElement(folder); }), ChangedElsewhereMessage);
}

TEST_F(MailingListStoreTest, MovesGoOnlyUnderAFolderOutsideTheirOwnBranch)
{
    const int folder = store->createElement(RootNumber, QStringLiteral("Haut"), Folder, {});
    const int sub = store->createElement(folder, QStringLiteral("Bas"), Folder, {});
    const int list = newList(StaticList);
    // The first two moves would cut the folder off from the root by placing it in its own branch
    // or in itself; the third fails because its target is a list.
    EXPECT_FALSE(store->move(folder, sub));
    EXPECT_FALSE(store->move(folder, folder));
    EXPECT_FALSE(store->move(sub, list));
    EXPECT_TRUE(store->move(list, sub));
    EXPECT_EQ(store->element(list).parent, sub);
    // The refused moves must not have written anything: the folder still hangs from the root.
    EXPECT_EQ(store->element(folder).parent, RootNumber);
}

TEST_F(MailingListStoreTest, AStoredQueryThatWritesIsRefusedAndWritesNothing)
{
    run(QStringLiteral("create table ZT_PUB_LOG (N integer)"));
    // The procedure returns the columns a member query needs but inserts a row when it is read.
    // Checking that the text begins with "select" would let it through, so the refusal has to come
    // from running it without write access or an equal barrier.
    run(QStringLiteral("create procedure ZT_PUB_WRITER returns (NUM_ADR integer, SOCIETE_ADR integer) as begin "
                       "insert into ZT_PUB_LOG values (1); NUM_ADR = 1; SOCIETE_ADR = 0; suspend; end"));
    const int list = newList(StaticList);
    db::Transaction wizard(database.get());
    // The second statement writes openly, and the third only reads but lacks the columns an add
    // needs; each must throw.
    for (const char* sql : {"select NUM_ADR, SOCIETE_ADR from ZT_PUB_WRITER", "delete from GEN_PUB_DETAIL",
                            "select 1 as X from RDB$DATABASE"}) {
        EXPECT_ANY_THROW(store->addQueryResult(wizard, list, QString::fromLatin1(sql))) << sql;
    }
    // The transaction is ended before counting, so the checks look at what remains after it and
    // not at work still in progress.
    wizard.endWithDefaultAction();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ZT_PUB_LOG")), 0);
    EXPECT_TRUE(store->members(list).isEmpty());
}

TEST_F(MailingListStoreTest, AQueryAddedTwiceToAStaticListAddsNothingTheSecondTime)
{
    const int list = newList(StaticList);
    const QString sql = defaultListSql() + QStringLiteral("\r\nWHERE NUM_ADR BETWEEN 1 AND 4");
    db::Transaction wizard(database.get());
    const QueryAdd first = store->addQueryResult(wizard, list, sql);
    EXPECT_GT(first.added, 0);
    // The list starts empty, so every row of the result is new, and each one is counted either as
    // an individual or as a company.
    EXPECT_EQ(first.added, first.resultRows);
    EXPECT_EQ(first.added, first.individuals + first.companies);
    wizard.commit();
    // The same transaction object is used again after its commit. The query returns the same rows,
    // but all of them are now members, so nothing is added.
    const QueryAdd second = store->addQueryResult(wizard, list, sql);
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.resultRows, first.resultRows);
    wizard.rollback();
    // A cancelled wizard leaves the list as it was.
    db::Transaction cancelled(database.get());
    store->addQueryResult(cancelled, newList(StaticList), sql);
    cancelled.rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = ?"), {list}), first.added);
}

// A query's add goes on past a member another user adds meanwhile: that one
// is in the list once, the rows before and after it stay added.
TEST_F(MailingListStoreTest, AQueryAddMeetingAMemberAddedMeanwhileKeepsItOnceAndAddsTheRest)
{
    const int list = newList(StaticList);
    // A second connection to the same file plays the other user, with its own store and its own
    // uncommitted transaction.
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    TMailingListStore otherStore(*other);
    db::Transaction pending(other.get());
    otherStore.addQueryResult(pending, list, defaultListSql() + QStringLiteral("\r\nWHERE NUM_ADR = 3"));
    // Commits from another thread after 300 ms, so that the main thread's add normally meets
    // member 3 while it is still uncommitted and has to wait for the outcome.
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pending.commit();
    });
    db::Transaction wizard(database.get());
    QueryAdd added;
    // An EXPECT rather than an ASSERT: returning from the test before join() would destroy a
    // running std::thread, which ends the whole process.
    EXPECT_NO_THROW(added = store->addQueryResult(
                        wizard, list, defaultListSql() + QStringLiteral("\r\nWHERE NUM_ADR BETWEEN 1 AND 4")));
    commitLater.join();
    wizard.commit();
    // The query returns contacts 1 to 4, but 3 came from the other connection, so 4 - 1 = 3 are
    // counted as added and the list still holds four distinct members.
    EXPECT_EQ(added.resultRows, 4);
    EXPECT_EQ(added.added, 3);
    EXPECT_EQ(store->members(list), (QList<int>{1, 2, 3, 4}));
}

TEST_F(MailingListStoreTest, TheMembersProcedureGivesTheListsContactsWithTheirAddresses)
{
    const int list = newList(StaticList);
    ASSERT_TRUE(store->addByNumber(list, QStringLiteral("1")));
    ASSERT_TRUE(store->addByNumber(list, QStringLiteral("2")));
    // Adding a present member again reports false without an exception, and the procedure's result
    // below shows it only once.
    EXPECT_FALSE(store->addByNumber(list, QStringLiteral("2")));
    // The inner select sorts the rows before list() joins them, so the expected text has the
    // contacts in number order.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_ADR || ':' || ADRESSE4_ADR, '|') from (select * from "
                                   "P_V_GEN_ADRESSE_PUB(?, -1) order by NUM_ADR)"),
                    {list})
                  .toString(),
              QStringLiteral("1:12 rue de Siam|2:3 place de la Liberté"));
}

TEST_F(MailingListStoreTest, AMemberAddedByTwoAttachmentsAtOnceIsInTheListOnce)
{
    const int list = newList(StaticList);
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    TMailingListStore otherStore(*other);
    // The other user's add is not committed yet when this one's starts.
    db::Transaction pending(other.get());
    otherStore.addQueryResult(pending, list, defaultListSql() + QStringLiteral("\r\nWHERE NUM_ADR = 1"));
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pending.commit();
    });
    // Starts as true, so the later check for false also fails if addByNumber throws and never
    // assigns it.
    bool added = true;
    EXPECT_NO_THROW(added = store->addByNumber(list, QStringLiteral("1")));
    commitLater.join();
    EXPECT_FALSE(added);
    // The colliding add ends as "already present": false is returned, no error reaches the caller,
    // and the row from the other connection is the only one.
    EXPECT_EQ(store->members(list), QList<int>{1});
}
