/* Contact requests of the supervisor (1), the first user a fresh
   installation opens with: one Claire Martin (2) assigned to him, one he
   recorded for her, each with a comment, so that every tab of the requests
   list shows rows to him. A demonstration request is tied to its contact's
   follow-up and to a follow-up and programme task. */

INSERT INTO GEN_APPEL_TEL (NUM_APPEL_TEL, DATE_DEB_TEL, DATE_FIN_TEL, NUM_ORIGIN_TEL, NUM_INIT_TEL, MOTIF_TEL,
    MOTIF_SUP_TEL, NUM_INDIV_TEL, SEQ_INDIV_TEL, NUM_CONS_TEL, ALERTE_CONS_TEL, NUM_ETAPE_TEL, NUM_CONS_CRE_TEL,
    NUM_CONS_MODIF_TEL)
  VALUES (5, '2026-11-12 08:45', '2026-11-12 09:00', 951001, 950001, 'Accès au logiciel de saisie',
    'L''adhérent ne retrouve plus ses identifiants.', 2, 0, 1, 1, 953002, 2, 2);
INSERT INTO GEN_APPEL_TEL (NUM_APPEL_TEL, DATE_DEB_TEL, DATE_FIN_TEL, NUM_ORIGIN_TEL, NUM_INIT_TEL, MOTIF_TEL,
    MOTIF_SUP_TEL, NUM_INDIV_TEL, SEQ_INDIV_TEL, NUM_CONS_TEL, ALERTE_CONS_TEL, NUM_ETAPE_TEL, NUM_CONS_CRE_TEL,
    NUM_CONS_MODIF_TEL)
  VALUES (6, '2026-11-13 15:30', NULL, 951002, 950002, 'Invitation à la réunion de secteur',
    'Confirmer la présence avant la fin du mois.', 4, 0, 2, 1, 953001, 1, 1);

UPDATE GEN_APPEL_TEL_AVANCEMENT A SET NUM_CONS_AVC =
  (SELECT T.NUM_CONS_CRE_TEL FROM GEN_APPEL_TEL T WHERE T.NUM_APPEL_TEL = A.NUM_TEL_AVC)
  WHERE NUM_CONS_AVC IS NULL;

INSERT INTO GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, DATE_AVC, OBS_AVC, NUM_CONS_AVC, ALLOW_MODIF_AVC)
  VALUES (5, '2026-11-12 10:15', 'Identifiants renvoyés par courriel, à confirmer.', 1, 1);
INSERT INTO GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, DATE_AVC, OBS_AVC, NUM_CONS_AVC, ALLOW_MODIF_AVC)
  VALUES (5, '2026-11-12 11:40', 'L''adhérent a pu se connecter.', 2, 1);
INSERT INTO GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, DATE_AVC, OBS_AVC, NUM_CONS_AVC, ALLOW_MODIF_AVC)
  VALUES (6, '2026-11-13 16:00', 'Relance prévue la semaine prochaine.', 1, 1);

/* Request 2 (contact 2) belongs to his installation follow-up. */
UPDATE GEN_APPEL_TEL SET NUM_SUIV_TEL = 1, NUM_ACTION_TPS_TEL = 12, NUM_ACTION_PRG_TEL = 12
  WHERE NUM_APPEL_TEL = 2;

COMMIT;
