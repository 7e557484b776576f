#pragma once
// The contacts' postal-address procedure belongs to the contacts schema;
// this fixture gives it, in a test database, a body of two lines the
// attribute views' tests can read back whatever the contacts' layout.

#include "db/testing/committed_statement.h"

#include "platform/db/database.h"

namespace dossierstest {

inline void addContactsFixture(db::Database& database)
{
    const char* const statements[] = {
        "create or alter procedure P_ADRESSE_POSTAL (PNUM_INDIV integer, PSEQ_INDIV integer, PCAT_ADR integer = -1) "
        "returns (PADRESSE varchar(255)) as begin "
        "select coalesce(RUE_INDIV, '') || ascii_char(10) || coalesce(COD_POS_INDIV, '') from GEN_INDIV "
        "where NUM_INDIV = :PNUM_INDIV and SEQ_INDIV = :PSEQ_INDIV into :PADRESSE; suspend; end",
    };
    for (const char* statement : statements)
        testdb::execute(database, QString::fromLatin1(statement));
}

} // namespace dossierstest
