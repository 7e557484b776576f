/*
 * Reads the RDB$ system tables through a shared ExtractContext and appends the script text for
 * simple, mostly body-less objects to it. The emit methods do not call one another and keep
 * nothing between calls, so the script's sections follow the order in which the caller runs them.
 * An empty name selects the whole kind of object, while a filled one adds a condition and its
 * bound parameter through the two helpers below. Server differences are settled in the query text
 * or by an early return, so the loops that write the statements read the same column names on
 * older and newer catalogues.
 */
#include "admintool/extract/object_ddl_writer.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_context.h"
#include "admintool/extract/type_texts.h"

#include "platform/db/sql_quoting.h"

namespace wyn {

namespace {

// Gives extra line breaks inside a single append, in the CR LF form whatever the platform.
const QString crlf = QStringLiteral("\r\n");

// Yields the SQL fragment that narrows a query to one object, or nothing when the name is empty,
// which leaves the query reading the whole list. The fragment holds a named placeholder and not
// the name itself, so it has to be paired with nameParam.
QString nameCondition(const QString& name, const char* condition)
{
    return name.isEmpty() ? QString() : QString::fromLatin1(condition);
}

// Counterpart of nameCondition: both test the same emptiness, so a value is bound exactly when its
// placeholder is in the SQL. The key is the placeholder without its colon: ":ExceptionName" in the
// condition goes with "ExceptionName" here.
QVariantMap nameParam(const QString& name, const char* param)
{
    QVariantMap params;
    if (!name.isEmpty())
        params.insert(QString::fromLatin1(param), name);
    return params;
}

} // namespace

// Writes one CREATE EXCEPTION per row. The section title is written on the first row, so a
// database without user exceptions adds nothing to the script.
void ObjectDdlWriter::EmitExceptions(const QString& name)
{
    const CatalogueRows exceptions =
        m_context.read(QStringLiteral("select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS WHERE "
                                      "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) %1 ORDER BY RDB$EXCEPTION_NAME")
                           .arg(nameCondition(name, "AND RDB$EXCEPTION_NAME = :ExceptionName")),
                       nameParam(name, "ExceptionName"));
    for (int index = 0; index < exceptions.size(); ++index) {
        const auto exception = exceptions.row(index);
        if (index == 0) {
            m_context.append(QString());
            m_context.append(QStringLiteral("/*  Exceptions */"));
            m_context.append(QString());
        }
        // Name and message go into one arg() call, which fills both places in a single pass. A
        // message that itself contains text such as %1 is therefore kept as it is. quoteLiteral
        // turns the message into an SQL string literal.
        m_context.append(QStringLiteral("CREATE EXCEPTION %1 %2;")
                             .arg(m_context.ident(exception.text("RDB$EXCEPTION_NAME")),
                                  db::quoteLiteral(exception.value("RDB$MESSAGE").toString())));
    }
}

// Writes sequences with the start and step stored in their definition; the current value of a
// generator is not read here.
void ObjectDdlWriter::EmitGenerators(const QString& name)
{
    // The start and step columns are read only from a Firebird 3 catalogue. Otherwise the query
    // supplies the constants 0 and 1 under the same aliases, and since those are the two values
    // the loop leaves out, the result is a plain CREATE GENERATOR.
    const bool firebird3 = m_context.hasFirebird3Catalogue();
    // System generators and those of identity columns (system flag 6) exist
    // or come back by themselves when the script replays.
    const CatalogueRows generators = m_context.read(
        QStringLiteral("SELECT RDB$GENERATOR_NAME, %1 AS START_VALUE, %2 AS INCREMENT_VALUE FROM RDB$GENERATORS "
                       "WHERE (RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) %3 ORDER BY RDB$GENERATOR_NAME")
            .arg(firebird3 ? QStringLiteral("RDB$INITIAL_VALUE") : QStringLiteral("CAST(0 AS BIGINT)"),
                 firebird3 ? QStringLiteral("RDB$GENERATOR_INCREMENT") : QStringLiteral("CAST(1 AS INTEGER)"),
                 nameCondition(name, "AND RDB$GENERATOR_NAME = :GeneratorName")),
        nameParam(name, "GeneratorName"));
    m_context.append(QString());
    for (int index = 0; index < generators.size(); ++index) {
        const auto generator = generators.row(index);
        QString entry =
            QStringLiteral("CREATE GENERATOR %1").arg(m_context.ident(generator.text("RDB$GENERATOR_NAME")));
        // Clauses are added only where they differ from 0 and 1. A start of 100 with a step of 5
        // gives "START WITH 100 INCREMENT BY 5", while a start of 0 with a step of 1 gives the
        // name alone.
        if (generator.number("START_VALUE") != 0)
            entry += QStringLiteral(" START WITH %1").arg(generator.number("START_VALUE"));
        if (generator.number("INCREMENT_VALUE", 1) != 1)
            entry += QStringLiteral(" INCREMENT BY %1").arg(generator.number("INCREMENT_VALUE"));
        m_context.append(entry + QLatin1Char(';'));
    }
}

// Each filter takes two appends that together form one statement: the first has no semicolon, so
// nothing may be written between them.
void ObjectDdlWriter::EmitFilters(const QString& name)
{
    // The constant condition 1 = 1 is there so that the optional name condition can start with
    // AND.
    const CatalogueRows filters =
        m_context.read(QStringLiteral("SELECT * FROM RDB$FILTERS WHERE 1 = 1 %1 ORDER BY RDB$FUNCTION_NAME")
                           .arg(nameCondition(name, "AND RDB$FUNCTION_NAME = :FunctionName")),
                       nameParam(name, "FunctionName"));
    for (int index = 0; index < filters.size(); ++index) {
        const auto filter = filters.row(index);
        if (index == 0) {
            m_context.append(QString());
            m_context.append(QStringLiteral("/*  BLOB Filter declarations */"));
            m_context.append(QString());
        }
        // The sub-types are numbers, and the arg() overload that takes several values accepts
        // strings only, hence the chained calls.
        m_context.append(QStringLiteral("DECLARE FILTER %1 INPUT_TYPE %2 OUTPUT_TYPE %3")
                             .arg(m_context.asReadName(filter.text("RDB$FUNCTION_NAME")))
                             .arg(filter.number("RDB$INPUT_SUB_TYPE"))
                             .arg(filter.number("RDB$OUTPUT_SUB_TYPE")));
        m_context.append(QStringLiteral("\tENTRY_POINT '%1' MODULE_NAME '%2';")
                             .arg(filter.text("RDB$ENTRYPOINT"), filter.text("RDB$MODULE_NAME")));
        m_context.append(QString());
    }
}

// Declares external functions from two result sets, one for the functions and one for the
// arguments of them together. The arguments are matched to their function by name in memory, which
// saves a query per function.
void ObjectDdlWriter::EmitExternalFunctions(const QString& name)
{
    const bool firebird3 = m_context.hasFirebird3Catalogue();
    // On Firebird 3 RDB$FUNCTIONS holds PSQL functions too: only the legacy
    // declarations are external functions.
    const CatalogueRows functions = m_context.read(
        QStringLiteral(
            "SELECT RDB$FUNCTION_NAME, RDB$RETURN_ARGUMENT, RDB$ENTRYPOINT, RDB$MODULE_NAME FROM RDB$FUNCTIONS "
            "WHERE 1 = 1 %1 %2 ORDER BY RDB$FUNCTION_NAME")
            .arg(firebird3 ? QStringLiteral("AND RDB$LEGACY_FLAG = 1 AND RDB$PACKAGE_NAME IS NULL") : QString(),
                 nameCondition(name, "AND RDB$FUNCTION_NAME = :FunctionName")),
        nameParam(name, "FunctionName"));
    // Leaves before the section title is written and before the arguments are read.
    if (functions.isEmpty())
        return;
    // The left join matters: numeric and date arguments have no character set, and an inner join
    // would drop them from the declaration. The name condition starts with WHERE here because the
    // query has no other condition. The sort by position gives the order in which the argument
    // list is built.
    const CatalogueRows arguments = m_context.read(
        QStringLiteral(
            "SELECT ARG.RDB$FUNCTION_NAME, ARG.RDB$ARGUMENT_POSITION, ARG.RDB$MECHANISM, ARG.RDB$FIELD_TYPE, "
            "ARG.RDB$FIELD_SCALE, ARG.RDB$FIELD_LENGTH, ARG.RDB$FIELD_SUB_TYPE, ARG.RDB$CHARACTER_SET_ID, "
            "ARG.RDB$FIELD_PRECISION, CST.RDB$CHARACTER_SET_NAME, CST.RDB$BYTES_PER_CHARACTER "
            "FROM RDB$FUNCTION_ARGUMENTS ARG LEFT JOIN RDB$CHARACTER_SETS CST ON   "
            "CST.RDB$CHARACTER_SET_ID = ARG.RDB$CHARACTER_SET_ID %1 "
            "ORDER BY ARG.RDB$FUNCTION_NAME, ARG.RDB$ARGUMENT_POSITION")
            .arg(nameCondition(name, "WHERE   :FUNCTION_NAME = ARG.RDB$FUNCTION_NAME")),
        nameParam(name, "FUNCTION_NAME"));
    m_context.append(crlf + QStringLiteral("/*  External Function declarations */") + crlf);
    for (int index = 0; index < functions.size(); ++index) {
        const auto function = functions.row(index);
        const QString functionName = function.text("RDB$FUNCTION_NAME");
        m_context.append(QStringLiteral("DECLARE EXTERNAL FUNCTION %1").arg(m_context.asReadName(functionName)));
        // Both texts are collected first and written after the inner loop. The rows come by
        // position, so a return value at position 0 is met before the arguments, yet its RETURNS
        // clause has to follow them.
        QString argumentList;
        QString returns;
        for (int row = 0; row < arguments.size(); ++row) {
            const auto argument = arguments.row(row);
            if (argument.text("RDB$FUNCTION_NAME") != functionName)
                continue;
            const int fieldType = int(argument.number("RDB$FIELD_TYPE"));
            const QString typeName = TypeTexts::typeName(fieldType);
            QString typeText;
            if (fieldType == TypeTexts::Char || fieldType == TypeTexts::Varchar || fieldType == TypeTexts::CString) {
                // The catalogue length counts bytes, but a declaration counts characters. A 40
                // byte field in a set of 4 bytes per character becomes length 10. The lower bound
                // of 1 prevents a division by zero. Without a character set name the length is
                // written undivided.
                if (!argument.isNull("RDB$CHARACTER_SET_NAME"))
                    typeText = QStringLiteral("%1(%2) CHARACTER SET %3")
                                   .arg(typeName)
                                   .arg(argument.number("RDB$FIELD_LENGTH")
                                        / qMax<qint64>(1, argument.number("RDB$BYTES_PER_CHARACTER")))
                                   .arg(argument.text("RDB$CHARACTER_SET_NAME"));
                else
                    typeText = QStringLiteral("%1(%2)").arg(typeName).arg(argument.number("RDB$FIELD_LENGTH"));
            } else {
                const int subType = int(argument.number("RDB$FIELD_SUB_TYPE"));
                // The precision form is considered only from on-disk structure 10 on; typeName and
                // numericTypeText settle the rest of the spelling.
                const bool precisionHolds = m_context.odsMajor() >= 10
                    && TypeTexts::precisionFormApplies(fieldType, !argument.isNull("RDB$FIELD_PRECISION"), subType);
                typeText =
                    TypeTexts::numericTypeText(fieldType, int(argument.number("RDB$FIELD_SCALE")),
                                               int(argument.number("RDB$FIELD_PRECISION")), subType, precisionHolds);
            }
            // The function row says which position is its return value. With return argument 0,
            // the row at position 0 becomes the RETURNS clause and those at 1 and 2 go into the
            // comma-separated list.
            if (argument.number("RDB$ARGUMENT_POSITION") == function.number("RDB$RETURN_ARGUMENT")) {
                const qint64 mechanism = argument.number("RDB$MECHANISM");
                returns = QStringLiteral("RETURNS ") + typeText;
                // Mechanism 0 adds BY VALUE and a negative one adds FREE_IT. A positive mechanism
                // adds nothing, which leaves the default way of returning.
                if (mechanism == 0)
                    returns += QStringLiteral(" BY VALUE ");
                else if (mechanism < 0)
                    returns += QStringLiteral(" FREE_IT");
            } else {
                argumentList += (argumentList.isEmpty() ? QString() : QStringLiteral(", ")) + typeText;
            }
        }
        m_context.append(argumentList);
        m_context.append(returns);
        m_context.append(QStringLiteral("ENTRY_POINT '%1' MODULE_NAME '%2';%3%3")
                             .arg(function.text("RDB$ENTRYPOINT"), function.text("RDB$MODULE_NAME"), crlf));
    }
}

// Writes CREATE ROLE statements, with a comment naming the owner wherever the owner changes.
void ObjectDdlWriter::EmitRoles(const QString& name)
{
    // Returns before the section title, so a database with an older structure gets no trace of a
    // role section and RDB$ROLES is not queried.
    if (m_context.odsMajor() < 9)
        return;
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Grant Roles for this database */"));
    m_context.append(QString());
    // RDB$ADMIN and the other system roles exist in every database.
    const CatalogueRows roles =
        m_context.read(QStringLiteral("select RDB$ROLE_NAME, RDB$OWNER_NAME from RDB$ROLES WHERE "
                                      "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) %1 order by RDB$ROLE_NAME")
                           .arg(nameCondition(name, "AND RDB$ROLE_NAME = :RoleName")),
                       nameParam(name, "RoleName"));
    // Rows are sorted by role name and not by owner, so an owner's comment can appear more than
    // once: owners A, B, A give three comments. Each names the first role of its run.
    QString previousOwner;
    for (int index = 0; index < roles.size(); ++index) {
        const auto role = roles.row(index);
        const QString owner = role.text("RDB$OWNER_NAME");
        // The index test is needed for a first role with an empty owner, which would otherwise
        // equal the initial empty previousOwner and get no comment.
        if (index == 0 || owner != previousOwner) {
            m_context.append(QString());
            m_context.append(
                QStringLiteral("/* Role: %1, Owner: %2 */").arg(m_context.ident(role.text("RDB$ROLE_NAME")), owner));
            m_context.append(QString());
        }
        previousOwner = owner;
        m_context.append(QStringLiteral("CREATE ROLE ") + m_context.ident(role.text("RDB$ROLE_NAME"))
                         + QLatin1Char(';'));
    }
}

} // namespace wyn
