/* Stored scripts: one row per script name and level. The level is "ALL" for
   the national script delivered with the system, or "0" and the two-digit
   department code for the copy an organisation adapts to its department.
   The texts stay within 4096 characters: the editors refuse longer ones. */

CREATE TABLE REF_SCRIPT (
  PELMOR_SCR  VARCHAR(3) NOT NULL,
  NOM_SCR     VARCHAR(50) NOT NULL,
  LIBELLE_SCR VARCHAR(50),
  SCRIPT_SCR  VARCHAR(4096),
  EXEMPLE_SCR VARCHAR(4096),
  BASE_SCR    VARCHAR(4096),
  CONSTRAINT PK_REF_SCRIPT PRIMARY KEY (PELMOR_SCR, NOM_SCR)
);

COMMIT;

/* The scripts as the application runs them: per name, the copy of the
   installation's department (from the organisation's postal code) when there
   is one, the national script otherwise. */
CREATE VIEW V_REF_SCRIPT (PELMOR_SCR, NOM_SCR, LIBELLE_SCR, SCRIPT_SCR, EXEMPLE_SCR, BASE_SCR) AS
SELECT S.PELMOR_SCR, S.NOM_SCR, S.LIBELLE_SCR, S.SCRIPT_SCR, S.EXEMPLE_SCR, S.BASE_SCR
FROM REF_SCRIPT S
WHERE S.PELMOR_SCR = (SELECT FIRST 1 '0' || LEFT(E.CODE_POSTAL_ENT, 2) FROM APP_ENTREPRISE E)
   OR (S.PELMOR_SCR = 'ALL'
       AND NOT EXISTS (SELECT 1 FROM REF_SCRIPT D
                       WHERE D.NOM_SCR = S.NOM_SCR
                         AND D.PELMOR_SCR = (SELECT FIRST 1 '0' || LEFT(E.CODE_POSTAL_ENT, 2)
                                             FROM APP_ENTREPRISE E)));

GRANT SELECT, INSERT, UPDATE, DELETE ON REF_SCRIPT TO ROLE USERRUO;
GRANT SELECT ON V_REF_SCRIPT TO ROLE USERRUO;

/* The incoming-call script: the telephony line is "ruo:<event>:<number>...";
   the caller's cards open through the application. */
UPDATE OR INSERT INTO REF_SCRIPT (PELMOR_SCR, NOM_SCR, LIBELLE_SCR, SCRIPT_SCR, EXEMPLE_SCR, BASE_SCR)
VALUES ('ALL', 'FS_TEL_ENTRANT', 'Prise en charge des appels entrants',
'program FS_TEL_ENTRANT;
{ Appel entrant : la ligne reçue de la téléphonie est
  "ruo:<événement>:<numéro>", découpée dans RUO.TelIpParams. }
var
  num: string;
begin
  if RUO.TelIpParams.Count > 2 then
  begin
    num := Trim(RUO.TelIpParams[2]);
    if (num <> '''') and not RUO.OpenIncommingCall(num) then
      ShowMessage(''Aucune fiche ne porte le numéro '' + num);
  end;
end.',
'program EXEMPLE;
{ Ouvre la fiche des appelants du numéro 01 02 03 04 05. }
begin
  if not RUO.OpenIncommingCall(''0102030405'') then
    ShowMessage(''Numéro inconnu'');
end.',
'program FS_TEL_ENTRANT;
{ Appel entrant : la ligne reçue de la téléphonie est
  "ruo:<événement>:<numéro>", découpée dans RUO.TelIpParams. }
var
  num: string;
begin
  if RUO.TelIpParams.Count > 2 then
  begin
    num := Trim(RUO.TelIpParams[2]);
    if (num <> '''') and not RUO.OpenIncommingCall(num) then
      ShowMessage(''Aucune fiche ne porte le numéro '' + num);
  end;
end.')
MATCHING (PELMOR_SCR, NOM_SCR);

COMMIT;
