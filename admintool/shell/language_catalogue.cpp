/*
 * Collects language files from a folder tree and puts the chosen one's texts into the shared
 * message table. Codes are compared without regard to case, and the first match wins. Calling
 * discover replaces the list but leaves the current language as it is.
 */
#include "admintool/shell/language_catalogue.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"

#include <QDirIterator>

namespace wyn {

LanguageCatalogue& LanguageCatalogue::instance()
{
    static LanguageCatalogue catalogue;
    return catalogue;
}

void LanguageCatalogue::discover(const QString& folder)
{
    m_languages.clear();
    // The iterator yields only what lies below the folder, so the folder itself is put in first.
    QStringList folders{folder};
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    for (const QString& each : folders)
        m_languages.append(LanguageFile::discover(each));
}

bool LanguageCatalogue::knows(const QString& code) const
{
    for (const LanguageFile& language : m_languages)
        if (language.code().compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void LanguageCatalogue::switchTo(const QString& code)
{
    for (const LanguageFile& language : m_languages) {
        if (language.code().compare(code, Qt::CaseInsensitive) == 0) {
            // Each language starts from English, so that a key it lacks does not keep the previous language's text.
            MessageTable::instance().reset();
            ApplyLanguage(language);
            m_current = language.code();
            return;
        }
    }
    // Reached for English without a file and for unknown codes; the current code then reads "en",
    // whatever was asked for.
    MessageTable::instance().reset();
    MessageBoxes::updateCaptions();
    m_current = QString::fromLatin1(kEnglish);
}

QString LanguageCatalogue::startLanguage(const QString& uiLanguageCode) const
{
    // "de_DE" is cut to "de"; an empty code falls through to English.
    const QString code = uiLanguageCode.left(2).toLower();
    if (!code.isEmpty() && knows(code))
        return code;
    return QString::fromLatin1(kEnglish);
}

} // namespace wyn
