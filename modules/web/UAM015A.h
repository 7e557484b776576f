#pragma once
// The web window: it opens a location (the extranet with its automatic
// log-in, the maker's pages, the local help pages, the home page, one of the
// user's favourites with its placeholders filled in, or any address), gives
// the navigation buttons and adds the current page to the user's favourites.
// The form factory creates it by class name and calls its invokables.

#include "core/framework/UMainMDI.h"
#include "modules/web/UWebFavoriteAddress.h"

class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWebEnginePage;
class QWebEngineView;
class TCircularProgress;
class TWebPage;

namespace db {
class Transaction;
}

class TFAM015A : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFAM015A(QWidget* parent = nullptr);
    ~TFAM015A() override;

    // Stores the location keyword and opens it; called by the factory.
    Q_INVOKABLE void Login(const QString& mloginType);
    // The favourite a following Login("FAVORIS") opens.
    Q_INVOKABLE void GoToFavorite(int mNumFavoris);
    Q_INVOKABLE void GoToAddress(const QString& mURL);

    void btPrecedentClick();
    void btSuivantClick();
    void btRafraichirClick();
    void btAjoutFavorisClick();
    void btAccueilClick();
    void btStopClick();

    // The local pages under the resources folder.
    static QString localPage(const QString& name);

    static inline const QString PdfWarningText =
        QStringLiteral("       Attention : le téléchargement du PDF peut prendre un peu de temps !");
    static inline const QString StatusIndent = QStringLiteral("       ");
    static inline const QString UnreachableText =
        QStringLiteral("       La page n'a pas pu être ouverte : vérifiez la connexion au réseau et l'adresse.");

    QString LoginType;
    int NumFavoris = -1;

    QToolBar* ToolBar1;
    QToolButton* btPrecedent;
    QToolButton* btSuivant;
    QToolButton* btRafraichir;
    QToolButton* btAjoutFavoris;
    QToolButton* btAccueil;
    QToolButton* btStop;
    QToolButton* btQuitter;
    QLabel* lbAdresse;
    QLineEdit* edAdresse;
    TCircularProgress* ProgressCircular;
    QWebEngineView* WebBrowser1;
    TWebPage* WebPage;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    db::Transaction* trAjoutFavoris;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar();
    void buildBrowser();
    void openExtranet();
    void openFavorite();
    void open(const TWebFavoriteAddress::Request& request);
    void showLocalPage(const QString& name);
    void onLoadFinished();
    QWebEnginePage* openNewWindow();
};
