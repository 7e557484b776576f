#pragma once

#include "platform/richtext/rtf_content.h"

#include <QHash>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextList;

namespace richtext {

// Appends the reader's paragraphs and tables to a QTextDocument through one
// cursor, a run of text at a time, with the character formats cached by style
// so that a long letter builds in one pass.
class RtfDocumentBuilder {
public:
    // The whole build is one edit block: the document signals its change once.
    RtfDocumentBuilder(QTextDocument& document, const RtfTables& tables);
    ~RtfDocumentBuilder();
    RtfDocumentBuilder(const RtfDocumentBuilder&) = delete;
    RtfDocumentBuilder& operator=(const RtfDocumentBuilder&) = delete;

    void addParagraph(const RtfParagraph& paragraph);
    void addTable(const RtfTable& table);

    // Width of one list level, which rich-edit RTF only shows through \li.
    int listIndentTwips() const;

    static constexpr int kMaxTableColumns = 64;

private:
    void insertParagraph(QTextCursor& cursor, const RtfParagraph& paragraph, bool reuseCurrentBlock);
    void insertRun(QTextCursor& cursor, const RtfRun& run);
    void attachToList(QTextCursor& cursor, const ListMarker& marker);
    const QTextCharFormat& characterFormat(const CharacterStyle& style);
    QTextBlockFormat blockFormat(const RtfParagraph& paragraph) const;
    QString addImage(const RtfRun& run);

    QTextDocument& m_document;
    const RtfTables& m_tables;
    QTextCursor m_cursor;
    bool m_currentBlockIsFresh = true; // the empty block a new document or a table leaves
    QHash<CharacterStyle, QTextCharFormat> m_formats;
    QHash<QString, QTextList*> m_lists;
    QHash<QByteArray, QString> m_imageNames;
};

} // namespace richtext
