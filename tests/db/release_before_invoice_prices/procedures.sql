-- GESTINTERV : procédures stockées appelées par l'application.
--
-- À charger avec le client en ligne de commande `mariadb`, connecté en
-- utf8mb4 (--default-character-set=utf8mb4) sur la base déjà sélectionnée,
-- après schema.sql. Rechargeable à volonté.
--
-- Le compte de l'application n'a que EXECUTE et CREATE TEMPORARY TABLES :
-- tout accès aux tables passe par ces routines (SQL SECURITY DEFINER).
--
-- Convention d'appel :
--  * une procédure qui renvoie des lignes remplit une table temporaire de
--    session au nom fixe, déjà dans l'ordre d'affichage, et met son nom dans
--    le dernier paramètre OUT p_resultat ; le client lit alors
--    SELECT * FROM `nom` sur la même connexion ;
--  * une procédure qui renvoie une valeur la met dans p_resultat
--    (NULL si rien n'est trouvé) ;
--  * pour ces deux familles, le client envoie les arguments déjà nettoyés
--    des blancs, et un argument vide sous la forme du marqueur
--    « ÿÿÿÿÿÿÿÿÿÿ » (dix U+00FF), qui veut dire « pas de critère » ;
--  * les procédures d'écriture reçoivent les saisies telles quelles et
--    n'ont pas de paramètre OUT ; elles ne valident ni n'annulent de
--    transaction : c'est le client qui encadre un enregistrement.
-- Toute erreur de saisie est levée en SQLSTATE '45000' avec un message
-- en français destiné à l'utilisateur. Un paramètre qui reçoit un texte
-- tapé par l'utilisateur est un MEDIUMTEXT : un texte trop long arrive
-- donc jusqu'au contrôle de la procédure, qui le refuse en français, au
-- lieu d'être arrêté à l'entrée par le « Data too long » du mode strict.

SET NAMES utf8mb4;
-- Le mode SQL est figé dans chaque routine à sa création : en mode strict,
-- une valeur trop longue pour un paramètre ou une colonne est refusée au
-- lieu d'être tronquée en silence.
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';

DELIMITER $$

-- ---------------------------------------------------------------------------
-- Outils internes
-- ---------------------------------------------------------------------------

-- Critère effectif d'un argument de recherche : NULL quand il n'y en a pas
-- (marqueur, vide ou NULL), sinon le texte sans blancs autour.
-- Le marqueur se compare en binaire : sous une collation insensible à la
-- casse et aux accents, « YYYYYYYYYY » lui serait égal.
-- Au-delà de 255 caractères, aucun numéro ni aucun nom ne peut
-- correspondre : le texte est refusé plutôt que cherché.
DROP FUNCTION IF EXISTS fn_critere $$
CREATE FUNCTION fn_critere(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL;
  IF CHAR_LENGTH(TRIM(p)) > 255 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le texte saisi dépasse 255 caractères : raccourcissez-le.';
  END IF;
  SET v = TRIM(p);
  IF v IS NULL OR v = '' OR v = REPEAT(CHAR(0xC3BF USING utf8mb4), 10) THEN
    RETURN NULL;
  END IF;
  RETURN v;
END $$

-- Motif LIKE « contient » pour un texte saisi : %, _ et le caractère
-- d'échappement sont neutralisés pour être cherchés tels quels.
-- L'échappement est « ! » (et non « \ ») pour ne pas dépendre du mode
-- NO_BACKSLASH_ESCAPES ; les appels utilisent donc ESCAPE '!'.
DROP FUNCTION IF EXISTS fn_motif $$
CREATE FUNCTION fn_motif(p VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  RETURNS VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
  DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('%', REPLACE(REPLACE(REPLACE(p, '!', '!!'), '%', '!%'), '_', '!_'), '%');
END $$

-- Date saisie jj/mm/aaaa, contrôlée strictement : STR_TO_DATE accepte
-- « 31/02/2015 » ou une année sur deux chiffres, d'où le calcul à la main
-- et la vérification de l'aller-retour.
DROP FUNCTION IF EXISTS fn_date $$
CREATE FUNCTION fn_date(p VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS DATE
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(p);
  DECLARE d DATE DEFAULT NULL;
  DECLARE j, m, a INT;
  DECLARE msg VARCHAR(128);
  IF v REGEXP '^[0-9]{2}/[0-9]{2}/[0-9]{4}$' THEN
    SET j = CAST(SUBSTRING(v, 1, 2) AS UNSIGNED),
        m = CAST(SUBSTRING(v, 4, 2) AS UNSIGNED),
        a = CAST(SUBSTRING(v, 7, 4) AS UNSIGNED);
    IF a >= 1000 AND m BETWEEN 1 AND 12 AND j >= 1 THEN
      SET d = MAKEDATE(a, 1) + INTERVAL (m - 1) MONTH;
      IF j <= DAY(LAST_DAY(d)) THEN
        SET d = d + INTERVAL (j - 1) DAY;
      ELSE
        SET d = NULL;
      END IF;
    END IF;
  END IF;
  IF d IS NULL OR DATE_FORMAT(d, '%d/%m/%Y') <> v THEN
    SET msg = CONCAT('Date invalide : « ', LEFT(IFNULL(p, ''), 30), ' » (format attendu jj/mm/aaaa).');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  RETURN d;
END $$

-- Heure saisie hh:mm:ss ou hh:mm, de 00:00 à 23:59:59. Vide ou NULL : pas
-- d'heure (NULL).
DROP FUNCTION IF EXISTS fn_heure $$
CREATE FUNCTION fn_heure(p VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS TIME
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(p);
  DECLARE h, mi, s INT;
  DECLARE msg VARCHAR(128);
  IF v IS NULL OR v = '' THEN
    RETURN NULL;
  END IF;
  IF v REGEXP '^[0-9]{2}:[0-9]{2}(:[0-9]{2})?$' THEN
    SET h  = CAST(SUBSTRING(v, 1, 2) AS UNSIGNED),
        mi = CAST(SUBSTRING(v, 4, 2) AS UNSIGNED),
        s  = IF(CHAR_LENGTH(v) = 8, CAST(SUBSTRING(v, 7, 2) AS UNSIGNED), 0);
    IF h < 24 AND mi < 60 AND s < 60 THEN
      RETURN MAKETIME(h, mi, s);
    END IF;
  END IF;
  SET msg = CONCAT('Heure invalide : « ', LEFT(p, 30), ' » (attendu hh:mm ou hh:mm:ss, de 00:00 à 23:59:59).');
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  RETURN NULL;
END $$

-- Tables de travail des listes, recréées à chaque appel.
--
-- tmp_liste reçoit le résultat. MyISAM : une table sans suppression se lit
-- dans l'ordre exact d'insertion (enregistrements ajoutés en fin de
-- fichier), et l'écriture de quelques milliers de lignes y coûte trois fois
-- moins qu'en InnoDB. Non transactionnelle : un ROLLBACK du client ne la
-- vide pas (il signale seulement l'avertissement 1196).
--
-- tmp_nom_conseiller donne le nom affiché (« Prénom NOM ») de chaque
-- conseiller, en mémoire avec index de hachage : quelques centaines de
-- lignes copiées une fois, au lieu d'une lecture InnoDB par intervention
-- listée (près d'un tiers du temps d'une liste d'un mois).
--
-- Les requêtes des listes imposent leur ordre de jointure (STRAIGHT_JOIN) :
-- l'optimiseur ne sait estimer ni un LIKE « contient » ni une table
-- temporaire, et le bon ordre est connu d'avance.
DROP PROCEDURE IF EXISTS priv_tmp_liste $$
CREATE PROCEDURE priv_tmp_liste()
  SQL SECURITY DEFINER
BEGIN
  DROP TEMPORARY TABLE IF EXISTS tmp_liste;
  CREATE TEMPORARY TABLE tmp_liste (
    num_interv  VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    date_interv DATE         NOT NULL,
    num_contrat VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    ville       VARCHAR(80)  NOT NULL,
    num_cl      VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    nom_cl      VARCHAR(100) NOT NULL,
    num_cons    VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    nom_cons    VARCHAR(101) NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

  DROP TEMPORARY TABLE IF EXISTS tmp_nom_conseiller;
  CREATE TEMPORARY TABLE tmp_nom_conseiller (
    num_cons VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    nom_cons VARCHAR(101) NOT NULL,
    PRIMARY KEY (num_cons) USING HASH
  ) ENGINE=MEMORY DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  INSERT INTO tmp_nom_conseiller (num_cons, nom_cons)
    SELECT num_cons, CONCAT_WS(' ', NULLIF(prenom_cons, ''), UPPER(nom_cons))
      FROM conseiller;
END $$

-- Contrôles communs à la création et à la modification d'une intervention.
-- Rend les valeurs converties ; lève une erreur en français sinon.
DROP PROCEDURE IF EXISTS priv_intervention_valider $$
CREATE PROCEDURE priv_intervention_valider(
    IN  v_num_interv  MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_num_contrat MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_num_cons    MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_date_interv VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_heure_arr   VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_heure_dep   VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_objet       MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT o_date        DATE,
    OUT o_heure_arr   TIME,
    OUT o_heure_dep   TIME)
  SQL SECURITY DEFINER
BEGIN
  DECLARE msg VARCHAR(128);

  IF IFNULL(v_num_interv, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro d''intervention est obligatoire.';
  END IF;
  IF CHAR_LENGTH(v_num_interv) > 20 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro d''intervention dépasse 20 caractères.';
  END IF;
  -- Le client ôte ces caractères autour d'un numéro qu'il cherche : une
  -- intervention enregistrée avec eux ne se retrouverait plus.
  IF v_num_interv REGEXP '[[:cntrl:]]' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro d''intervention ne peut pas contenir de caractère de contrôle.';
  END IF;
  IF fn_critere(v_num_interv) IS NULL THEN
    -- le marqueur « pas de critère » ne peut pas servir de numéro
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Numéro d''intervention invalide.';
  END IF;

  IF IFNULL(v_num_contrat, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro de contrat est obligatoire.';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM contrat WHERE num_contrat = v_num_contrat) THEN
    SET msg = CONCAT('Contrat inconnu : « ', LEFT(v_num_contrat, 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;

  IF IFNULL(v_num_cons, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro de conseiller est obligatoire.';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM conseiller WHERE num_cons = v_num_cons) THEN
    SET msg = CONCAT('Conseiller inconnu : « ', LEFT(v_num_cons, 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;

  IF IFNULL(TRIM(v_date_interv), '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'La date d''intervention est obligatoire.';
  END IF;
  SET o_date = fn_date(v_date_interv);
  SET o_heure_arr = fn_heure(v_heure_arr);
  SET o_heure_dep = fn_heure(v_heure_dep);

  IF CHAR_LENGTH(v_objet) > 255 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'L''objet de l''intervention dépasse 255 caractères.';
  END IF;
END $$

-- ---------------------------------------------------------------------------
-- Listes d'interventions (résultat : tmp_liste, triée par date puis numéro)
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_liste_tous $$
CREATE PROCEDURE sp_intervention_liste_tous(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_tmp_liste();
  INSERT INTO tmp_liste
    SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
      FROM intervention i
      JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
      JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
     ORDER BY i.date_interv, i.num_interv;
  SET p_resultat = 'tmp_liste';
END $$

-- Sert aussi à vérifier qu'un numéro est libre : sans numéro (marqueur),
-- aucune ligne plutôt que toutes.
DROP PROCEDURE IF EXISTS sp_intervention_liste_num $$
CREATE PROCEDURE sp_intervention_liste_num(
    IN  p_num_interv MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  CALL priv_tmp_liste();
  IF v_num IS NOT NULL THEN
    INSERT INTO tmp_liste
      SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
        FROM intervention i
        JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
        JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
       WHERE i.num_interv = v_num;
  END IF;
  SET p_resultat = 'tmp_liste';
END $$

DROP PROCEDURE IF EXISTS sp_intervention_liste_contratsite $$
CREATE PROCEDURE sp_intervention_liste_contratsite(
    IN  p_num_contrat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat    VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_contrat);
  IF v_num IS NULL THEN
    CALL sp_intervention_liste_tous(p_resultat);
  ELSE
    CALL priv_tmp_liste();
    INSERT INTO tmp_liste
      SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
        FROM intervention i
        JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
        JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
       WHERE i.num_contrat = v_num
       ORDER BY i.date_interv, i.num_interv;
    SET p_resultat = 'tmp_liste';
  END IF;
END $$

-- Période inclusive des deux jours ; une borne absente (marqueur) ne
-- limite pas de ce côté.
DROP PROCEDURE IF EXISTS sp_intervention_liste_periode $$
CREATE PROCEDURE sp_intervention_liste_periode(
    IN  p_date_debut VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_date_fin   VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_debut DATE DEFAULT '1000-01-01';
  DECLARE v_fin   DATE DEFAULT '9999-12-31';
  IF fn_critere(p_date_debut) IS NOT NULL THEN
    SET v_debut = fn_date(p_date_debut);
  END IF;
  IF fn_critere(p_date_fin) IS NOT NULL THEN
    SET v_fin = fn_date(p_date_fin);
  END IF;
  CALL priv_tmp_liste();
  INSERT INTO tmp_liste
    SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
      FROM intervention i
      JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
      JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
     WHERE i.date_interv BETWEEN v_debut AND v_fin
     ORDER BY i.date_interv, i.num_interv;
  SET p_resultat = 'tmp_liste';
END $$

-- Numéro et nom du client : les deux donnés, les deux doivent
-- correspondre ; un seul, lui seul ; aucun, toutes les interventions.
-- Avec le numéro, on part de ses contrats ; avec le nom seul, des clients
-- (quelques dizaines de milliers de noms courts, lus dans leur index).
DROP PROCEDURE IF EXISTS sp_intervention_liste_cl $$
CREATE PROCEDURE sp_intervention_liste_cl(
    IN  p_num_cl     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom_cl     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_cl);
  DECLARE v_motif VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT NULL;
  IF fn_critere(p_nom_cl) IS NOT NULL THEN
    SET v_motif = fn_motif(fn_critere(p_nom_cl));
  END IF;

  IF v_num IS NULL AND v_motif IS NULL THEN
    CALL sp_intervention_liste_tous(p_resultat);
  ELSE
    CALL priv_tmp_liste();
    IF v_num IS NOT NULL THEN
      INSERT INTO tmp_liste
        SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
          FROM contrat_resume r
          JOIN intervention i       ON i.num_contrat = r.num_contrat
          JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
         WHERE r.num_cl = v_num
           AND (v_motif IS NULL OR r.nom_cl LIKE v_motif ESCAPE '!')
         ORDER BY i.date_interv, i.num_interv;
    ELSE
      INSERT INTO tmp_liste
        SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
          FROM client cl
          JOIN contrat_resume r     ON r.num_cl = cl.num_cl
          JOIN intervention i       ON i.num_contrat = r.num_contrat
          JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
         WHERE cl.nom_cl LIKE v_motif ESCAPE '!'
         ORDER BY i.date_interv, i.num_interv;
    END IF;
    SET p_resultat = 'tmp_liste';
  END IF;
END $$

-- Même logique pour le conseiller (intervenant). Le nom est cherché dans
-- « Prénom Nom Prénom », qui contient « Prénom Nom » comme « Nom Prénom ».
DROP PROCEDURE IF EXISTS sp_intervention_liste_intervenant $$
CREATE PROCEDURE sp_intervention_liste_intervenant(
    IN  p_num_cons   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom_cons   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_cons);
  DECLARE v_motif VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT NULL;
  IF fn_critere(p_nom_cons) IS NOT NULL THEN
    SET v_motif = fn_motif(fn_critere(p_nom_cons));
  END IF;

  IF v_num IS NULL AND v_motif IS NULL THEN
    CALL sp_intervention_liste_tous(p_resultat);
  ELSE
    CALL priv_tmp_liste();
    IF v_num IS NOT NULL THEN
      INSERT INTO tmp_liste
        SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
          FROM conseiller co
          JOIN intervention i       ON i.num_cons = co.num_cons
          JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
          JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
         WHERE co.num_cons = v_num
           AND (v_motif IS NULL
                OR CONCAT_WS(' ', co.prenom_cons, co.nom_cons, co.prenom_cons) LIKE v_motif ESCAPE '!')
         ORDER BY i.date_interv, i.num_interv;
    ELSE
      INSERT INTO tmp_liste
        SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
          FROM conseiller co
          JOIN intervention i       ON i.num_cons = co.num_cons
          JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
          JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
         WHERE CONCAT_WS(' ', co.prenom_cons, co.nom_cons, co.prenom_cons) LIKE v_motif ESCAPE '!'
         ORDER BY i.date_interv, i.num_interv;
    END IF;
    SET p_resultat = 'tmp_liste';
  END IF;
END $$

-- ---------------------------------------------------------------------------
-- Fiche d'une intervention
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_num $$
CREATE PROCEDURE sp_intervention_num(
    IN  p_num_interv VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  DROP TEMPORARY TABLE IF EXISTS tmp_intervention;
  CREATE TEMPORARY TABLE tmp_intervention (
    num_interv  VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    date_interv DATE         NOT NULL,
    heure_arr   TIME         NULL,
    heure_dep   TIME         NULL,
    objet       VARCHAR(255) NOT NULL,
    num_contrat VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    num_cons    VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  IF v_num IS NOT NULL THEN
    INSERT INTO tmp_intervention
      SELECT num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, num_cons
        FROM intervention
       WHERE num_interv = v_num;
  END IF;
  SET p_resultat = 'tmp_intervention';
END $$

-- Adresse du site d'un contrat, en une ligne : « 12 rue des Lilas, 69003 Lyon ».
DROP PROCEDURE IF EXISTS sp_intervention_adsite $$
CREATE PROCEDURE sp_intervention_adsite(
    IN  p_num_contrat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat    VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  SET p_resultat = (
    SELECT CONCAT_WS(', ', NULLIF(s.adresse, ''), NULLIF(TRIM(CONCAT(s.cp, ' ', s.ville)), ''))
      FROM contrat c
      JOIN site s ON s.num_site = c.num_site
     WHERE c.num_contrat = fn_critere(p_num_contrat));
END $$

-- Client d'un contrat : « C0012 - Dupont Martine ».
DROP PROCEDURE IF EXISTS sp_intervention_cl $$
CREATE PROCEDURE sp_intervention_cl(
    IN  p_num_contrat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat    VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  SET p_resultat = (
    SELECT CONCAT(cl.num_cl, ' - ', cl.nom_cl)
      FROM contrat c
      JOIN client cl ON cl.num_cl = c.num_cl
     WHERE c.num_contrat = fn_critere(p_num_contrat));
END $$

-- Installateur d'un contrat : « INST03 - Thermo Services Rhône ».
DROP PROCEDURE IF EXISTS sp_intervention_installateur $$
CREATE PROCEDURE sp_intervention_installateur(
    IN  p_num_contrat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat    VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  SET p_resultat = (
    SELECT CONCAT(i.num_inst, ' - ', i.nom_inst)
      FROM contrat c
      JOIN installateur i ON i.num_inst = c.num_inst
     WHERE c.num_contrat = fn_critere(p_num_contrat));
END $$

-- Conseiller : « CONS04 - Hélène GARNIER ».
DROP PROCEDURE IF EXISTS sp_intervention_consinterv $$
CREATE PROCEDURE sp_intervention_consinterv(
    IN  p_num_cons MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  SET p_resultat = (
    SELECT CONCAT(num_cons, ' - ', CONCAT_WS(' ', NULLIF(prenom_cons, ''), UPPER(nom_cons)))
      FROM conseiller
     WHERE num_cons = fn_critere(p_num_cons));
END $$

-- ---------------------------------------------------------------------------
-- Facture d'une intervention et catalogue des prestations
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_facture $$
CREATE PROCEDURE sp_intervention_facture(
    IN  p_num_interv VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  DROP TEMPORARY TABLE IF EXISTS tmp_facture;
  CREATE TEMPORARY TABLE tmp_facture (
    `code`        VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `désignation` VARCHAR(100)  NOT NULL,
    `tarif`       DECIMAL(10,2) NOT NULL,
    `qté`         DECIMAL(10,2) NOT NULL,
    `type`        VARCHAR(10)   NOT NULL,
    `montant`     DECIMAL(12,2) NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  IF v_num IS NOT NULL THEN
    INSERT INTO tmp_facture
      SELECT lf.code_prest, p.libelle, p.tarif, lf.qte, p.unite, lf.montant
        FROM ligne_facture lf
        JOIN prestation p ON p.code_prest = lf.code_prest
       WHERE lf.num_interv = v_num
       ORDER BY lf.id;
  END IF;
  SET p_resultat = 'tmp_facture';
END $$

-- Catalogue : la colonne « type » porte le libellé de la prestation.
DROP PROCEDURE IF EXISTS sp_prestation_tous $$
CREATE PROCEDURE sp_prestation_tous(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DROP TEMPORARY TABLE IF EXISTS tmp_prestation;
  CREATE TEMPORARY TABLE tmp_prestation (
    `code`  VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `type`  VARCHAR(100)  NOT NULL,
    `tarif` DECIMAL(10,2) NOT NULL,
    `unité` VARCHAR(10)   NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  INSERT INTO tmp_prestation
    SELECT code_prest, libelle, tarif, unite
      FROM prestation
     ORDER BY code_prest;
  SET p_resultat = 'tmp_prestation';
END $$

-- Total de la facture, texte décimal à point et deux décimales (« 125.50 »),
-- « 0.00 » sans ligne, NULL pour une intervention inconnue.
DROP PROCEDURE IF EXISTS sp_montant_intervention $$
CREATE PROCEDURE sp_montant_intervention(
    IN  p_num_interv VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   DECIMAL(20,2))
  SQL SECURITY DEFINER
BEGIN
  -- Rendu en nombre : le client l'écrit avec les conventions de l'utilisateur.
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  IF EXISTS (SELECT 1 FROM intervention WHERE num_interv = v_num) THEN
    SET p_resultat = (SELECT IFNULL(SUM(montant), 0) FROM ligne_facture WHERE num_interv = v_num);
  ELSE
    SET p_resultat = NULL;
  END IF;
END $$

-- ---------------------------------------------------------------------------
-- Écritures (arguments reçus tels que saisis)
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_insert $$
CREATE PROCEDURE sp_intervention_insert(
    IN v_num_interv  MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_contrat MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cons    MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_date_interv VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_arr   VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_dep   VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_objet       MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE ct MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_contrat);
  DECLARE cs MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_cons);
  DECLARE d DATE;
  DECLARE ha, hd TIME;
  -- Deux postes peuvent enregistrer le même numéro au même moment : la clé
  -- primaire tranche, avec le même message que le contrôle préalable.
  DECLARE EXIT HANDLER FOR 1062
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro d''intervention existe déjà.';

  CALL priv_intervention_valider(n, ct, cs, v_date_interv, v_heure_arr, v_heure_dep, v_objet, d, ha, hd);
  IF EXISTS (SELECT 1 FROM intervention WHERE num_interv = n) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro d''intervention existe déjà.';
  END IF;
  INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, num_cons)
  VALUES (n, d, ha, hd, IFNULL(v_objet, ''), ct, cs);
END $$

DROP PROCEDURE IF EXISTS sp_intervention_update $$
CREATE PROCEDURE sp_intervention_update(
    IN v_num_interv  MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_contrat MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cons    MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_date_interv VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_arr   VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_dep   VARCHAR(255)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_objet       MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE ct MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_contrat);
  DECLARE cs MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_cons);
  DECLARE d DATE;
  DECLARE ha, hd TIME;
  DECLARE msg VARCHAR(128);

  IF NOT EXISTS (SELECT 1 FROM intervention WHERE num_interv = n) THEN
    SET msg = CONCAT('Intervention inconnue : « ', LEFT(IFNULL(n, ''), 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  CALL priv_intervention_valider(n, ct, cs, v_date_interv, v_heure_arr, v_heure_dep, v_objet, d, ha, hd);
  UPDATE intervention
     SET date_interv = d,
         heure_arr   = ha,
         heure_dep   = hd,
         objet       = IFNULL(v_objet, ''),
         num_contrat = ct,
         num_cons    = cs
   WHERE num_interv = n;
END $$

-- Supprime l'intervention avec ses lignes de facture.
DROP PROCEDURE IF EXISTS sp_intervention_delete $$
CREATE PROCEDURE sp_intervention_delete(
    IN v_num_interv VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE msg VARCHAR(128);
  IF NOT EXISTS (SELECT 1 FROM intervention WHERE num_interv = n) THEN
    SET msg = CONCAT('Intervention inconnue : « ', LEFT(IFNULL(n, ''), 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  DELETE FROM ligne_facture WHERE num_interv = n;
  DELETE FROM intervention WHERE num_interv = n;
END $$

-- Vide la facture (avant de la réécrire ligne à ligne). Sans effet, et sans
-- erreur, si l'intervention n'a pas de ligne.
DROP PROCEDURE IF EXISTS sp_intervention_facture_delete $$
CREATE PROCEDURE sp_intervention_facture_delete(
    IN v_num_interv VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DELETE FROM ligne_facture WHERE num_interv = TRIM(v_num_interv);
END $$

-- Ajoute une ligne de facture. Quantité : vide = 1, sinon nombre positif
-- avec « . » ou « , » et deux décimales au plus. Le montant est calculé ici
-- (tarif × quantité arrondi au centime), jamais reçu du poste.
DROP PROCEDURE IF EXISTS sp_intervention_facture_insert $$
CREATE PROCEDURE sp_intervention_facture_insert(
    IN v_num_interv VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_code_prest VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_qte        VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n     VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE code  VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_code_prest);
  DECLARE q_txt VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT IFNULL(TRIM(v_qte), '');
  DECLARE q     DECIMAL(10,2);
  DECLARE t     DECIMAL(10,2);
  DECLARE total DECIMAL(24,4);
  DECLARE msg   VARCHAR(128);

  IF NOT EXISTS (SELECT 1 FROM intervention WHERE num_interv = n) THEN
    SET msg = CONCAT('Intervention inconnue : « ', LEFT(IFNULL(n, ''), 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;

  IF IFNULL(code, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le code de prestation est obligatoire.';
  END IF;
  SET t = (SELECT tarif FROM prestation WHERE code_prest = code);
  IF t IS NULL THEN
    SET msg = CONCAT('Prestation inconnue : « ', LEFT(code, 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;

  IF q_txt = '' THEN
    SET q = 1;
  ELSEIF q_txt REGEXP '^([0-9]{1,8}([.,][0-9]{0,2})?|[.,][0-9]{1,2})$' THEN
    SET q = CAST(REPLACE(q_txt, ',', '.') AS DECIMAL(10,2));
  END IF;
  IF q IS NULL OR q <= 0 THEN
    SET msg = CONCAT('Quantité invalide : « ', LEFT(v_qte, 30), ' » (nombre positif, deux décimales au plus).');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;

  SET total = ROUND(t * q, 2);
  IF total >= 10000000000 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Montant de la ligne trop élevé.';
  END IF;
  INSERT INTO ligne_facture (num_interv, code_prest, qte, montant)
  VALUES (n, code, q, total);
END $$

DELIMITER ;
