#pragma once
// The printable sheets of a domain and of a procedure or function, on the
// head, heading and escaping of the table's sheet.

#include "admintool/metadata/domain_info.h"
#include "admintool/table/routine_parameters.h"

#include <QList>
#include <QStringList>

namespace wyn {

class TObjectHtmlSheet {
public:
    static QStringList domainLines(const QString& domainName, const QString& description, const TDomainInfo& domain);
    static QStringList routineLines(const QString& routineName, const QString& description,
                                    const QList<TRoutineParameter>& parameters);
};

} // namespace wyn
