-- GESTINTERV : procédures des données de référence (clients, sites,
-- contrats, conseillers, installateurs, prestations).
--
-- Chargé après procedures.sql, dont il reprend les outils (fn_critere,
-- fn_motif, fn_date) et les conventions : recherches qui remplissent une
-- table temporaire de session nommée dans p_resultat, écritures qui
-- reçoivent les saisies telles quelles et lèvent en SQLSTATE '45000' un
-- message en français pour toute saisie refusée ; chaque procédure
-- appelable commence par priv_garde(). Rechargeable à volonté.
--
-- Pour chaque donnée :
--  * sp_X_liste (numéro, nom, ville) : critères combinés (tous ceux donnés
--    doivent correspondre), numéro à l'identique, nom et ville « contient »
--    sans tenir compte des majuscules ni des accents ; aucun critère : tout ;
--  * sp_X_num (numéro) : la fiche, une ligne ou aucune, avec sa version ;
--  * sp_X_insert (champs de la fiche, dans l'ordre), sp_X_update (les
--    mêmes, puis la version lue) : une saisie refusée l'est sur son champ
--    (priv_refus_champ) ;
--  * sp_X_delete (numéro, version lue) : refusée, avec ce qui l'utilise,
--    pour tout ce qui sert encore ailleurs. Une prestation ou un conseiller se retire
--    à la place (champ « retire » de la fiche) : plus proposé à la saisie,
--    gardé partout où il a servi.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';

DELIMITER $$

-- ---------------------------------------------------------------------------
-- Outils internes
-- ---------------------------------------------------------------------------

-- Le refus d'une saisie, rattaché à son champ : numéro d'erreur 45003 et
-- message « colonne|texte », la colonne étant celle de la fiche (num_cl,
-- tel, …). Le poste montre le texte à côté du champ : ces contrôles sont
-- les seuls, le poste n'en garde pas de copie.
DROP PROCEDURE IF EXISTS priv_refus_champ $$
CREATE PROCEDURE priv_refus_champ(
    IN p_cle VARCHAR(64) CHARACTER SET utf8mb4,
    IN p_msg VARCHAR(400) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE msg VARCHAR(480) CHARACTER SET utf8mb4 DEFAULT CONCAT(p_cle, '|', p_msg);
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg, MYSQL_ERRNO = 45003;
END $$

-- Texte saisi du champ p_cle : sans blancs autour, NULL devient vide.
-- Refusé s'il est obligatoire et vide, trop long ou porte un caractère de
-- contrôle, ASCII ou Unicode (fn_controle ; saut de ligne compris : tous
-- ces champs tiennent sur une ligne).
DROP FUNCTION IF EXISTS fn_champ $$
CREATE FUNCTION fn_champ(
    p          MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    p_cle      VARCHAR(64) CHARACTER SET utf8mb4,
    p_libelle  VARCHAR(60) CHARACTER SET utf8mb4,
    p_longueur INT,
    p_requis   BOOLEAN)
  RETURNS VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(IFNULL(p, ''));
  IF p_requis AND v = '' THEN
    CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » est obligatoire.'));
  END IF;
  IF CHAR_LENGTH(v) > p_longueur THEN
    CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » dépasse ', p_longueur, ' caractères.'));
  END IF;
  IF fn_controle(v) THEN
    CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » ne peut pas contenir de caractère de contrôle.'));
  END IF;
  RETURN v;
END $$

-- Numéro (clé) saisi : obligatoire, 20 caractères au plus, sans blanc ni
-- caractère de contrôle (le client les ôte autour d'un numéro qu'il
-- cherche), et pas le marqueur « pas de critère », qu'aucune recherche ne
-- pourrait retrouver.
DROP FUNCTION IF EXISTS fn_numero $$
CREATE FUNCTION fn_numero(
    p         MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    p_cle     VARCHAR(64) CHARACTER SET utf8mb4,
    p_libelle VARCHAR(60) CHARACTER SET utf8mb4)
  RETURNS VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(p, p_cle, p_libelle, 20, TRUE);
  IF v REGEXP '[[:space:]]' THEN
    CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » ne peut pas contenir de blanc.'));
  END IF;
  IF fn_critere(v) IS NULL THEN
    CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » ne peut pas valoir « ', v,
                                        ' » : ce texte veut dire « aucun critère » dans les recherches.'));
  END IF;
  RETURN v;
END $$

-- Champ facultatif : NULL quand il est vide.
DROP FUNCTION IF EXISTS fn_facultatif $$
CREATE FUNCTION fn_facultatif(p VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  RETURN NULLIF(p, '');
END $$

-- Code postal : chiffres et lettres, blancs et tirets au milieu (codes
-- étrangers compris), ou vide.
DROP FUNCTION IF EXISTS fn_cp $$
CREATE FUNCTION fn_cp(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(p, 'cp', 'code postal', 10, FALSE);
  IF v <> '' AND v NOT REGEXP '^[0-9A-Za-z]([0-9A-Za-z -]*[0-9A-Za-z])?$' THEN
    CALL priv_refus_champ('cp', 'Code postal invalide : chiffres et lettres seulement.');
  END IF;
  RETURN v;
END $$

-- Téléphone : chiffres, blancs, points, tirets, parenthèses et un « + »
-- en tête ; ou vide.
DROP FUNCTION IF EXISTS fn_tel $$
CREATE FUNCTION fn_tel(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(p, 'tel', 'téléphone', 20, FALSE);
  IF v <> '' AND v NOT REGEXP '^[+]?[0-9 .()-]*[0-9][0-9 .()-]*$' THEN
    CALL priv_refus_champ('tel', 'Numéro de téléphone invalide : chiffres, blancs, points et tirets seulement.');
  END IF;
  RETURN v;
END $$

-- Adresse électronique : une arobase entre un nom et un domaine à point ;
-- ou vide.
DROP FUNCTION IF EXISTS fn_email $$
CREATE FUNCTION fn_email(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(p, 'email', 'courriel', 120, FALSE);
  IF v <> '' AND v NOT REGEXP '^[^@[:space:]]+@[^@[:space:]]+[.][^@[:space:].]+$' THEN
    CALL priv_refus_champ('email', 'Adresse de courriel invalide (attendu nom@domaine.fr).');
  END IF;
  RETURN v;
END $$

-- Case à cocher « retire » : « 1 » ou « 0 » (vide : 0).
DROP FUNCTION IF EXISTS fn_case $$
CREATE FUNCTION fn_case(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS BOOLEAN
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(p, '')), 255);
  IF v IN ('', '0') THEN
    RETURN FALSE;
  ELSEIF v = '1' THEN
    RETURN TRUE;
  END IF;
  CALL priv_refus_champ('retire', 'Valeur de case à cocher invalide (attendu 0 ou 1).');
  RETURN NULL;
END $$

-- Montant saisi, point ou virgule décimale, deux décimales au plus, au plus
-- huit chiffres avant la virgule, positif ou nul.
DROP FUNCTION IF EXISTS fn_tarif $$
CREATE FUNCTION fn_tarif(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS DECIMAL(10,2)
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(p, '')), 255);
  IF v = '' THEN
    CALL priv_refus_champ('tarif', 'Le champ « tarif » est obligatoire.');
  END IF;
  IF v NOT REGEXP '^([0-9]{1,8}([.,][0-9]{0,2})?|[.,][0-9]{1,2})$' THEN
    CALL priv_refus_champ('tarif', 'Tarif invalide : un montant positif ou nul, deux décimales au plus.');
  END IF;
  RETURN CAST(REPLACE(v, ',', '.') AS DECIMAL(10,2));
END $$

-- Le refus d'une suppression : « <sujet> <n> <qui> (a, b, c, …) :
-- suppression impossible. », le sujet portant son verbe (« Le client « X »
-- est utilisé par »). Les numéros cités sont les premiers dans l'ordre.
DROP PROCEDURE IF EXISTS priv_refus_suppression $$
CREATE PROCEDURE priv_refus_suppression(
    IN p_sujet   VARCHAR(120) CHARACTER SET utf8mb4,
    IN p_nombre  INT,
    IN p_qui     VARCHAR(40) CHARACTER SET utf8mb4,
    IN p_numeros VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_conseil VARCHAR(80) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE msg VARCHAR(512);
  SET msg = CONCAT(p_sujet, ' ', p_nombre, ' ', p_qui, ' (', p_numeros,
                   IF(p_nombre > 3, ', …', ''), ') : suppression impossible.', IFNULL(CONCAT(' ', p_conseil), ''));
  SET msg = LEFT(msg, 256);
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
END $$

-- Versions : chaque fiche porte une version que seul le serveur fait
-- avancer. La modification et la suppression reçoivent celle lue à
-- l'ouverture de la fiche ; sous le verrou de la fiche, une autre version
-- veut dire qu'un autre poste l'a enregistrée entre-temps, une fiche
-- absente qu'il l'a supprimée : rien n'est écrit. Mêmes numéros d'erreur
-- que pour les interventions, que le poste reconnaît : 45001 modifiée,
-- 45002 supprimée depuis l'ouverture.
--
-- p_actuelle : la version de la fiche verrouillée, NULL si elle n'existe
-- plus ; p_sujet : « Le client « C0001 » » ; p_feminin : accord du
-- participe.
DROP PROCEDURE IF EXISTS priv_version_lue $$
CREATE PROCEDURE priv_version_lue(
    IN p_actuelle INT UNSIGNED,
    IN p_attendue MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_sujet    VARCHAR(80) CHARACTER SET utf8mb4,
    IN p_feminin  BOOLEAN)
  SQL SECURITY DEFINER
BEGIN
  DECLARE msg VARCHAR(200);
  IF p_actuelle IS NULL THEN
    SET msg = CONCAT(p_sujet, ' a été supprimé', IF(p_feminin, 'e', ''), ' par un autre poste depuis son ouverture.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg, MYSQL_ERRNO = 45002;
  END IF;
  IF NOT TRIM(IFNULL(p_attendue, '')) REGEXP '^[0-9]{1,10}$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Version de la fiche manquante ou invalide : rouvrez la fiche.';
  END IF;
  IF CAST(TRIM(p_attendue) AS UNSIGNED) <> p_actuelle THEN
    SET msg = CONCAT(p_sujet, ' a été modifié', IF(p_feminin, 'e', ''), ' par un autre poste depuis son ouverture.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg, MYSQL_ERRNO = 45001;
  END IF;
END $$

-- Remplacé par priv_version_lue : ôté des bases mises à jour.
DROP PROCEDURE IF EXISTS priv_inconnu $$

-- Un numéro déjà pris, refusé sur le champ du numéro.
DROP PROCEDURE IF EXISTS priv_existe_deja $$
CREATE PROCEDURE priv_existe_deja(
    IN p_cle  VARCHAR(64) CHARACTER SET utf8mb4,
    IN p_quoi VARCHAR(60) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_refus_champ(p_cle, CONCAT('Le numéro ', p_quoi, ' existe déjà.'));
END $$

-- ---------------------------------------------------------------------------
-- Clients
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_client_liste $$
CREATE PROCEDURE sp_client_liste(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num);
  DECLARE v_nom   VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_nom));
  DECLARE v_ville VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_ville));
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_liste;
  CREATE TEMPORARY TABLE tmp_ref_liste ENGINE=MyISAM
    SELECT num_cl, nom_cl, adresse, cp, ville, IFNULL(tel, '') AS tel
      FROM client
     WHERE (v_num IS NULL OR num_cl = v_num)
       AND (v_nom IS NULL OR nom_cl LIKE v_nom ESCAPE '!')
       AND (v_ville IS NULL OR ville LIKE v_ville ESCAPE '!')
     ORDER BY num_cl;
  SET p_resultat = 'tmp_ref_liste';
END $$

DROP PROCEDURE IF EXISTS sp_client_num $$
CREATE PROCEDURE sp_client_num(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_fiche;
  CREATE TEMPORARY TABLE tmp_ref_fiche ENGINE=MyISAM
    SELECT num_cl, nom_cl, adresse, cp, ville, IFNULL(tel, '') AS tel, IFNULL(email, '') AS email,
           IFNULL(siren, '') AS siren, IFNULL(tva_intracom, '') AS tva_intracom, version
      FROM client
     WHERE num_cl = fn_critere(p_num);
  SET p_resultat = 'tmp_ref_fiche';
END $$

DROP PROCEDURE IF EXISTS priv_client_ecrire $$
CREATE PROCEDURE priv_client_ecrire(
    IN p_nouveau BOOLEAN,
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_email   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_siren   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n   VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_num, 'num_cl', 'numéro de client');
  DECLARE nom VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_nom, 'nom_cl', 'nom', 100, TRUE);
  DECLARE adr VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_adresse, 'adresse', 'adresse', 120, FALSE);
  DECLARE cpo VARCHAR(10)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_cp(v_cp);
  DECLARE vil VARCHAR(80)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_ville, 'ville', 'ville', 80, FALSE);
  DECLARE tlf VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_tel(v_tel);
  DECLARE eml VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_email(v_email);
  DECLARE srn VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT REPLACE(fn_champ(v_siren, 'siren', 'SIREN', 20, FALSE), ' ', '');
  DECLARE tva VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT UPPER(REPLACE(fn_champ(v_tva, 'tva_intracom', 'n° de TVA', 20, FALSE), ' ', ''));
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE EXIT HANDLER FOR 1062 CALL priv_existe_deja('num_cl', 'de client');
  -- Ceux d'un client professionnel, que ses factures portent ; vides pour un particulier.
  IF srn <> '' AND srn NOT REGEXP '^[0-9]{9}$' THEN
    CALL priv_refus_champ('siren', 'SIREN invalide : 9 chiffres.');
  END IF;
  IF tva <> '' AND tva NOT REGEXP '^[A-Z]{2}[0-9A-Z]{2,13}$' THEN
    CALL priv_refus_champ('tva_intracom', 'Numéro de TVA intracommunautaire invalide (par exemple FR32123456789).');
  END IF;
  IF p_nouveau THEN
    INSERT INTO client (num_cl, nom_cl, adresse, cp, ville, tel, email, siren, tva_intracom)
    VALUES (n, nom, adr, cpo, vil, fn_facultatif(tlf), fn_facultatif(eml), fn_facultatif(srn), fn_facultatif(tva));
  ELSE
    SELECT version INTO version_actuelle FROM client WHERE num_cl = n FOR UPDATE;
    CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le client « ', n, ' »'), FALSE);
    UPDATE client
       SET nom_cl = nom, adresse = adr, cp = cpo, ville = vil, tel = fn_facultatif(tlf), email = fn_facultatif(eml),
           siren = fn_facultatif(srn), tva_intracom = fn_facultatif(tva), version = version + 1
     WHERE num_cl = n;
  END IF;
END $$

DROP PROCEDURE IF EXISTS sp_client_insert $$
CREATE PROCEDURE sp_client_insert(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_email   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_siren   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_client_ecrire(TRUE, v_num, v_nom, v_adresse, v_cp, v_ville, v_tel, v_email, v_siren, v_tva, NULL);
END $$

DROP PROCEDURE IF EXISTS sp_client_update $$
CREATE PROCEDURE sp_client_update(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_email   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_siren   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_client_ecrire(FALSE, v_num, v_nom, v_adresse, v_cp, v_ville, v_tel, v_email, v_siren, v_tva, v_version);
END $$

DROP PROCEDURE IF EXISTS sp_client_delete $$
CREATE PROCEDURE sp_client_delete(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(v_num, '')), 255);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE nb INT;
  DECLARE nums VARCHAR(255) CHARACTER SET utf8mb4;
  DECLARE quoi VARCHAR(120) CHARACTER SET utf8mb4 DEFAULT CONCAT('Le client « ', LEFT(n, 20), ' » est utilisé par');
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  -- Verrou de la fiche d'abord : un contrat ajouté entre le contrôle et la
  -- suppression attend, puis trouve le client supprimé.
  SELECT version INTO version_actuelle FROM client WHERE num_cl = n FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le client « ', LEFT(n, 20), ' »'), FALSE);
  SELECT COUNT(*), GROUP_CONCAT(num_contrat ORDER BY num_contrat SEPARATOR ', ' LIMIT 3)
    INTO nb, nums FROM contrat WHERE num_cl = n;
  IF nb > 0 THEN
    CALL priv_refus_suppression(quoi, nb, IF(nb > 1, 'contrats', 'contrat'), nums, NULL);
  END IF;
  DELETE FROM client WHERE num_cl = n;
END $$

-- ---------------------------------------------------------------------------
-- Installateurs
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_installateur_liste $$
CREATE PROCEDURE sp_installateur_liste(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num);
  DECLARE v_nom   VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_nom));
  DECLARE v_ville VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_ville));
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_liste;
  CREATE TEMPORARY TABLE tmp_ref_liste ENGINE=MyISAM
    SELECT num_inst, nom_inst, adresse, cp, ville, IFNULL(tel, '') AS tel
      FROM installateur
     WHERE (v_num IS NULL OR num_inst = v_num)
       AND (v_nom IS NULL OR nom_inst LIKE v_nom ESCAPE '!')
       AND (v_ville IS NULL OR ville LIKE v_ville ESCAPE '!')
     ORDER BY num_inst;
  SET p_resultat = 'tmp_ref_liste';
END $$

DROP PROCEDURE IF EXISTS sp_installateur_num $$
CREATE PROCEDURE sp_installateur_num(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_fiche;
  CREATE TEMPORARY TABLE tmp_ref_fiche ENGINE=MyISAM
    SELECT num_inst, nom_inst, adresse, cp, ville, IFNULL(tel, '') AS tel, version
      FROM installateur
     WHERE num_inst = fn_critere(p_num);
  SET p_resultat = 'tmp_ref_fiche';
END $$

DROP PROCEDURE IF EXISTS priv_installateur_ecrire $$
CREATE PROCEDURE priv_installateur_ecrire(
    IN p_nouveau BOOLEAN,
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n   VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_num, 'num_inst', 'numéro d''installateur');
  DECLARE nom VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_nom, 'nom_inst', 'nom', 100, TRUE);
  DECLARE adr VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_adresse, 'adresse', 'adresse', 120, FALSE);
  DECLARE cpo VARCHAR(10)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_cp(v_cp);
  DECLARE vil VARCHAR(80)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_ville, 'ville', 'ville', 80, FALSE);
  DECLARE tlf VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_tel(v_tel);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE EXIT HANDLER FOR 1062 CALL priv_existe_deja('num_inst', 'd''installateur');
  IF p_nouveau THEN
    INSERT INTO installateur (num_inst, nom_inst, adresse, cp, ville, tel)
    VALUES (n, nom, adr, cpo, vil, fn_facultatif(tlf));
  ELSE
    SELECT version INTO version_actuelle FROM installateur WHERE num_inst = n FOR UPDATE;
    CALL priv_version_lue(version_actuelle, v_version, CONCAT('L''installateur « ', n, ' »'), FALSE);
    UPDATE installateur
       SET nom_inst = nom, adresse = adr, cp = cpo, ville = vil, tel = fn_facultatif(tlf), version = version + 1
     WHERE num_inst = n;
  END IF;
END $$

DROP PROCEDURE IF EXISTS sp_installateur_insert $$
CREATE PROCEDURE sp_installateur_insert(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_installateur_ecrire(TRUE, v_num, v_nom, v_adresse, v_cp, v_ville, v_tel, NULL);
END $$

DROP PROCEDURE IF EXISTS sp_installateur_update $$
CREATE PROCEDURE sp_installateur_update(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_installateur_ecrire(FALSE, v_num, v_nom, v_adresse, v_cp, v_ville, v_tel, v_version);
END $$

DROP PROCEDURE IF EXISTS sp_installateur_delete $$
CREATE PROCEDURE sp_installateur_delete(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(v_num, '')), 255);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE nb INT;
  DECLARE nums VARCHAR(255) CHARACTER SET utf8mb4;
  DECLARE quoi VARCHAR(120) CHARACTER SET utf8mb4 DEFAULT CONCAT('L''installateur « ', LEFT(n, 20), ' » est utilisé par');
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  SELECT version INTO version_actuelle FROM installateur WHERE num_inst = n FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, CONCAT('L''installateur « ', LEFT(n, 20), ' »'), FALSE);
  SELECT COUNT(*), GROUP_CONCAT(num_contrat ORDER BY num_contrat SEPARATOR ', ' LIMIT 3)
    INTO nb, nums FROM contrat WHERE num_inst = n;
  IF nb > 0 THEN
    CALL priv_refus_suppression(quoi, nb, IF(nb > 1, 'contrats', 'contrat'), nums, NULL);
  END IF;
  DELETE FROM installateur WHERE num_inst = n;
END $$

-- ---------------------------------------------------------------------------
-- Sites
-- ---------------------------------------------------------------------------

-- Un site n'a pas de nom : le critère « nom » cherche dans son adresse.
DROP PROCEDURE IF EXISTS sp_site_liste $$
CREATE PROCEDURE sp_site_liste(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_adresse  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num);
  DECLARE v_adr   VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_adresse));
  DECLARE v_ville VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_ville));
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_liste;
  CREATE TEMPORARY TABLE tmp_ref_liste ENGINE=MyISAM
    SELECT num_site, adresse, cp, ville
      FROM site
     WHERE (v_num IS NULL OR num_site = v_num)
       AND (v_adr IS NULL OR adresse LIKE v_adr ESCAPE '!')
       AND (v_ville IS NULL OR ville LIKE v_ville ESCAPE '!')
     ORDER BY num_site;
  SET p_resultat = 'tmp_ref_liste';
END $$

DROP PROCEDURE IF EXISTS sp_site_num $$
CREATE PROCEDURE sp_site_num(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_fiche;
  CREATE TEMPORARY TABLE tmp_ref_fiche ENGINE=MyISAM
    SELECT num_site, adresse, cp, ville, version
      FROM site
     WHERE num_site = fn_critere(p_num);
  SET p_resultat = 'tmp_ref_fiche';
END $$

DROP PROCEDURE IF EXISTS priv_site_ecrire $$
CREATE PROCEDURE priv_site_ecrire(
    IN p_nouveau BOOLEAN,
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n   VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_num, 'num_site', 'numéro de site');
  DECLARE adr VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_adresse, 'adresse', 'adresse', 120, TRUE);
  DECLARE cpo VARCHAR(10)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_cp(v_cp);
  DECLARE vil VARCHAR(80)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_ville, 'ville', 'ville', 80, TRUE);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE EXIT HANDLER FOR 1062 CALL priv_existe_deja('num_site', 'de site');
  IF p_nouveau THEN
    INSERT INTO site (num_site, adresse, cp, ville) VALUES (n, adr, cpo, vil);
  ELSE
    SELECT version INTO version_actuelle FROM site WHERE num_site = n FOR UPDATE;
    CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le site « ', n, ' »'), FALSE);
    UPDATE site SET adresse = adr, cp = cpo, ville = vil, version = version + 1 WHERE num_site = n;
  END IF;
END $$

DROP PROCEDURE IF EXISTS sp_site_insert $$
CREATE PROCEDURE sp_site_insert(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_site_ecrire(TRUE, v_num, v_adresse, v_cp, v_ville, NULL);
END $$

DROP PROCEDURE IF EXISTS sp_site_update $$
CREATE PROCEDURE sp_site_update(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_site_ecrire(FALSE, v_num, v_adresse, v_cp, v_ville, v_version);
END $$

DROP PROCEDURE IF EXISTS sp_site_delete $$
CREATE PROCEDURE sp_site_delete(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(v_num, '')), 255);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE nb INT;
  DECLARE nums VARCHAR(255) CHARACTER SET utf8mb4;
  DECLARE quoi VARCHAR(120) CHARACTER SET utf8mb4 DEFAULT CONCAT('Le site « ', LEFT(n, 20), ' » est utilisé par');
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  SELECT version INTO version_actuelle FROM site WHERE num_site = n FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le site « ', LEFT(n, 20), ' »'), FALSE);
  SELECT COUNT(*), GROUP_CONCAT(num_contrat ORDER BY num_contrat SEPARATOR ', ' LIMIT 3)
    INTO nb, nums FROM contrat WHERE num_site = n;
  IF nb > 0 THEN
    CALL priv_refus_suppression(quoi, nb, IF(nb > 1, 'contrats', 'contrat'), nums, NULL);
  END IF;
  DELETE FROM site WHERE num_site = n;
END $$

-- ---------------------------------------------------------------------------
-- Conseillers
-- ---------------------------------------------------------------------------

-- Le nom est cherché dans « Prénom Nom Prénom », comme pour les
-- interventions ; pas de ville. « retire » : « oui » pour un conseiller
-- retiré.
DROP PROCEDURE IF EXISTS sp_conseiller_liste $$
CREATE PROCEDURE sp_conseiller_liste(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num);
  DECLARE v_nom VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_nom));
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_liste;
  CREATE TEMPORARY TABLE tmp_ref_liste ENGINE=MyISAM
    SELECT num_cons, nom_cons, prenom_cons, IFNULL(tel, '') AS tel, IFNULL(email, '') AS email,
           IF(retire, 'oui', '') AS retire
      FROM conseiller
     WHERE (v_num IS NULL OR num_cons = v_num)
       AND (v_nom IS NULL OR CONCAT_WS(' ', prenom_cons, nom_cons, prenom_cons) LIKE v_nom ESCAPE '!')
     ORDER BY num_cons;
  SET p_resultat = 'tmp_ref_liste';
END $$

DROP PROCEDURE IF EXISTS sp_conseiller_num $$
CREATE PROCEDURE sp_conseiller_num(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_fiche;
  CREATE TEMPORARY TABLE tmp_ref_fiche ENGINE=MyISAM
    SELECT num_cons, nom_cons, prenom_cons, IFNULL(tel, '') AS tel, IFNULL(email, '') AS email,
           IF(retire, '1', '0') AS retire, version
      FROM conseiller
     WHERE num_cons = fn_critere(p_num);
  SET p_resultat = 'tmp_ref_fiche';
END $$

DROP PROCEDURE IF EXISTS priv_conseiller_ecrire $$
CREATE PROCEDURE priv_conseiller_ecrire(
    IN p_nouveau  BOOLEAN,
    IN v_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_prenom   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_email    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_retire   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n   VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_num, 'num_cons', 'numéro de conseiller');
  DECLARE nom VARCHAR(50)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_nom, 'nom_cons', 'nom', 50, TRUE);
  DECLARE pre VARCHAR(50)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_prenom, 'prenom_cons', 'prénom', 50, FALSE);
  DECLARE tlf VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_tel(v_tel);
  DECLARE eml VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_email(v_email);
  DECLARE ret BOOLEAN DEFAULT fn_case(v_retire);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE EXIT HANDLER FOR 1062 CALL priv_existe_deja('num_cons', 'de conseiller');
  IF p_nouveau THEN
    INSERT INTO conseiller (num_cons, nom_cons, prenom_cons, tel, email, retire)
    VALUES (n, nom, pre, fn_facultatif(tlf), fn_facultatif(eml), ret);
  ELSE
    SELECT version INTO version_actuelle FROM conseiller WHERE num_cons = n FOR UPDATE;
    CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le conseiller « ', n, ' »'), FALSE);
    UPDATE conseiller
       SET nom_cons = nom, prenom_cons = pre, tel = fn_facultatif(tlf), email = fn_facultatif(eml), retire = ret,
           version = version + 1
     WHERE num_cons = n;
  END IF;
END $$

DROP PROCEDURE IF EXISTS sp_conseiller_insert $$
CREATE PROCEDURE sp_conseiller_insert(
    IN v_num    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_prenom MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_email  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_retire MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_conseiller_ecrire(TRUE, v_num, v_nom, v_prenom, v_tel, v_email, v_retire, NULL);
END $$

DROP PROCEDURE IF EXISTS sp_conseiller_update $$
CREATE PROCEDURE sp_conseiller_update(
    IN v_num    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_nom    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_prenom MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_email  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_retire  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_conseiller_ecrire(FALSE, v_num, v_nom, v_prenom, v_tel, v_email, v_retire, v_version);
END $$

DROP PROCEDURE IF EXISTS sp_conseiller_delete $$
CREATE PROCEDURE sp_conseiller_delete(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(v_num, '')), 255);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE nb INT;
  DECLARE nums VARCHAR(255) CHARACTER SET utf8mb4;
  DECLARE quoi VARCHAR(120) CHARACTER SET utf8mb4 DEFAULT CONCAT('Le conseiller « ', LEFT(n, 20), ' » est utilisé par');
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  SELECT version INTO version_actuelle FROM conseiller WHERE num_cons = n FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le conseiller « ', LEFT(n, 20), ' »'), FALSE);
  SELECT COUNT(*), GROUP_CONCAT(num_interv ORDER BY num_interv SEPARATOR ', ' LIMIT 3)
    INTO nb, nums FROM intervention WHERE num_cons = n;
  IF nb > 0 THEN
    CALL priv_refus_suppression(quoi, nb, IF(nb > 1, 'interventions', 'intervention'), nums,
                                'Retirez-le plutôt.');
  END IF;
  DELETE FROM conseiller WHERE num_cons = n;
END $$

-- ---------------------------------------------------------------------------
-- Contrats
-- ---------------------------------------------------------------------------

-- Critères : numéro du contrat, nom du client, ville du site.
DROP PROCEDURE IF EXISTS sp_contrat_liste $$
CREATE PROCEDURE sp_contrat_liste(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom_cl   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num);
  DECLARE v_nom   VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_nom_cl));
  DECLARE v_ville VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_ville));
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_liste;
  CREATE TEMPORARY TABLE tmp_ref_liste ENGINE=MyISAM
    SELECT c.num_contrat, c.libelle, cl.nom_cl, s.ville, c.num_inst, c.date_debut, c.date_fin,
           c.num_cl, c.num_site
      FROM contrat c
      JOIN client cl ON cl.num_cl = c.num_cl
      JOIN site s    ON s.num_site = c.num_site
     WHERE (v_num IS NULL OR c.num_contrat = v_num)
       AND (v_nom IS NULL OR cl.nom_cl LIKE v_nom ESCAPE '!')
       AND (v_ville IS NULL OR s.ville LIKE v_ville ESCAPE '!')
     ORDER BY c.num_contrat;
  SET p_resultat = 'tmp_ref_liste';
END $$

DROP PROCEDURE IF EXISTS sp_contrat_num $$
CREATE PROCEDURE sp_contrat_num(
    IN  p_num      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_fiche;
  CREATE TEMPORARY TABLE tmp_ref_fiche ENGINE=MyISAM
    SELECT num_contrat, libelle, num_cl, num_site, num_inst, date_debut, date_fin, periode_entretien,
           type_entretien, version
      FROM contrat
     WHERE num_contrat = fn_critere(p_num);
  SET p_resultat = 'tmp_ref_fiche';
END $$

-- Date du champ p_cle : vide (NULL) quand elle est facultative, sinon une
-- date valide ; le refus de fn_date est rattaché au champ.
DROP FUNCTION IF EXISTS fn_date_facultative $$
DROP FUNCTION IF EXISTS fn_date_champ $$
CREATE FUNCTION fn_date_champ(
    p         MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    p_cle     VARCHAR(64) CHARACTER SET utf8mb4,
    p_libelle VARCHAR(60) CHARACTER SET utf8mb4,
    p_requis  BOOLEAN)
  RETURNS DATE
  DETERMINISTIC NO SQL
BEGIN
  DECLARE msg VARCHAR(400) CHARACTER SET utf8mb4;
  IF TRIM(IFNULL(p, '')) = '' THEN
    IF p_requis THEN
      CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » est obligatoire.'));
    END IF;
    RETURN NULL;
  END IF;
  BEGIN
    DECLARE EXIT HANDLER FOR SQLSTATE '45000'
    BEGIN
      GET DIAGNOSTICS CONDITION 1 msg = MESSAGE_TEXT;
      CALL priv_refus_champ(p_cle, msg);
    END;
    RETURN fn_date(LEFT(p, 255));
  END;
END $$

-- Période d'entretien saisie, en mois : vide (NULL) quand le contrat ne
-- prévoit pas de visite, sinon un nombre entier de 1 à 120.
DROP FUNCTION IF EXISTS fn_periode_entretien $$
CREATE FUNCTION fn_periode_entretien(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS TINYINT UNSIGNED
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(IFNULL(p, ''));
  IF v = '' THEN
    RETURN NULL;
  END IF;
  IF v NOT REGEXP '^[0-9]{1,3}$' OR CAST(v AS UNSIGNED) NOT BETWEEN 1 AND 120 THEN
    CALL priv_refus_champ('periode_entretien',
      'La période d''entretien est un nombre de mois, de 1 à 120 (vide : pas de visite d''entretien).');
  END IF;
  RETURN CAST(v AS UNSIGNED);
END $$

DROP PROCEDURE IF EXISTS priv_contrat_ecrire $$
CREATE PROCEDURE priv_contrat_ecrire(
    IN p_nouveau BOOLEAN,
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_libelle MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cl  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_site    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_inst    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_debut   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_fin     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_periode MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_type    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n   VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_num, 'num_contrat', 'numéro de contrat');
  DECLARE lib VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_libelle, 'libelle', 'libellé', 100, FALSE);
  DECLARE cl  VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_num_cl, 'num_cl', 'client');
  DECLARE si  VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_site, 'num_site', 'site');
  DECLARE ins VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_inst, 'num_inst', 'installateur');
  DECLARE deb DATE DEFAULT fn_date_champ(v_debut, 'date_debut', 'début', TRUE);
  DECLARE fin DATE DEFAULT fn_date_champ(v_fin, 'date_fin', 'fin', FALSE);
  DECLARE periode TINYINT UNSIGNED DEFAULT fn_periode_entretien(v_periode);
  DECLARE typ VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_type, 'type_entretien', 'visite faite par', 255, FALSE);
  DECLARE old_cl, old_si VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE EXIT HANDLER FOR 1062 CALL priv_existe_deja('num_contrat', 'de contrat');

  IF fin < deb THEN
    CALL priv_refus_champ('date_fin', 'La fin du contrat précède son début.');
  END IF;
  -- Verrous partagés : le client, le site et l'installateur ne peuvent pas
  -- disparaître avant la fin de l'enregistrement.
  IF NOT EXISTS (SELECT 1 FROM client WHERE num_cl = cl LOCK IN SHARE MODE) THEN
    CALL priv_refus_champ('num_cl', CONCAT('Client inconnu : « ', cl, ' ».'));
  END IF;
  IF NOT EXISTS (SELECT 1 FROM site WHERE num_site = si LOCK IN SHARE MODE) THEN
    CALL priv_refus_champ('num_site', CONCAT('Site inconnu : « ', si, ' ».'));
  END IF;
  IF NOT EXISTS (SELECT 1 FROM installateur WHERE num_inst = ins LOCK IN SHARE MODE) THEN
    CALL priv_refus_champ('num_inst', CONCAT('Installateur inconnu : « ', ins, ' ».'));
  END IF;

  IF p_nouveau THEN
    INSERT INTO contrat (num_contrat, num_site, num_cl, num_inst, libelle, date_debut, date_fin,
                         periode_entretien, type_entretien)
    VALUES (n, si, cl, ins, lib, deb, fin, periode, typ);
  ELSE
    SELECT num_cl, num_site, version INTO old_cl, old_si, version_actuelle
      FROM contrat WHERE num_contrat = n FOR UPDATE;
    CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le contrat « ', n, ' »'), FALSE);
    -- Les interventions passées appartiennent au client et au site du
    -- contrat : une fois qu'il en a, ils ne changent plus.
    IF (old_cl <> cl OR old_si <> si) AND EXISTS (SELECT 1 FROM intervention WHERE num_contrat = n) THEN
      CALL priv_refus_champ(IF(old_cl <> cl, 'num_cl', 'num_site'),
                            CONCAT('Le contrat « ', n, ' » a des interventions : son client et son site ne changent plus.'));
    END IF;
    UPDATE contrat
       SET num_site = si, num_cl = cl, num_inst = ins, libelle = lib, date_debut = deb, date_fin = fin,
           periode_entretien = periode, type_entretien = typ, version = version + 1
     WHERE num_contrat = n;
  END IF;
END $$

DROP PROCEDURE IF EXISTS sp_contrat_insert $$
CREATE PROCEDURE sp_contrat_insert(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_libelle MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cl  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_site    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_inst    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_debut   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_fin     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_periode MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_type    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_contrat_ecrire(TRUE, v_num, v_libelle, v_num_cl, v_site, v_inst, v_debut, v_fin, v_periode, v_type,
                           NULL);
END $$

DROP PROCEDURE IF EXISTS sp_contrat_update $$
CREATE PROCEDURE sp_contrat_update(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_libelle MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cl  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_site    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_inst    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_debut   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_fin     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_periode MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_type    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_contrat_ecrire(FALSE, v_num, v_libelle, v_num_cl, v_site, v_inst, v_debut, v_fin, v_periode, v_type,
                           v_version);
END $$

DROP PROCEDURE IF EXISTS sp_contrat_delete $$
CREATE PROCEDURE sp_contrat_delete(
    IN v_num     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(v_num, '')), 255);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE nb INT;
  DECLARE nums VARCHAR(255) CHARACTER SET utf8mb4;
  DECLARE quoi VARCHAR(120) CHARACTER SET utf8mb4 DEFAULT CONCAT('Le contrat « ', LEFT(n, 20), ' » est utilisé par');
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  SELECT version INTO version_actuelle FROM contrat WHERE num_contrat = n FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, CONCAT('Le contrat « ', LEFT(n, 20), ' »'), FALSE);
  SELECT COUNT(*), GROUP_CONCAT(num_interv ORDER BY num_interv SEPARATOR ', ' LIMIT 3)
    INTO nb, nums FROM intervention WHERE num_contrat = n;
  IF nb > 0 THEN
    CALL priv_refus_suppression(quoi, nb, IF(nb > 1, 'interventions', 'intervention'), nums, NULL);
  END IF;
  DELETE FROM contrat WHERE num_contrat = n;
END $$

-- ---------------------------------------------------------------------------
-- Prestations (catalogue)
-- ---------------------------------------------------------------------------

-- Toutes, retirées comprises (« oui » sous « retire ») ; critères : code,
-- libellé. Le changement d'un tarif ne vaut que pour les lignes de
-- facture ajoutées ensuite : chaque ligne garde le tarif de sa saisie.
DROP PROCEDURE IF EXISTS sp_prestation_liste $$
CREATE PROCEDURE sp_prestation_liste(
    IN  p_code     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_libelle  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_code VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_code);
  DECLARE v_lib  VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_libelle));
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_liste;
  CREATE TEMPORARY TABLE tmp_ref_liste ENGINE=MyISAM
    SELECT p.code_prest, p.libelle, p.tarif, p.unite, t.libelle AS tva, IF(p.retire, 'oui', '') AS retire
      FROM prestation p JOIN taux_tva t ON t.code = p.code_tva
     WHERE (v_code IS NULL OR p.code_prest = v_code)
       AND (v_lib IS NULL OR p.libelle LIKE v_lib ESCAPE '!')
     ORDER BY p.code_prest;
  SET p_resultat = 'tmp_ref_liste';
END $$

DROP PROCEDURE IF EXISTS sp_prestation_num $$
CREATE PROCEDURE sp_prestation_num(
    IN  p_code     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_fiche;
  CREATE TEMPORARY TABLE tmp_ref_fiche ENGINE=MyISAM
    SELECT code_prest, libelle, tarif, unite, code_tva, IF(retire, '1', '0') AS retire, version
      FROM prestation
     WHERE code_prest = fn_critere(p_code);
  SET p_resultat = 'tmp_ref_fiche';
END $$

-- Les unités qu'une prestation peut prendre, dans l'ordre : lues dans le
-- contrôle ck_prestation_unite du schéma, seul endroit qui les énumère
-- (« `unite` in ('h','u','forfait','km') »).
DROP PROCEDURE IF EXISTS sp_prestation_unites $$
CREATE PROCEDURE sp_prestation_unites(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE liste TEXT CHARACTER SET utf8mb4;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SELECT REGEXP_REPLACE(CHECK_CLAUSE, '^[^(]*[(]|[)][^)]*$', '') INTO liste
    FROM information_schema.CHECK_CONSTRAINTS
   WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = 'prestation'
     AND CONSTRAINT_NAME = 'ck_prestation_unite';
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_choix;
  CREATE TEMPORARY TABLE tmp_ref_choix ENGINE=MyISAM
    SELECT u.unite
      FROM JSON_TABLE(CONCAT('[', REPLACE(IFNULL(liste, ''), '''', '"'), ']'), '$[*]'
                      COLUMNS (rang FOR ORDINALITY, unite VARCHAR(10) PATH '$')) AS u
     ORDER BY u.rang;
  SET p_resultat = 'tmp_ref_choix';
END $$

-- Les taux de TVA qu'une prestation peut prendre, dans leur ordre : le code,
-- puis ce qu'il vaut aujourd'hui (« taux normal, 20 % »).
DROP PROCEDURE IF EXISTS sp_prestation_taux_tva $$
CREATE PROCEDURE sp_prestation_taux_tva(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_ref_choix;
  CREATE TEMPORARY TABLE tmp_ref_choix ENGINE=MyISAM
    SELECT code,
           CONCAT(libelle, IFNULL(CONCAT(', ', REPLACE(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM
                    fn_taux_tva(code, CURDATE()))), '.', ','), ' %'), '')) AS `libellé`
      FROM taux_tva
     ORDER BY rang, code;
  SET p_resultat = 'tmp_ref_choix';
END $$

DROP PROCEDURE IF EXISTS priv_prestation_ecrire $$
CREATE PROCEDURE priv_prestation_ecrire(
    IN p_nouveau BOOLEAN,
    IN v_code    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_libelle MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tarif   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_unite   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_retire  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n   VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_numero(v_code, 'code_prest', 'code');
  DECLARE lib VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_libelle, 'libelle', 'libellé', 100, TRUE);
  DECLARE t   DECIMAL(10,2) DEFAULT fn_tarif(v_tarif);
  DECLARE u   VARCHAR(10)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_unite, 'unite', 'unité', 10, TRUE);
  DECLARE tva VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_tva, 'code_tva', 'TVA', 20, TRUE);
  DECLARE ret BOOLEAN DEFAULT fn_case(v_retire);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE EXIT HANDLER FOR 1062 CALL priv_existe_deja('code_prest', 'de prestation');
  -- Les unités permises sont celles du contrôle ck_prestation_unite, seul
  -- refus de contrôle possible ici (le tarif est déjà vérifié).
  DECLARE EXIT HANDLER FOR 4025
    CALL priv_refus_champ('unite', CONCAT('Unité inconnue : « ', u, ' » (choisissez-la dans la liste).'));
  -- Les taux sont ceux de taux_tva ; le verrou partagé garde le code choisi
  -- jusqu'à la fin de l'enregistrement.
  IF NOT EXISTS (SELECT 1 FROM taux_tva WHERE code = tva LOCK IN SHARE MODE) THEN
    CALL priv_refus_champ('code_tva', CONCAT('Taux de TVA inconnu : « ', tva, ' » (choisissez-le dans la liste).'));
  END IF;
  IF p_nouveau THEN
    INSERT INTO prestation (code_prest, libelle, tarif, unite, code_tva, retire) VALUES (n, lib, t, u, tva, ret);
  ELSE
    SELECT version INTO version_actuelle FROM prestation WHERE code_prest = n FOR UPDATE;
    CALL priv_version_lue(version_actuelle, v_version, CONCAT('La prestation « ', n, ' »'), TRUE);
    UPDATE prestation SET libelle = lib, tarif = t, unite = u, code_tva = tva, retire = ret, version = version + 1
     WHERE code_prest = n;
  END IF;
END $$

DROP PROCEDURE IF EXISTS sp_prestation_insert $$
CREATE PROCEDURE sp_prestation_insert(
    IN v_code    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_libelle MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tarif   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_unite   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_retire  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_prestation_ecrire(TRUE, v_code, v_libelle, v_tarif, v_unite, v_tva, v_retire, NULL);
END $$

DROP PROCEDURE IF EXISTS sp_prestation_update $$
CREATE PROCEDURE sp_prestation_update(
    IN v_code    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_libelle MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tarif   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_unite   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_retire  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  CALL priv_prestation_ecrire(FALSE, v_code, v_libelle, v_tarif, v_unite, v_tva, v_retire, v_version);
END $$

DROP PROCEDURE IF EXISTS sp_prestation_delete $$
CREATE PROCEDURE sp_prestation_delete(
    IN v_code     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(v_code, '')), 255);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE nb INT;
  DECLARE nums VARCHAR(255) CHARACTER SET utf8mb4;
  DECLARE quoi VARCHAR(120) CHARACTER SET utf8mb4 DEFAULT CONCAT('La prestation « ', LEFT(n, 20), ' » figure sur la facture de');
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  SELECT version INTO version_actuelle FROM prestation WHERE code_prest = n FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, CONCAT('La prestation « ', LEFT(n, 20), ' »'), TRUE);
  SELECT COUNT(DISTINCT num_interv),
         GROUP_CONCAT(DISTINCT num_interv ORDER BY num_interv SEPARATOR ', ' LIMIT 3)
    INTO nb, nums FROM ligne_facture WHERE code_prest = n;
  IF nb > 0 THEN
    CALL priv_refus_suppression(quoi, nb, IF(nb > 1, 'interventions', 'intervention'),
                                nums, 'Retirez-la du catalogue plutôt.');
  END IF;
  DELETE FROM prestation WHERE code_prest = n;
END $$

DELIMITER ;
