/*
 * Checks how TFormFactory decides between opening a new MDI window and bringing back one that is
 * already open, and how it names, titles and closes windows. Class names go through
 * TClassRegistry, which must know a class before the factory can create it. Lists are matched by
 * class and name, records by a name built from key and sequence, and web windows are reused unless
 * a new one is asked for. The database is shared by the suite, while the main window and its tabs
 * are renewed for each test.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassNotFound.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"

#include <QMdiArea>
#include <QTabBar>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The web and documents windows as the factory sees them.
class TFAM015A : public TFMainMDI {
    Q_OBJECT
public:
    using TFMainMDI::TFMainMDI;
    // Q_INVOKABLE lets these methods be called by name through the meta-object, without the caller
    // knowing this test class. Each call is noted in order, so a test can check the sequence as
    // well as the arguments.
    Q_INVOKABLE void Login(const QString& location) { calls << QStringLiteral("Login ") + location; }
    Q_INVOKABLE void GoToFavorite(int number) { calls << QStringLiteral("Favorite %1").arg(number); }
    Q_INVOKABLE void GoToAddress(const QString& address) { calls << QStringLiteral("Address ") + address; }
    QStringList calls;
};

// Keeps the last file it was asked to open, for comparison with the path given to the factory.
class TFAM015B : public TFMainMDI {
    Q_OBJECT
public:
    using TFMainMDI::TFMainMDI;
    Q_INVOKABLE void OpenFile(const QString& file) { opened = file; }
    QString opened;
};

class FormFactoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // The names given here are the strings passed to the factory later; TFAM010A is left out
        // on purpose, as the tests use it for the unknown class.
        TClassRegistry::instance().RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
        TClassRegistry::instance().RegisterWidgetClass<TFTestOtherList>(QStringLiteral("TFTestOtherList"));
        TClassRegistry::instance().RegisterWidgetClass<TFTestDetail>(QStringLiteral("TFTestDetail"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM015A>(QStringLiteral("TFAM015A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM015B>(QStringLiteral("TFAM015B"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    // A new environment for each test matters for the checks that compare the number of open
    // windows with a fixed value.
    void SetUp() override { environment = std::make_unique<formtest::FormEnvironment>(database->connection.get()); }
    void TearDown() override { environment.reset(); }

    // Opens a record without a parent list. A repeated number and sequence should lead to the same
    // window, and -1 to a new one each time.
    TFMainMDI* openDetail(int number, int sequence = 0)
    {
        return TFormFactory::instance().CreateDetData(
            QStringLiteral("TFTestDetail"), number, QStringLiteral("NUM_CT"), nullptr, QStringLiteral("AM009C"),
            QStringLiteral("AM009-C:Contact"), 3, false, true, sequence, QStringLiteral("SEQ_CT"));
    }
    // The name and caption stay the same whatever the class, so tests can vary the class or the
    // permission for several windows alone.
    TFMainMDI* openList(const QString& className, bool allowMultiple)
    {
        return TFormFactory::instance().CreateLstData(
            className, QStringLiteral("FAM009A"), QStringLiteral("AM009-A:Individus"), 5, true, false, allowMultiple);
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

formtest::FormTestDatabase* FormFactoryTest::database = nullptr;

} // namespace

TEST_F(FormFactoryTest, ListWindowIsReusedUnlessSeveralAreAllowed)
{
    TFMainMDI* first = openList(QStringLiteral("TFTestList"), false);
    EXPECT_FALSE(first->AlreadyOpen);
    EXPECT_EQ(first->objectName(), QStringLiteral("FAM009A"));
    // The title is the part of the caption after the colon, followed by a space:
    // "AM009-A:Individus" becomes "Individus ".
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Individus "));
    auto* list = qobject_cast<TFTestList*>(first);
    // Taken before the second request, because bringing an open list back must activate it without
    // refreshing it.
    const int refreshesBefore = list->refreshes;

    // An open window of another class does not count.
    TFMainMDI* other = openList(QStringLiteral("TFTestOtherList"), false);
    EXPECT_NE(other, first);

    TFMainMDI* again = openList(QStringLiteral("TFTestList"), false);
    EXPECT_EQ(again, first);
    // The flag is set on the reused window itself, so a caller can tell a returned window from one
    // just created.
    EXPECT_TRUE(first->AlreadyOpen);
    EXPECT_EQ(list->refreshes, refreshesBefore);
    EXPECT_EQ(environment->main->mdiArea()->activeSubWindow(), first->subWindow());

    TFMainMDI* second = openList(QStringLiteral("TFTestList"), true);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->AlreadyOpen);
    // The three are the first list, the one of the other class and the second list; the reused
    // request added none.
    EXPECT_EQ(TFormFactory::instance().MDIChildren().size(), 3);
}

TEST_F(FormFactoryTest, RecordWindowsAreNamedByKeySequenceAndNewRecordCounter)
{
    TFMainMDI* twelve = openDetail(12);
    EXPECT_EQ(twelve->objectName(), QStringLiteral("AM009C12"));
    EXPECT_EQ(openDetail(12), twelve);
    EXPECT_TRUE(twelve->AlreadyOpen);

    // The same key with a sequence is a separate window, with S and the sequence added to its
    // name.
    TFMainMDI* history = openDetail(12, 3);
    EXPECT_NE(history, twelve);
    EXPECT_EQ(history->objectName(), QStringLiteral("AM009C12S3"));

    // New records have no key to be named by, so a running counter takes its place. The test reads
    // its current value instead of assuming a start, since it is not tied to one test, and expects
    // it to rise by one per window.
    const int counter = TFormFactory::instance().mNewFen;
    TFMainMDI* firstNew = openDetail(-1);
    TFMainMDI* secondNew = openDetail(-1);
    EXPECT_NE(firstNew, secondNew);
    EXPECT_EQ(firstNew->objectName(), QStringLiteral("AM009CN4512N%1").arg(counter + 1));
    EXPECT_EQ(secondNew->objectName(), QStringLiteral("AM009CN4512N%1").arg(counter + 2));
    EXPECT_FALSE(secondNew->AlreadyOpen);
}

TEST_F(FormFactoryTest, TabTextIsCutFromEighteenCharacters)
{
    struct Case {
        QString caption;
        QString tab;
    };
    // Seventeen characters are left whole. From eighteen on, the first seventeen are kept and
    // three dots added, so the result is longer than the text it replaces.
    const Case cases[] = {
        {QStringLiteral("12345678901234567"), QStringLiteral("12345678901234567")},
        {QStringLiteral("123456789012345678"), QStringLiteral("12345678901234567...")},
        {QStringLiteral("Individus "), QStringLiteral("Individus ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFormFactory::TabText(c.caption), c.tab) << c.caption.toStdString();

    // The cut falls just after "Une liste au nom ", whose final space is the seventeenth
    // character, hence the space before the dots. The tooltip keeps the full title.
    TFMainMDI* form =
        TFormFactory::instance().CreateLstData(QStringLiteral("TFTestList"), QStringLiteral("FLONG"),
                                               QStringLiteral("AM:Une liste au nom très long"), 17, true, false, true);
    QTabBar* tabs = environment->main->MDITabSet();
    const int index = TFormFactory::instance().TabIndex(form);
    ASSERT_GE(index, 0);
    EXPECT_EQ(tabs->tabText(index), QStringLiteral("Une liste au nom ..."));
    EXPECT_EQ(tabs->tabToolTip(index), QStringLiteral("Une liste au nom très long "));
    EXPECT_EQ(TFormFactory::instance().TabImage(form), 17);

    const int tabsBefore = tabs->count();
    form->closeWindow();
    // The tab count is read after the deferred delete has been delivered, as the window is not
    // destroyed during closeWindow itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabs->count(), tabsBefore - 1);
}

TEST_F(FormFactoryTest, UnknownClassIsReportedAndOpensNothing)
{
    // Both counts are compared with this value, so a window or a tab left behind by the failed
    // creation would show.
    const int before = int(TFormFactory::instance().MDIChildren().size());
    try {
        openList(QStringLiteral("TFAM010A"), false);
        // Reached only if the factory did not throw.
        FAIL() << "no error for an unregistered class";
    } catch (const EClassNotFound& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Classe TFAM010A non trouvée"));
        // The same text must come through what() as UTF-8, for handlers that know just the
        // standard exception.
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Classe TFAM010A non trouvée"));
    }
    EXPECT_THROW(TFormFactory::instance().CreateDetData(QStringLiteral("TFAM010A"), 1, QStringLiteral("NUM_CT"),
                                                        nullptr, QStringLiteral("AM010A"), QStringLiteral("x"), 0, true,
                                                        true, 0, QString()),
                 EClassNotFound);
    EXPECT_EQ(TFormFactory::instance().MDIChildren().size(), before);
    EXPECT_EQ(environment->main->MDITabSet()->count(), before);
}

TEST_F(FormFactoryTest, RegistryIgnoresCaseAndKeepsTheFirstRegistration)
{
    TClassRegistry& registry = TClassRegistry::instance();
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("tftestlist")));
    // The name differs from the registered one in case alone, so it is taken as a duplicate: the
    // call returns false and the first class stays, as the object created next confirms.
    EXPECT_FALSE(registry.RegisterWidgetClass<TFTestOtherList>(QStringLiteral("TFTESTLIST")));
    // Created without a parent, the object belongs to the test, and the smart pointer deletes it.
    std::unique_ptr<QObject> made(registry.Create(QStringLiteral("tfTestList"), nullptr));
    EXPECT_STREQ(made->metaObject()->className(), "TFTestList");
    EXPECT_THROW(registry.Create(QStringLiteral("TFAM010A"), nullptr), EClassNotFound);
}

TEST_F(FormFactoryTest, CloseAllClosesFromTheLastWindowAndReleasesLocks)
{
    openDetail(21);
    openDetail(22);
    TFormFactory::instance().CloseAllMDIForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TFormFactory::instance().MDIChildren().isEmpty());
    // The recorded unlock calls give both facts at once: each window released its lock, and 22,
    // opened last, was closed first.
    EXPECT_EQ(environment->main->unlockCalls, (QStringList{QStringLiteral("AM009C22"), QStringLiteral("AM009C21")}));
}

TEST_F(FormFactoryTest, WebWindowIsReusedUnlessANewOneIsAskedFor)
{
    TFormFactory& factory = TFormFactory::instance();
    auto* web = qobject_cast<TFAM015A*>(factory.CreateUAM015A(false, QStringLiteral("FAVORIS"), 4));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->objectName(), QStringLiteral("FAM015A"));
    EXPECT_EQ(web->windowTitle(), QStringLiteral(" Internet  "));
    EXPECT_EQ(factory.TabImage(web), 83);
    // The favourite is requested before the login, and the list comparison fixes that order.
    EXPECT_EQ(web->calls, (QStringList{QStringLiteral("Favorite 4"), QStringLiteral("Login FAVORIS")}));

    EXPECT_EQ(factory.CreateUAM015A(false, QStringLiteral("https://example.org/"), 0), web);
    // Still the two calls from the first opening.
    EXPECT_EQ(web->calls.size(), 2); // the address is ignored by a reused window

    // With true a second window is created, and its name takes the new-window counter so that it
    // does not clash with FAM015A.
    auto* extranet = qobject_cast<TFAM015A*>(factory.CreateUAM015A(true, QStringLiteral("EXTRANET"), 0));
    ASSERT_NE(extranet, web);
    EXPECT_TRUE(extranet->objectName().startsWith(QStringLiteral("FAM015A4512N")));
    EXPECT_EQ(extranet->windowTitle(), QStringLiteral(" Extranet  "));
    EXPECT_EQ(factory.TabImage(extranet), 93);

    auto* address = qobject_cast<TFAM015A*>(factory.CreateUAM015A(true, QStringLiteral("https://example.org/"), 0));
    // A text that is not one of the two keywords is treated as an address to go to.
    EXPECT_EQ(address->calls.first(), QStringLiteral("Address https://example.org/"));

    auto* document = qobject_cast<TFAM015B*>(factory.CreateUAM015B(QStringLiteral("/tmp/Notice.pdf")));
    ASSERT_NE(document, nullptr);
    // The title is the file name without its folder or extension, followed by a space.
    EXPECT_EQ(document->windowTitle(), QStringLiteral("Notice "));
    EXPECT_EQ(document->opened, QStringLiteral("/tmp/Notice.pdf"));
    EXPECT_EQ(factory.TabImage(document), 9);
    // Unlike the web window, the document window is not reused: asking for the same file again
    // opens another.
    EXPECT_NE(factory.CreateUAM015B(QStringLiteral("/tmp/Notice.pdf")), document);
}

#include "test_form_factory.moc"
