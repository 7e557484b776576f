#pragma once
// The contacts' table and their postal-address procedure belong to the
// contacts schema; until it has landed, this fixture gives a test database
// the columns and the procedure the attribute views read.

#include "db/testing/committed_statement.h"

#include "platform/db/database.h"

namespace dossierstest {

inline void addContactsFixture(db::Database& database)
{
    const char* const statements[] = {
        "create table GEN_INDIV (NUM_INDIV integer not null, SEQ_INDIV integer not null, COD_SIT_INDIV varchar(4), "
        "EST_SOC_INDIV integer, NOM_INDIV varchar(50), PNOM_INDIV varchar(30), SEXE_INDIV varchar(1), "
        "NUM_TITRE_INDIV integer, NOM_PAT_INDIV varchar(50), TYP_GRP_INDIV integer, NUM_STAT_ACT_INDIV integer, "
        "COD_COLOR_INDIV integer, COMMENT_INDIV varchar(255), NUM_TEL_INDIV varchar(20), NUM_PORT_INDIV varchar(20), "
        "NUM_FAX_INDIV varchar(20), MAIL_INDIV varchar(320), DAT_NAISS_INDIV date, NUM_INSEE_COM_NAISS_INDIV "
        "varchar(5), "
        "NUM_NAT_INDIV integer, DAT_CRE_INDIV timestamp, DAT_MOD_INDIV timestamp, CONS_MOD_INDIV varchar(80), "
        "UID_INDIV varchar(50), NUM_PAC_INDIV varchar(20), NUM_RUE_INDIV varchar(10), CPLT_NUM_RUE_INDIV varchar(10), "
        "RUE_INDIV varchar(50), LIEU_DIT_INDIV varchar(50), COD_POS_INDIV varchar(5), NUM_INSEE_COMMUNE_INDIV "
        "varchar(5), "
        "RIB_CODE_ET_INDIV varchar(5), RIB_CODE_GUICHET_INDIV varchar(5), RIB_COMPTE_INDIV varchar(11), "
        "RIB_CLEF_INDIV varchar(2), RIB_DOM_INDIV varchar(50), NUM_SS_INDIV varchar(13), CLEF_SS_INDIV varchar(2), "
        "SIRET_INDIV varchar(16), NUM_SITFAM_INDIV integer, PROFESSION_CONJ_INDIV varchar(50), "
        "ORIGIN_AGRI_INDIV integer, DATE_SEQ_INDIV date, NUM_TYP_INSTALL_INDIV integer, DATE_INSTALL_INDIV date, "
        "EST_ENTREP_AGRI_INDIV integer, CODE_COMPTA_INDIV varchar(20), NUM_DIPLOME_INDIV integer, "
        "NUM_DIPLOME_GEN_INDIV integer, IDENTIFICATION_ADR_INDIV varchar(50), CPLT_IDENT_ADR_INDIV varchar(50), "
        "constraint PK_GEN_INDIV primary key (NUM_INDIV, SEQ_INDIV))",
        "create procedure P_ADRESSE_POSTAL (PNUM_INDIV integer, PSEQ_INDIV integer, PCAT_ADR integer = -1) "
        "returns (PADRESSE varchar(255)) as begin "
        "select coalesce(RUE_INDIV, '') || ascii_char(10) || coalesce(COD_POS_INDIV, '') from GEN_INDIV "
        "where NUM_INDIV = :PNUM_INDIV and SEQ_INDIV = :PSEQ_INDIV into :PADRESSE; suspend; end",
    };
    for (const char* statement : statements)
        testdb::execute(database, QString::fromLatin1(statement));
}

} // namespace dossierstest
