/*
 * Drives a TViewsManager against a fresh copy of the embedded test database and checks both the
 * views left in the system tables and the messages sent along the way. A test queues CreateViews
 * or DeleteViews, then waits in an event loop for runFinished, so a run is over before its outcome
 * is compared. The fixture seeds and reads through its own connection, while the manager receives
 * the path of the same database. Errors and messages share one list in order of arrival, which
 * lets a test look at the first and last text or filter out the errors.
 */
#include "ContactsFixture.h"

#include "modules/dossiers/UViews.h"

#include "core/framework/UAttribTableGenerator.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testdb::execute;
using testdb::firstValue;

// One signal as it came in. The meaning of code depends on the text: the tests expect the SQL of a
// created view there, or "0" and "1" for the start and the end of a run.
struct Event {
    QString kind; // "error", "message"
    QString text;
    QString code;
};

class ViewsManagerTest : public ::testing::Test {
protected:
    // The reference rows go in before TAttribTableGenerator runs and the manager is built after
    // it, so a test begins with the generator's work done for exactly these types and items.
    void SetUp() override
    {
        path = testdb::EmbeddedTestDatabase::freshCopy();
        database = testdb::EmbeddedTestDatabase::connect(path);
        dossierstest::addContactsFixture(*database);
        // The two types cover both ways a view gets its name: 900001 has the code BIO and leads to
        // V_ATTR_DEP_BIO, while 900002 has an empty code and leads to V_ATTR_DEP_900002. The
        // "Tableau" item with code PARC adds a view of its own, V_ATTR_DEP_BIO_PARC.
        addType(900001, "Bio", "BIO");
        addType(900002, "Conversion", "");
        addItem(1, 900001, "Texte", "SURF");
        addItem(2, 900001, "Tableau", "PARC");
        addItem(3, 900001, "Date", "", 2);
        addItem(4, 900002, "Individu", "");
        TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});

        manager = std::make_unique<TViewsManager>(nullptr, path, testdb::EmbeddedTestDatabase::params(),
                                                  QStringLiteral("USERPUBLIC"));
        QObject::connect(manager.get(), &TViewsManager::OnError, [this](const QString& text, const QString& code) {
            events.push_back({QStringLiteral("error"), text, code});
        });
        QObject::connect(manager.get(), &TViewsManager::OnMessage, [this](const QString& text, const QString& code) {
            events.push_back({QStringLiteral("message"), text, code});
        });
        QObject::connect(manager.get(), &TViewsManager::OnProgress, [this](int pos, int max) {
            lastProgress = {pos, max};
        });
    }

    // A type is two rows under the same number: the label in REF_SP and the code in REF_SUIVI. An
    // item added later refers to that number as its type.
    void addType(int number, const char* label, const char* depCode)
    {
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (?, 900, ?)"),
                {number, QString::fromUtf8(label)});
        execute(*database, QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (?, ?)"),
                {number, QString::fromUtf8(depCode)});
    }

    void addItem(int number, int type, const char* kind, const char* depCode, const QVariant& parent = {})
    {
        execute(*database,
                QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                               "LIB_MOD_DON, TYPE_MOD_DON, CODE_DEP_DON) values (?, ?, ?, 'Donnée', ?, ?)"),
                {number, type, parent, QString::fromUtf8(kind), QString::fromUtf8(depCode)});
    }

    // Runs the queued work to its end, the events arriving on this thread meanwhile.
    QString finish()
    {
        QString failure;
        QEventLoop loop;
        // One call waits for one runFinished, so two queued runs need two calls. The loop is the
        // context object of the connection: when it is destroyed on return the connection goes
        // too, and a later run cannot reach the local variables captured here.
        QObject::connect(manager.get(), &TViewsManager::runFinished, &loop, [&](const QString& error) {
            failure = error;
            loop.quit();
        });
        // A run that never ends fails the test instead of hanging it.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return failure;
    }

    QStringList views()
    {
        QStringList names;
        const QString list = firstValue(*database,
                                        QStringLiteral("select list(trim(RDB$RELATION_NAME), ' ') from "
                                                       "(select RDB$RELATION_NAME from RDB$RELATIONS where "
                                                       "RDB$VIEW_BLR is not null and RDB$SYSTEM_FLAG = 0 "
                                                       "and RDB$RELATION_NAME starting with 'V_ATTR' "
                                                       "order by 1)"))
                                 .toString();
        // Splitting an empty string would give a list holding one empty name, so no views must be
        // answered with an empty list.
        return list.isEmpty() ? QStringList() : list.split(u' ');
    }

    QStringList errors() const
    {
        QStringList texts;
        for (const Event& event : events)
            if (event.kind == QStringLiteral("error"))
                texts << event.text;
        return texts;
    }

    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<TViewsManager> manager;
    std::vector<Event> events;
    std::pair<int, int> lastProgress;
};

TEST_F(ViewsManagerTest, CreatingAKindForEveryTypeReportsEachStepAndItsEnd)
{
    manager->CreateViews(TViewsManager::TViewType::vtDEP, -1);
    EXPECT_TRUE(finish().isEmpty());
    // The names come back sorted, and digits sort before letters, which puts 900002 ahead of BIO.
    EXPECT_EQ(views(), (QStringList{"V_ATTR_DEP_900002", "V_ATTR_DEP_BIO", "V_ATTR_DEP_BIO_PARC"}));
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join(u'\n'));
    EXPECT_EQ(manager->FErreur(), 0);

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().text, QStringLiteral("Création des vues DEP"));
    EXPECT_EQ(events.front().code, QStringLiteral("0"));
    EXPECT_EQ(events.back().text, QStringLiteral("Création des vues terminée"));
    EXPECT_EQ(events.back().code, QStringLiteral("1"));
    const auto created = std::find_if(events.begin(), events.end(), [](const Event& event) {
        return event.text == QStringLiteral("Création de la vue V_ATTR_DEP_BIO exécutée avec succès");
    });
    ASSERT_NE(created, events.end());
    EXPECT_TRUE(created->code.startsWith(QStringLiteral("CREATE VIEW \"V_ATTR_DEP_BIO\"")));
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const Event& event) {
                                return event.text
                                    == QStringLiteral("Définition des droits pour V_ATTR_DEP_BIO exécutée avec succès");
                            }),
              3);
    EXPECT_EQ(lastProgress, std::make_pair(1, 1));
}

TEST_F(ViewsManagerTest, ARefusedStatementOrCodeIsReportedAndTheRunGoesOn)
{
    // The space makes the code of item 4 invalid, so the first run reports one error for type
    // 900002 and still creates the two BIO views. The second run then fails on those two, which
    // gives three errors in all; FErreur adds up over both runs.
    execute(*database, QStringLiteral("update REF_MODELE_DON set CODE_DEP_DON = 'A B' where NUM_MOD_DON = 4"));
    manager->CreateViews(TViewsManager::TViewType::vtDEP, -1);
    manager->CreateViews(TViewsManager::TViewType::vtDEP, 900001);
    EXPECT_TRUE(finish().isEmpty());
    EXPECT_TRUE(finish().isEmpty());
    // The second run finds the views already there.
    const QStringList refused = errors();
    ASSERT_EQ(refused.size(), 3) << qPrintable(refused.join(u'\n'));
    EXPECT_EQ(refused[0], QStringLiteral("Erreur : Création de la vue V_ATTR_DEP_900002 : code invalide A B"));
    EXPECT_TRUE(refused[1].startsWith(QStringLiteral("Erreur : Création de la vue V_ATTR_DEP_BIO : ")));
    EXPECT_TRUE(refused[2].startsWith(QStringLiteral("Erreur : Création de la vue V_ATTR_DEP_BIO_PARC : ")));
    EXPECT_EQ(manager->FErreur(), 3);
    EXPECT_EQ(views(), (QStringList{"V_ATTR_DEP_BIO", "V_ATTR_DEP_BIO_PARC"}));
}

TEST_F(ViewsManagerTest, DeletingByTypeDropsExactlyItsViewsAndDeletingAllKeepsOtherViews)
{
    for (const auto kind : {TViewsManager::TViewType::vtDEP, TViewsManager::TViewType::vtREG})
        manager->CreateViews(kind, -1);
    finish();
    finish();
    // Two views made by hand test the limits of a deletion. V_ATTR_DEP_BIO2 begins like a view of
    // type 900001 but must outlive the deletion of that type, and V_ATTR_MINE carries neither DEP
    // nor REG in its name.
    execute(*database, QStringLiteral("create view V_ATTR_DEP_BIO2 as select NUM_SUIV from GEN_SUIVI_INDIV"));
    execute(*database, QStringLiteral("create view V_ATTR_MINE as select NUM_SUIV from GEN_SUIVI_INDIV"));

    manager->DeleteViews(900001);
    EXPECT_TRUE(finish().isEmpty());
    EXPECT_EQ(views(), (QStringList{"V_ATTR_DEP_900002", "V_ATTR_DEP_BIO2", "V_ATTR_MINE", "V_ATTR_REG_900002"}));
    EXPECT_EQ(events.back().text, QStringLiteral("Suppression des vues terminée"));

    manager->DeleteViews(-1);
    EXPECT_TRUE(finish().isEmpty());
    // Deleting with -1 goes by the form of the name: V_ATTR_DEP_BIO2 is dropped although no run
    // created it, and V_ATTR_MINE stays.
    EXPECT_EQ(views(), QStringList{"V_ATTR_MINE"});
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join(u'\n'));
}

TEST_F(ViewsManagerTest, AConnectionThatFailsIsToldAndTheRunStops)
{
    TViewsManager lost(nullptr, path + QStringLiteral(".missing"), testdb::EmbeddedTestDatabase::params(),
                       QStringLiteral("USERPUBLIC"));
    QStringList told;
    QObject::connect(&lost, &TViewsManager::OnError,
                     [&](const QString& text, const QString& code) { told << text + u'|' + code; });
    QString failure;
    QEventLoop loop;
    QObject::connect(&lost, &TViewsManager::runFinished, &loop, [&](const QString& error) {
        failure = error;
        loop.quit();
    });
    lost.DeleteViews(-1);
    // A run that never ends fails the test instead of hanging it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // The lost connection is told once through OnError, and runFinished also carries a text, so a
    // listener to either signal learns of it.
    EXPECT_EQ(told, QStringList{QStringLiteral("Erreur de connexion à la base de données.|0")});
    EXPECT_FALSE(failure.isEmpty());
}

} // namespace
