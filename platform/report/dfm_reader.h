#pragma once
// Reads the binary object stream the old platform stores inside some template
// properties (a chart's settings, for one): objects with their class, name,
// properties and children. Only plain values are kept (texts, numbers, flags,
// identifiers and lists of texts); binary values and collections are read
// over. Raises ReportError on a truncated or malformed stream.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace report {

struct DfmObject {
    QString className;
    QString name;
    std::vector<std::pair<QString, QVariant>> properties; // in stored order
    std::vector<DfmObject> children;

    QVariant property(const QString& name) const;
};

class DfmReader {
public:
    // The stream as the template stores it: hexadecimal text.
    static DfmObject readHex(const QString& hex);
    static DfmObject read(const QByteArray& bytes);

    static constexpr int maximumDepth = 32;
    static constexpr int maximumItems = 100000;

private:
    explicit DfmReader(const QByteArray& bytes) : m_bytes(bytes) {}
    DfmObject readObject(int depth);
    QVariant readValue(int depth);
    void skipCollection(int depth);
    quint8 peek() const;
    quint8 byte();
    qint64 integer(int size);
    QByteArray take(qint64 size);
    QString shortString();
    void countItem();

    QByteArray m_bytes;
    qint64 m_position = 0;
    int m_items = 0;
};

} // namespace report
