/*
 * Owns the libxlsxwriter workbook from the constructor until close or the destructor, whichever
 * comes first. addSheet creates sheets under a cleaned, unique name, and the sheets call back into
 * format, which keeps one library format per distinct description. Only close writes the finished
 * file, and it can succeed once: a null m_workbook marks the closed state, in which addSheet and
 * close raise.
 */
#include "platform/xlsx/workbook.h"

#include "platform/xlsx/sheet.h"
#include "platform/xlsx/xlsx_error.h"

#include <QFile>

#include <xlsxwriter.h>

namespace xlsx {

namespace {

uint8_t horizontalAlignment(HorizontalAlignment alignment)
{
    switch (alignment) {
    case HorizontalAlignment::Left: return LXW_ALIGN_LEFT;
    case HorizontalAlignment::Centre: return LXW_ALIGN_CENTER;
    case HorizontalAlignment::Right: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t verticalAlignment(VerticalAlignment alignment)
{
    switch (alignment) {
    case VerticalAlignment::Centre: return LXW_ALIGN_VERTICAL_CENTER;
    case VerticalAlignment::Top: return LXW_ALIGN_VERTICAL_TOP;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

void describe(lxw_format* format, const CellFormat& description)
{
    if (!description.fontName.isEmpty())
        format_set_font_name(format, description.fontName.toUtf8().constData());
    if (description.fontSize > 0)
        format_set_font_size(format, description.fontSize);
    if (description.bold)
        format_set_bold(format);
    if (description.italic)
        format_set_italic(format);
    if (description.fontColour != CellFormat::noColour)
        format_set_font_color(format, lxw_color_t(description.fontColour));
    if (description.background != CellFormat::noColour) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, lxw_color_t(description.background));
    }
    if (description.border)
        format_set_border(format, LXW_BORDER_THIN);
    if (description.horizontal != HorizontalAlignment::General)
        format_set_align(format, horizontalAlignment(description.horizontal));
    // The same library function takes both kinds of alignment and stores them apart, so this call
    // does not undo the horizontal one.
    if (description.vertical != VerticalAlignment::Bottom)
        format_set_align(format, verticalAlignment(description.vertical));
    if (description.wrap)
        format_set_text_wrap(format);
    if (!description.numberFormat.isEmpty())
        format_set_num_format(format, description.numberFormat.toUtf8().constData());
}

} // namespace

Workbook::Workbook(const QString& path, Memory memory) : m_path(path)
{
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = memory == Memory::Constant ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(fileName.constData(), &options);
    if (!m_workbook)
        throw XlsxError("cannot make the workbook " + fileName.toStdString());
}

Workbook::~Workbook()
{
    // Freed without being closed, the workbook writes nothing.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

QString Workbook::sheetName(const QString& name)
{
    QString cleaned = name;
    for (QChar& character : cleaned) {
        if (QStringLiteral("[]:*?/\\").contains(character))
            character = QLatin1Char('_');
    }
    // Cut first, then trimmed, so a space left at the cut goes too; the quote is tested last
    // because trimming may bring it to the front.
    cleaned = cleaned.left(maximumSheetNameLength).trimmed();
    if (cleaned.startsWith(QLatin1Char('\'')))
        cleaned[0] = QLatin1Char('_');
    return cleaned.isEmpty() ? QStringLiteral("Feuille") : cleaned;
}

Sheet& Workbook::addSheet(const QString& name)
{
    if (!m_workbook)
        throw XlsxError("the workbook is closed");
    QString unique = sheetName(name);
    for (int number = 2; workbook_get_worksheet_by_name(m_workbook, unique.toUtf8().constData()); ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        // The suffix is added to the cleaned name, not to the last attempt, so " (2)" never
        // becomes " (2) (3)". With the limit of 31, a name of 31 characters keeps 27 before "
        // (2)".
        unique = sheetName(name).left(maximumSheetNameLength - int(suffix.size())) + suffix;
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(m_workbook, unique.toUtf8().constData());
    if (!worksheet)
        throw XlsxError("cannot add the sheet " + unique.toStdString());
    // Sheet's constructor is private and open to Workbook as a friend, so make_unique could not
    // call it. Each sheet has its own allocation, so the returned reference survives later
    // additions.
    m_sheets.push_back(std::unique_ptr<Sheet>(new Sheet(*this, worksheet)));
    return *m_sheets.back();
}

lxw_format* Workbook::format(const CellFormat& description)
{
    // A null format means the library's default look; writeBlank relies on it to skip the cell.
    if (description == CellFormat())
        return nullptr;
    for (const auto& [known, format] : m_formats) {
        if (known == description)
            return format;
    }
    lxw_format* format = workbook_add_format(m_workbook);
    if (!format)
        throw XlsxError("cannot add a format");
    describe(format, description);
    m_formats.emplace_back(description, format);
    return format;
}

void Workbook::close()
{
    if (!m_workbook)
        throw XlsxError("the workbook is closed");
    // Must come before m_workbook is cleared, or addSheet would raise. The empty name becomes
    // "Feuille".
    if (m_sheets.empty())
        addSheet(QString());
    lxw_workbook* workbook = m_workbook;
    // workbook_close frees the workbook even when it fails, so the member is cleared first and the
    // destructor does not free it again. The formats and worksheets die with it, so sheets must
    // not be written to afterwards.
    m_workbook = nullptr;
    m_formats.clear();
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR)
        throw XlsxError("cannot write " + QFile::encodeName(m_path).toStdString() + ": " + lxw_strerror(result));
}

} // namespace xlsx
