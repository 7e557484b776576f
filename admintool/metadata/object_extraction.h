#pragma once
// The DDL text of one object: which parts the extractor writes for each kind,
// and the extractor's entries split into one line per line break, whole.

#include "admintool/extract/qib_extract.h"
#include "admintool/metadata/object_type.h"

#include <QString>
#include <QStringList>

namespace wyn {

struct ExtractPlan {
    TExtractObjectTypes objectType = TExtractObjectTypes::eoDatabase;
    TExtractTypes extractTypes;
};

class ObjectExtraction {
public:
    explicit ObjectExtraction(TQIBExtract& extractor);

    void ExtractObject(const QString& objectName, TObjectType type, bool withData, QStringList& list);

    static ExtractPlan planFor(TObjectType type, bool withData);
    // Every entry split at each line break (CR LF, LF or CR); nothing is dropped or cut.
    static QStringList splitLines(const QStringList& entries);

private:
    TQIBExtract& m_extractor;
};

} // namespace wyn
