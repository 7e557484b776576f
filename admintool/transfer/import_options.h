#pragma once
// What the import wizard's pages chose: the file, the CSV settings and field
// assignment, the mode.

#include "admintool/common/locale_format.h"
#include "admintool/transfer/field_assignment.h"

#include <QChar>
#include <QList>
#include <QString>

namespace wyn {

struct ImportOptions {
    enum class Mode { Append, AppendAndUpdate, Update };

    QString fileName;
    bool firstLineIsHeader = true;
    QChar separator = u';';
    // Source i fills target column i.
    QList<FieldAssignment::Source> sources;
    Mode mode = Mode::AppendAndUpdate;
    QString modeCaption;
    bool updateOnlyNullFields = true;
    LocaleFormat locale = LocaleFormat::system();
};

} // namespace wyn
