// The web window against loopback web servers that record every request:
// favourites posted or navigated, the passwords only for trusted hosts, the
// extranet log-in, new windows, the status after a PDF address and the reuse
// of the one window.

#include "LoopbackWebServer.h"
#include "WebTestFixture.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "modules/web/UAM015A.h"
#include "modules/web/UCircularProgress.h"
#include "modules/web/UWebPage.h"
#include "platform/ui/menu_images.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

namespace {

using webtest::LoopbackWebServer;

// Opens web windows against two loopback servers, one https and one http, and judges them by the
// requests the servers recorded as well as by what the windows show. A test stores favourites or
// sets the session, opens a window through the form factory, waits for the engine to finish
// loading, then reads the request's method, path and body. The servers belong to the fixture,
// which gtest builds anew for each test, so the records start empty. Loading is asynchronous, so
// results are waited for, and the absence of a request is shown by loading a marker page after it.
class WebWindowTest : public webtest::WebFixture {
protected:
    void SetUp() override
    {
        // The shared set-up comes first, as it logs the user in; the session's settings are then
        // pointed at the loopback servers.
        webtest::WebFixture::SetUp();
        // The https server is reached under both names, so its certificate has to be accepted for
        // each.
        for (const char* host : {"127.0.0.1", "localhost"})
            TWebPage::acceptCertificate(QLatin1String(host), https.certificate());
        InstallationSettings& installation = Session::current().installation;
        installation.extranetLoginPage = https.address(QStringLiteral("/login.php"));
        // The port is not part of the entry, so both servers count as listed; localhost leads to
        // the same https server and yet counts as another host.
        installation.trustedSites = QStringLiteral("127.0.0.1");
    }

    static TFAM015A* asWebWindow(TFMainMDI* form) { return qobject_cast<TFAM015A*>(form); }

    // Opens through the factory and waits for the first page to be loaded.
    TFAM015A* openAndWait(bool newWindow, const QString& location, int favorite = -1)
    {
        TFAM015A* window = asWebWindow(TFormFactory::instance().CreateUAM015A(newWindow, location, favorite));
        // A reused window loads nothing, so there would be no end of loading to wait for: a second
        // call in a test asks for a new window.
        if (window)
            waitForLoad(window);
        return window;
    }

    static bool waitForLoad(TFAM015A* window)
    {
        // The spy sees signals emitted from here on, so this must be called right after a load is
        // started, before events are processed. A failed load also ends with loadFinished, and its
        // argument is not looked at: true means ended, not succeeded.
        QSignalSpy loaded(window->WebPage, &QWebEnginePage::loadFinished);
        return webtest::waitUntil([&] { return !loaded.isEmpty(); });
    }

    // What the engine does is asynchronous: a request that was not sent is
    // shown by a later one that arrives alone.
    void loadMarker(TFAM015A* window, LoopbackWebServer& server)
    {
        QSignalSpy loaded(window->WebPage, &QWebEnginePage::loadFinished);
        window->GoToAddress(server.address(QStringLiteral("/marker")));
        // Both conditions count: the request may be recorded while the page is still loading. A
        // failed assertion leaves this helper alone; the test goes on after the call.
        ASSERT_TRUE(webtest::waitUntil([&] { return !server.requestsTo("/marker").isEmpty() && !loaded.isEmpty(); }));
    }

    LoopbackWebServer https{LoopbackWebServer::Scheme::Https};
    LoopbackWebServer http{LoopbackWebServer::Scheme::Http};
};

TEST_F(WebWindowTest, FavouriteWithAQuestionMarkIsPostedAndOneWithoutIsNavigated)
{
    addFavorite(101, QStringLiteral("Extranet"),
                https.address(QStringLiteral("/fav/login.php?login=:NOM_EXTRANET&pwd=:PASS_EXTRANET_MD5&n=:NOM_AGENT")),
                2);
    addFavorite(102, QStringLiteral("Fiche"), https.address(QStringLiteral("/fav/agent/:NUM_AGENT")), 2);

    TFAM015A* posted = openAndWait(false, QStringLiteral("FAVORIS"), 101);
    ASSERT_TRUE(posted);
    ASSERT_EQ(https.requestsTo("/fav").size(), 1);
    const webtest::RecordedRequest post = https.requestsTo("/fav").first();
    EXPECT_EQ(post.method, QByteArray("POST"));
    EXPECT_EQ(post.path, QByteArray("/fav/login.php"));
    EXPECT_EQ(post.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The text after the question mark is the body: the digest is the session's own and the
    // accents take one byte, é as %e9.
    EXPECT_EQ(post.body,
              "login=hlegall&pwd=" + Session::current().extranetPasswordDigest.toLatin1() + "&n=H%e9l%e8ne+Le+Gall");
    EXPECT_TRUE(environment->messages.shown.isEmpty());

    TFAM015A* navigated = openAndWait(true, QStringLiteral("FAVORIS"), 102);
    ASSERT_TRUE(navigated);
    ASSERT_EQ(https.requestsTo("/fav").size(), 2);
    EXPECT_EQ(https.requestsTo("/fav").last().method, QByteArray("GET"));
    EXPECT_EQ(https.requestsTo("/fav").last().path, QByteArray("/fav/agent/2"));
    EXPECT_EQ(navigated->edAdresse->text(), https.address(QStringLiteral("/fav/agent/2")));
}

TEST_F(WebWindowTest, PasswordsGoToListedHostsOnlyOverHttpAsOverHttps)
{
    addFavorite(201, QStringLiteral("Intranet"), http.address(QStringLiteral("/in/:NOM_USER/:PASS_USER")), 2);
    addFavorite(202, QStringLiteral("Outil"), https.address(QStringLiteral("/tool?u=:NOM_USER&p=:PASS_EXTRANET")), 2);
    // The same https server under the name localhost, which is not in the trusted list.
    addFavorite(203, QStringLiteral("Ailleurs"),
                https.address(QStringLiteral("/away?u=:NOM_USER&p=:PASS_USER&m=:PASS_EXTRANET_MD5"),
                              QStringLiteral("localhost")),
                2);

    ASSERT_TRUE(openAndWait(true, QStringLiteral("FAVORIS"), 201));
    ASSERT_EQ(http.requestsTo("/in").size(), 1);
    EXPECT_EQ(http.requestsTo("/in").first().path, QByteArray("/in/Le+Gall/app-secret"));

    ASSERT_TRUE(openAndWait(true, QStringLiteral("FAVORIS"), 202));
    ASSERT_EQ(https.requestsTo("/tool").size(), 1);
    EXPECT_EQ(https.requestsTo("/tool").first().body, QByteArray("u=Le+Gall&p=extranet-secret"));
    // Messages are not cleared between the three favourites, so the single one expected below
    // comes from the third.
    EXPECT_TRUE(environment->messages.shown.isEmpty());

    ASSERT_TRUE(openAndWait(true, QStringLiteral("FAVORIS"), 203));
    ASSERT_EQ(https.requestsTo("/away").size(), 1);
    EXPECT_EQ(https.requestsTo("/away").first().body, QByteArray("u=Le+Gall&p=&m="));
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_EQ(environment->messages.shown.first().kind, ui::MessageKind::Information);
    EXPECT_EQ(environment->messages.lastText(),
              QStringLiteral("Les mots de passe ne sont transmis qu'aux sites "
                             "autorisés : ce favori est ouvert sans eux."));
}

TEST_F(WebWindowTest, ExtranetWithoutPasswordShowsTheLocalPageAndSendsNothing)
{
    // The log-in address stays set and https: the missing password alone leads to the local page.
    Session::current().setExtranetPassword(QString());
    TFAM015A* window = openAndWait(false, QStringLiteral("EXTRANET"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->WebBrowser1->url(), QUrl::fromLocalFile(TFAM015A::localPage(QStringLiteral("pb_extranet"))));
    EXPECT_EQ(window->WebBrowser1->title(), QStringLiteral("Extranet inaccessible"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" GIE PELMOR  "));
    loadMarker(window, https);
    EXPECT_EQ(https.requests().size(), 1); // the marker alone

    window->subWindow()->showNormal();
    window->subWindow()->resize(1000, 640);
    webtest::settle(500); // the engine paints the page it shows
    EXPECT_TRUE(window->grab().save(webtest::artefactPath(QStringLiteral("web_window_extranet_page.png"))));
}

TEST_F(WebWindowTest, ExtranetLogInPostsTheAccountAndTheDigest)
{
    ASSERT_TRUE(openAndWait(true, QStringLiteral("EXTRANET")));
    ASSERT_EQ(https.requestsTo("/login.php").size(), 1);
    const webtest::RecordedRequest login = https.requestsTo("/login.php").first();
    EXPECT_EQ(login.method, QByteArray("POST"));
    EXPECT_EQ(login.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The pattern fixes the form, 32 capital hexadecimal digits; the comparison below then fixes
    // the value for this password.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^login=hlegall&encrypted_pwd=[0-9A-F]{32}$"))
                    .match(QString::fromLatin1(login.body))
                    .hasMatch())
        << login.body.constData();
    EXPECT_EQ(login.body, "login=hlegall&encrypted_pwd=" + Session::extranetDigest("extranet-secret").toLatin1());
}

TEST_F(WebWindowTest, ExtranetLogInPageOtherThanHttpsGetsNothing)
{
    // The password is in place here; the log-in page's plain http alone brings up the local page.
    // The marker goes to the http server, where a log-in would have arrived.
    Session::current().installation.extranetLoginPage = http.address(QStringLiteral("/login.php"));
    TFAM015A* window = openAndWait(true, QStringLiteral("EXTRANET"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->WebBrowser1->url(), QUrl::fromLocalFile(TFAM015A::localPage(QStringLiteral("pb_extranet"))));
    loadMarker(window, http);
    EXPECT_EQ(http.requests().size(), 1);
}

TEST_F(WebWindowTest, FavouriteThatNoLongerExistsOpensNothing)
{
    // The row exists but belongs to user 3, so for the logged-in user 2 it is as good as absent.
    addFavorite(301, QStringLiteral("Autre"), https.address(QStringLiteral("/other")), 3);
    // The factory is called directly because no load follows that openAndWait could wait for.
    auto* window =
        qobject_cast<TFAM015A*>(TFormFactory::instance().CreateUAM015A(false, QStringLiteral("FAVORIS"), 301));
    ASSERT_TRUE(window);
    loadMarker(window, https);
    EXPECT_EQ(https.requests().size(), 1);
}

TEST_F(WebWindowTest, AddedFavouriteIsStoredAsTypedForTheUser)
{
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/page")));
    ASSERT_TRUE(window);
    // One answer per click, in order: no value stands for a cancelled prompt, and the second holds
    // apostrophes that must reach the table unchanged.
    environment->messages.inputAnswers = {std::nullopt, QStringLiteral("L'agence d'O'Brien")};
    window->btAjoutFavoris->click(); // cancelled
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_WEB_FAV")).toInt(), 0);
    window->btAjoutFavoris->click();
    EXPECT_EQ(environment->messages.prompts.value(0), QStringLiteral("Nom du favoris :"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_WEB_FAV")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select NOM_FAV from REF_WEB_FAV")).toString(),
              QStringLiteral("L'agence d'O'Brien"));
    EXPECT_EQ(value(QStringLiteral("select ADR_FAV from REF_WEB_FAV")).toString(),
              https.address(QStringLiteral("/page")));
    EXPECT_EQ(value(QStringLiteral("select NUM_CONS from REF_WEB_FAV")).toInt(), 2);
    EXPECT_GT(value(QStringLiteral("select NUM_FAV from REF_WEB_FAV")).toInt(), 0);
}

TEST_F(WebWindowTest, TheProposedNameHoldsOnlyCharactersItsColumnStores)
{
    // Five characters have to be respelled: the curly apostrophe, the two ligatures, the dash and
    // the euro sign.
    https.setPage("/titled",
                  "<html><head><meta charset=\"utf-8\"><title>L\u2019\u0153uvre d\u2019\u0152dipe "
                  "\u2013 5 \u20ac</title></head><body>page</body></html>");
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/titled")));
    ASSERT_TRUE(window);
    window->btAjoutFavoris->click(); // cancelled: only the proposal is looked at
    const QString proposed = environment->messages.initialValues.value(0);
    EXPECT_EQ(proposed, QStringLiteral("L'oeuvre d'OEdipe - 5 EUR"));
    // The proposal is handed back as the answer: it must be stored as it is, without a message,
    // which shows that the column takes what was proposed.
    environment->messages.inputAnswers = {proposed};
    environment->messages.shown.clear();
    window->btAjoutFavoris->click();
    EXPECT_TRUE(environment->messages.shown.isEmpty()) << environment->messages.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("select NOM_FAV from REF_WEB_FAV")).toString(), proposed);
}

TEST_F(WebWindowTest, AFavouriteBeyondItsColumnsIsRefusedInFrenchAndNothingIsStored)
{
    // Fifty characters is the longest name taken. The last address has 500 letters after /page?q=,
    // so it is past the limit whatever the server's part adds.
    const struct {
        const char* name;
        QString path;
        QString answer;
        bool stored;
    } cases[] = {
        {"a name of fifty characters", QStringLiteral("/page"), QString(50, u'n'), true},
        {"a name of fifty-one characters", QStringLiteral("/page"), QString(51, u'n'), false},
        {"an address beyond five hundred characters", QStringLiteral("/page?q=") + QString(500, u'a'),
         QStringLiteral("Recherche"), false},
    };
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/start")));
    ASSERT_TRUE(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("delete from REF_WEB_FAV"));
        environment->messages.shown.clear();
        window->GoToAddress(https.address(c.path));
        ASSERT_TRUE(waitForLoad(window));
        environment->messages.inputAnswers = {c.answer};
        // The handler is called directly, so an exception would come straight to the check: here a
        // refusal ends in a message, while in the dialogs post throws db::Abort.
        EXPECT_NO_THROW(window->btAjoutFavorisClick());
        EXPECT_EQ(value(QStringLiteral("select count(*) from REF_WEB_FAV")).toInt(), c.stored ? 1 : 0);
        EXPECT_EQ(environment->messages.shown.isEmpty(), c.stored);
        if (!c.stored)
            EXPECT_TRUE(environment->messages.lastText().contains(QStringLiteral("caractères")))
                << environment->messages.lastText().toStdString();
    }
}

TEST_F(WebWindowTest, PageAskingForANewWindowGetsASecondWebWindow)
{
    // The script runs while the page loads, without a click. The answer for /popup arrives in a
    // window the factory made, which is why its list is searched.
    https.setPage("/opener",
                  "<html><head><title>opener</title></head>"
                  "<body><script>window.open('/popup');</script></body></html>");
    TFAM015A* opener = openAndWait(false, https.address(QStringLiteral("/opener")));
    ASSERT_TRUE(opener);
    ASSERT_TRUE(webtest::waitUntil([&] { return !https.requestsTo("/popup").isEmpty(); }));
    QList<TFAM015A*> windows;
    for (TFMainMDI* form : TFormFactory::instance().MDIChildren())
        if (auto* web = qobject_cast<TFAM015A*>(form))
            windows << web;
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows.first()->objectName(), QStringLiteral("FAM015A"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^FAM015A4512N\\d+$")).match(windows.last()->objectName()).hasMatch())
        << windows.last()->objectName().toStdString();
    // The request alone does not show that the page went to the second window; its own address
    // does.
    ASSERT_TRUE(
        webtest::waitUntil([&] { return windows.last()->WebBrowser1->url().path() == QLatin1String("/popup"); }));
}

TEST_F(WebWindowTest, LoadingFollowsTheProgressAndWarnsForAPdf)
{
    // The extension is in capitals: the warning must not depend on case.
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/docs/Notice.PDF")));
    ASSERT_TRUE(window);
    // Once loading has ended the progress indicator is off and back at 0, while the warning stays.
    EXPECT_FALSE(window->ProgressCircular->isEnabled());
    EXPECT_EQ(window->ProgressCircular->value(), 0);
    EXPECT_EQ(window->StatusPanel1->text(),
              QStringLiteral("       Attention : le téléchargement du PDF peut prendre un peu de temps !"));
    EXPECT_EQ(window->edAdresse->text(), https.address(QStringLiteral("/docs/Notice.PDF")));
}

TEST_F(WebWindowTest, APageThatCannotBeReachedIsToldInTheStatusBar)
{
    // The failure stands in the middle, so the last case has a text to clear; an error status is
    // still an answer and is not told.
    const struct {
        const char* name;
        QString address;
        bool told;
    } cases[] = {
        {"a server that answers", https.address(QStringLiteral("/page")), false},
        {"no server behind the address", QStringLiteral("http://127.0.0.1:1/page"), true},
        {"a server that answers with an error status", https.address(QStringLiteral("/favicon.ico")), false},
    };
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/start")));
    ASSERT_TRUE(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier failure told goes with the next page.
        window->GoToAddress(c.address);
        ASSERT_TRUE(waitForLoad(window));
        EXPECT_EQ(window->StatusPanel1->text().trimmed(), c.told ? TFAM015A::UnreachableText.trimmed() : QString());
        EXPECT_FALSE(window->ProgressCircular->isEnabled());
    }
}

TEST_F(WebWindowTest, SingleWindowIsReusedAndTheLocationIgnored)
{
    TFAM015A* first = openAndWait(false, https.address(QStringLiteral("/first")));
    ASSERT_TRUE(first);
    // The same pointer comes back though the location differs; the marker then proves that /second
    // was not requested even late.
    EXPECT_EQ(TFormFactory::instance().CreateUAM015A(false, https.address(QStringLiteral("/second")), -1), first);
    loadMarker(first, https);
    EXPECT_TRUE(https.requestsTo("/second").isEmpty());
    EXPECT_EQ(TFormFactory::instance().MDIChildren().size(), 1);
}

TEST_F(WebWindowTest, ToolbarAndAddressBoxFollowTheWindow)
{
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/page")));
    ASSERT_TRUE(window);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents, so
    // it holds before the window is shown.
    EXPECT_TRUE(window->PanBottom->isHidden());
    EXPECT_TRUE(window->btAccueil->isHidden());
    EXPECT_FALSE(window->btStop->isHidden());
    EXPECT_EQ(window->btQuitter->toolTip(), QStringLiteral("Quitter"));
    window->subWindow()->showNormal();
    window->subWindow()->resize(1000, 640);
    // Reckoned from the window's real width, since the frame takes part of the 1000 pixels given
    // to the sub-window.
    EXPECT_EQ(window->edAdresse->width(), window->width() - 449);
    // No history either way: nothing happens.
    window->btPrecedent->click();
    window->btSuivant->click();
    loadMarker(window, https);
    EXPECT_EQ(https.requestsTo("/page").size(), 1);

    window->edAdresse->setText(https.address(QStringLiteral("/typed")));
    QTest::keyClick(window->edAdresse, Qt::Key_Return);
    ASSERT_TRUE(webtest::waitUntil([&] { return !https.requestsTo("/typed").isEmpty(); }));
    // The typed page must be the current one before going back: the history is then /page,
    // /marker, /typed, and one step back gives /marker.
    ASSERT_TRUE(webtest::waitUntil([&] { return window->WebBrowser1->url().path() == QLatin1String("/typed"); }));
    window->btPrecedent->click();
    ASSERT_TRUE(webtest::waitUntil([&] { return window->WebBrowser1->url().path() == QLatin1String("/marker"); }));
}

TEST_F(WebWindowTest, EveryToolButtonShowsAPictureOfItsOwn)
{
    TFAM015A* window = openAndWait(false, https.address(QStringLiteral("/page")));
    ASSERT_TRUE(window);
    for (QToolButton* button : window->ToolBar1->findChildren<QToolButton*>()) {
        const QVariant image = button->property("imageIndex");
        if (!image.isValid())
            continue;
        // Fails when an image has a theme icon's name but no picture loaded; a number without a
        // name passes.
        EXPECT_FALSE(ui::MenuImages::themeIconName(image.toInt()).isEmpty()
                     && !ui::MenuImages::instance().hasPicture(image.toInt()))
            << button->objectName().toStdString() << " shows the stand-in square of image " << image.toInt();
    }
}

} // namespace
