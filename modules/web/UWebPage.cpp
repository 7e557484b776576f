/*
 * Supplies web pages that share one engine profile and one list of accepted certificates, both
 * held in function-level statics for the whole process. The profile is read when a page is
 * constructed, so setSharedProfile() affects only pages made afterwards.
 */
#include "modules/web/UWebPage.h"

#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>

namespace {

QPointer<QWebEngineProfile>& profileInUse()
{
    // A QPointer turns null when its profile is destroyed, and sharedProfile() then falls back to
    // the default one.
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

} // namespace

TWebPage::TWebPage(QObject* parent) : QWebEnginePage(sharedProfile(), parent)
{
    connect(this, &QWebEnginePage::certificateError, this, &TWebPage::onCertificateError);
}

QWebEngineProfile* TWebPage::sharedProfile()
{
    QWebEngineProfile* profile = profileInUse();
    return profile ? profile : QWebEngineProfile::defaultProfile();
}

void TWebPage::setSharedProfile(QWebEngineProfile* profile)
{
    profileInUse() = profile;
}

QHash<QString, QList<QSslCertificate>>& TWebPage::acceptedCertificates()
{
    static QHash<QString, QList<QSslCertificate>> accepted;
    return accepted;
}

void TWebPage::acceptCertificate(const QString& host, const QSslCertificate& certificate)
{
    acceptedCertificates()[host.toLower()] << certificate;
}

void TWebPage::forgetAcceptedCertificates()
{
    acceptedCertificates().clear();
}

QWebEnginePage* TWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    return newWindowRequested ? newWindowRequested() : nullptr;
}

void TWebPage::onCertificateError(const QWebEngineCertificateError& error)
{
    const QList<QSslCertificate> chain = error.certificateChain();
    const QList<QSslCertificate> accepted = acceptedCertificates().value(error.url().host().toLower());
    // Compares only the first certificate of the chain, the server's own, and only with those
    // stored for this host in lower case.
    if (!chain.isEmpty() && accepted.contains(chain.first())) {
        // Accepting is not a const operation, hence the copy.
        auto decision = error;
        decision.acceptCertificate();
    }
}
