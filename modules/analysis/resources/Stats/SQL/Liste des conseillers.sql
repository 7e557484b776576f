/* Les conseillers dont le nom commence par le texte du parametre DEBUT
   (vide : tous), avec leur telephone et leur adresse e-mail. */
select NUM_CONS, NOM_CONS, PNOM_CONS, NUM_TEL_CONS, MAIL_CONS
from GEN_CONSEILLER
where NOM_CONS starting with :DEBUT
order by NOM_CONS, PNOM_CONS
