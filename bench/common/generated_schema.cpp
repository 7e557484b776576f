/*
 * Writes one SQL script as text, in dependency order: tables with their indexes, then the views,
 * procedures and triggers that name them. View and procedure numbers double as table numbers, so
 * neither count may exceed TableCount.
 */
#include "bench/common/generated_schema.h"

#include <QTextStream>

namespace benchschema {

QString generatedSchema()
{
    QString script;
    QTextStream out(&script);
    for (int table = 0; table < TableCount; ++table) {
        out << "CREATE TABLE T" << table << " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CODE CHAR(5), "
            << "AMOUNT NUMERIC(12, 2) DEFAULT 0, QTY INTEGER, RATE DOUBLE PRECISION, CREATED TIMESTAMP, "
            << "DAY_DATE DATE, NOTE BLOB SUB_TYPE TEXT, ACTIVE BOOLEAN);\n";
        out << "CREATE INDEX IDX_T" << table << "_NAME ON T" << table << " (NAME, CODE);\n";
    }
    for (int view = 0; view < ViewCount; ++view)
        out << "CREATE VIEW V" << view << " AS SELECT ID, NAME, AMOUNT FROM T" << view << " WHERE QTY > 0;\n";
    // Procedure and trigger bodies contain semicolons, so the script ends these statements with ^
    // until the terminator is restored.
    out << "SET TERM ^ ;\n";
    for (int procedure = 0; procedure < ProcedureCount; ++procedure)
        out << "CREATE PROCEDURE P" << procedure << " (A INTEGER, B VARCHAR(20)) RETURNS (TOTAL NUMERIC(15, 2)) AS\n"
            << "BEGIN\n  SELECT SUM(AMOUNT) FROM T" << procedure << " WHERE QTY = :A INTO :TOTAL;\n  SUSPEND;\nEND^\n";
    // Triggers go round the tables, the position rising each round: with 10 tables, trigger 23
    // lands on T3 at position 2, before update.
    for (int trigger = 0; trigger < TriggerCount; ++trigger)
        out << "CREATE TRIGGER TR" << trigger << " FOR T" << (trigger % TableCount) << " ACTIVE BEFORE "
            << (trigger % 2 ? "UPDATE" : "INSERT") << " POSITION " << trigger / TableCount << " AS\n"
            << "BEGIN\n  NEW.QTY = COALESCE(NEW.QTY, 0);\nEND^\n";
    out << "SET TERM ; ^\n";
    return script;
}

} // namespace benchschema
