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
    // Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unassigned; they
    // read as the C1 controls of the same value. Files want those controls
    // written back to their byte so that every byte round-trips; a format with
    // its own escape for other characters (RTF) treats them as missing instead.
    enum class UnassignedBytes { AsControls, Missing };

    static QString decode(const QByteArray& bytes, Page page);
    static QByteArray encode(const QString& text, Page page, Unrepresentable policy = Unrepresentable::Fail);

    static QString fromWindows1252(const QByteArray& bytes) { return decode(bytes, Page::Windows1252); }
    static QByteArray toWindows1252(const QString& text, Unrepresentable policy = Unrepresentable::Fail)
    {
        return encode(text, Page::Windows1252, policy);
    }
    static bool canEncode(const QString& text, Page page);
    // Text that programs of both kinds wrote to one file: bytes that are valid
    // UTF-8 read as UTF-8 (a byte order mark kept as U+FEFF), any others as
    // Windows-1252.
    static QString fromUtf8OrWindows1252(const QByteArray& bytes);

    // One byte or one UTF-16 unit at a time, for readers and writers that
    // escape what the page lacks. encodeCharacter gives -1 for such a character.
    static QChar decodeByte(unsigned char byte, Page page);
    static int encodeCharacter(char16_t character, Page page, UnassignedBytes unassigned = UnassignedBytes::AsControls);
};

} // namespace text
