/* Extraction models of the demonstration types: stored queries the dossier
   list offers in its "Extractions" menu, run with the values the user types
   for their parameters. */

INSERT INTO REF_MODELE_SQL (NUM_SQL, ACTIVITE_SQL, LIBELLE_SQL, ORDER_SQL, CODE_SQL)
  VALUES (1, 900001, 'Installations par production et nom', 1,
'select V.NUM_SUIV, V.NUM_ADM_SUIV, V.NOM_INDIV_SUIV, V.DATE_DEB_SUIV, A.C_2 as SURFACE, A.C_3 as PRODUCTION
from V_GEN_SUIV_ALL V
inner join ATTR_900001 A on A.NUM_SUIV = V.NUM_SUIV
where upper(A.C_3) containing upper(:PRODUCTION)
and upper(V.NOM_INDIV_SUIV) containing upper(:NOM)
order by V.NOM_INDIV_SUIV');
INSERT INTO REF_MODELE_SQL (NUM_SQL, ACTIVITE_SQL, LIBELLE_SQL, ORDER_SQL, CODE_SQL)
  VALUES (2, 900001, 'Installations d''un conseiller', 2,
'select V.NUM_SUIV, V.NUM_ADM_SUIV, V.NOM_INDIV_SUIV, V.NOM_CONS_SUIV, V.DATE_DEB_SUIV, V.DATE_FIN_SUIV
from V_GEN_SUIV_ALL V
where V.NUM_ACT_SUIV = 900001
and (upper(V.NOM_CONS_SUIV) containing upper(:CONSEILLER) or upper(V.NUM_ADM_SUIV) containing upper(:CONSEILLER))
order by V.DATE_DEB_SUIV desc');
INSERT INTO REF_MODELE_SQL (NUM_SQL, ACTIVITE_SQL, LIBELLE_SQL, ORDER_SQL, CODE_SQL)
  VALUES (3, 900002, 'Elevages au-dessus d''un troupeau', 1,
'select V.NUM_SUIV, V.NOM_INDIV_SUIV, A.C_11 as VACHES, A.C_12 as RACE
from V_GEN_SUIV_ALL V
inner join ATTR_900002 A on A.NUM_SUIV = V.NUM_SUIV
where upper(A.C_12) containing upper(:RACE)
order by A.C_11 desc');
SET GENERATOR INC_NUM_MODELE_SQL TO 3;

COMMIT;
