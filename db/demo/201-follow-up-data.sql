/* The attribute values of the demonstration dossiers, in the tables generated
   from the follow-up types of the previous script. */

INSERT INTO ATTR_900001 (NUM_SUIV, C_1, C_2, C_3, C_4, C_5) VALUES (1, DATE '2025-04-01', 48.5, 'Lait', 1, 3);
INSERT INTO ATTR_900001 (NUM_SUIV, C_1, C_2, C_3, C_4, C_5) VALUES (2, DATE '2020-01-01', 6.2, 'Maraîchage', 0, 3);
INSERT INTO ATTR_900002 (NUM_SUIV, C_11, C_12, C_13) VALUES (3, 65, 'Prim''Holstein', 1);
INSERT INTO ATTR_900002 (NUM_SUIV, C_11, C_12, C_13) VALUES (4, 40, 'Normande', 0);

INSERT INTO ATTR_900002_C_14 (NUM_SUIV, C_15, C_16) VALUES (3, DATE '2024-03-12', 'Bilan de campagne');
INSERT INTO ATTR_900002_C_14 (NUM_SUIV, C_15, C_16) VALUES (3, DATE '2024-10-08', 'Ration hivernale');
INSERT INTO ATTR_900002_C_14 (NUM_SUIV, C_15, C_16) VALUES (4, DATE '2024-05-21', 'Première visite');

COMMIT;
