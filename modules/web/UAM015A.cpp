/*
 * Builds the browser window and brings its ways of opening a page down to one: a load on
 * WebBrowser1. Login() turns a keyword into a local page, a configured address or a prepared
 * request, and for "FAVORIS" it depends on the number stored earlier by GoToFavorite(). From there
 * WebPage's signals drive the progress ring, the address box and the status text. Adding a
 * favourite goes the other way, reading the address and title from the view and writing them under
 * a transaction of the window's own.
 */
#include "modules/web/UAM015A.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainData.h"
#include "modules/web/UCircularProgress.h"
#include "modules/web/UWebFavoriteName.h"
#include "modules/web/UWebPage.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/soft_assert.h"
#include "platform/ui/message_service.h"

#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace {

// The values travel as bound parameters, so an apostrophe in a page title needs no escaping.
const QString kInsertFavorite =
    QStringLiteral("insert into REF_WEB_FAV (NOM_FAV, ADR_FAV, NUM_CONS) values (:NOM_FAV, :ADR_FAV, :NUM_CONS)");

// What the window's width leaves to the address box beside the buttons.
constexpr int kToolBarRest = 449;

// The sizes of NOM_FAV and ADR_FAV, in characters.
constexpr int kFavoriteNameCharacters = 50;
constexpr int kFavoriteAddressCharacters = 500;

// Counts Unicode code points, not QString's 16-bit units: a letter followed by an emoji has size()
// 3 but counts as 2 here. The two favourite limits are compared with this count.
qsizetype characterCount(const QString& text)
{
    return text.toUcs4().size();
}

} // namespace

// The layout at the end takes ToolBar1 and WebBrowser1, so both build methods must run before it.
// The same goes for size events, since resizeEvent() uses edAdresse.
TFAM015A::TFAM015A(QWidget* parent) : TFMainMDI(parent)
{
    setObjectName(QStringLiteral("FAM015A"));
    setWindowTitle(QStringLiteral("AM015-A: Internet"));
    PanBottom->hide();
    trAjoutFavoris = TFormKit(this).transaction(QStringLiteral("trAjoutFavoris"));
    buildToolBar();
    buildBrowser();

    StatusBar1 = own(new QStatusBar(panForm));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(50);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    // The stretch of 1 gives this panel the width that is left, for hovered addresses and
    // messages.
    StatusBar1->addWidget(StatusPanel1, 1);

    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(StatusBar1);
    resize(900, 600);
}

TFAM015A::~TFAM015A()
{
    // The page goes before the view that shows it, as the engine requires.
    WebBrowser1->setPage(nullptr);
    // The page was created without a parent, so no Qt owner deletes it and the window has to.
    delete WebPage;
}

void TFAM015A::buildToolBar()
{
    const TFormKit kit(this);
    ToolBar1 = own(new QToolBar(panForm));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Creates one button, stores it through the pointer reference and connects its click. The
    // handler is captured by value because the parameter is gone by the time a click arrives.
    const auto button = [&](QToolButton*& target, const char* name, const QString& hint, int image,
                            void (TFAM015A::*handler)()) {
        target = kit.toolButton(ToolBar1, QLatin1String(name), QString(), image);
        target->setToolTip(hint);
        connect(target, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(btPrecedent, "btPrecedent", QStringLiteral("Précédent"), 92, &TFAM015A::btPrecedentClick);
    button(btSuivant, "btSuivant", QStringLiteral("Suivant"), 91, &TFAM015A::btSuivantClick);
    button(btRafraichir, "btRafraichir", QStringLiteral("Rafraîchir"), 90, &TFAM015A::btRafraichirClick);
    button(btAjoutFavoris, "btAjoutFavoris", QStringLiteral("Ajouter aux favoris"), 137,
           &TFAM015A::btAjoutFavorisClick);
    // The loop below hides this button, yet its handler stays in use: Login("HOME") calls it
    // directly.
    button(btAccueil, "btAccueil", QStringLiteral("Accueil"), 136, &TFAM015A::btAccueilClick);
    button(btStop, "btStop", QStringLiteral("Stop"), 141, &TFAM015A::btStopClick);
    // The handler is inherited from the base form; its member pointer converts implicitly to the
    // type the lambda expects.
    button(btQuitter, "btQuitter", QStringLiteral("Quitter"), 121, &TFAM015A::btFermerClick);
    // A tool bar hides its buttons through their actions.
    for (QAction* action : ToolBar1->actions())
        if (ToolBar1->widgetForAction(action) == btAccueil)
            action->setVisible(false);

    lbAdresse = kit.label(ToolBar1, QStringLiteral("lbAdresse"), QStringLiteral("Adresse :"));
    ToolBar1->addWidget(lbAdresse);
    edAdresse = own(new QLineEdit(ToolBar1));
    edAdresse->setObjectName(QStringLiteral("edAdresse"));
    ToolBar1->addWidget(edAdresse);
    connect(edAdresse, &QLineEdit::returnPressed, this, [this] { GoToAddress(edAdresse->text()); });
    ProgressCircular = own(new TCircularProgress(ToolBar1));
    ProgressCircular->setObjectName(QStringLiteral("ProgressCircular"));
    // A disabled ring paints only its grey track. It is enabled when a load starts and disabled
    // again when the load ends.
    ProgressCircular->setEnabled(false);
    ToolBar1->addWidget(ProgressCircular);
}

void TFAM015A::buildBrowser()
{
    WebBrowser1 = own(new QWebEngineView(panForm));
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebPage = new TWebPage();
    WebPage->setObjectName(QStringLiteral("WebPage"));
    WebBrowser1->setPage(WebPage);
    // Answers a page's request for a new window with the page of a second window, or with null
    // when there is none.
    WebPage->newWindowRequested = [this] { return openNewWindow(); };
    connect(WebPage, &QWebEnginePage::loadStarted, this, [this] {
        ProgressCircular->reset();
        ProgressCircular->setEnabled(true);
    });
    // Qt reports progress from 0 to 100. The maximum is set first because setValue() clamps to the
    // maximum in force.
    connect(WebPage, &QWebEnginePage::loadProgress, this, [this](int progress) {
        ProgressCircular->setMaximum(100);
        ProgressCircular->setValue(progress);
    });
    // The signal's success flag is dropped, so onLoadFinished() also runs after a failed load; the
    // failure text comes from loadingChanged below.
    connect(WebPage, &QWebEnginePage::loadFinished, this, [this] { onLoadFinished(); });
    // The engine's own error page may be in any language, or blank: the status bar says it in French.
    connect(WebPage, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
        // Only the failure text is removed when a new load starts; a hovered address or the PDF
        // notice stays.
        if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus && StatusPanel1->text() == UnreachableText)
            StatusPanel1->clear();
        // An HTTP status such as 404 means that a server answered, so the unreachable text would
        // be untrue. A stopped load has a status of its own and gives no message either.
        if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && loading.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
            StatusPanel1->setText(UnreachableText);
    });
    // Qt sends an empty string when the pointer leaves a link, which leaves just the indent in the
    // panel.
    connect(WebPage, &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { StatusPanel1->setText(StatusIndent + url); });
}

void TFAM015A::resizeEvent(QResizeEvent* event)
{
    TFMainMDI::resizeEvent(event);
    // At 900 pixels the box gets 900 - 449 = 451. Below 449 the difference turns negative, which
    // is no valid width, so it is held at 0.
    edAdresse->setFixedWidth(qMax(0, event->size().width() - kToolBarRest));
}

QString TFAM015A::localPage(const QString& name)
{
    // The folder is joined without a separator, so resourcesFolder must already end with one.
    // "pb_internet" gives system/HTML/pb_internet/index.html beneath it.
    return Session::current().resourcesFolder + QStringLiteral("system/HTML/") + name + QStringLiteral("/index.html");
}

void TFAM015A::showLocalPage(const QString& name)
{
    // fromLocalFile() keeps characters such as # or % in the folder name as part of the path,
    // where parsing the text as a URL would not.
    WebBrowser1->load(QUrl::fromLocalFile(localPage(name)));
}

// The keyword must match exactly, case included; an unknown one is stored but opens nothing.
// LoginType is kept because openNewWindow() passes it to the next window.
void TFAM015A::Login(const QString& mloginType)
{
    LoginType = mloginType;
    const InstallationSettings& installation = Session::current().installation;
    if (LoginType == QLatin1String("EXTRANET"))
        openExtranet();
    else if (LoginType == QLatin1String("DOC_CENTER"))
        GoToAddress(installation.documentationPage);
    else if (LoginType == QLatin1String("PB_INTERNET"))
        showLocalPage(QStringLiteral("pb_internet"));
    else if (LoginType == QLatin1String("RUO_CENTER"))
        GoToAddress(installation.servicePage);
    else if (LoginType == QLatin1String("HOME"))
        btAccueilClick();
    else if (LoginType == QLatin1String("FAVORIS"))
        openFavorite();
}

void TFAM015A::openExtranet()
{
    const Session& session = Session::current();
    // QUrl lower-cases the scheme while parsing, so HTTPS in capitals also passes the test below.
    // An empty setting gives an invalid URL and ends on the local page.
    const QUrl loginPage(session.installation.extranetLoginPage);
    // The digest stands for the password: it goes to nothing but an https log-in page.
    if (session.extranetLogin.isEmpty() || session.extranetPassword.isEmpty() || !loginPage.isValid()
        || loginPage.scheme() != QLatin1String("https")) {
        showLocalPage(QStringLiteral("pb_extranet"));
        return;
    }
    TWebFavoriteAddress::Request request;
    request.url = loginPage;
    request.post = true;
    request.body = TWebFavoriteAddress::extranetLoginBody(session.extranetLogin, session.extranetPasswordDigest);
    open(request);
}

void TFAM015A::GoToFavorite(int mNumFavoris)
{
    // Nothing is loaded here; openFavorite() later looks this number up in NUM_FAV.
    NumFavoris = mNumFavoris;
}

void TFAM015A::GoToAddress(const QString& mURL)
{
    // fromUserInput() completes an address typed without a scheme, so a bare host name works from
    // the address box.
    WebBrowser1->load(QUrl::fromUserInput(mURL));
}

// Reruns the shared favourites query for the current user, picks out one address, and has it
// turned into a request before opening it.
void TFAM015A::openFavorite()
{
    TAMRO_ASSERT(MainData, qCritical() << "the favourites need the main data module"; return );
    db::Query* favorites = MainData->QFavoris;
    if (MainData->trFavoris->active())
        MainData->trFavoris->commit();
    // The query is closed before its parameter changes, so that opening it runs it again for this
    // user.
    favorites->close();
    favorites->setParam(QStringLiteral("pNUM_CONS"), Session::current().userNumber);
    favorites->open();
    QString address;
    // A number absent from the rows leads to a silent return, but only after the transaction below
    // has been ended.
    const bool found = favorites->locate(QStringLiteral("NUM_FAV"), NumFavoris);
    // The address is copied to a local first, so nothing is read from the query once its
    // transaction is committed.
    if (found)
        address = favorites->fieldByName(QStringLiteral("ADR_FAV"))->asString();
    if (MainData->trFavoris->active())
        MainData->trFavoris->commit();
    if (!found)
        return;
    const Session& session = Session::current();
    const TWebFavoriteAddress::Request request = TWebFavoriteAddress::request(
        address, TWebFavoriteAddress::UserValues::of(session), session.installation.trustedHosts());
    // The message only informs: the request is opened afterwards in either case.
    if (request.passwordsWithheld)
        ui::messages().information(TWebFavoriteAddress::PasswordsWithheldText);
    open(request);
}

void TFAM015A::open(const TWebFavoriteAddress::Request& request)
{
    if (!request.post) {
        WebBrowser1->load(request.url);
        return;
    }
    // A POST needs a request object, as loading a plain URL sends a GET. The header declares a
    // form, so request.body must already be URL-encoded.
    QWebEngineHttpRequest post(request.url, QWebEngineHttpRequest::Post);
    post.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    post.setPostData(request.body);
    WebBrowser1->load(post);
}

void TFAM015A::btPrecedentClick()
{
    // Without a page to go back to, nothing happens.
    WebBrowser1->back();
}

void TFAM015A::btSuivantClick()
{
    WebBrowser1->forward();
}

void TFAM015A::btRafraichirClick()
{
    WebBrowser1->reload();
}

void TFAM015A::btAccueilClick()
{
    // Without a configured home page the view shows a blank page.
    const QString home = Session::current().installation.webHomePage;
    WebBrowser1->load(home.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromUserInput(home));
}

void TFAM015A::btStopClick()
{
    WebBrowser1->stop();
}

void TFAM015A::btAjoutFavorisClick()
{
    // This same string is measured and then stored, so the limit applies to exactly what goes into
    // ADR_FAV. The check comes before the name is asked for, sparing the user a pointless entry.
    const QString address = WebBrowser1->url().toString();
    if (characterCount(address) > kFavoriteAddressCharacters) {
        ui::messages().warning(QStringLiteral("L'adresse de cette page dépasse %1 caractères : elle ne peut pas être "
                                              "ajoutée aux favoris.")
                                   .arg(kFavoriteAddressCharacters));
        return;
    }
    // Page titles are often longer than a favourite's name may be, and hold
    // characters its column cannot.
    const QString title = TWebFavoriteName::proposed(WebBrowser1->title(), kFavoriteNameCharacters);
    // The title is only a proposal that the user may edit. No value means no name was given, and
    // nothing is written.
    const std::optional<QString> name =
        ui::messages().input(QStringLiteral("Ajouter un favoris"), QStringLiteral("Nom du favoris :"), title);
    if (!name)
        return;
    // The proposal was made to fit, but the edited text may be longer, so it is measured again.
    if (characterCount(*name) > kFavoriteNameCharacters) {
        ui::messages().warning(
            QStringLiteral("Le nom d'un favoris ne peut pas dépasser %1 caractères.").arg(kFavoriteNameCharacters));
        return;
    }
    // The insert has its own transaction, apart from the one used for reading favourites, and is
    // committed as soon as it has run.
    db::Query insert(TFormKit::runDatabase(), trAjoutFavoris);
    insert.setSql(kInsertFavorite);
    insert.setParam(QStringLiteral("NOM_FAV"), *name);
    insert.setParam(QStringLiteral("ADR_FAV"), address);
    insert.setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
    insert.execSQL();
    trAjoutFavoris->commit();
}

// Brings the address box in line with where the view really is, which after a redirect differs
// from what was typed.
void TFAM015A::onLoadFinished()
{
    ProgressCircular->reset();
    ProgressCircular->setEnabled(false);
    const QUrl current = WebBrowser1->url();
    edAdresse->setText(current.toString());
    // The end of the whole address is compared, ignoring case: one ending in GUIDE.PDF matches,
    // one with a query string after the name does not.
    if (current.toString().endsWith(QLatin1String("pdf"), Qt::CaseInsensitive))
        StatusPanel1->setText(PdfWarningText);
}

QWebEnginePage* TFAM015A::openNewWindow()
{
    // The new window inherits this one's keyword, and -1 is also the initial value of NumFavoris.
    // The cast gives null if the factory returns null or another class.
    auto* window = qobject_cast<TFAM015A*>(TFormFactory::instance().CreateUAM015A(true, LoginType, -1));
    return window ? window->WebPage : nullptr;
}
