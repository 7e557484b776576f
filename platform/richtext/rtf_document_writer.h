#pragma once

#include "platform/richtext/rtf_content.h"

#include <QByteArray>
#include <QHash>
#include <QRgb>
#include <QString>

#include <vector>

class QTextBlock;
class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;
class QTextList;
class QTextListFormat;
class QTextTable;

namespace richtext {

// One writing pass over a document: the body is written first while the font
// and colour tables fill, then the header with both tables is put in front.
class RtfDocumentWriter {
public:
    explicit RtfDocumentWriter(const QTextDocument& document);

    QByteArray write();

private:
    // The character properties as they stand in the RTF being written.
    struct WrittenStyle {
        int font = 0;
        int sizeHalfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool strike = false;
        UnderlineKind underline = UnderlineKind::None;
        int foreground = 0;
        int background = 0;
        VerticalPosition vertical = VerticalPosition::Normal;
    };
    struct FontEntry {
        QString name;
        int charset = 0;
    };

    void writeRootFrame();
    void writeFlattenedFrame(QTextFrame* frame, bool inTable);
    void writeTable(QTextTable* table);
    void writeBlock(const QTextBlock& block, bool inTable, const char* ending);
    void writeParagraphProperties(const QTextBlock& block, bool inTable);
    void writeListMarker(const QTextBlock& block);
    int listNumber(const QTextList* list);
    QByteArray listTables();
    QByteArray listLevel(const QTextListFormat& format, int level);
    void openLink(const QString& target);
    void closeLink();
    void writeLineSpacing(const QTextBlockFormat& format);
    void writeImage(const QTextImageFormat& format);
    void switchTo(const QTextCharFormat& format);
    WrittenStyle styleOf(const QTextCharFormat& format);

    void word(const char* controlWord);
    void word(const char* controlWord, int parameter);
    void text(const QString& text);
    void character(char16_t character);

    int fontIndex(const QString& name, int charset = 0);
    int colorIndex(QRgb color);
    QByteArray header(const QByteArray& listTables) const;

    const QTextDocument& m_document;
    QByteArray m_body;
    bool m_needsDelimiter = false;
    WrittenStyle m_current;
    std::vector<FontEntry> m_fonts;
    QHash<QString, int> m_fontIndexes;
    std::vector<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndexes;
    // Each list of the document is a list of the list table, named by its \ls number.
    QHash<const QTextList*, int> m_listNumbers;
    std::vector<const QTextList*> m_lists;
    bool m_inLink = false;
    QString m_linkTarget;
    WrittenStyle m_styleBeforeLink; // what the link's group gives back when it closes
    QString m_defaultFamily;
    double m_defaultPointSize = 12;
};

} // namespace richtext
