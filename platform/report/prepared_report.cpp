/*
 * Stores prepared reports in a binary stream and reads them back, and joins or extracts their
 * pages. A header with a mark, a version and the page count comes first, then each page with its
 * size, item count and items. Fields carry no names, so reading depends on following the writing
 * order exactly. Failures are raised as ReportError, and a failed load leaves the pages held
 * before in place.
 */
#include "platform/report/prepared_report.h"

#include "platform/report/report_error.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace report {

namespace {

constexpr quint32 magic = 0x54505231; // "TPR1"
// load accepts this number alone, so a change in the fields or their order calls for a new one.
constexpr quint16 formatVersion = 1;

QDataStream& operator<<(QDataStream& stream, const ReportFont& font)
{
    return stream << font.name << font.size << font.bold << font.italic << font.underline << font.strikeOut
                  << font.color;
}

QDataStream& operator>>(QDataStream& stream, ReportFont& font)
{
    return stream >> font.name >> font.size >> font.bold >> font.italic >> font.underline >> font.strikeOut
        >> font.color;
}

// Enums and integers are written as qint32, so their size in the file doesn't depend on the
// platform or the enum's type. The reading operator must take the same fields in the same order.
QDataStream& operator<<(QDataStream& stream, const PreparedItem& item)
{
    stream << qint32(item.kind) << item.rect << item.text << item.font << qint32(item.frame.sides) << item.frame.width
           << item.frame.color << item.fill << qint32(item.horizontalAlign) << qint32(item.verticalAlign)
           << item.wordWrap << qint32(item.rotation) << qint32(item.shape) << item.picture << item.keepAspectRatio
           << item.stretchPicture << item.checked;
    return stream;
}

// Reads into a qint32 first, the width in which the enums were written.
template <typename Enum>
void readEnum(QDataStream& stream, Enum& value)
{
    qint32 raw = 0;
    stream >> raw;
    value = Enum(raw);
}

QDataStream& operator>>(QDataStream& stream, PreparedItem& item)
{
    readEnum(stream, item.kind);
    stream >> item.rect >> item.text >> item.font;
    qint32 sides = 0;
    stream >> sides >> item.frame.width >> item.frame.color >> item.fill;
    item.frame.sides = sides;
    readEnum(stream, item.horizontalAlign);
    readEnum(stream, item.verticalAlign);
    stream >> item.wordWrap;
    qint32 rotation = 0;
    stream >> rotation;
    item.rotation = rotation;
    readEnum(stream, item.shape);
    stream >> item.picture >> item.keepAspectRatio >> item.stretchPicture >> item.checked;
    return stream;
}

} // namespace

// Takes plain texts only, one per line; rich texts are passed over, since their text holds HTML. A
// text "Total", a line and a text "12" give "Total", a line break and "12".
QString PreparedPage::plainText() const
{
    QStringList texts;
    for (const PreparedItem& item : items)
        if (item.kind == PreparedItem::Kind::Text && !item.text.isEmpty())
            texts << item.text;
    return texts.join('\n');
}

// Copies the other report's pages after this one's.
void PreparedReport::append(const PreparedReport& other)
{
    m_pages.insert(m_pages.end(), other.m_pages.begin(), other.m_pages.end());
}

void PreparedReport::save(QIODevice& device) const
{
    QDataStream stream(&device);
    // Pins the encoding of Qt's own types, such as QColor and QRectF, so a later Qt reads the same
    // bytes; load sets the same version.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << magic << formatVersion << quint32(m_pages.size());
    for (const PreparedPage& page : m_pages) {
        stream << page.widthMillimetres << page.heightMillimetres << quint32(page.items.size());
        for (const PreparedItem& item : page.items)
            stream << item;
    }
    if (stream.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("Enregistrement impossible de l'état préparé"));
}

void PreparedReport::load(QIODevice& device)
{
    QDataStream stream(&device);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 foundMagic = 0;
    quint16 version = 0;
    quint32 pageCount = 0;
    stream >> foundMagic >> version >> pageCount;
    // A file too short for the mark or version leaves zeros there and is refused here as well.
    if (foundMagic != magic || version != formatVersion)
        throw ReportError(QStringLiteral("Ce fichier n'est pas un état préparé"));
    std::vector<PreparedPage> pages;
    // The status is tested at each turn, so a count larger than the data ends at the first failed
    // read instead of running on.
    for (quint32 index = 0; index < pageCount && stream.status() == QDataStream::Ok; ++index) {
        PreparedPage page;
        quint32 itemCount = 0;
        stream >> page.widthMillimetres >> page.heightMillimetres >> itemCount;
        for (quint32 item = 0; item < itemCount && stream.status() == QDataStream::Ok; ++item) {
            PreparedItem prepared;
            stream >> prepared;
            page.items.push_back(std::move(prepared));
        }
        pages.push_back(std::move(page));
    }
    if (stream.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("L'état préparé est tronqué ou endommagé"));
    // Reached only when everything was read, which is what keeps the former pages after an error.
    m_pages = std::move(pages);
}

void PreparedReport::saveFile(const QString& path) const
{
    // QSaveFile writes aside and replaces the target on commit. If save throws, the commit is
    // never reached and an existing file keeps its content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Enregistrement impossible de \"%1\" : %2").arg(path, file.errorString()));
    save(file);
    if (!file.commit())
        throw ReportError(QStringLiteral("Enregistrement impossible de \"%1\" : %2").arg(path, file.errorString()));
}

void PreparedReport::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Fichier \"%1\" inexistant").arg(path));
    load(file);
}

} // namespace report
