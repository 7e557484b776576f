#pragma once
// Carrier of a column set on its way to or from a stream: the columns are
// written as the "Columns" property of one object, in JSON, with only the
// values each column has of its own.

class QIODevice;
class TDBGGridColumns;

class TColumnsWrapper {
public:
    static void Write(const TDBGGridColumns& columns, QIODevice& stream);
    // Raises std::runtime_error when the stream holds no column set.
    static void Read(TDBGGridColumns& columns, QIODevice& stream);
};
