-- GESTINTERV : procédures stockées appelées par l'application.
--
-- À charger avec le client en ligne de commande `mariadb`, connecté en
-- utf8mb4 (--default-character-set=utf8mb4) sur la base déjà sélectionnée,
-- après schema.sql. Rechargeable à volonté.
--
-- Le compte de l'application n'a que EXECUTE : tout accès aux tables passe
-- par ces routines (SQL SECURITY DEFINER), qui s'exécutent avec les droits
-- d'un compte propre, sans connexion possible, limité aux données de la base
-- (scripts/db-load le crée et le met en définisseur de chaque routine).
-- Chaque procédure appelable commence par priv_garde() : la session ne peut
-- rien changer à ce qu'elle lit ou contrôle.
--
-- Convention d'appel :
--  * une procédure qui renvoie des lignes les envoie elle-même, en
--    résultat de l'appel, déjà dans l'ordre d'affichage (les listes
--    d'interventions : le client les lit à mesure qu'elles arrivent), ou
--    remplit une table temporaire de session au nom fixe et met son nom
--    dans le dernier paramètre OUT p_resultat ; le client lit alors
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

-- Les ligatures écrites en deux lettres (« boeuf » trouve « Bœuf », et
-- l'inverse) : la collation les égale dans « = » mais pas dans LIKE, qui
-- compare caractère par caractère. Appliquée au nom cherché comme au motif.
DROP FUNCTION IF EXISTS fn_sans_ligature $$
CREATE FUNCTION fn_sans_ligature(p VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  RETURNS VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT p;
  SET v = REPLACE(REPLACE(v, _utf8mb4'œ' COLLATE utf8mb4_bin, 'oe'), _utf8mb4'Œ' COLLATE utf8mb4_bin, 'OE');
  SET v = REPLACE(REPLACE(v, _utf8mb4'æ' COLLATE utf8mb4_bin, 'ae'), _utf8mb4'Æ' COLLATE utf8mb4_bin, 'AE');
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
  DECLARE v VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_sans_ligature(p);
  RETURN CONCAT('%', REPLACE(REPLACE(REPLACE(v, '!', '!!'), '%', '!%'), '_', '!_'), '%');
END $$

-- Vrai si le texte porte un caractère de contrôle : ceux de l'ASCII et
-- leurs équivalents Unicode (contrôles C1, caractères de mise en forme
-- invisibles comme U+202E qui retourne l'affichage d'un nom, séparateurs de
-- ligne et de paragraphe). Le client les ôte ou les cache : un nom qui en
-- porte ne se lit ni ne se retrouve tel qu'il a été saisi.
DROP FUNCTION IF EXISTS fn_controle $$
CREATE FUNCTION fn_controle(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS BOOLEAN
  DETERMINISTIC NO SQL
BEGIN
  RETURN p REGEXP '[\\p{Cc}\\p{Cf}\\p{Zl}\\p{Zp}]';
END $$

-- Date reçue aaaa-mm-jj, la même quel que soit le réglage régional du poste
-- (jj/mm/aaaa reste lu, tel que l'envoyaient les postes de la version
-- précédente). Contrôle strict : STR_TO_DATE accepte « 31/02/2015 » ou une
-- année sur deux chiffres, d'où le calcul à la main et la vérification de
-- l'aller-retour.
DROP FUNCTION IF EXISTS fn_date $$
CREATE FUNCTION fn_date(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS DATE
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(p);
  DECLARE d DATE DEFAULT NULL;
  DECLARE j, m, a INT;
  DECLARE msg VARCHAR(128);
  IF v REGEXP '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
    SET a = CAST(SUBSTRING(v, 1, 4) AS UNSIGNED),
        m = CAST(SUBSTRING(v, 6, 2) AS UNSIGNED),
        j = CAST(SUBSTRING(v, 9, 2) AS UNSIGNED);
  ELSEIF v REGEXP '^[0-9]{2}/[0-9]{2}/[0-9]{4}$' THEN
    SET j = CAST(SUBSTRING(v, 1, 2) AS UNSIGNED),
        m = CAST(SUBSTRING(v, 4, 2) AS UNSIGNED),
        a = CAST(SUBSTRING(v, 7, 4) AS UNSIGNED);
  END IF;
  IF a >= 1000 AND m BETWEEN 1 AND 12 AND j >= 1 THEN
    SET d = MAKEDATE(a, 1) + INTERVAL (m - 1) MONTH;
    IF j <= DAY(LAST_DAY(d)) THEN
      SET d = d + INTERVAL (j - 1) DAY;
    ELSE
      SET d = NULL;
    END IF;
  END IF;
  IF d IS NULL OR (DATE_FORMAT(d, '%Y-%m-%d') <> v AND DATE_FORMAT(d, '%d/%m/%Y') <> v) THEN
    SET msg = CONCAT('Date invalide : « ', LEFT(IFNULL(p, ''), 30), ' » (format attendu aaaa-mm-jj).');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  RETURN d;
END $$

-- Heure saisie hh:mm:ss ou hh:mm, de 00:00 à 23:59:59. Vide ou NULL : pas
-- d'heure (NULL).
DROP FUNCTION IF EXISTS fn_heure $$
CREATE FUNCTION fn_heure(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS TIME
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(p);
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

-- Une table temporaire de session porte le nom d'une table de la base la
-- masque, y compris dans ces procédures : une session qui renommerait une
-- table de résultat en « prestation » fixerait elle-même les tarifs lus.
-- Chaque procédure appelable commence donc par supprimer ces homonymes
-- (DROP TEMPORARY ne touche jamais une table de la base) et par rétablir
-- les contrôles que la session aurait pu couper.
DROP PROCEDURE IF EXISTS priv_garde $$
CREATE PROCEDURE priv_garde()
  SQL SECURITY DEFINER
BEGIN
  DROP TEMPORARY TABLE IF EXISTS client, installateur, conseiller, site, contrat, prestation,
    intervention, ligne_facture, ligne_facture_retiree, contrat_resume, taux_tva, taux_tva_valeur,
    version_schema, compte, historique, refus, societe, numerotation, facture, facture_ligne, paiement,
    resume_activite, resume_ca, resume_retard;
  SET SESSION foreign_key_checks = 1, unique_checks = 1, check_constraint_checks = 1;
  -- Seul un chargement en masse, qui refait les résumés à sa fin, les laisse
  -- en plan (voir procedures_planning.sql).
  SET @chargement_en_masse = NULL;
END $$

-- Le compte qui appelle, sans son hôte : USER() et non CURRENT_USER(), qui
-- dans une routine SQL SECURITY DEFINER est son définisseur. Les noms de
-- compte n'ont pas d'arobase (priv_compte_nom_valide) : tout ce qui précède
-- la dernière est le nom.
DROP FUNCTION IF EXISTS fn_appelant $$
CREATE FUNCTION fn_appelant()
  RETURNS VARCHAR(80) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  NOT DETERMINISTIC NO SQL
BEGIN
  RETURN LEFT(USER(), CHAR_LENGTH(USER()) - CHAR_LENGTH(SUBSTRING_INDEX(USER(), '@', -1)) - 1);
END $$

-- Rang d'un rôle : chacun a tous les droits de ceux d'avant.
DROP FUNCTION IF EXISTS fn_rang_role $$
CREATE FUNCTION fn_rang_role(p_role VARCHAR(20))
  RETURNS INT
  DETERMINISTIC NO SQL
BEGIN
  RETURN FIELD(p_role, 'saisie', 'facturation', 'responsable', 'administrateur');
END $$

-- Rôle minimal que demande une procédure appelable : elle l'annonce par
-- CALL priv_exiger_role('saisie' | 'facturation' | 'responsable' |
-- 'administrateur') juste après priv_garde(). scripts/db-load lit cet appel
-- dans chaque procédure pour donner EXECUTE au rôle du serveur de ce nom
-- (les rôles supérieurs l'héritent) ; ici, le rôle inscrit dans compte est
-- relu, au cas où les droits du serveur et la table divergeraient (un compte
-- désactivé dont une session est restée ouverte, un droit donné à la main).
-- Le refus est noté dans refus, table hors transaction : il y reste quand
-- l'appelant annule sa transaction.
DROP PROCEDURE IF EXISTS priv_exiger_role $$
CREATE PROCEDURE priv_exiger_role(p_role VARCHAR(20))
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_rang INT DEFAULT 0;
  IF p_role IS NULL OR fn_rang_role(p_role) = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Rôle inconnu dans une procédure de la base.';
  END IF;
  SET v_rang = IFNULL((SELECT fn_rang_role(role) FROM compte WHERE nom = fn_appelant() AND actif = 1), 0);
  IF v_rang < fn_rang_role(p_role) THEN
    INSERT INTO refus (compte, role_exige) VALUES (fn_appelant(), p_role);
    SIGNAL SQLSTATE '45000'
      SET MESSAGE_TEXT = 'Opération refusée : votre rôle ne le permet pas. Demandez-la à un responsable.';
  END IF;
END $$

-- Le rôle de la personne connectée, pour que le poste montre ce qu'elle peut
-- faire (le serveur, lui, refuse le reste de toute façon).
DROP PROCEDURE IF EXISTS sp_mon_role $$
CREATE PROCEDURE sp_mon_role(OUT p_resultat VARCHAR(20))
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SELECT role INTO p_resultat FROM compte WHERE nom = fn_appelant() AND actif = 1;
END $$

-- Une valeur d'un champ dans l'historique, telle qu'on la lit : « — » pour
-- un champ vide (NULL) ou absent.
DROP FUNCTION IF EXISTS fn_valeur_historique $$
CREATE FUNCTION fn_valeur_historique(p_valeurs LONGTEXT, p_champ VARCHAR(64))
  RETURNS MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v LONGTEXT DEFAULT JSON_EXTRACT(p_valeurs, CONCAT('$."', p_champ, '"'));
  IF v IS NULL OR JSON_TYPE(v) = 'NULL' THEN
    RETURN '—';
  END IF;
  RETURN JSON_UNQUOTE(v);
END $$

-- L'historique d'une fiche, du plus récent au plus ancien : tmp_historique
-- (quand, compte, genre, champs : « champ : ancien → nouveau », un par ligne).
-- v_table : le nom de la table de la fiche ; v_cle : sa clé telle que
-- l'historique l'écrit (les colonnes de la clé primaire jointes par « | »).
DROP PROCEDURE IF EXISTS sp_historique $$
CREATE PROCEDURE sp_historique(
    IN  v_table    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_cle      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(64))
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_historique;
  CREATE TEMPORARY TABLE tmp_historique (
    quand  DATETIME    NOT NULL,
    compte VARCHAR(80) NOT NULL,
    genre  VARCHAR(20) NOT NULL,
    champs MEDIUMTEXT  NOT NULL
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  -- Une intervention montre aussi ce qui a changé ses lignes et sa facture,
  -- chaque écriture précédée de la fiche qu'elle a touchée.
  INSERT INTO tmp_historique (quand, compte, genre, champs)
  SELECT h.quand, h.compte, h.genre,
         CONCAT(CASE h.table_nom
                  WHEN v_table THEN ''
                  WHEN 'ligne_facture' THEN 'ligne de facture\n'
                  WHEN 'facture' THEN 'facture émise\n'
                  ELSE CONCAT(h.table_nom, '\n')
                END,
                IFNULL((SELECT GROUP_CONCAT(CONCAT(k.cle, ' : ', fn_valeur_historique(h.ancien, k.cle), ' → ',
                                                   fn_valeur_historique(h.nouveau, k.cle))
                                            ORDER BY k.cle SEPARATOR '\n')
                          FROM JSON_TABLE(JSON_KEYS(IFNULL(h.nouveau, h.ancien)), '$[*]'
                                          COLUMNS (cle VARCHAR(64) PATH '$')) k), ''))
    FROM historique h
   -- Deux branches exclusives, et non IF() : le serveur écarte celle que la
   -- table exclut et lit l'index de l'autre, quand IF() lirait tout l'historique.
   WHERE (v_table = 'intervention' AND h.num_interv = v_cle)
      OR (v_table <> 'intervention' AND h.table_nom = v_table AND h.cle = v_cle)
   ORDER BY h.id DESC;
  SET p_resultat = 'tmp_historique';
END $$

-- Nom affiché (« Prénom NOM ») de chaque conseiller pour les listes :
-- tmp_nom_conseiller, recréée à chaque appel, en mémoire avec index de
-- hachage : quelques centaines de lignes copiées une fois, au lieu d'une
-- lecture InnoDB par intervention listée.
--
-- Les listes envoient leurs lignes elles-mêmes, en résultat de l'appel
-- (un SELECT final), dans l'ordre d'affichage : le client les lit à mesure
-- qu'elles arrivent et montre la première page sans attendre la dernière
-- ligne. Une liste longue (toutes, une longue période, un nom très
-- répandu) parcourt l'index des dates : ses lignes sortent déjà triées,
-- sans tri ni table de résultat à écrire. Une liste courte part de son
-- critère (numéro, contrat, client, conseiller) et trie ses quelques
-- lignes.
--
-- Les requêtes des listes imposent leur ordre de jointure (STRAIGHT_JOIN) :
-- l'optimiseur ne sait estimer ni un LIKE « contient » ni une table
-- temporaire, et le bon ordre est connu d'avance.
-- Les noms des conseillers tels que les listes les montrent, le temps
-- d'une liste. (priv_tmp_liste, son ancien nom, est ôté des bases mises à
-- jour.)
DROP PROCEDURE IF EXISTS priv_tmp_liste $$
DROP PROCEDURE IF EXISTS priv_tmp_nom_conseiller $$
CREATE PROCEDURE priv_tmp_nom_conseiller()
  SQL SECURITY DEFINER
BEGIN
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

-- Contrats ou conseillers retenus par un nom, pour le filtre d'une liste.
DROP PROCEDURE IF EXISTS priv_tmp_choix $$
CREATE PROCEDURE priv_tmp_choix()
  SQL SECURITY DEFINER
BEGIN
  DROP TEMPORARY TABLE IF EXISTS tmp_choix;
  CREATE TEMPORARY TABLE tmp_choix (
    num VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    PRIMARY KEY (num) USING HASH
  ) ENGINE=MEMORY;
END $$

-- Contrôles communs à la création et à la modification d'une intervention.
-- Rend les valeurs converties ; lève une erreur en français sinon.
DROP PROCEDURE IF EXISTS priv_intervention_valider $$
CREATE PROCEDURE priv_intervention_valider(
    IN  v_num_interv  MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_num_contrat MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_num_cons    MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_date_interv MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_heure_arr   MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_heure_dep   MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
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
  IF fn_controle(v_num_interv) THEN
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

-- Un conseiller retiré ne prend plus de nouvelle intervention.
DROP PROCEDURE IF EXISTS priv_conseiller_en_activite $$
CREATE PROCEDURE priv_conseiller_en_activite(
    IN p_num_cons VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE msg VARCHAR(128);
  IF EXISTS (SELECT 1 FROM conseiller WHERE num_cons = p_num_cons AND retire) THEN
    SET msg = CONCAT('Le conseiller « ', p_num_cons, ' » est retiré : choisissez-en un autre.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
END $$

-- La date p_date donnée à l'intervention p_num (nouvelle ou non) : refusée
-- sur son champ, en nommant le jour, quand le bureau est fermé ce jour-là
-- (ses réglages, societe.jours_fermes). Une intervention qui garde sa date
-- n'est pas contrôlée : celle d'un jour fermé depuis reste modifiable.
DROP PROCEDURE IF EXISTS priv_jour_ouvert $$
CREATE PROCEDURE priv_jour_ouvert(
    IN p_num  VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_date DATE)
  SQL SECURITY DEFINER
BEGIN
  DECLARE jour VARCHAR(8) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
    DEFAULT ELT(WEEKDAY(p_date) + 1, 'lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche');
  IF NOT EXISTS (SELECT 1 FROM intervention WHERE num_interv = p_num AND date_interv = p_date)
     AND EXISTS (SELECT 1 FROM societe WHERE id = 1 AND FIND_IN_SET(jour, jours_fermes)) THEN
    CALL priv_refus_champ('date_interv', CONCAT('Le bureau est fermé le ', jour, ' : choisissez un autre jour.'));
  END IF;
END $$

-- ---------------------------------------------------------------------------
-- Listes d'interventions : les lignes en résultat de l'appel (colonnes
-- num_interv, date_interv, num_contrat, ville, num_cl, nom_cl, num_cons,
-- nom_cons), triées par date puis numéro ; p_resultat reste NULL.
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_liste_tous $$
CREATE PROCEDURE sp_intervention_liste_tous(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  CALL priv_tmp_nom_conseiller();
  SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
    FROM intervention i FORCE INDEX (ix_interv_date)
    JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
    JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
   ORDER BY i.date_interv, i.num_interv;
  SET p_resultat = NULL;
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
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  CALL priv_tmp_nom_conseiller();
  -- Sans numéro, la comparaison avec NULL ne retient rien : le résultat
  -- est vide mais il est là.
  SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
    FROM intervention i
    JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
    JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
   WHERE i.num_interv = v_num;
  SET p_resultat = NULL;
END $$

DROP PROCEDURE IF EXISTS sp_intervention_liste_contratsite $$
CREATE PROCEDURE sp_intervention_liste_contratsite(
    IN  p_num_contrat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat    VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_contrat);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF v_num IS NULL THEN
    CALL sp_intervention_liste_tous(p_resultat);
  ELSE
    CALL priv_tmp_nom_conseiller();
    SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
      FROM intervention i FORCE INDEX (ix_interv_contrat)
      JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
      JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
     WHERE i.num_contrat = v_num
     ORDER BY i.date_interv, i.num_interv;
    SET p_resultat = NULL;
  END IF;
END $$

-- Période inclusive des deux jours ; une borne absente (marqueur) ne
-- limite pas de ce côté.
DROP PROCEDURE IF EXISTS sp_intervention_liste_periode $$
CREATE PROCEDURE sp_intervention_liste_periode(
    IN  p_date_debut MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_date_fin   MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_debut DATE DEFAULT '1000-01-01';
  DECLARE v_fin   DATE DEFAULT '9999-12-31';
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF fn_critere(p_date_debut) IS NOT NULL THEN
    SET v_debut = fn_date(p_date_debut);
  END IF;
  IF fn_critere(p_date_fin) IS NOT NULL THEN
    SET v_fin = fn_date(p_date_fin);
  END IF;
  CALL priv_tmp_nom_conseiller();
  SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
    FROM intervention i FORCE INDEX (ix_interv_date)
    JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
    JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
   WHERE i.date_interv BETWEEN v_debut AND v_fin
   ORDER BY i.date_interv, i.num_interv;
  SET p_resultat = NULL;
END $$

-- Numéro et nom du client : les deux donnés, les deux doivent
-- correspondre ; un seul, lui seul ; aucun, toutes les interventions.
-- Avec le numéro, on part de ses contrats. Avec le nom seul, les contrats
-- des clients retenus (quelques dizaines de milliers de noms courts, lus
-- dans leur index) vont dans tmp_choix ; s'ils sont nombreux (plus de 2 %
-- des contrats : un nom d'une lettre, un nom très répandu), la liste suit
-- l'index des dates et ne garde que leurs interventions, la première page
-- sort aussitôt ; sinon elle part de ces contrats et trie ses lignes.
DROP PROCEDURE IF EXISTS sp_intervention_liste_cl $$
CREATE PROCEDURE sp_intervention_liste_cl(
    IN  p_num_cl     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_nom_cl     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num   VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_cl);
  DECLARE v_motif VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT NULL;
  DECLARE v_choisis INT DEFAULT 0;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF fn_critere(p_nom_cl) IS NOT NULL THEN
    SET v_motif = fn_motif(fn_critere(p_nom_cl));
  END IF;

  IF v_num IS NULL AND v_motif IS NULL THEN
    CALL sp_intervention_liste_tous(p_resultat);
  ELSEIF v_num IS NOT NULL THEN
    CALL priv_tmp_nom_conseiller();
    SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
      FROM contrat_resume r
      JOIN intervention i       ON i.num_contrat = r.num_contrat
      JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
     WHERE r.num_cl = v_num
       AND (v_motif IS NULL OR fn_sans_ligature(r.nom_cl) LIKE v_motif ESCAPE '!')
     ORDER BY i.date_interv, i.num_interv;
    SET p_resultat = NULL;
  ELSE
    CALL priv_tmp_nom_conseiller();
    CALL priv_tmp_choix();
    INSERT INTO tmp_choix (num)
      SELECT STRAIGHT_JOIN r.num_contrat
        FROM client cl
        JOIN contrat_resume r ON r.num_cl = cl.num_cl
       WHERE cl.nom_cl_recherche LIKE v_motif ESCAPE '!';
    SET v_choisis = ROW_COUNT();
    IF v_choisis * 50 > (SELECT COUNT(*) FROM contrat_resume) THEN
      SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
        FROM intervention i FORCE INDEX (ix_interv_date)
        JOIN tmp_choix c          ON c.num = i.num_contrat
        JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
        JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
       ORDER BY i.date_interv, i.num_interv;
    ELSE
      SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
        FROM tmp_choix c
        JOIN intervention i       ON i.num_contrat = c.num
        JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
        JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
       ORDER BY i.date_interv, i.num_interv;
    END IF;
    SET p_resultat = NULL;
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
  DECLARE v_choisis INT DEFAULT 0;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF fn_critere(p_nom_cons) IS NOT NULL THEN
    SET v_motif = fn_motif(fn_critere(p_nom_cons));
  END IF;

  IF v_num IS NULL AND v_motif IS NULL THEN
    CALL sp_intervention_liste_tous(p_resultat);
  ELSE
    CALL priv_tmp_nom_conseiller();
    CALL priv_tmp_choix();
    INSERT INTO tmp_choix (num)
      SELECT co.num_cons
        FROM conseiller co
       WHERE (v_num IS NULL OR co.num_cons = v_num)
         AND (v_motif IS NULL
              OR fn_sans_ligature(CONCAT_WS(' ', co.prenom_cons, co.nom_cons, co.prenom_cons)) LIKE v_motif ESCAPE '!');
    SET v_choisis = ROW_COUNT();
    -- Plus de 2 % des conseillers : l'index des dates ; sinon l'index des
    -- conseillers, puis un tri.
    IF v_choisis * 50 > (SELECT COUNT(*) FROM conseiller) THEN
      SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
        FROM intervention i FORCE INDEX (ix_interv_date)
        JOIN tmp_choix c          ON c.num = i.num_cons
        JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
        JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
       ORDER BY i.date_interv, i.num_interv;
    ELSE
      SELECT STRAIGHT_JOIN i.num_interv, i.date_interv, i.num_contrat, r.ville, r.num_cl, r.nom_cl, i.num_cons, n.nom_cons
        FROM tmp_choix c
        JOIN intervention i       ON i.num_cons = c.num
        JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
        JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
       ORDER BY i.date_interv, i.num_interv;
    END IF;
    SET p_resultat = NULL;
  END IF;
END $$

-- ---------------------------------------------------------------------------
-- Fiche d'une intervention
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_num $$
CREATE PROCEDURE sp_intervention_num(
    IN  p_num_interv MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_intervention;
  CREATE TEMPORARY TABLE tmp_intervention (
    num_interv  VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    date_interv DATE         NOT NULL,
    heure_arr   TIME         NULL,
    heure_dep   TIME         NULL,
    objet       VARCHAR(255) NOT NULL,
    num_contrat VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    num_cons    VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    -- La version lue : l'enregistrement la rend au serveur, qui refuse si
    -- un autre poste a enregistré entre-temps.
    version     INT UNSIGNED NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  IF v_num IS NOT NULL THEN
    INSERT INTO tmp_intervention
      SELECT num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, num_cons, version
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
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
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
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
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
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SET p_resultat = (
    SELECT CONCAT(i.num_inst, ' - ', i.nom_inst)
      FROM contrat c
      JOIN installateur i ON i.num_inst = c.num_inst
     WHERE c.num_contrat = fn_critere(p_num_contrat));
END $$

-- Conseiller : « CONS04 - Hélène GARNIER », suivi de « (retiré) » pour un
-- conseiller qui ne prend plus de nouvelle intervention.
DROP PROCEDURE IF EXISTS sp_intervention_consinterv $$
CREATE PROCEDURE sp_intervention_consinterv(
    IN  p_num_cons MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SET p_resultat = (
    SELECT CONCAT(num_cons, ' - ', CONCAT_WS(' ', NULLIF(prenom_cons, ''), UPPER(nom_cons)),
                  IF(retire, ' (retiré)', ''))
      FROM conseiller
     WHERE num_cons = fn_critere(p_num_cons));
END $$

-- ---------------------------------------------------------------------------
-- Facture d'une intervention et catalogue des prestations
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_intervention_facture $$
CREATE PROCEDURE sp_intervention_facture(
    IN  p_num_interv MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_facture;
  -- La ligne telle qu'elle a été facturée (libellé, tarif, unité de ce
  -- jour-là), et son numéro : le poste le rend pour la garder telle quelle
  -- quand il réécrit la facture.
  CREATE TEMPORARY TABLE tmp_facture (
    `code`        VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `désignation` VARCHAR(100)  NOT NULL,
    `tarif`       DECIMAL(10,2) NOT NULL,
    `qté`         DECIMAL(10,2) NOT NULL,
    `type`        VARCHAR(10)   NOT NULL,
    `montant`     DECIMAL(12,2) NOT NULL,
    `tva`         DECIMAL(5,2)  NOT NULL,
    `ligne`       INT UNSIGNED  NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  IF v_num IS NOT NULL THEN
    INSERT INTO tmp_facture
      SELECT code_prest, libelle, tarif, qte, unite, montant, taux_tva, id
        FROM ligne_facture
       WHERE num_interv = v_num
       ORDER BY id;
  END IF;
  SET p_resultat = 'tmp_facture';
END $$

-- Le taux de TVA (en %) du code p_code à la date p_date : la valeur la plus
-- récente qui s'applique à cette date ; NULL si aucune.
DROP FUNCTION IF EXISTS fn_taux_tva $$
CREATE FUNCTION fn_taux_tva(
    p_code VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    p_date DATE)
  RETURNS DECIMAL(5,2)
  READS SQL DATA
BEGIN
  RETURN (SELECT taux FROM taux_tva_valeur
           WHERE code = p_code AND depuis <= p_date
           ORDER BY depuis DESC LIMIT 1);
END $$

-- Catalogue de la saisie : les prestations proposées, sans les retirées.
-- La colonne « type » porte le libellé de la prestation ; « tva », le taux
-- du jour (la ligne enregistrée prend celui de la date de l'intervention).
DROP PROCEDURE IF EXISTS sp_prestation_tous $$
CREATE PROCEDURE sp_prestation_tous(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_prestation;
  CREATE TEMPORARY TABLE tmp_prestation (
    `code`  VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `type`  VARCHAR(100)  NOT NULL,
    `tarif` DECIMAL(10,2) NOT NULL,
    `unité` VARCHAR(10)   NOT NULL,
    `tva`   DECIMAL(5,2)  NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  INSERT INTO tmp_prestation
    SELECT code_prest, libelle, tarif, unite, fn_taux_tva(code_tva, CURDATE())
      FROM prestation
     WHERE NOT retire
     ORDER BY code_prest;
  SET p_resultat = 'tmp_prestation';
END $$

-- Total hors taxes de la facture, texte décimal à point et deux décimales
-- (« 125.50 »), « 0.00 » sans ligne, NULL pour une intervention inconnue.
DROP PROCEDURE IF EXISTS sp_montant_intervention $$
CREATE PROCEDURE sp_montant_intervention(
    IN  p_num_interv MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   DECIMAL(20,2))
  SQL SECURITY DEFINER
BEGIN
  -- Rendu en nombre : le client l'écrit avec les conventions de l'utilisateur.
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF EXISTS (SELECT 1 FROM intervention WHERE num_interv = v_num) THEN
    SET p_resultat = (SELECT IFNULL(SUM(montant), 0) FROM ligne_facture WHERE num_interv = v_num);
  ELSE
    SET p_resultat = NULL;
  END IF;
END $$

-- ---------------------------------------------------------------------------
-- Écritures (arguments reçus tels que saisis)
--
-- Verrous : toute écriture sur une intervention commence par verrouiller sa
-- ligne (SELECT … FOR UPDATE), avant de lire ou d'écrire quoi que ce soit
-- d'autre. Deux postes qui enregistrent la même intervention prennent ainsi
-- leurs verrous dans le même ordre : le second attend le premier au lieu de
-- former avec lui un interblocage.
--
-- Versions : la modification et la suppression reçoivent la version lue à
-- l'ouverture de la fiche ; sous le verrou, une autre version veut dire
-- qu'un autre poste a enregistré entre-temps : rien n'est écrit.
-- ---------------------------------------------------------------------------

-- Verrouille l'intervention et contrôle la version attendue (NULL : pas de
-- contrôle, pour les lignes de facture, écrites après la modification dans
-- la même transaction). Les refus portent un numéro d'erreur propre, que le
-- poste reconnaît : 45001 modifiée, 45002 supprimée depuis l'ouverture.
DROP PROCEDURE IF EXISTS priv_intervention_verrou $$
CREATE PROCEDURE priv_intervention_verrou(
    IN n         VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_attendu MEDIUMTEXT  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_actuelle INT UNSIGNED DEFAULT NULL;
  DECLARE msg VARCHAR(200);
  SELECT version INTO v_actuelle FROM intervention WHERE num_interv = n FOR UPDATE;
  IF v_actuelle IS NULL THEN
    IF v_attendu IS NULL THEN
      SET msg = CONCAT('Intervention inconnue : « ', LEFT(IFNULL(n, ''), 30), ' ».');
    ELSE
      SET msg = CONCAT('L''intervention n°', n, ' a été supprimée par un autre poste depuis son ouverture.');
    END IF;
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg, MYSQL_ERRNO = 45002;
  END IF;
  IF v_attendu IS NOT NULL AND NOT TRIM(v_attendu) REGEXP '^[0-9]{1,10}$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Version de la fiche manquante ou invalide : rouvrez la fiche.';
  END IF;
  IF v_attendu IS NOT NULL AND CAST(TRIM(v_attendu) AS UNSIGNED) <> v_actuelle THEN
    SET msg = CONCAT('L''intervention n°', n, ' a été modifiée par un autre poste depuis son ouverture.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg, MYSQL_ERRNO = 45001;
  END IF;
END $$

-- Nouvelle intervention, en version 1.
DROP PROCEDURE IF EXISTS sp_intervention_insert $$
CREATE PROCEDURE sp_intervention_insert(
    IN v_num_interv  MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_contrat MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cons    MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_date_interv MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_arr   MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_dep   MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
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
  CALL priv_garde();
  CALL priv_exiger_role('saisie');

  CALL priv_intervention_valider(n, ct, cs, v_date_interv, v_heure_arr, v_heure_dep, v_objet, d, ha, hd);
  CALL priv_jour_ouvert(n, d);
  CALL priv_conseiller_en_activite(cs);
  IF EXISTS (SELECT 1 FROM intervention WHERE num_interv = n) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le numéro d''intervention existe déjà.';
  END IF;
  INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, num_cons, version)
  VALUES (n, d, ha, hd, IFNULL(v_objet, ''), ct, cs, 1);
END $$

-- v_version : la version lue à l'ouverture de la fiche (sp_intervention_num).
DROP PROCEDURE IF EXISTS sp_intervention_update $$
CREATE PROCEDURE sp_intervention_update(
    IN v_num_interv  MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_contrat MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_num_cons    MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_date_interv MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_arr   MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_dep   MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_objet       MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN v_version     MEDIUMTEXT    CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE ct MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_contrat);
  DECLARE cs MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_cons);
  DECLARE d DATE;
  DECLARE ha, hd TIME;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');

  IF CHAR_LENGTH(n) > 20 OR n IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Intervention inconnue.';
  END IF;
  CALL priv_intervention_verrou(n, IFNULL(v_version, ''));
  CALL priv_intervention_valider(n, ct, cs, v_date_interv, v_heure_arr, v_heure_dep, v_objet, d, ha, hd);
  CALL priv_jour_ouvert(n, d);
  -- Une intervention garde son conseiller, même retiré depuis ; elle n'en
  -- prend pas un nouveau qui l'est.
  IF NOT EXISTS (SELECT 1 FROM intervention WHERE num_interv = n AND num_cons = cs) THEN
    CALL priv_conseiller_en_activite(cs);
  END IF;
  UPDATE intervention
     SET date_interv = d,
         heure_arr   = ha,
         heure_dep   = hd,
         objet       = IFNULL(v_objet, ''),
         num_contrat = ct,
         num_cons    = cs,
         version     = version + 1
   WHERE num_interv = n;
END $$

-- Supprime l'intervention avec ses lignes de facture, si elle est encore à
-- la version lue (v_version).
DROP PROCEDURE IF EXISTS sp_intervention_delete $$
CREATE PROCEDURE sp_intervention_delete(
    IN v_num_interv MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  IF CHAR_LENGTH(n) > 20 OR n IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Intervention inconnue.';
  END IF;
  CALL priv_intervention_verrou(n, IFNULL(v_version, ''));
  CALL priv_refus_facturee(n);
  DELETE FROM ligne_facture_retiree WHERE num_interv = n;
  DELETE FROM ligne_facture WHERE num_interv = n;
  DELETE FROM intervention WHERE num_interv = n;
END $$

-- Vide la facture (avant de la réécrire ligne à ligne). Sans effet, et sans
-- erreur, si l'intervention n'a pas de ligne. Les lignes ôtées sont gardées
-- jusqu'à la réécriture suivante : sp_intervention_facture_insert y reprend
-- celles que le poste réécrit avec leur numéro.
DROP PROCEDURE IF EXISTS sp_intervention_facture_delete $$
CREATE PROCEDURE sp_intervention_facture_delete(
    IN v_num_interv MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE lue INT;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF CHAR_LENGTH(n) <= 20 THEN
    -- L'intervention d'abord, comme toute écriture (voir plus haut).
    SELECT COUNT(*) INTO lue FROM intervention WHERE num_interv = n FOR UPDATE;
    -- Une facture émise garde ses lignes : rien n'est ôté.
    CALL priv_refus_facturee(n);
    -- Les lignes ôtées, gardées le temps de réécrire la facture, sous le
    -- numéro de l'intervention : ce que la réécriture précédente de cette
    -- intervention a laissé ne sert plus. Rien d'une autre intervention
    -- n'est touché.
    DELETE FROM ligne_facture_retiree WHERE num_interv = n;
    INSERT INTO ligne_facture_retiree (id, num_interv, code_prest, libelle, tarif, unite, qte, montant, taux_tva)
      SELECT id, num_interv, code_prest, libelle, tarif, unite, qte, montant, taux_tva
        FROM ligne_facture
       WHERE num_interv = n;
    DELETE FROM ligne_facture WHERE num_interv = n;
  END IF;
END $$

-- Ajoute une ligne de facture. Quantité : vide = 1, sinon nombre positif
-- avec « . » ou « , » et deux décimales au plus. Le montant est calculé ici
-- (tarif × quantité arrondi au centime), jamais reçu du poste, hors taxes.
-- Le taux de TVA est celui de la prestation à la date de l'intervention.
--
-- Une ligne déjà facturée (v_ligne : son numéro, rendu par
-- sp_intervention_facture) garde le libellé, le tarif, l'unité et le taux de sa
-- saisie, et son montant tant que sa quantité ne change pas : modifier une
-- intervention ne refait pas ses prix. Une ligne nouvelle (v_ligne vide, ou
-- le numéro d'aucune ligne que la réécriture en cours a ôtée de cette
-- intervention) prend le tarif du jour d'une prestation encore au catalogue.
DROP PROCEDURE IF EXISTS sp_intervention_facture_insert $$
CREATE PROCEDURE sp_intervention_facture_insert(
    IN v_num_interv MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_code_prest MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_qte        MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ligne      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE code  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_code_prest);
  DECLARE q_txt MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT IFNULL(TRIM(v_qte), '');
  DECLARE l_txt MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT IFNULL(TRIM(v_ligne), '');
  DECLARE id_l  INT UNSIGNED DEFAULT NULL;
  DECLARE q     DECIMAL(10,2);
  DECLARE t     DECIMAL(10,2);
  DECLARE lib   VARCHAR(100);
  DECLARE u     VARCHAR(10);
  DECLARE tva   DECIMAL(5,2);
  DECLARE code_t VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  DECLARE le    DATE;
  DECLARE ret   BOOLEAN;
  DECLARE old_q DECIMAL(10,2);
  DECLARE old_m DECIMAL(12,2);
  DECLARE total DECIMAL(24,4);
  DECLARE msg   VARCHAR(200);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');

  IF CHAR_LENGTH(n) > 20 OR n IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Intervention inconnue.';
  END IF;
  CALL priv_intervention_verrou(n, NULL);
  CALL priv_refus_facturee(n);

  IF IFNULL(code, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Le code de prestation est obligatoire.';
  END IF;

  -- La prestation du catalogue, sous un verrou partagé : supprimée par un
  -- autre poste dont l'enregistrement est en cours, elle est attendue, puis
  -- dite inconnue, au lieu d'être refusée par la clé étrangère de la ligne.
  SELECT p.tarif, p.libelle, p.unite, p.retire, p.code_tva INTO t, lib, u, ret, code_t
    FROM prestation p WHERE p.code_prest = code LOCK IN SHARE MODE;
  IF t IS NULL THEN
    SET msg = CONCAT('Prestation inconnue : « ', LEFT(code, 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  -- Une ligne déjà facturée de cette intervention, de cette prestation,
  -- que sp_intervention_facture_delete a ôtée pour la réécriture en cours,
  -- telle qu'elle a été facturée ; sinon une ligne nouvelle, au tarif du
  -- jour d'une prestation encore proposée.
  IF l_txt REGEXP '^[0-9]{1,9}$' THEN
    SELECT id, libelle, tarif, unite, qte, montant, taux_tva INTO id_l, lib, t, u, old_q, old_m, tva
      FROM ligne_facture_retiree
     WHERE num_interv = n AND id = CAST(l_txt AS UNSIGNED) AND code_prest = code;
  END IF;
  IF id_l IS NULL AND ret THEN
    SET msg = CONCAT('La prestation « ', LEFT(code, 30), ' » est retirée du catalogue.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  IF id_l IS NULL THEN
    SELECT date_interv INTO le FROM intervention WHERE num_interv = n;
    SET tva = fn_taux_tva(code_t, le);
    IF tva IS NULL THEN
      SET msg = CONCAT('Aucun taux de TVA « ', code_t, ' » ne s''applique au ', DATE_FORMAT(le, '%d/%m/%Y'),
                       ' (prestation « ', LEFT(code, 30), ' »).');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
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

  IF id_l IS NOT NULL THEN
    DELETE FROM ligne_facture_retiree WHERE num_interv = n AND id = id_l;
    SET total = IF(q = old_q, old_m, ROUND(t * q, 2));
  ELSE
    SET total = ROUND(t * q, 2);
  END IF;

  IF total >= 10000000000 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Montant de la ligne trop élevé.';
  END IF;
  INSERT INTO ligne_facture (id, num_interv, code_prest, libelle, tarif, unite, qte, montant, taux_tva)
  VALUES (id_l, n, code, lib, t, u, q, total, tva);
END $$

DELIMITER ;
