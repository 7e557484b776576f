#pragma once
// The text subset items are written in: <br> (or <BR>) breaks a line, <b> and
// <u> set bold and underline, &lt; &gt; &amp; &quot; stand for their
// characters (owners escape field values so); anything else, markup included,
// is shown as typed. Texts are laid out once per text, width and font and kept.

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class QTextDocument;

namespace ui {

class PlannerText {
public:
    PlannerText();
    ~PlannerText();

    // Rich text for QTextDocument holding only the subset's tags.
    static QString toHtml(const QString& text);
    // The document laid out at the width; valid until clear().
    QTextDocument& layout(const QString& text, int width, const QFont& font);
    void clear();
    int cachedCount() const { return int(m_documents.size()); }

private:
    struct Key {
        QString text;
        int width;
        QString font;
        bool operator==(const Key& other) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.text, key.width, key.font); }

    QHash<Key, std::shared_ptr<QTextDocument>> m_documents;
};

} // namespace ui
