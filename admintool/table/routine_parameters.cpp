/*
 * Reads the parameters of a stored procedure or function from the system tables into a list with
 * name, type text and direction. The query is picked by object type in read; both paths take
 * columns by position, so each enum and its SELECT list have to change together. Procedures come
 * back as inputs followed by outputs, functions in the order of argument position. Descriptions
 * are filled for procedures alone, and then only if there is a description column.
 */
#include "admintool/table/routine_parameters.h"

#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/system_query.h"

namespace wyn {

namespace {

// The outer joins keep the procedure's row even when it has no parameters or a field source is not
// found. Both package tests are needed, or a packaged procedure of the same name would mix its
// rows in. The %1 lands at position 17, after the fixed columns.
const char* const kProcedureSql =
    "SELECT pr.rdb$procedure_name,pr.rdb$procedure_source,pp.rdb$parameter_name,pp.rdb$parameter_type,"
    "fs.rdb$field_name,fs.rdb$field_type,fs.rdb$field_length,fs.rdb$field_scale,fs.rdb$field_sub_type,"
    "FS.RDB$FIELD_PRECISION,fs.rdb$segment_length,fs.rdb$dimensions,cr.rdb$character_set_name,co.rdb$collation_name,"
    "pp.rdb$parameter_number,fs.rdb$character_length,FS.RDB$FIELD_PRECISION %1 from rdb$procedures pr left join "
    "rdb$procedure_parameters pp on pp.rdb$procedure_name = pr.rdb$procedure_name and pp.rdb$package_name is null "
    "left join rdb$fields fs on fs.rdb$field_name = pp.rdb$field_source left join rdb$character_sets cr on "
    "fs.rdb$character_set_id = cr.rdb$character_set_id left join rdb$collations co on ((fs.rdb$collation_id = "
    "co.rdb$collation_id) and (fs.rdb$character_set_id = co.rdb$character_set_id)) where pr.rdb$procedure_name = ? "
    "and pr.rdb$package_name is null order by pp.rdb$parameter_type, pp.rdb$parameter_number";

// A PSQL function's arguments carry a name and take their type from their
// field source; an external function's carry the type themselves.
const char* const kFunctionSql =
    "SELECT f.rdb$function_name,f.rdb$module_name,f.rdb$entrypoint,f.rdb$return_argument,fa.rdb$argument_position,"
    "fa.rdb$mechanism,fa.rdb$field_type,fa.rdb$field_scale,fa.rdb$field_length,fa.rdb$field_sub_type,"
    "fa.rdb$field_precision,fa.rdb$argument_name,fs.rdb$field_type,fs.rdb$field_scale,fs.rdb$field_length,"
    "fs.rdb$field_sub_type,fs.rdb$field_precision from rdb$functions f left join rdb$function_arguments fa on "
    "f.rdb$function_name = fa.rdb$function_name and fa.rdb$package_name is null left join rdb$fields fs on "
    "fs.rdb$field_name = fa.rdb$field_source where (f.rdb$function_name = ?) and f.rdb$package_name is null order by "
    "fa.rdb$argument_position";

// The description column of the parameter table, not of the procedure's.
QString parameterDescriptionColumn()
{
    // More than one joined table has a description, so the column needs the pp prefix: ",X"
    // becomes ",pp.X". The first comma alone is changed, and an empty column stays empty, which
    // leaves the query without it.
    QString column = DescriptionColumn;
    const qsizetype comma = column.indexOf(QLatin1Char(','));
    if (comma >= 0)
        column.replace(comma, 1, QStringLiteral(",pp."));
    return column;
}

QString typeText(const db::DatabaseInfo& info, qint64 type, qint64 subType, qint64 length, qint64 precision,
                 qint64 scale)
{
    // The field length stands for the character length too: text parameters show their length in bytes.
    return IBUtils::GetSQLTypeName(info, int(type), int(subType), int(length), int(precision), int(length), int(scale));
}

} // namespace

QList<TRoutineParameter> TRoutineParameters::read(Tdm_wyn_Main& module, const QString& routineName, TObjectType type)
{
    // Any type other than otFunction is read as a procedure.
    return type == otFunction ? function(module, routineName) : procedure(module, routineName);
}

QList<TRoutineParameter> TRoutineParameters::procedure(Tdm_wyn_Main& module, const QString& procedureName)
{
    // Positions in kProcedureSql, counted from 0. The description column exists only when the
    // query was built with one, hence the test before it is read.
    enum { name = 2, kind = 3, type = 5, length = 6, scale = 7, subType = 8, precision = 9, description = 17 };
    const QString descriptionColumn = parameterDescriptionColumn();
    const QueryRows rows =
        module.systemQuery().select(QString::fromLatin1(kProcedureSql).arg(descriptionColumn), {procedureName});
    QList<TRoutineParameter> inputs;
    QList<TRoutineParameter> outputs;
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        // A procedure without parameters still gives one row from the outer join.
        if (rows.isNull(row, name))
            continue;
        TRoutineParameter parameter;
        parameter.name = rows.text(row, name);
        parameter.type = typeText(module.IBDBInfo(), rows.number(row, type), rows.number(row, subType),
                                  rows.number(row, length), rows.number(row, precision), rows.number(row, scale));
        // A parameter type of 1 marks an output; any other value counts as an input.
        parameter.output = rows.number(row, kind) == 1;
        if (!descriptionColumn.isEmpty())
            parameter.description = rows.text(row, description);
        (parameter.output ? outputs : inputs) << parameter;
    }
    // Two lists put the inputs first whatever the row order, and within each the query's order by
    // parameter number is kept.
    return inputs + outputs;
}

QList<TRoutineParameter> TRoutineParameters::function(Tdm_wyn_Main& module, const QString& functionName)
{
    // Positions in kFunctionSql. The five source columns repeat the order of type to precision,
    // and the shared offset below depends on that.
    enum {
        returnArgument = 3,
        position = 4,
        type = 6,
        scale,
        length,
        subType,
        precision,
        argumentName,
        sourceType,
        sourceScale,
        sourceLength,
        sourceSubType,
        sourcePrecision
    };
    const QueryRows rows = module.systemQuery().select(QString::fromLatin1(kFunctionSql), {functionName});
    QList<TRoutineParameter> arguments;
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        // A function without argument rows still gives one row from the outer join, with a NULL
        // position.
        if (rows.isNull(row, position))
            continue;
        const bool own = !rows.isNull(row, type);
        const int first = own ? type : sourceType;
        // An argument without a type of its own reads the field source's columns instead. The
        // offset is 12 - 6 = 6, so length at 8 becomes sourceLength at 14.
        const int offset = own ? 0 : sourceType - type;
        TRoutineParameter argument;
        const qint64 argumentPosition = rows.number(row, position);
        const QString name = rows.text(row, argumentName);
        // An unnamed argument at position 2 is shown as ARG2.
        argument.name = name.isEmpty() ? QStringLiteral("ARG%1").arg(argumentPosition) : name;
        argument.type = typeText(module.IBDBInfo(), rows.number(row, first), rows.number(row, subType + offset),
                                 rows.number(row, length + offset), rows.number(row, precision + offset),
                                 rows.number(row, scale + offset));
        // The argument whose position equals the function's return argument is the result: with a
        // return argument of 0, position 0 is the output and the others are inputs.
        argument.output = argumentPosition == rows.number(row, returnArgument);
        arguments << argument;
    }
    return arguments;
}

} // namespace wyn
