#pragma once
// Every text the tool shows that depends on the user's language: the lc_ keys,
// each holding its English default until a language is applied. Applying a
// language keeps, for a key the language lacks, the text of the language
// applied before (not the English default).

#include "admintool/common/language_source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace wyn {

class MessageTable {
public:
    // The one table of the run.
    static MessageTable& instance();

    MessageTable();

    // Keys in table order: the 284 keys of the table, then the keys this build
    // adds for conditions of its platform.
    QStringList keys() const;
    bool contains(const QString& key) const;
    // The current text; an unknown key gives the key itself, so that a typo shows.
    QString text(const QString& key) const;
    QString englishDefault(const QString& key) const;
    void setText(const QString& key, const QString& text);
    // Back to the English defaults.
    void reset();

    // For every key in table order, the language's text with the current text as fallback.
    void updateLangConsts(const LanguageSource& language);

private:
    struct Row {
        QString key;
        QString englishDefault;
        QString text;
    };
    QList<Row> m_rows;
    QHash<QString, int> m_index;
};

// Shorthand for the current text of a key of the one table.
QString lc(const char* key);

} // namespace wyn
