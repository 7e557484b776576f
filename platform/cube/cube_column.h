#pragma once
// What the cube keeps of one field: its members in their order, each in the
// plain form of its kind (numbers, day numbers, strings), and one code per
// row. The null member, when the field has one, is code 0.

#include "platform/cube/code_column.h"
#include "platform/cube/cube_field.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace cube {

struct CubeColumn {
    CodeColumn codes;
    std::vector<qint64> keys; // every kind but Text and Float, as member_key.h says
    std::vector<double> doubles; // Float
    std::vector<QString> texts; // Text
    bool hasNull = false;
    bool wideIntegers = false; // Integer members read back as qlonglong

    size_t memberCount() const;
    bool isNullCode(quint32 code) const { return hasNull && code == 0; }
    QVariant memberValue(const CubeField& field, int code) const;
    // -1 when the value is not a member.
    int codeOf(const CubeField& field, const QVariant& value) const;
    qint64 memoryBytes() const;
};

} // namespace cube
