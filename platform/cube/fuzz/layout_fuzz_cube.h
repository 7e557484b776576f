#pragma once
// The small cube the layout fuzz target and its corpus replay apply texts to,
// and the reopening of fuzzed cube files.

#include "platform/cube/cube_data.h"
#include "platform/cube/cube_file.h"
#include "platform/cube/cube_file_error.h"
#include "platform/cube/layout.h"
#include "platform/cube/layout_error.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <QDate>

namespace cube {

inline void fillLayoutFuzzTable(db::MemTable& table)
{
    table.addField("REGION", db::FieldType::String, 20);
    table.addField("ANNEE", db::FieldType::Integer);
    table.addField("JOUR", db::FieldType::Date);
    table.addField("MONTANT", db::FieldType::Decimal)->setPrecision(15, 2);
    table.addField("TAUX", db::FieldType::Float);
    table.addField("ACTIF", db::FieldType::Boolean);
    table.open();
    for (int row = 0; row < 4; ++row) {
        table.append();
        table.fieldByName("REGION")->setValue(row % 2 ? QStringLiteral("Nord") : QStringLiteral("Sud"));
        table.fieldByName("ANNEE")->setValue(2024 + row % 2);
        table.fieldByName("JOUR")->setValue(QDate(2024, 1 + row, 10));
        table.fieldByName("MONTANT")->setValue(QVariant::fromValue(db::Decimal(125 * row, 2)));
        table.fieldByName("TAUX")->setValue(row * 0.5);
        table.fieldByName("ACTIF")->setValue(row % 2 == 0);
        table.post();
    }
}

// Either applies the text or throws LayoutError leaving the slice unchanged.
inline bool applyFuzzedLayout(Slice& slice, const QString& text)
{
    const QString before = Layout::capture(slice).toText();
    try {
        Layout::fromText(text).applyTo(slice);
        Layout::fromText(Layout::capture(slice).toText()); // what it saves, it reads
        return true;
    } catch (const LayoutError&) {
        return Layout::capture(slice).toText() == before;
    }
}

// Either reads a whole cube file and applies its layout to a slice of it, or
// raises CubeFileError having built nothing.
inline bool openFuzzedCube(const QByteArray& bytes)
{
    CubeFile::Contents contents;
    try {
        contents = CubeFile::read(bytes);
    } catch (const CubeFileError&) {
        return true;
    }
    CubeData reopened;
    reopened.load(std::move(contents.store));
    Slice slice(reopened);
    return applyFuzzedLayout(slice, contents.layoutText);
}

} // namespace cube
