#pragma once
// The page of a web window: it asks its window for the window a page opens
// (window.open, a link to a new window) and accepts, for one host only, a
// certificate the program has accepted for it (the tests' loopback server's);
// any other certificate error is the engine's own error page.

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

class TWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TWebPage(QObject* parent = nullptr);

    // The window a page asks for; none refuses it.
    std::function<QWebEnginePage*()> newWindowRequested;

    // The profile of every web window (the engine's default one unless set).
    static QWebEngineProfile* sharedProfile();
    static void setSharedProfile(QWebEngineProfile* profile);
    // A certificate accepted for host (a loopback test server's, made by the test).
    static void acceptCertificate(const QString& host, const QSslCertificate& certificate);
    static void forgetAcceptedCertificates();

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void onCertificateError(const QWebEngineCertificateError& error);

    static QHash<QString, QList<QSslCertificate>>& acceptedCertificates();
};
