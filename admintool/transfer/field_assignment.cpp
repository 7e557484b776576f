/*
 * Lays out file columns against table columns so that the list has each file column exactly once
 * plus as many empty entries as there are targets, whichever way it is built.
 */
#include "admintool/transfer/field_assignment.h"

#include "admintool/common/message_table.h"

namespace wyn {

QList<FieldAssignment::Source> FieldAssignment::assign(const QStringList& targets, const QStringList& fileColumns,
                                                       bool byName)
{
    QList<Source> sources;
    QList<bool> used(fileColumns.size(), false);
    qsizetype unmatched = 0;
    if (byName) {
        for (const QString& target : targets) {
            qsizetype found = -1;
            for (qsizetype index = 0; index < fileColumns.size() && found < 0; ++index) {
                if (!used.at(index) && fileColumns.at(index).compare(target, Qt::CaseInsensitive) == 0)
                    found = index;
            }
            if (found < 0) {
                sources.append({lc("lc_Empty"), -1});
                ++unmatched;
                continue;
            }
            // A file column is taken once, so with repeated names a second target of the same name
            // gets the next file column that fits.
            used[found] = true;
            sources.append({fileColumns.at(found), int(found)});
        }
    }
    for (qsizetype index = 0; index < fileColumns.size(); ++index) {
        if (!used.at(index))
            sources.append({fileColumns.at(index), int(index)});
    }
    // Targets A, B, C with file columns c, x, a give a, empty, c, then x; one empty entry is
    // already in, so two more follow, six in all.
    for (qsizetype count = 0; count < targets.size() - unmatched; ++count)
        sources.append({lc("lc_Empty"), -1});
    return sources;
}

QStringList FieldAssignment::columnNames(const QStringList& firstLineValues, bool firstLineIsHeader)
{
    if (firstLineIsHeader)
        return firstLineValues;
    QStringList names;
    for (qsizetype index = 0; index < firstLineValues.size(); ++index)
        names.append(lc("lc_Column") + QString::number(index));
    return names;
}

} // namespace wyn
