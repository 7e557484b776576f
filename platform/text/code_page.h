#pragma once
// 8-bit code pages of the stored data: Windows-1252 (the ANSI code page of the
// French workstations that wrote it) and ISO 8859-1 (the database's character
// set). Strict encoding fails clearly on a character the page cannot hold;
// lenient encoding puts "?" in its place, as the old platform did.

#include <QByteArray>
#include <QString>

namespace text {

class CodePage {
public:
    enum class Page { Windows1252, Latin1 };
    enum class Unrepresentable { Fail, Replace };

    static QString decode(const QByteArray& bytes, Page page);
    static QByteArray encode(const QString& text, Page page, Unrepresentable policy = Unrepresentable::Fail);

    static QString fromWindows1252(const QByteArray& bytes) { return decode(bytes, Page::Windows1252); }
    static QByteArray toWindows1252(const QString& text, Unrepresentable policy = Unrepresentable::Fail)
    {
        return encode(text, Page::Windows1252, policy);
    }
    static bool canEncode(const QString& text, Page page);
};

} // namespace text
