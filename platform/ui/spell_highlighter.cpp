/*
 * Cuts each text block into words, asks Hunspell about them and underlines those it rejects.
 * Without both dictionary files no speller is made and nothing is underlined.
 */
#include "platform/ui/spell_highlighter.h"

#include <hunspell.hxx>

#include <QFile>
#include <QRegularExpression>
#include <QTextCharFormat>

namespace ui {

SpellHighlighter::SpellHighlighter(QTextDocument* document, const QString& affixPath, const QString& dictionaryPath)
    : QSyntaxHighlighter(document)
{
    if (QFile::exists(affixPath) && QFile::exists(dictionaryPath))
        m_speller = std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                               QFile::encodeName(dictionaryPath).constData());
}

SpellHighlighter::~SpellHighlighter() = default;

// Without a speller every word counts as known.
bool SpellHighlighter::isKnown(const QString& word) const
{
    // The French dictionary is UTF-8 and knows elided words with the typewriter apostrophe.
    QString normalised = word;
    normalised.replace(QChar(0x2019), QLatin1Char('\''));
    return !m_speller || m_speller->spell(normalised.toStdString());
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    if (!m_speller)
        return;
    // A word is a run of letters with at most one apostrophe part: "l'école" is checked whole,
    // while "d'aujourd'hui" is checked as "d'aujourd" and then "hui". Digits and hyphens separate
    // words. Static, so the pattern is built once.
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+(['\\x{2019}][\\p{L}]+)?"));
    QTextCharFormat unknown;
    unknown.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    unknown.setUnderlineColor(Qt::red);
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (!isKnown(found.captured()))
            setFormat(int(found.capturedStart()), int(found.capturedLength()), unknown);
    }
}

} // namespace ui
