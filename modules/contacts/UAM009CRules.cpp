#include "modules/contacts/UAM009CRules.h"

#include <QRegularExpression>

int TContactCardRules::wholeMonths(const QDate& from, const QDate& to)
{
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    // A month is whole once its day is reached; the last day of a shorter
    // month counts for a birthday on a later day.
    const int dayReached = qMin(from.day(), to.daysInMonth());
    if (to.day() < dayReached)
        --months;
    return months;
}

QString TContactCardRules::ageText(const QDate& birth, const QDate& now)
{
    // A birth date still to come is a typing error: no age rather than a
    // negative one.
    if (!birth.isValid() || !now.isValid() || birth > now)
        return QString();
    const int months = wholeMonths(birth, now);
    const int years = months / 12;
    return QString::number(years) + QStringLiteral(" ans, ") + QString::number(months - 12 * years)
        + QStringLiteral("mois");
}

QString TContactCardRules::sexOfTitle(int title)
{
    switch (title) {
    case 106001: return QStringLiteral("M");
    case 106002:
    case 106003: return QStringLiteral("F");
    }
    return QString();
}

QString TContactCardRules::siteCode(const QString& departmentCode)
{
    return QStringLiteral("A0") + departmentCode;
}

std::optional<QUrl> TContactCardRules::mailUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'\r') || trimmed.contains(u'\n'))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Every delimiter encoded: the mail program reads no query out of the address.
    url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "@")), QUrl::TolerantMode);
    return url;
}

std::optional<QString> TContactCardRules::webAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QRegularExpression(QStringLiteral("\\s"))))
        return std::nullopt;
    // A scheme is the letters before the first ":" unless a port number
    // follows it ("intranet:8080/page" is a host with its port).
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
    const QRegularExpressionMatch match = scheme.match(trimmed);
    QString address = trimmed;
    if (match.hasMatch()) {
        const QString given = match.captured(1).toLower();
        if (given != QStringLiteral("http") && given != QStringLiteral("https"))
            return std::nullopt;
    } else {
        address = QStringLiteral("http://") + trimmed;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return address;
}
