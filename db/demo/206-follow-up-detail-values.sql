/* The values of the installation type's items added by the previous script. */

UPDATE ATTR_900001 SET C_6 = 7, C_7 = 1, C_8 = 4101001, C_9 = 201002, C_10 = 2, C_17 = 'A-1998-114' WHERE NUM_SUIV = 1;
UPDATE ATTR_900001 SET C_7 = 3, C_8 = 4102002, C_9 = 201001, C_10 = 1 WHERE NUM_SUIV = 2;

COMMIT;
