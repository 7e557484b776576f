#pragma once
// The languages the tool offers: the language files found in the program's
// folder and its sub-folders, and the one shown now. English is built in
// (the message table's defaults) and needs no file.

#include "admintool/common/language_file.h"

#include <QList>
#include <QString>

namespace wyn {

class LanguageCatalogue {
public:
    static constexpr const char* kEnglish = "en";

    // The one catalogue of the run.
    static LanguageCatalogue& instance();

    LanguageCatalogue() = default;
    explicit LanguageCatalogue(QList<LanguageFile> languages) : m_languages(std::move(languages)) {}

    // Every language file under the folder, sub-folders included.
    void discover(const QString& folder);
    const QList<LanguageFile>& languages() const { return m_languages; }
    bool knows(const QString& code) const;

    // The language's texts reach the message table and the box captions; an
    // unknown code, or "en", gives the English defaults.
    void switchTo(const QString& code);
    QString currentCode() const { return m_current; }

    // The two-letter code of the user's interface language when it is
    // offered (or English), else "en".
    QString startLanguage(const QString& uiLanguageCode) const;

private:
    QList<LanguageFile> m_languages;
    QString m_current = QString::fromLatin1(kEnglish);
};

} // namespace wyn
