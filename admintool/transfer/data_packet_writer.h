#pragma once
// The XML file of the export wizard, a data packet of our own in the shape of
// the classic client-dataset packets: field descriptions, then the rows.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <DATAPACKET Version="2.0">
//     <METADATA><FIELDS>
//       <FIELD attrname="ID" fieldtype="i4"/>
//       <FIELD attrname="PRICE" fieldtype="fixed" DECIMALS="2" WIDTH="15"/>
//       <FIELD attrname="NAME" fieldtype="string" WIDTH="40"/>
//       <FIELD attrname="NOTES" fieldtype="bin.hex" SUBTYPE="Text"/>
//     </FIELDS></METADATA>
//     <ROWDATA><ROW ID="1" PRICE="12.50" NAME="abc"/></ROWDATA>
//   </DATAPACKET>
//
// fieldtype: i2, i4, i8, r8, fixed (DECIMALS, WIDTH = precision), string
// (WIDTH in bytes), date, time, dateTime, boolean, bin.hex (SUBTYPE Text or
// Binary). A ROW has one attribute per non-NULL column, named as the column;
// a column whose name is no XML name, or repeats one, is written under
// "F<n>" (its 1-based position), which its FIELD gives as rowattr. Values:
// numbers with ".", dates yyyy-MM-dd, times HH:mm:ss.zzz, dateTime
// yyyy-MM-ddTHH:mm:ss.zzz, boolean TRUE or FALSE, Text BLOBs as their text,
// Binary BLOBs as upper-case hexadecimal digits. The file is UTF-8.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamWriter>

class QIODevice;

namespace db {
struct ColumnInfo;
}

namespace wyn {

class DataPacketWriter {
public:
    explicit DataPacketWriter(QIODevice& device);

    void writeFields(const QList<db::ColumnInfo>& columns);
    void writeRow(const QVariantList& values);
    // Closes the packet; raises WynError when the device refused the text.
    void finish();

    static QString fieldType(const db::ColumnInfo& column);
    static QString valueText(const QVariant& value, const db::ColumnInfo& column);

private:
    QIODevice& m_device;
    QXmlStreamWriter m_xml;
    QList<db::ColumnInfo> m_columns;
    QStringList m_rowNames;
};

} // namespace wyn
