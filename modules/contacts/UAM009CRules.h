#pragma once
// The contact card's rules that need no window: the age shown beside a birth
// date, the sex a title stands for, the site code every saved contact
// carries, and the mail and web addresses its two buttons hand to the desktop
// and to the embedded browser, refused when typed text could make them do
// something else.

#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

class TContactCardRules {
public:
    // y + " ans, " + months + "mois" from the whole months lived by now;
    // empty without a birth date.
    static QString ageText(const QDate& birth, const QDate& now);
    static int wholeMonths(const QDate& from, const QDate& to);

    // "M" for 106001, "F" for 106002 and 106003, empty for any other title.
    static QString sexOfTitle(int title);

    // "A0" and the installation's department code.
    static QString siteCode(const QString& departmentCode);

    // "mailto:" with the whole text as the address: a "?" or "&" typed in it
    // stays part of the address instead of adding headers or attachments.
    // None for an empty text or one holding a line break.
    static std::optional<QUrl> mailUrl(const QString& address);

    // An http or https address; one without a scheme is taken as http. None
    // for an empty text or any other scheme (file, javascript...).
    static std::optional<QString> webAddress(const QString& text);
};
