#pragma once
// The General page's rows of a domain, trigger, generator or exception, in
// the order the window lists them. A row with a check flag holds "0" or "1"
// and is shown as a box.

#include "admintool/metadata/domain_info.h"
#include "admintool/metadata/object_type.h"

#include <QList>
#include <QString>

namespace wyn {

class Tdm_wyn_Main;

struct TPropertyRow {
    QString name;
    QString value;
    bool check = false;
};

class TObjectProperties {
public:
    // domain: filled for a domain, left as it is for the other kinds.
    static QList<TPropertyRow> read(Tdm_wyn_Main& module, const QString& objectName, TObjectType type,
                                    TDomainInfo& domain);
    static QList<TPropertyRow> domainRows(const TDomainInfo& domain);
    // "[l:u]" per dimension, in order.
    static QString arrayText(const TDomainInfo& domain);

private:
    static QList<TPropertyRow> triggerRows(Tdm_wyn_Main& module, const QString& triggerName);
    static QList<TPropertyRow> exceptionRows(Tdm_wyn_Main& module, const QString& exceptionName);
};

} // namespace wyn
