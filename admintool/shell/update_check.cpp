/*
 * Compares the version named on a published page with the running one and offers to open the
 * product page. start does the reading on a worker thread, where newerVersion pulls the tags out
 * of the page, parses the version strictly and compares it. Only a newer version is passed back to
 * the GUI thread, where the question is asked. No result is returned to the caller of start.
 */
#include "admintool/shell/update_check.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "platform/net/http_client.h"
#include "platform/net/net_error.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QWidget>

namespace wyn {

const QStringList& UpdateCheck::tagNames()
{
    static const QStringList names{"WYNAuthor",      "WYNEmail",         "WYNFile",    "WYNDownload", "WYNName",
                                   "WYNRedirection", "WYNRunParameters", "WYNVersion", "MD5"};
    return names;
}

QString UpdateCheck::buildUpdateUrl()
{
    return QStringLiteral(WYN_UPDATE_URL);
}

QString UpdateCheck::buildProductUrl()
{
    return QStringLiteral(WYN_PRODUCT_URL);
}

bool UpdateCheck::isUsableUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == u"https" && !parsed.host().isEmpty();
}

std::optional<QVersionNumber> UpdateCheck::parseVersion(const QString& text)
{
    static const QRegularExpression strict(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6}){0,3}$"));
    const QString trimmed = text.trimmed();
    if (!strict.match(trimmed).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(trimmed);
}

QHash<QString, QString> UpdateCheck::readTags(const QByteArray& page)
{
    QHash<QString, QString> tags;
    const QString text = QString::fromUtf8(page);
    for (const QString& name : tagNames()) {
        // The content may not contain "<", so a tag with nested markup yields no entry. Tags match
        // in any case but are stored under the spelling of tagNames, which is what lookups must
        // use.
        const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(name),
                                         QRegularExpression::CaseInsensitiveOption);
        const auto match = pattern.match(text);
        if (match.hasMatch())
            tags.insert(name, match.captured(1).trimmed());
    }
    return tags;
}

std::optional<QVersionNumber> UpdateCheck::newerVersion(const QByteArray& page, const QVersionNumber& current)
{
    const auto published = parseVersion(readTags(page).value(QStringLiteral("WYNVersion")));
    // Parts compare as numbers, so 1.10.0 is newer than 1.9.0. A missing tag arrives as empty text
    // and fails to parse.
    if (!published || QVersionNumber::compare(*published, current) <= 0)
        return std::nullopt;
    return published;
}

QString UpdateCheck::question(const QVersionNumber& version)
{
    QString available = lc("lc_NewVersionAvail");
    available.replace(QStringLiteral("%s"), version.toString());
    return available + u'\n' + lc("lc_DownloadQuery");
}

void UpdateCheck::start(QWidget* parent, const QVersionNumber& current, const QString& updateUrl,
                        const QString& productUrl, Fetch fetch)
{
    if (!isUsableUrl(updateUrl))
        return;
    if (!fetch)
        fetch = [](const QString& url) { return net::HttpClient().get(url); };
    // The window may be destroyed while the page is being fetched. The guarded pointer turns null
    // then, and it is tested on the GUI thread just before the question.
    QPointer<QWidget> window(parent);
    QThread* thread = QThread::create([window, current, updateUrl, productUrl, fetch] {
        QByteArray page;
        try {
            page = fetch(updateUrl);
        } catch (const net::NetError&) {
            return;
        }
        const auto newer = newerVersion(page, current);
        if (!newer || !qApp)
            return;
        // With qApp as the context object, the call is queued to the GUI thread, where message
        // boxes must run.
        QMetaObject::invokeMethod(qApp, [window, version = *newer, productUrl] {
            if (!window)
                return;
            if (MessageBoxes::current().confirm(question(version), QApplication::applicationDisplayName())
                && isUsableUrl(productUrl))
                QDesktopServices::openUrl(QUrl(productUrl));
        });
    });
    // Nobody else owns the thread object, so it deletes itself once it has finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace wyn
