#pragma once
// Underlines, while the user types, the words a Hunspell dictionary does not
// know (the French one by default). Attached to any text document.

#include <QSyntaxHighlighter>

#include <memory>

class Hunspell;

namespace ui {

class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // The dictionary files (.aff and .dic); false from loaded() when missing.
    SpellHighlighter(QTextDocument* document, const QString& affixPath, const QString& dictionaryPath);
    ~SpellHighlighter() override;

    static QString frenchAffix() { return QStringLiteral("/usr/share/hunspell/fr_FR.aff"); }
    static QString frenchDictionary() { return QStringLiteral("/usr/share/hunspell/fr_FR.dic"); }

    bool loaded() const { return m_speller != nullptr; }
    bool isKnown(const QString& word) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    std::unique_ptr<Hunspell> m_speller;
};

} // namespace ui
