/*
 * Keeps one list of text formats for the process and converts bytes or texts by format id. A
 * conversion settles the empty and copy cases itself, then fetches the format, asks it whether the
 * input is acceptable and lets it do the work. The list is shared state: registration and lookup
 * hold the same mutex, while the conversion runs after the lock has been released.
 */
#include "admintool/common/string_formats.h"

#include "admintool/common/string_format_error.h"
#include "admintool/common/string_format_hex_lower.h"
#include "admintool/common/string_format_mime64.h"
#include "admintool/common/string_format_xx.h"
#include "admintool/common/text_conversion.h"
#include "platform/text/code_page.h"

#include <QMutex>

namespace wyn {

namespace {

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

void insertFormat(QList<std::shared_ptr<const StringFormat>>& list, const std::shared_ptr<const StringFormat>& format)
{
    // Id -1 cannot be registered, because find() reads it as Base64.
    if (!format || format->format() == -1)
        return;
    for (auto& registered : list) {
        if (registered->isFormat(format->format()) && format->isFormat(registered->format())) {
            // Replacing in place keeps the list at one entry per id, so find() cannot meet an
            // outdated format first.
            registered = format;
            return;
        }
    }
    list.append(format);
}

} // namespace

QList<std::shared_ptr<const StringFormat>>& StringFormats::registry()
{
    // The list is filled on first use, so the built-in formats are present before any registration
    // and can be replaced by one. Callers must hold registryMutex(), since the returned reference
    // gives direct access to the list.
    static QList<std::shared_ptr<const StringFormat>> list = [] {
        QList<std::shared_ptr<const StringFormat>> initial;
        for (const auto& format : {std::shared_ptr<const StringFormat>(std::make_shared<StringFormat>()),
                                   std::shared_ptr<const StringFormat>(std::make_shared<StringFormatHex>()),
                                   std::shared_ptr<const StringFormat>(std::make_shared<StringFormatHexLower>()),
                                   std::shared_ptr<const StringFormat>(std::make_shared<StringFormatMime64>()),
                                   std::shared_ptr<const StringFormat>(std::make_shared<StringFormatUU>()),
                                   std::shared_ptr<const StringFormat>(std::make_shared<StringFormatXX>())})
            insertFormat(initial, format);
        return initial;
    }();
    return list;
}

void StringFormats::registerFormats(const QList<std::shared_ptr<const StringFormat>>& formats)
{
    // One lock spans the whole batch, so a lookup from another thread sees either none or all of
    // it.
    QMutexLocker lock(&registryMutex());
    for (const auto& format : formats)
        insertFormat(registry(), format);
}

std::shared_ptr<const StringFormat> StringFormats::find(int id)
{
    if (id == -1)
        id = kMime64;
    // The shared pointer is copied while the lock is held, so the caller's format stays alive even
    // if a later registration replaces it.
    QMutexLocker lock(&registryMutex());
    for (const auto& format : registry()) {
        if (format->isFormat(id))
            return format;
    }
    return nullptr;
}

std::shared_ptr<const StringFormat> StringFormats::requireFormat(int id)
{
    auto format = find(id);
    if (!format)
        throw StringFormatError(QStringLiteral("AnsiString Format Exists: %1").arg(id));
    return format;
}

QByteArray StringFormats::convertToFormat(const QByteArray& bytes, int id)
{
    if (bytes.isEmpty() || id == 0)
        return {};
    // The copy format is answered without the registry, so registering another format under id 1
    // does not change this result.
    if (id == kCopy)
        return bytes;
    const auto format = requireFormat(id);
    // The built-in formats accept anything for encoding; this check matters for registered formats
    // that override isValid.
    if (!format->isValid(bytes, false))
        throw StringFormatError(QStringLiteral("Invalid Format AnsiString: ") + format->className());
    return format->strTo(bytes);
}

QByteArray StringFormats::convertFromFormat(const QByteArray& text, int id)
{
    if (text.isEmpty() || id == 0)
        return {};
    if (id == kCopy)
        return text;
    const auto format = requireFormat(id);
    if (!format->isValid(text, true))
        throw StringFormatError(QStringLiteral("Invalid AnsiString Format: ") + format->className());
    return format->toStr(text);
}

QString StringFormats::textToFormat(const QString& text, int id, bool strict)
{
    // The lenient way replaces characters that Windows-1252 lacks. The formatted bytes are then
    // read as Windows-1252 again: "AZ" with id 4118 gives the bytes 41 and 5A and returns the text
    // "415A".
    const QByteArray bytes = strict ? TextConversion::wideToAnsiStrict(text)
                                    : ::text::CodePage::toWindows1252(text, ::text::CodePage::Unrepresentable::Replace);
    return ::text::CodePage::fromWindows1252(convertToFormat(bytes, id));
}

QString StringFormats::textFromFormat(const QString& text, int id, bool strict)
{
    const QByteArray bytes = strict ? TextConversion::wideToAnsiStrict(text)
                                    : ::text::CodePage::toWindows1252(text, ::text::CodePage::Unrepresentable::Replace);
    return ::text::CodePage::fromWindows1252(convertFromFormat(bytes, id));
}

} // namespace wyn
