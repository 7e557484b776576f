/*
 * Rebuilds the database header, the views and the PSQL code from the catalogue and appends them as
 * script text to m_context. For procedures and functions, one query reads the routines and another
 * their parameters; the declaration methods pick a routine's parameters by name and build its
 * head, and appendBody adds the stored source. Both kinds can also be written as headers with a
 * stub body. Stubs and full versions share the same CREATE OR ALTER head, so a script can run the
 * stubs first, let other objects refer to them, and replace them later. Newer catalogue columns
 * are requested as typed NULLs on older servers.
 */
#include "admintool/extract/program_ddl_writer.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_context.h"
#include "admintool/extract/trigger_types.h"
#include "admintool/extract/type_texts.h"

#include "platform/db/database.h"
#include "platform/db/sql_quoting.h"

#include <QHash>
#include <QRegularExpression>

namespace wyn {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Finds the row only when a default character set is recorded. SQL ignores trailing blanks when it
// compares, so the test against one space also drops a name made up of padding.
const char* const databaseCharsetSql = "SELECT * FROM RDB$DATABASE DBP WHERE NOT DBP.RDB$CHARACTER_SET_NAME IS NULL   "
                                       "AND DBP.RDB$CHARACTER_SET_NAME != ' '";
// Sorting by shadow number and then sequence puts a shadow's first file directly before its
// continuation files, which emitFileComments relies on.
const char* const filesSql = "select * from RDB$FILES order BY RDB$SHADOW_NUMBER, RDB$FILE_SEQUENCE";
// The sort by flags brings plain log files, with flags 0, ahead of those with bit 8, whose text
// begins with the bracket that closes the plain list.
const char* const logFilesSql = "SELECT * FROM RDB$LOG_FILES ORDER BY RDB$FILE_FLAGS, RDB$FILE_SEQUENCE";

// A relation with RDB$VIEW_BLR is a view, which is how tables are kept out. The placeholder %1
// takes an optional condition on the name.
const char* const viewsSql =
    "SELECT RDB$RELATION_NAME, RDB$OWNER_NAME, RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE   "
    "(RDB$SYSTEM_FLAG <> 1 OR RDB$SYSTEM_FLAG IS NULL) AND   NOT RDB$VIEW_BLR IS NULL AND   RDB$FLAGS = 1 %1 "
    "ORDER BY RDB$RELATION_ID";
// The position order is what gives EmitViews its columns in the order of the view's definition.
const char* const viewColumnsSql =
    "SELECT RFR.RDB$RELATION_NAME, RFR.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RFR JOIN RDB$RELATIONS REL ON "
    "REL.RDB$RELATION_NAME = RFR.RDB$RELATION_NAME WHERE NOT REL.RDB$VIEW_BLR IS NULL %1 "
    "ORDER BY RFR.RDB$RELATION_NAME, RFR.RDB$FIELD_POSITION";

// Routines that belong to a package are written as part of the package source, so they must not
// appear as standalone routines as well. An older catalogue has no package column, so there the
// condition has to be missing altogether.
QString packageFilter(bool firebird3, const char* column)
{
    return firebird3 ? QStringLiteral("AND %1 IS NULL").arg(QString::fromLatin1(column)) : QString();
}

// Naming a column that the catalogue lacks would make the whole query fail. The typed NULL keeps
// the result column in place, so the reading code needs no second version: for RDB$NULL_FLAG on an
// older server the query holds CAST(NULL AS SMALLINT).
QString nullOr(bool firebird3, const char* column, const char* type)
{
    return firebird3 ? QString::fromLatin1(column) : QStringLiteral("CAST(NULL AS %1)").arg(QString::fromLatin1(type));
}

// Parameters of procedures and arguments of functions read alike: the
// routine's name, the parameter's name and place, and its domain's type.
QString parametersSql(bool firebird3, bool functions, bool oneRoutine)
{
    // Procedures and functions keep the same facts in differently named tables and columns.
    // Mapping them to common aliases lets parameterText and parameterTypeText serve both.
    const QString table =
        functions ? QStringLiteral("RDB$FUNCTION_ARGUMENTS") : QStringLiteral("RDB$PROCEDURE_PARAMETERS");
    const QString routine =
        functions ? QStringLiteral("PRM.RDB$FUNCTION_NAME") : QStringLiteral("PRM.RDB$PROCEDURE_NAME");
    const QString name = functions ? QStringLiteral("PRM.RDB$ARGUMENT_NAME") : QStringLiteral("PRM.RDB$PARAMETER_NAME");
    // Function arguments have no input or output column, so a constant stands in; the return value
    // is recognised by its position in functionDeclaration instead.
    const QString kind = functions ? QStringLiteral("CAST(0 AS SMALLINT)") : QStringLiteral("PRM.RDB$PARAMETER_TYPE");
    const QString position =
        functions ? QStringLiteral("PRM.RDB$ARGUMENT_POSITION") : QStringLiteral("PRM.RDB$PARAMETER_NUMBER");
    const char* mechanism = functions ? "PRM.RDB$ARGUMENT_MECHANISM" : "PRM.RDB$PARAMETER_MECHANISM";
    // The first arg() call takes nine strings and fills %1 to %9, and the second fills %10 to %13,
    // so values must stay in the order of the placeholders. The sort columns 1, 3 and 4 are
    // routine, kind and position; the declaration methods keep this row order and do not sort
    // again. The inner join leaves out parameters without a matching domain row.
    return QStringLiteral(
               "SELECT %1 AS ROUTINE_NAME, %2 AS PARAMETER_NAME, %3 AS PARAMETER_KIND, %4 AS PARAMETER_POSITION, "
               "PRM.RDB$FIELD_SOURCE, %5 AS MECHANISM, %6 AS PARAMETER_DEFAULT, %7 AS PARAMETER_NOT_NULL, "
               "%8 AS TYPE_OF_RELATION, %9 AS TYPE_OF_COLUMN, %10 AS PARAMETER_COLLATION, "
               "FLD.RDB$FIELD_TYPE, FLD.RDB$FIELD_SCALE, FLD.RDB$FIELD_SUB_TYPE, FLD.RDB$FIELD_PRECISION, "
               "FLD.RDB$CHARACTER_LENGTH, FLD.RDB$FIELD_LENGTH, FLD.RDB$CHARACTER_SET_ID, FLD.RDB$COLLATION_ID, "
               "FLD.RDB$SEGMENT_LENGTH FROM %11 PRM JOIN RDB$FIELDS FLD ON  PRM.RDB$FIELD_SOURCE = FLD.RDB$FIELD_NAME "
               "WHERE 1 = 1 %12 %13 ORDER BY 1, 3, 4")
        .arg(routine, name, kind, position, nullOr(firebird3, mechanism, "SMALLINT"),
             nullOr(firebird3, "PRM.RDB$DEFAULT_SOURCE", "VARCHAR(1)"),
             nullOr(firebird3, "PRM.RDB$NULL_FLAG", "SMALLINT"),
             nullOr(firebird3, "PRM.RDB$RELATION_NAME", "VARCHAR(1)"),
             nullOr(firebird3, "PRM.RDB$FIELD_NAME", "VARCHAR(1)"))
        .arg(nullOr(firebird3, "PRM.RDB$COLLATION_ID", "SMALLINT"), table,
             oneRoutine ? QStringLiteral("AND %1 = :ROUTINE_NAME").arg(routine) : QString(),
             packageFilter(firebird3, "PRM.RDB$PACKAGE_NAME"));
}

// Recognises the domains the server creates for a column or parameter declared with a plain type,
// named RDB$ and then a digit. RDB$12 qualifies; a user domain such as D_NAME does not. The size
// test comes first because at(4) needs a fifth character.
bool isColumnDomain(const QString& domainName)
{
    return domainName.size() > 4 && domainName.startsWith(QStringLiteral("RDB$")) && domainName.at(4).isDigit();
}

// CR LF has to come first in the pattern: otherwise it would count as two breaks and put an empty
// line after each line. Empty lines within the text are kept.
QStringList splitLines(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

} // namespace

// Writes the CREATE DATABASE statement inside a comment, so replaying the script does not run it:
// the opening sign is in the first append and the closing one follows the character set.
void ProgramDdlWriter::EmitDatabaseHeader()
{
    m_context.append(QStringLiteral("/* CREATE DATABASE %1 PAGE_SIZE %2%3")
                         .arg(db::quoteLiteral(m_context.database()->databaseName()))
                         .arg(m_context.pageSize())
                         .arg(crlf));
    const CatalogueRows charset = m_context.read(QString::fromLatin1(databaseCharsetSql));
    const QString charsetName = charset.isEmpty() ? QString() : charset.row(0).text("RDB$CHARACTER_SET_NAME");
    m_context.append(QStringLiteral(" DEFAULT CHARACTER SET %1 */").arg(charsetName));
    // Files and log files share one further comment. Whichever method writes first opens it and
    // sets this flag, and it is closed once, after both have run. With neither present there is
    // nothing to close.
    bool commentOpen = false;
    emitFileComments(commentOpen);
    emitLogFiles(commentOpen);
    if (commentOpen)
        m_context.append(crlf + QStringLiteral(" */") + crlf);
}

// Describes secondary files, caches and shadows as the statements that would create them. The flag
// bits choose the form, and the rows are read in the order of shadow and sequence.
void ProgramDdlWriter::emitFileComments(bool& commentOpen)
{
    const CatalogueRows files = m_context.read(QString::fromLatin1(filesSql));
    for (int index = 0; index < files.size(); ++index) {
        const auto file = files.row(index);
        if (index == 0) {
            m_context.append(crlf + QStringLiteral("/* Add secondary files in comments "));
            commentOpen = true;
        }
        const qint64 flags = file.number("RDB$FILE_FLAGS");
        const qint64 length = file.number("RDB$FILE_LENGTH");
        const qint64 sequence = file.number("RDB$FILE_SEQUENCE");
        const qint64 start = file.number("RDB$FILE_START");
        const QString name = file.text("RDB$FILE_NAME");
        QString entry;
        // Flags of 0 mean a secondary database file. Start and length are written only when they
        // are not 0, so a file without them gives just the ADD FILE clause.
        if (flags == 0) {
            entry = QStringLiteral("%1ALTER DATABASE ADD FILE '%2'").arg(crlf, name);
            if (start != 0)
                entry += QStringLiteral(" STARTING %1").arg(start);
            if (length != 0)
                entry += QStringLiteral(" LENGTH %1").arg(length);
        } else if (flags & 8) {
            entry = QStringLiteral("%1ALTER DATABASE ADD CACHE '%2' LENGTH %3").arg(crlf, name).arg(length);
        } else if (flags & 1) {
            // A shadow's first file has sequence 0 and opens a CREATE SHADOW statement. Files with
            // a higher sequence continue it and add only a FILE clause, so they depend on the row
            // before them.
            if (sequence != 0) {
                entry = QStringLiteral("\tFILE '%1'").arg(name);
            } else {
                entry = QStringLiteral("%1CREATE SHADOW %2 '%3' ")
                            .arg(crlf)
                            .arg(file.number("RDB$SHADOW_NUMBER"))
                            .arg(name);
                // The remaining bits add options. Flags 21, that is 16 + 4 + 1, give MANUAL
                // CONDITIONAL, while flags 1 give AUTO alone.
                if (flags & 2)
                    entry += QStringLiteral("INACTIVE ");
                entry += (flags & 4) ? QStringLiteral("MANUAL ") : QStringLiteral("AUTO ");
                if (flags & 16)
                    entry += QStringLiteral("CONDITIONAL ");
            }
            // Placed after the inner choice, so that it serves the first file of a shadow and its
            // continuation files alike.
            if (length != 0)
                entry += QStringLiteral("LENGTH %1 ").arg(length);
            if (start != 0)
                entry += QStringLiteral("STARTING %1 ").arg(start);
        }
        // Flags that match none of the cases above, such as 2 without bit 1, leave the entry
        // empty, and no line is written for them.
        if (!entry.isEmpty())
            m_context.append(entry);
    }
}

// The write-ahead log of InterBase: Firebird has no RDB$LOG_FILES table,
// whose absence simply means no log section.
void ProgramDdlWriter::emitLogFiles(bool& commentOpen)
{
    if (!m_context.relationExists(QStringLiteral("RDB$LOG_FILES")))
        return;
    const CatalogueRows logs = m_context.read(QString::fromLatin1(logFilesSql));
    // Tells whether a plain log file has been written. It decides between the opening bracket and
    // a comma, and whether the LOGFILE keyword is still put in front of the entry.
    bool plainWritten = false;
    for (int index = 0; index < logs.size(); ++index) {
        const auto log = logs.row(index);
        const qint64 flags = log.number("RDB$FILE_FLAGS");
        const qint64 length = log.number("RDB$FILE_LENGTH");
        const QString name = log.text("RDB$FILE_NAME");
        QString entry;
        // Opens the comment only if emitFileComments has not done so already; the caller writes
        // the closing sign.
        if (!commentOpen) {
            entry = QStringLiteral("/* ") + crlf + QStringLiteral("ALTER DATABASE ADD ");
            commentOpen = true;
        }
        if (!plainWritten)
            entry += QStringLiteral("LOGFILE ");
        if (!(flags & 2)) {
            if (flags & 8) {
                entry += QStringLiteral(")%1   OVERFLOW '%2'").arg(crlf, name);
            } else if (flags & 1) {
                entry += QStringLiteral("%1  BASE_NAME '%2'").arg(crlf, name);
            } else {
                // The first plain file opens the bracket and later ones follow a comma on a new
                // line, so files A and B read ('A', then a break and 'B'. The bracket is closed by
                // the overflow entry above.
                entry += plainWritten ? QStringLiteral(",%1  ").arg(crlf) : QStringLiteral("(");
                entry += QStringLiteral("'%1'").arg(name);
                plainWritten = true;
            }
        }
        if (length != 0)
            entry += QStringLiteral(" SIZE %1 ").arg(length);
        m_context.append(entry);
    }
    // The log buffer settings are database-information items of InterBase
    // only; a server that keeps log files answers them, Firebird never gets here.
}

// Writes one view, or all of them for an empty name. Columns are fetched in a second query for the
// same selection and grouped by view, so the loop itself does not go back to the database.
void ProgramDdlWriter::EmitViews(const QString& viewName)
{
    // Both queries use the placeholder :ViewName under the same condition, so one parameter map
    // serves the two.
    QVariantMap params;
    if (!viewName.isEmpty())
        params.insert(QStringLiteral("ViewName"), viewName);
    const CatalogueRows views =
        m_context.read(QString::fromLatin1(viewsSql).arg(
                           viewName.isEmpty() ? QString() : QStringLiteral("AND   RDB$RELATION_NAME = :ViewName")),
                       params);
    if (views.isEmpty())
        return;
    const CatalogueRows columns = m_context.read(
        QString::fromLatin1(viewColumnsSql)
            .arg(viewName.isEmpty() ? QString() : QStringLiteral("AND   RFR.RDB$RELATION_NAME = :ViewName")),
        params);
    // Appending to the lists keeps the row order, so each view's columns stay in position order
    // although the hash itself has no order.
    QHash<QString, QStringList> columnsByView;
    for (int index = 0; index < columns.size(); ++index)
        columnsByView[columns.row(index).text("RDB$RELATION_NAME")] << columns.row(index).text("RDB$FIELD_NAME");
    for (int index = 0; index < views.size(); ++index) {
        const auto view = views.row(index);
        const QString name = view.text("RDB$RELATION_NAME");
        m_context.append(QStringLiteral("%1/* View: %2, Owner: %3 */%1").arg(crlf, name, view.text("RDB$OWNER_NAME")));
        m_context.append(QStringLiteral("CREATE VIEW %1 (").arg(m_context.ident(name)));
        const QStringList viewColumns = columnsByView.value(name);
        for (int column = 0; column < viewColumns.size(); ++column) {
            QString line = QStringLiteral("  ") + m_context.ident(viewColumns.at(column));
            // The comma goes after each column but the last, since the closing bracket comes next.
            if (column + 1 < viewColumns.size())
                line += QStringLiteral(", ");
            m_context.append(line);
        }
        // A view is one statement without inner semicolons, so it can end with the normal
        // terminator; the SET TERM lines used for PSQL code are not needed. The stored source goes
        // out in one piece, with its own line breaks.
        QString tail = QStringLiteral(") AS") + crlf;
        if (!view.isNull("RDB$VIEW_SOURCE"))
            tail += view.text("RDB$VIEW_SOURCE");
        m_context.append(tail + QLatin1Char(';') + crlf);
    }
}

// An empty name fetches the parameters of the standalone procedures together, and callers then
// pick the rows by ROUTINE_NAME. The flag for one routine and the bound value come from the same
// test, so placeholder and value agree.
CatalogueRows ProgramDdlWriter::procedureParameters(const QString& procedureName)
{
    QVariantMap params;
    if (!procedureName.isEmpty())
        params.insert(QStringLiteral("ROUTINE_NAME"), procedureName);
    return m_context.read(parametersSql(m_context.hasFirebird3Catalogue(), false, !procedureName.isEmpty()), params);
}

// Returns the type alone. The forms are tried in turn: TYPE OF for a declared reference, then the
// name of a domain, then the base type spelled out from the domain's fields. Character set, NOT
// NULL and collation are left to parameterText.
QString ProgramDdlWriter::parameterTypeText(const CatalogueRows& params, int index)
{
    const auto param = params.row(index);
    const QString domainName = param.text("RDB$FIELD_SOURCE");
    // Mechanism 1 marks a TYPE OF declaration. With a relation recorded it refers to a column, as
    // in TYPE OF COLUMN T.C; otherwise it refers to the domain itself.
    if (param.number("MECHANISM") == 1) {
        if (!param.isNull("TYPE_OF_RELATION"))
            return QStringLiteral("TYPE OF COLUMN %1.%2")
                .arg(m_context.ident(param.text("TYPE_OF_RELATION")), m_context.ident(param.text("TYPE_OF_COLUMN")));
        return QStringLiteral("TYPE OF ") + m_context.ident(domainName);
    }
    // A user's domain is written by name only with the Firebird 3 catalogue. For older ones, and
    // for the domains made by the server, the base type is written out. The ownType test in
    // parameterText mirrors this condition, so the two must change together.
    if (!isColumnDomain(domainName) && m_context.hasFirebird3Catalogue())
        return m_context.ident(domainName);
    const qint64 fieldType = param.number("RDB$FIELD_TYPE");
    const int subType = int(param.number("RDB$FIELD_SUB_TYPE"));
    // Here the precision form also depends on dialect 3, besides the structure version and the
    // type's own check.
    const bool precisionHolds = m_context.odsMajor() >= 10 && m_context.sqlDialect() >= 3
        && TypeTexts::precisionFormApplies(int(fieldType), !param.isNull("RDB$FIELD_PRECISION"), subType);
    QString text = TypeTexts::numericTypeText(int(fieldType), int(param.number("RDB$FIELD_SCALE")),
                                              int(param.number("RDB$FIELD_PRECISION")), subType, precisionHolds);
    if (fieldType == TypeTexts::Char || fieldType == TypeTexts::Varchar) {
        // The character length is preferred because the field length counts bytes: ten characters
        // in a set of 4 bytes each have a field length of 40. The byte length serves only where no
        // character length is stored.
        const qint64 length = param.isNull("RDB$CHARACTER_LENGTH") ? param.number("RDB$FIELD_LENGTH")
                                                                   : param.number("RDB$CHARACTER_LENGTH");
        text += QStringLiteral("(%1)").arg(length);
    }
    // SUB_TYPE before the character set: BLOB CHARACTER SET x SUB_TYPE y is no valid type.
    if (fieldType == TypeTexts::Blob)
        text += QStringLiteral(" SUB_TYPE ") + TypeTexts::blobSubTypeText(subType)
            + QStringLiteral(" SEGMENT SIZE %1").arg(param.number("RDB$SEGMENT_LENGTH"));
    return text;
}

// Builds a full parameter line in the order the grammar asks for: name, type, character set, NOT
// NULL, collation, default. Without a name it serves the RETURNS clause of a function, where a
// default has no place.
QString ProgramDdlWriter::parameterText(const CatalogueRows& params, int index, bool withName)
{
    const auto param = params.row(index);
    QString text = withName ? QStringLiteral("  %1 ").arg(m_context.ident(param.text("PARAMETER_NAME"))) : QString();
    text += parameterTypeText(params, index);
    // True when parameterTypeText spelled out the base type. A named domain or a TYPE OF reference
    // brings its own character set, so repeating one after it would not be valid.
    const bool ownType = param.number("MECHANISM") != 1
        && (isColumnDomain(param.text("RDB$FIELD_SOURCE")) || !m_context.hasFirebird3Catalogue());
    // A collation given on the parameter itself takes precedence over the one inherited from its
    // domain.
    const qint64 collation =
        param.isNull("PARAMETER_COLLATION") ? param.number("RDB$COLLATION_ID") : param.number("PARAMETER_COLLATION");
    const qint64 charSetId = param.number("RDB$CHARACTER_SET_ID");
    // This call is given collation 0 and the later one the real collation, because NOT NULL has to
    // stand between the two clauses.
    if (ownType && (!param.isNull("RDB$CHARACTER_SET_ID") || collation != 0))
        text += m_context.characterSets(int(charSetId), 0, false);
    if (param.number("PARAMETER_NOT_NULL") == 1)
        text += QStringLiteral(" NOT NULL");
    // After a domain name or a TYPE OF reference, a collation is written only if the parameter
    // carries its own. The domain's collation already applies there.
    if (collation != 0 && (ownType || !param.isNull("PARAMETER_COLLATION")))
        text += m_context.characterSets(int(charSetId), int(collation), true);
    // The stored default source includes its leading = or DEFAULT, so only a space is put in
    // front.
    if (withName && !param.isNull("PARAMETER_DEFAULT"))
        text += QLatin1Char(' ') + param.text("PARAMETER_DEFAULT");
    return text;
}

// Builds the head of a procedure up to and including AS, for the stub as well as the full version,
// so that both declare the same parameters. What follows must be a body.
QStringList ProgramDdlWriter::procedureDeclaration(const QString& procedureName, const CatalogueRows& params)
{
    // These lists hold row numbers in params and not parameter positions, because parameterText
    // reads its row by index. Kind 0 is an input, and other kinds are outputs.
    QList<int> inputs;
    QList<int> outputs;
    for (int index = 0; index < params.size(); ++index) {
        const auto param = params.row(index);
        if (param.text("ROUTINE_NAME") != procedureName)
            continue;
        (param.number("PARAMETER_KIND") == 0 ? inputs : outputs) << index;
    }
    QStringList lines{crlf + QStringLiteral("CREATE OR ALTER PROCEDURE %1 ").arg(m_context.ident(procedureName))};
    if (!inputs.isEmpty()) {
        lines << QStringLiteral("(");
        // The separator depends on the place in the filtered list, not on the row number, so the
        // last input gets no comma even when outputs follow it in the result set.
        for (int position = 0; position < inputs.size(); ++position)
            lines << parameterText(params, inputs.at(position), true)
                    + (position + 1 < inputs.size() ? QStringLiteral(",") : QString());
        lines << QStringLiteral(")");
    }
    if (!outputs.isEmpty()) {
        lines << QStringLiteral("RETURNS") + crlf + QStringLiteral("(");
        for (int position = 0; position < outputs.size(); ++position)
            lines << parameterText(params, outputs.at(position), true)
                    + (position + 1 < outputs.size() ? QStringLiteral(",") : QString());
        lines << QStringLiteral(")");
    }
    lines << QStringLiteral("AS");
    return lines;
}

// Writes stored source line by line, without the blank space around it. The terminator is left to
// the caller.
void ProgramDdlWriter::appendBody(const QString& source)
{
    QStringList lines = splitLines(source.trimmed());
    // Splitting an empty text still gives one empty line. This loop removes it, so source made up
    // only of blanks adds nothing to the script.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    for (const QString& line : lines)
        m_context.append(line);
}

// Writes procedures with their full source. The section title and the SET TERM lines are written
// even when no procedure is found. With alterOnly set, the closing ^ after a body is left out.
void ProgramDdlWriter::EmitProcedures(const QString& procedureName, bool alterOnly)
{
    QVariantMap params;
    if (!procedureName.isEmpty())
        params.insert(QStringLiteral("ProcedureName"), procedureName);
    const bool firebird3 = m_context.hasFirebird3Catalogue();
    const CatalogueRows procedures = m_context.read(
        QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE 1 = 1 %1 %2 "
                       "ORDER BY RDB$PROCEDURE_NAME")
            .arg(procedureName.isEmpty() ? QString() : QStringLiteral("AND RDB$PROCEDURE_NAME = :ProcedureName"),
                 packageFilter(firebird3, "RDB$PACKAGE_NAME")),
        params);
    // Read once for the whole run; procedureDeclaration filters the rows for each procedure.
    const CatalogueRows parameters = procedureParameters(procedureName);
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Stored procedures */") + crlf);
    // PSQL bodies contain semicolons, which would end the statement too early, so ^ serves as
    // terminator until the matching line at the end switches back.
    m_context.append(QStringLiteral("SET TERM ^ ;"));
    for (int index = 0; index < procedures.size(); ++index) {
        const auto procedure = procedures.row(index);
        for (const QString& line : procedureDeclaration(procedure.text("RDB$PROCEDURE_NAME"), parameters))
            m_context.append(line);
        if (!procedure.isNull("RDB$PROCEDURE_SOURCE"))
            appendBody(procedure.text("RDB$PROCEDURE_SOURCE"));
        if (!alterOnly)
            m_context.append(QStringLiteral(" ^") + crlf);
    }
    m_context.append(QStringLiteral("SET TERM ; ^"));
}

// Writes the procedures with stub bodies, so that views, triggers and other routines can refer to
// them before their real source is loaded. Procedures that call each other can then be created in
// whichever order the full versions come.
void ProgramDdlWriter::EmitProcedureHeaders()
{
    const bool firebird3 = m_context.hasFirebird3Catalogue();
    const CatalogueRows procedures = m_context.read(
        QStringLiteral("SELECT RDB$PROCEDURE_NAME, %1 AS PROCEDURE_TYPE FROM RDB$PROCEDURES WHERE 1 = 1 %2 "
                       "ORDER BY RDB$PROCEDURE_NAME")
            .arg(nullOr(firebird3, "RDB$PROCEDURE_TYPE", "SMALLINT"), packageFilter(firebird3, "RDB$PACKAGE_NAME")));
    // No title and no SET TERM pair are written for a database without standalone procedures.
    if (procedures.isEmpty())
        return;
    const CatalogueRows parameters = procedureParameters(QString());
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Stored procedure headers */") + crlf);
    m_context.append(QStringLiteral("SET TERM ^ ;"));
    for (int index = 0; index < procedures.size(); ++index) {
        for (const QString& line : procedureDeclaration(procedures.row(index).text("RDB$PROCEDURE_NAME"), parameters))
            m_context.append(line);
        // A selectable procedure needs its SUSPEND for views that select from it.
        m_context.append(procedures.row(index).number("PROCEDURE_TYPE") == 1 ? QStringLiteral("BEGIN SUSPEND; END")
                                                                             : QStringLiteral("BEGIN EXIT; END"));
        m_context.append(QStringLiteral(" ^") + crlf);
    }
    m_context.append(QStringLiteral("SET TERM ; ^"));
}

// Selects the functions written in PSQL: legacy declarations, system functions, package members
// and functions run by an external engine are left out. EmitFunctions and EmitFunctionHeaders both
// use it, so stubs and full versions cover the same set.
CatalogueRows ProgramDdlWriter::psqlFunctions(const QString& functionName)
{
    // Older catalogues have neither these columns nor PSQL functions. The empty result makes both
    // callers return before they ask for arguments.
    if (!m_context.hasFirebird3Catalogue())
        return {};
    QVariantMap params;
    if (!functionName.isEmpty())
        params.insert(QStringLiteral("FunctionName"), functionName);
    return m_context.read(
        QStringLiteral("SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$RETURN_ARGUMENT, RDB$DETERMINISTIC_FLAG "
                       "FROM RDB$FUNCTIONS WHERE (RDB$LEGACY_FLAG = 0 OR RDB$LEGACY_FLAG IS NULL) AND "
                       "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) AND RDB$PACKAGE_NAME IS NULL "
                       "AND RDB$ENGINE_NAME IS NULL %1 ORDER BY RDB$FUNCTION_NAME")
            .arg(functionName.isEmpty() ? QString() : QStringLiteral("AND RDB$FUNCTION_NAME = :FunctionName")),
        params);
}

CatalogueRows ProgramDdlWriter::functionArguments(const QString& functionName)
{
    QVariantMap params;
    if (!functionName.isEmpty())
        params.insert(QStringLiteral("ROUTINE_NAME"), functionName);
    // The Firebird 3 form is requested without a check, so this may be called only when the
    // catalogue has it. Both callers make sure by going on only after psqlFunctions has returned
    // rows.
    return m_context.read(parametersSql(true, true, !functionName.isEmpty()), params);
}

// Builds the head up to AS from a function's row and the argument rows bearing its name. The
// return value is stored among the arguments and has to be separated from the inputs first.
QStringList ProgramDdlWriter::functionDeclaration(const CatalogueRows& functions, int index,
                                                  const CatalogueRows& arguments)
{
    const auto function = functions.row(index);
    const QString name = function.text("RDB$FUNCTION_NAME");
    const qint64 returnPosition = function.number("RDB$RETURN_ARGUMENT");
    QList<int> inputs;
    // Stays at -1 until the row of the return value is found, as 0 is a valid row number.
    int returnRow = -1;
    for (int row = 0; row < arguments.size(); ++row) {
        if (arguments.row(row).text("ROUTINE_NAME") != name)
            continue;
        // With return argument 0, rows at positions 0, 1 and 2 give the return value and two
        // inputs. The inputs keep the position order of the query.
        if (arguments.row(row).number("PARAMETER_POSITION") == returnPosition)
            returnRow = row;
        else
            inputs << row;
    }
    QStringList lines{crlf + QStringLiteral("CREATE OR ALTER FUNCTION %1 ").arg(m_context.ident(name))};
    if (!inputs.isEmpty()) {
        lines << QStringLiteral("(");
        for (int position = 0; position < inputs.size(); ++position)
            lines << parameterText(arguments, inputs.at(position), true)
                    + (position + 1 < inputs.size() ? QStringLiteral(",") : QString());
        lines << QStringLiteral(")");
    }
    QString returns = QStringLiteral("RETURNS ");
    // Passing false leaves out the name and default, so only the type and its attributes follow
    // RETURNS.
    if (returnRow >= 0)
        returns += parameterText(arguments, returnRow, false);
    if (function.number("RDB$DETERMINISTIC_FLAG") == 1)
        returns += QStringLiteral(" DETERMINISTIC");
    lines << returns << QStringLiteral("AS");
    return lines;
}

// Writes complete functions. Arguments are read after the check for an empty list, since that
// query needs the newer catalogue.
void ProgramDdlWriter::EmitFunctions(const QString& functionName)
{
    const CatalogueRows functions = psqlFunctions(functionName);
    if (functions.isEmpty())
        return;
    const CatalogueRows arguments = functionArguments(functionName);
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Stored functions */") + crlf);
    m_context.append(QStringLiteral("SET TERM ^ ;"));
    for (int index = 0; index < functions.size(); ++index) {
        for (const QString& line : functionDeclaration(functions, index, arguments))
            m_context.append(line);
        if (!functions.row(index).isNull("RDB$FUNCTION_SOURCE"))
            appendBody(functions.row(index).text("RDB$FUNCTION_SOURCE"));
        // Ends the statement with the terminator set above, as semicolons inside the body do not
        // count while ^ is in force.
        m_context.append(QStringLiteral(" ^") + crlf);
    }
    m_context.append(QStringLiteral("SET TERM ; ^"));
}

// Counterpart of EmitProcedureHeaders for functions: the declaration is the real one and only the
// body is a stub, so callers compiled against it see the final signature.
void ProgramDdlWriter::EmitFunctionHeaders()
{
    const CatalogueRows functions = psqlFunctions(QString());
    if (functions.isEmpty())
        return;
    const CatalogueRows arguments = functionArguments(QString());
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Stored function headers */") + crlf);
    m_context.append(QStringLiteral("SET TERM ^ ;"));
    for (int index = 0; index < functions.size(); ++index) {
        for (const QString& line : functionDeclaration(functions, index, arguments))
            m_context.append(line);
        // A function has to return something, and NULL suits whatever return type is declared.
        m_context.append(QStringLiteral("BEGIN RETURN NULL; END"));
        m_context.append(QStringLiteral(" ^") + crlf);
    }
    m_context.append(QStringLiteral("SET TERM ; ^"));
}

// Package headers carry the public declarations. They have to be in place before the script
// reaches the bodies, because a body can be created only for an existing package.
void ProgramDdlWriter::EmitPackageHeaders(const QString& packageName)
{
    EmitPackageSection(packageName, QStringLiteral("RDB$PACKAGE_HEADER_SOURCE"), QString(),
                       QStringLiteral("/* Package headers */"), QStringLiteral("CREATE OR ALTER PACKAGE %1"));
}

// Uses RECREATE because Firebird 3 has no CREATE OR ALTER form for a package body. The extra
// condition keeps packages without body source out of the result, so no empty body is written for
// them.
void ProgramDdlWriter::EmitPackageBodies(const QString& packageName)
{
    // A package may have no body yet.
    EmitPackageSection(packageName, QStringLiteral("RDB$PACKAGE_BODY_SOURCE"),
                       QStringLiteral("AND NOT RDB$PACKAGE_BODY_SOURCE IS NULL"),
                       QStringLiteral("/* Package bodies */"), QStringLiteral("RECREATE PACKAGE BODY %1"));
}

// Headers and bodies are written alike: one statement per package, in name
// order, between SET TERM lines.
void ProgramDdlWriter::EmitPackageSection(const QString& packageName, const QString& sourceColumn,
                                          const QString& condition, const QString& sectionTitle,
                                          const QString& statementHead)
{
    // Packages came with Firebird 3, and on an older server RDB$PACKAGES could not be queried at
    // all.
    if (!m_context.hasFirebird3Catalogue())
        return;
    QVariantMap params;
    if (!packageName.isEmpty())
        params.insert(QStringLiteral("PackageName"), packageName);
    // The column name and the condition become part of the SQL text and are not bound, so they
    // have to be fixed fragments, as in the two callers. The package name is a bound parameter.
    const CatalogueRows packages = m_context.read(
        QStringLiteral("SELECT RDB$PACKAGE_NAME, %1 FROM RDB$PACKAGES "
                       "WHERE (RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) %2 %3 ORDER BY RDB$PACKAGE_NAME")
            .arg(sourceColumn, condition,
                 packageName.isEmpty() ? QString() : QStringLiteral("AND RDB$PACKAGE_NAME = :PackageName")),
        params);
    if (packages.isEmpty())
        return;
    m_context.separateSection();
    m_context.append(sectionTitle + crlf);
    m_context.append(QStringLiteral("SET TERM ^ ;"));
    for (int index = 0; index < packages.size(); ++index) {
        const auto package = packages.row(index);
        // statementHead still holds its own %1, which is filled with the package's name here.
        m_context.append(crlf + statementHead.arg(m_context.ident(package.text("RDB$PACKAGE_NAME"))));
        m_context.append(QStringLiteral("AS"));
        // The column chosen by the caller is read back under the same name. The temporary byte
        // array behind the pointer lives until the call has finished, so the pointer must not be
        // kept for later use.
        appendBody(package.text(sourceColumn.toLatin1().constData()));
        m_context.append(QStringLiteral(" ^") + crlf);
    }
    m_context.append(QStringLiteral("SET TERM ; ^"));
}

// Writes triggers for one table, one trigger by name, or the whole database: byTable decides how a
// filled name is read and has no effect on an empty one.
void ProgramDdlWriter::EmitTriggers(const QString& name, bool byTable)
{
    QString condition;
    QVariantMap params;
    // The table filter tests the joined relation, so triggers that belong to no table drop out of
    // it. Without that filter the left join keeps them, and the sort places them last.
    if (!name.isEmpty() && byTable) {
        condition = QStringLiteral("AND  REL.RDB$RELATION_NAME = :TableName");
        params.insert(QStringLiteral("TableName"), name);
    } else if (!name.isEmpty()) {
        condition = QStringLiteral("AND  TRG.RDB$TRIGGER_NAME = :TriggerName");
        params.insert(QStringLiteral("TriggerName"), name);
    }
    // The server's own triggers (check constraints, system tables) are never
    // written: the constraints come back with their tables.
    const CatalogueRows triggers = m_context.read(
        QStringLiteral(
            "SELECT TRG.RDB$TRIGGER_NAME, TRG.RDB$RELATION_NAME, TRG.RDB$TRIGGER_TYPE, TRG.RDB$TRIGGER_SEQUENCE, "
            "TRG.RDB$TRIGGER_INACTIVE, TRG.RDB$TRIGGER_SOURCE, TRG.RDB$FLAGS FROM RDB$TRIGGERS TRG "
            "LEFT JOIN RDB$RELATIONS REL ON   TRG.RDB$RELATION_NAME = REL.RDB$RELATION_NAME "
            "WHERE (TRG.RDB$SYSTEM_FLAG = 0 OR TRG.RDB$SYSTEM_FLAG IS NULL) %1 "
            "ORDER BY TRG.RDB$RELATION_NAME NULLS LAST, TRG.RDB$TRIGGER_TYPE,     TRG.RDB$TRIGGER_SEQUENCE, "
            "TRG.RDB$TRIGGER_NAME")
            .arg(condition),
        params);
    for (int index = 0; index < triggers.size(); ++index) {
        const auto trigger = triggers.row(index);
        // The title and SET TERM are written with the first row, and the closing line has the
        // matching test after the loop, so an empty result leaves the script unchanged.
        if (index == 0) {
            m_context.separateSection();
            m_context.append(QStringLiteral("/* Triggers */") + crlf);
            m_context.append(QStringLiteral("SET TERM ^ ;") + crlf);
        }
        // Triggers whose flags differ from 1 are written inside a comment, visible to a reader of
        // the script but not run. The opening sign goes in front of the text here, and the closing
        // one is added after the terminator.
        const bool systemDefined = trigger.number("RDB$FLAGS") != 1;
        QString text = systemDefined ? QStringLiteral("/* ") + crlf : QString();
        // Only the value 1 gives INACTIVE; 0 gives ACTIVE.
        const qint64 inactive = trigger.number("RDB$TRIGGER_INACTIVE", 1);
        const QString activity = inactive == 1 ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE");
        const qint64 type = trigger.number("RDB$TRIGGER_TYPE");
        const QString triggerName = m_context.ident(trigger.text("RDB$TRIGGER_NAME"));
        // A trigger without a relation fires on database or other non-table events, so its head
        // has no FOR clause. In both forms the position is a number and takes a separate arg()
        // call after the strings.
        if (trigger.isNull("RDB$RELATION_NAME"))
            text += QStringLiteral("CREATE OR ALTER TRIGGER %1 %2%3%4 POSITION %5")
                        .arg(triggerName, activity, crlf, TriggerTypes::GetTriggerTypeText(type))
                        .arg(trigger.number("RDB$TRIGGER_SEQUENCE"));
        else
            text += QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 %3%4%5 POSITION %6")
                        .arg(triggerName, m_context.ident(trigger.text("RDB$RELATION_NAME")), activity, crlf,
                             TriggerTypes::GetTriggerTypeText(type))
                        .arg(trigger.number("RDB$TRIGGER_SEQUENCE"));
        text += crlf;
        if (!trigger.isNull("RDB$TRIGGER_SOURCE"))
            text += trigger.text("RDB$TRIGGER_SOURCE");
        // Head and source are joined first and split afterwards, so line breaks from either one
        // are treated alike and each line is appended on its own.
        QStringList lines = splitLines(text);
        lines << QStringLiteral(" ^") + crlf;
        // The terminator comes before this line and so lies within the comment too, which leaves
        // no stray ^ outside it.
        if (systemDefined)
            lines << QStringLiteral(" */");
        for (const QString& line : lines)
            m_context.append(line);
    }
    if (!triggers.isEmpty())
        m_context.append(QStringLiteral("SET TERM ;^"));
}

} // namespace wyn
