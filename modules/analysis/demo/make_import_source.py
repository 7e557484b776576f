#!/usr/bin/env python3
"""Writes the demonstration's outside source for the generic import wizard:
an SQLite file with a few individuals (one of them already a contact of the
demonstration, so the wizard asks about it) and their follow-ups of the
type "Installation" with two attribute values."""
import sqlite3
import sys
from pathlib import Path

target = Path(sys.argv[1])
target.parent.mkdir(parents=True, exist_ok=True)
if target.exists():
    target.unlink()
with sqlite3.connect(target) as source:
    source.executescript(
        """
        create table INDIVIDUS (ID integer, NOM text, PRENOM text, NAISS text, SEXE text, SOCIETE integer);
        insert into INDIVIDUS values (101, 'MARTIN', 'Anne', null, 'F', 0);
        insert into INDIVIDUS values (102, 'LE GALL', 'Yann', '14/02/1985', 'M', 0);
        insert into INDIVIDUS values (103, 'KERMARREC', 'Soizic', '03/09/1990', 'F', 0);
        insert into INDIVIDUS values (104, 'GAEC DE KERVEN', null, null, null, 1);
        create table SUIVIS (INDIV integer, DEBUT text, DOSSIER text, DATE_INST text, PRODUCTION text);
        insert into SUIVIS values (102, '01/09/2009', 'IMP-1', '15/03/2010', 'Lait');
        insert into SUIVIS values (103, '05/10/2009', 'IMP-2', null, 'Maraîchage');
        """
    )
