/*
 * Builds a small SQLite file in place of the Access archive, so that tests can read it through an
 * ODBC connection. archive creates the tables, fills them inside one transaction and returns the
 * connection string of the finished file, while run executes the SQL and turns an error into a
 * test failure. The rows are tied together by number: individual n, service n and its VOLPRE row
 * share n, and the services point to the same action, programme, VOLACT and UTILIS rows.
 */
#pragma once
// An SQLite file standing for the RMA Access archive (tables CNASEA_<table>),
// read through the ODBC SQLite driver: a few columns per table, one service
// per individual. O_INDIV has a column the copy lacks (ADRESSE_MAIL) and
// lacks one the copy has (FAX_INDIV).

#include "platform/extdb/connection_string.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace rmatest {

// The archive's tables with a few columns each; O_INDIV has a column the
// copy lacks (ADRESSE_MAIL) and lacks one the copy has (FAX_INDIV).
inline const char* const archiveTables = R"(
create table CNASEA_O_INDIV (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, NOM_INDIV text,
  PRENOM_INDIV text, DAT_NAIS_INDIV date, TEL_INDIV text, ADRESSE_MAIL text);
create table CNASEA_O_INDIVP (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, NOM_NAIS_INDIVP text);
create table CNASEA_O_SOCIET (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, NUM_SIRET_SOCIET text);
create table CNASEA_V_GEN_IND_INDIV (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, LIB_GEN_IND text);
create table CNASEA_V_GEN_IND_INDIVP (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, LIB_GEN_IND text);
create table CNASEA_V_GEN_IND_SOCIET (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, LIB_GEN_IND text);
create table CNASEA_O_PREST (cod_sit_prest text, num_prest integer, num_adm_prest text, cod_sit_indiv text,
  num_indiv integer, seq_indiv integer, cod_sit_action text, num_action integer, num_utilis integer);
create table CNASEA_O_ACTION (COD_SIT_ACTION text, NUM_ACTION integer, LIB_ACTION text, NUM_PROG integer);
create table CNASEA_O_REFPRE (COD_REFPRE text, LIB_REFPRE text);
create table CNASEA_O_UTILIS (NUM_UTILIS integer, NOM_UTILIS text, PRENOM_UTILIS text);
create table CNASEA_O_VOLPRE (COD_SIT_PREST text, NUM_PREST integer, NUM_VOLPRE integer, NUM_ADM_VOLPRE text,
  DAT_CREAT_VOLPRE date, NUM_VOLACT integer);
create table CNASEA_O_INDPRE (COD_SIT_PREST text, NUM_PREST integer, COD_SIT_INDIV text, NUM_INDIV integer,
  SEQ_INDIV integer);
create table CNASEA_O_VOLACT (NUM_VOLACT integer, LIB_VOLACT text);
create table CNASEA_O_PROG (NUM_PROG integer, LIB_PROG text);
)";

// Reports a failing statement without stopping, so the calls after it still run. sql may hold
// several statements parted by semicolons; sqlite3_exec stops at the first that fails, and the
// message quotes the first 200 bytes of the batch.
inline void run(sqlite3* handle, const QByteArray& sql)
{
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql.left(200).constData();
    // sqlite3_exec allocates the error text and leaves its release to the caller; freeing null, as
    // after a success, does nothing.
    sqlite3_free(error);
}

// The services numbered 1 to count, created on 2024-01-10 + number % 18; extra runs last.
inline QString archive(const QString& path, int services, const char* extra = "")
{
    sqlite3* handle = nullptr;
    // sqlite3_open takes the name in UTF-8. It creates a missing file, but the plain create table
    // statements fail on a file that already has these tables.
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    run(handle, archiveTables);
    // One transaction around the inserts spares SQLite a commit per statement.
    run(handle, "begin;");
    run(handle,
        "insert into CNASEA_O_ACTION values ('14', 1, 'Installation', 7);"
        "insert into CNASEA_O_PROG values (7, 'Aides à l''installation');"
        "insert into CNASEA_O_VOLACT values (3, 'Conseil');"
        "insert into CNASEA_O_UTILIS values (5, 'DUPONT', 'Anne');"
        "insert into CNASEA_O_REFPRE values ('A', 'Accompagnement');");
    // The remainders keep the dates valid and repeatable: number 18 gives a birth on 1970-05-01
    // and a VOLPRE of 2024-01-10, number 19 gives 1970-05-02 and 2024-01-11. The day of birth
    // stays a single digit because a 0 is written before it.
    for (int number = 1; number <= services; ++number) {
        const QByteArray n = QByteArray::number(number);
        run(handle,
            "insert into CNASEA_O_INDIV values ('14', " + n + ", 0, 'NOM" + n + "', 'Jean', '1970-05-0"
                + QByteArray::number(1 + number % 9)
                + "', '0231', 'x@y.fr');"
                  "insert into CNASEA_O_INDIVP values ('14', "
                + n + ", 0, 'NAIS" + n
                + "');"
                  "insert into CNASEA_V_GEN_IND_INDIV values ('14', "
                + n + ", 0, 'G" + n
                + "');"
                  "insert into CNASEA_O_PREST values ('14', "
                + n + ", 'ADM" + n + "', '14', " + n
                + ", 0, '14', 1, 5);"
                  "insert into CNASEA_O_VOLPRE values ('14', "
                + n + ", 1, 'VOL" + n + "', '2024-01-" + QByteArray::number(10 + number % 18)
                + "', 3);"
                  "insert into CNASEA_O_INDPRE values ('14', "
                + n + ", '14', " + n + ", 0);");
    }
    // Still inside the transaction, so extra can change the rows above or fill tables left empty
    // here, such as CNASEA_O_SOCIET.
    run(handle, extra);
    run(handle, "commit;");
    sqlite3_close(handle);
    return extdb::sqliteConnectionString(path);
}

} // namespace rmatest
