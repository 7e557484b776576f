#pragma once
// One analysis domain as the domain file carries it: labels and texts only,
// no keys and no orders (a reader gives new rows their own).

#include <QList>
#include <QString>

namespace analysis {

struct CubeDefinitionEntry {
    QString label;
    QString schema;
};

struct AxisEntry {
    QString label;
    QString sql;
    QList<CubeDefinitionEntry> cubes;
};

struct AnalysisDomainDocument {
    QString label;
    QString right;
    QList<AxisEntry> axes;
};

} // namespace analysis
