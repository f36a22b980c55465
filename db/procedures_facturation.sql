-- GESTINTERV : procédures de la facturation (mentions légales, émission des
-- factures et des avoirs, règlements, listes des factures).
--
-- Chargé après procedures.sql et procedures_referentiel.sql, dont il reprend
-- les outils (fn_critere, fn_motif, fn_date, fn_champ, priv_refus_champ) et
-- les conventions. Rechargeable à volonté.
--
-- Émettre : la facture d'une intervention, ou un avoir sur une facture,
-- reçoit le numéro suivant de sa série et de son année (F2026-000123,
-- A2026-000004), pris sous le verrou de la ligne de numerotation dans la
-- transaction que le poste encadre : tous les contrôles passent avant, de
-- sorte qu'un refus ne prend aucun numéro, et une transaction annulée rend
-- le sien. Le document recopie ce qu'il facture (client, site, société,
-- lignes) puis reçoit ses totaux, qui le scellent : triggers.sql refuse
-- ensuite toute écriture sur lui, ses lignes, ses règlements, son numéro,
-- et sur les lignes et les données facturées de son intervention.
--
-- La TVA d'un document : par taux, la somme des montants hors taxes de ses
-- lignes, puis la TVA de cette somme arrondie une fois au centime (au plus
-- près, la moitié en s'éloignant de zéro), comme le calcule le poste.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';

DELIMITER $$

-- ---------------------------------------------------------------------------
-- Outils internes
-- ---------------------------------------------------------------------------

-- Un montant comme l'écrit un message : « 1 234,50 ».
DROP FUNCTION IF EXISTS fn_euros $$
CREATE FUNCTION fn_euros(p DECIMAL(16,2))
  RETURNS VARCHAR(40) CHARACTER SET utf8mb4
  DETERMINISTIC NO SQL
BEGIN
  RETURN REPLACE(REPLACE(FORMAT(p, 2, 'en_US'), ',', ' '), '.', ',');
END $$

-- Ce qui reste dû d'une facture : son total, moins ses avoirs et ses
-- règlements. Négatif : un trop-perçu à rembourser.
DROP FUNCTION IF EXISTS fn_reste_du $$
CREATE FUNCTION fn_reste_du(p_id INT UNSIGNED)
  RETURNS DECIMAL(16,2)
  READS SQL DATA
BEGIN
  RETURN (SELECT f.total_ttc
                 - IFNULL((SELECT SUM(a.total_ttc) FROM facture a WHERE a.id_facture = f.id), 0)
                 - IFNULL((SELECT SUM(p.montant) FROM paiement p WHERE p.id_facture = f.id), 0)
            FROM facture f WHERE f.id = p_id);
END $$

-- L'état d'une facture pour ses listes ; celui d'un avoir est « avoir ».
-- Une facture que ses avoirs et ses règlements soldent est payée.
DROP FUNCTION IF EXISTS fn_statut $$
CREATE FUNCTION fn_statut(
    p_nature   VARCHAR(10) CHARACTER SET utf8mb4,
    p_reste    DECIMAL(16,2),
    p_regle    DECIMAL(16,2),
    p_echeance DATE)
  RETURNS VARCHAR(30) CHARACTER SET utf8mb4
  NOT DETERMINISTIC NO SQL
BEGIN
  RETURN CASE
    WHEN p_nature = 'avoir' THEN 'avoir'
    WHEN p_reste <= 0 THEN 'payée'
    WHEN p_echeance < CURDATE() THEN 'en retard'
    WHEN p_regle > 0 THEN 'payée partiellement'
    ELSE 'à payer'
  END;
END $$

-- Le numéro suivant de la série p_serie (F ou A) pour l'année p_annee, pris
-- sous le verrou de la ligne du compteur : tenu jusqu'à la fin de la
-- transaction, il fait attendre toute autre émission de la série, qui prend
-- le numéro d'après. Sur une grappe, deux nœuds qui avancent le compteur en
-- même temps voient l'un des deux refusé à la validation (erreur 1213,
-- comme un interblocage) : le poste recommence la transaction, qui prend
-- alors le numéro suivant, sans trou. La ligne de l'année est créée par son
-- premier numéro ; deux premières émissions simultanées : la seconde attend
-- la première (clé unique), puis avance le compteur qu'elle a créé.
DROP PROCEDURE IF EXISTS priv_numero_suivant $$
CREATE PROCEDURE priv_numero_suivant(
    IN  p_serie  CHAR(1) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_annee  SMALLINT UNSIGNED,
    OUT p_numero VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n INT UNSIGNED DEFAULT NULL;
  DECLARE deja_creee BOOLEAN DEFAULT FALSE;
  DECLARE CONTINUE HANDLER FOR 1062 SET deja_creee = TRUE;
  SELECT dernier + 1 INTO n FROM numerotation WHERE serie = p_serie AND annee = p_annee FOR UPDATE;
  IF n IS NULL THEN
    INSERT INTO numerotation (serie, annee, dernier) VALUES (p_serie, p_annee, 1);
    IF deja_creee THEN
      SELECT dernier + 1 INTO n FROM numerotation WHERE serie = p_serie AND annee = p_annee FOR UPDATE;
    ELSE
      SET n = 1;
    END IF;
  END IF;
  IF n > 999999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'La numérotation de l''année est épuisée (999 999 documents).';
  END IF;
  IF n > 1 THEN
    UPDATE numerotation SET dernier = n WHERE serie = p_serie AND annee = p_annee;
  END IF;
  SET p_numero = CONCAT(p_serie, p_annee, '-', LPAD(n, 6, '0'));
END $$

-- Les mentions légales que toute facture porte : refusé en nommant celles
-- qui manquent. Rend la ligne de la société, verrouillée en partage : une
-- modification en cours est attendue, jamais à moitié recopiée.
DROP PROCEDURE IF EXISTS priv_mentions_completes $$
CREATE PROCEDURE priv_mentions_completes()
  SQL SECURITY DEFINER
BEGIN
  DECLARE manque VARCHAR(400) CHARACTER SET utf8mb4 DEFAULT NULL;
  DECLARE msg VARCHAR(500) CHARACTER SET utf8mb4;
  SELECT CONCAT_WS(', ',
           IF(raison_sociale = '', 'raison sociale', NULL),
           IF(forme_juridique = '', 'forme juridique', NULL),
           IF(adresse = '' OR cp = '' OR ville = '', 'adresse', NULL),
           IF(siret = '', 'SIRET', NULL),
           IF(rcs_ville = '', 'ville du RCS', NULL),
           IF(capital IS NULL, 'capital social', NULL),
           IF(tva_intracom = '', 'numéro de TVA intracommunautaire', NULL),
           IF(delai_paiement IS NULL, 'délai de paiement', NULL),
           IF(taux_penalites IS NULL, 'taux des pénalités de retard', NULL))
    INTO manque
    FROM societe WHERE id = 1 LOCK IN SHARE MODE;
  IF manque IS NULL OR manque <> '' THEN
    SET msg = CONCAT('Mentions légales manquantes : ', IFNULL(manque, 'toutes'),
                     '. Renseignez-les dans Factures > Mentions légales avant d''émettre une facture.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
END $$

-- Scelle le document p_id : ses totaux, calculés sur ses lignes. Après eux,
-- plus rien ne s'écrit sur lui.
DROP PROCEDURE IF EXISTS priv_document_sceller $$
CREATE PROCEDURE priv_document_sceller(IN p_id INT UNSIGNED)
  SQL SECURITY DEFINER
BEGIN
  DECLARE ht, tva DECIMAL(14,2);
  SELECT SUM(base), SUM(ROUND(base * taux_tva / 100, 2)) INTO ht, tva
    FROM (SELECT taux_tva, SUM(montant) AS base FROM facture_ligne WHERE id_facture = p_id GROUP BY taux_tva) AS t;
  UPDATE facture SET total_ht = ht, total_tva = tva, total_ttc = ht + tva WHERE id = p_id;
END $$

-- La facture de l'intervention n, émise le p_date. Le numéro est rendu dans
-- p_numero. (Le jeu d'exemple s'en sert pour des dates passées.)
DROP PROCEDURE IF EXISTS priv_facture_emettre $$
CREATE PROCEDURE priv_facture_emettre(
    IN  n        VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_date   DATE,
    OUT p_numero VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE deja VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  DECLARE nb INT;
  DECLARE nulle VARCHAR(130) CHARACTER SET utf8mb4;
  DECLARE msg VARCHAR(400) CHARACTER SET utf8mb4;
  DECLARE id_doc INT UNSIGNED;

  CALL priv_intervention_verrou(n, NULL);
  SET deja = fn_intervention_facturee(n);
  IF deja IS NOT NULL THEN
    SET msg = CONCAT('L''intervention n°', n, ' est déjà facturée (facture ', deja, ').');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  SELECT COUNT(*), MIN(IF(montant = 0, CONCAT(code_prest, ' – ', libelle), NULL))
    INTO nb, nulle FROM ligne_facture WHERE num_interv = n;
  IF nb = 0 THEN
    SET msg = CONCAT('L''intervention n°', n, ' n''a aucune ligne de facture : il n''y a rien à facturer.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  IF nulle IS NOT NULL THEN
    SET msg = CONCAT('La ligne « ', nulle, ' » est à 0,00 € : ôtez-la ou corrigez-la avant d''émettre la facture.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  CALL priv_mentions_completes();

  CALL priv_numero_suivant('F', YEAR(p_date), p_numero);
  INSERT INTO facture (numero, nature, id_facture, num_interv, date_emission, date_echeance, delai_paiement,
                       num_cl, client_nom, client_adresse, client_cp, client_ville, client_tva, client_siren,
                       site_adresse, site_cp, site_ville,
                       vendeur_raison, vendeur_forme, vendeur_adresse, vendeur_cp, vendeur_ville, vendeur_tel,
                       vendeur_siret, vendeur_rcs_ville, vendeur_capital, vendeur_tva, taux_penalites, indemnite)
    SELECT p_numero, 'facture', NULL, n, p_date, p_date + INTERVAL s.delai_paiement DAY, s.delai_paiement,
           c.num_cl, c.nom_cl, c.adresse, c.cp, c.ville, IFNULL(c.tva_intracom, ''), IFNULL(c.siren, ''),
           si.adresse, si.cp, si.ville,
           s.raison_sociale, s.forme_juridique, s.adresse, s.cp, s.ville, s.tel,
           s.siret, s.rcs_ville, s.capital, s.tva_intracom, s.taux_penalites, s.indemnite
      FROM intervention i
      JOIN contrat ct ON ct.num_contrat = i.num_contrat
      JOIN client c ON c.num_cl = ct.num_cl
      JOIN site si ON si.num_site = ct.num_site
      JOIN societe s ON s.id = 1
     WHERE i.num_interv = n;
  SET id_doc = LAST_INSERT_ID();
  INSERT INTO facture_ligne (id_facture, id_ligne_facturee, code_prest, libelle, unite, qte, tarif, taux_tva, montant)
    SELECT id_doc, NULL, code_prest, libelle, unite, qte, tarif, taux_tva, montant
      FROM ligne_facture WHERE num_interv = n ORDER BY id;
  CALL priv_document_sceller(id_doc);
END $$

-- La facture p_numero (pas un avoir), verrouillée : ses avoirs et ses
-- règlements s'écrivent l'un après l'autre. Rend son id.
DROP PROCEDURE IF EXISTS priv_facture_verrou $$
CREATE PROCEDURE priv_facture_verrou(
    IN  p_numero MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_id     INT UNSIGNED)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_numero);
  DECLARE nat VARCHAR(10);
  DECLARE msg VARCHAR(200) CHARACTER SET utf8mb4;
  SET p_id = NULL;
  SELECT id, nature INTO p_id, nat FROM facture WHERE numero = v FOR UPDATE;
  IF p_id IS NULL THEN
    SET msg = CONCAT('Facture inconnue : « ', LEFT(IFNULL(v, ''), 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  IF nat <> 'facture' THEN
    SET msg = CONCAT('« ', v, ' » est un avoir : avoirs et règlements se rapportent à une facture.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
END $$

-- Un avoir sur la facture p_facture, émis le p_date : sans p_ligne, tout ce
-- qui reste de la facture (l'avoir total, ou le solde après des avoirs
-- partiels) ; avec p_ligne (le numéro d'une de ses lignes, rendu par
-- sp_facture_lignes), la quantité p_qte de cette ligne, ou tout ce qui en
-- reste si p_qte est vide. Ce qui reste d'une ligne est sa quantité et son
-- montant moins ceux que ses avoirs ont repris : l'avoir du reste reprend
-- le montant restant tel quel, sans nouvel arrondi.
DROP PROCEDURE IF EXISTS priv_avoir_emettre $$
CREATE PROCEDURE priv_avoir_emettre(
    IN  p_facture MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_ligne   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_qte     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_date    DATE,
    OUT p_numero  VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE id_f, id_doc, id_l INT UNSIGNED;
  DECLARE l_txt VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(p_ligne, '')), 255);
  DECLARE q_txt VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(p_qte, '')), 255);
  DECLARE q, reste_q DECIMAL(10,2);
  DECLARE msg VARCHAR(300) CHARACTER SET utf8mb4;

  CALL priv_facture_verrou(p_facture, id_f);
  DROP TEMPORARY TABLE IF EXISTS tmp_reprise;
  CREATE TEMPORARY TABLE tmp_reprise (
    id_ligne INT UNSIGNED NOT NULL PRIMARY KEY,
    qte      DECIMAL(10,2) NOT NULL,
    montant  DECIMAL(12,2) NOT NULL
  ) ENGINE=MEMORY;
  -- Ce qui reste de chaque ligne de la facture.
  INSERT INTO tmp_reprise (id_ligne, qte, montant)
    SELECT l.id, l.qte - IFNULL(SUM(r.qte), 0), l.montant - IFNULL(SUM(r.montant), 0)
      FROM facture_ligne l LEFT JOIN facture_ligne r ON r.id_ligne_facturee = l.id
     WHERE l.id_facture = id_f
     GROUP BY l.id, l.qte, l.montant;
  DELETE FROM tmp_reprise WHERE qte <= 0;

  IF l_txt <> '' THEN
    IF l_txt REGEXP '^[0-9]{1,9}$' THEN
      SET id_l = CAST(l_txt AS UNSIGNED);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM facture_ligne WHERE id = id_l AND id_facture = id_f) THEN
      SET msg = CONCAT('La ligne « ', LEFT(l_txt, 20), ' » n''est pas une ligne de cette facture.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
    SET reste_q = (SELECT qte FROM tmp_reprise WHERE id_ligne = id_l);
    IF reste_q IS NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Cette ligne est déjà entièrement reprise par des avoirs.';
    END IF;
    IF q_txt = '' THEN
      SET q = reste_q;
    ELSEIF q_txt REGEXP '^([0-9]{1,8}([.,][0-9]{0,2})?|[.,][0-9]{1,2})$' THEN
      SET q = CAST(REPLACE(q_txt, ',', '.') AS DECIMAL(10,2));
    END IF;
    IF q IS NULL OR q <= 0 THEN
      SET msg = CONCAT('Quantité invalide : « ', LEFT(q_txt, 30), ' » (nombre positif, deux décimales au plus).');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
    IF q > reste_q THEN
      SET msg = CONCAT('L''avoir dépasse ce qui reste de la ligne sur la facture : ',
                       REPLACE(reste_q + 0, '.', ','), ' au plus.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
    DELETE FROM tmp_reprise WHERE id_ligne <> id_l;
    IF q < reste_q THEN
      UPDATE tmp_reprise r JOIN facture_ligne l ON l.id = r.id_ligne
         SET r.qte = q, r.montant = ROUND(l.tarif * q, 2);
    END IF;
  ELSEIF q_txt <> '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Une quantité se reprend sur une ligne : choisissez la ligne.';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM tmp_reprise) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Cette facture est déjà entièrement reprise par ses avoirs : il ne reste rien à reprendre.';
  END IF;

  CALL priv_numero_suivant('A', YEAR(p_date), p_numero);
  INSERT INTO facture (numero, nature, id_facture, num_interv, date_emission, date_echeance, delai_paiement,
                       num_cl, client_nom, client_adresse, client_cp, client_ville, client_tva, client_siren,
                       site_adresse, site_cp, site_ville,
                       vendeur_raison, vendeur_forme, vendeur_adresse, vendeur_cp, vendeur_ville, vendeur_tel,
                       vendeur_siret, vendeur_rcs_ville, vendeur_capital, vendeur_tva, taux_penalites, indemnite)
    SELECT p_numero, 'avoir', id, num_interv, p_date, p_date, 0,
           num_cl, client_nom, client_adresse, client_cp, client_ville, client_tva, client_siren,
           site_adresse, site_cp, site_ville,
           vendeur_raison, vendeur_forme, vendeur_adresse, vendeur_cp, vendeur_ville, vendeur_tel,
           vendeur_siret, vendeur_rcs_ville, vendeur_capital, vendeur_tva, taux_penalites, indemnite
      FROM facture WHERE id = id_f;
  SET id_doc = LAST_INSERT_ID();
  INSERT INTO facture_ligne (id_facture, id_ligne_facturee, code_prest, libelle, unite, qte, tarif, taux_tva, montant)
    SELECT id_doc, l.id, l.code_prest, l.libelle, l.unite, r.qte, l.tarif, l.taux_tva, r.montant
      FROM tmp_reprise r JOIN facture_ligne l ON l.id = r.id_ligne
     ORDER BY l.id;
  DROP TEMPORARY TABLE tmp_reprise;
  CALL priv_document_sceller(id_doc);
END $$

-- Un règlement de la facture p_facture. Refusé : daté dans le futur ou avant
-- la facture, nul, négatif ou au-delà du reste dû, d'un mode inconnu.
DROP PROCEDURE IF EXISTS priv_paiement_enregistrer $$
CREATE PROCEDURE priv_paiement_enregistrer(
    IN p_facture MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_date    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_montant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_mode    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_aujourd DATE)
  SQL SECURITY DEFINER
BEGIN
  DECLARE id_f INT UNSIGNED;
  DECLARE d, emise DATE;
  DECLARE m_txt VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
    DEFAULT REPLACE(LEFT(TRIM(IFNULL(p_montant, '')), 255), ' ', '');
  DECLARE mode_txt VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LEFT(TRIM(IFNULL(p_mode, '')), 255);
  DECLARE m, reste DECIMAL(16,2);
  DECLARE msg VARCHAR(300) CHARACTER SET utf8mb4;

  CALL priv_facture_verrou(p_facture, id_f);
  IF TRIM(IFNULL(p_date, '')) = '' THEN
    CALL priv_refus_champ('date_paiement', 'La date du règlement est obligatoire.');
  END IF;
  SET d = fn_date(p_date);
  IF d > p_aujourd THEN
    CALL priv_refus_champ('date_paiement', CONCAT('La date du règlement (', DATE_FORMAT(d, '%d/%m/%Y'),
                                                  ') est dans le futur.'));
  END IF;
  SELECT date_emission INTO emise FROM facture WHERE id = id_f;
  IF d < emise THEN
    CALL priv_refus_champ('date_paiement', CONCAT('La date du règlement (', DATE_FORMAT(d, '%d/%m/%Y'),
                                                  ') précède celle de la facture (', DATE_FORMAT(emise, '%d/%m/%Y'), ').'));
  END IF;
  IF m_txt REGEXP '^[0-9]{1,12}([.,][0-9]{0,2})?$' THEN
    SET m = CAST(REPLACE(m_txt, ',', '.') AS DECIMAL(16,2));
  END IF;
  IF m IS NULL OR m <= 0 THEN
    CALL priv_refus_champ('montant', CONCAT('Montant du règlement invalide : « ', LEFT(IFNULL(p_montant, ''), 30),
                                            ' » (un montant positif, deux décimales au plus).'));
  END IF;
  SET reste = fn_reste_du(id_f);
  IF m > reste THEN
    CALL priv_refus_champ('montant', CONCAT('Le règlement (', fn_euros(m), ' €) dépasse le reste dû de la facture (',
                                            fn_euros(GREATEST(reste, 0)), ' €).'));
  END IF;
  IF mode_txt NOT IN ('chèque', 'virement', 'espèces', 'carte') THEN
    CALL priv_refus_champ('mode', CONCAT('Mode de règlement inconnu : « ', LEFT(mode_txt, 30),
                                         ' » (chèque, virement, espèces ou carte).'));
  END IF;
  INSERT INTO paiement (id_facture, date_paiement, montant, mode) VALUES (id_f, d, m, mode_txt);
END $$

-- ---------------------------------------------------------------------------
-- Écritures
-- ---------------------------------------------------------------------------

-- Émet la facture de l'intervention p_num_interv, datée du jour ; son
-- numéro dans p_resultat.
DROP PROCEDURE IF EXISTS sp_facture_emettre $$
CREATE PROCEDURE sp_facture_emettre(
    IN  p_num_interv MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  DECLARE numero VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  IF n IS NULL OR CHAR_LENGTH(n) > 20 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Intervention inconnue.';
  END IF;
  CALL priv_facture_emettre(n, CURDATE(), numero);
  SET p_resultat = numero;
END $$

-- Émet un avoir, daté du jour, sur la facture p_facture (voir
-- priv_avoir_emettre) ; son numéro dans p_resultat.
DROP PROCEDURE IF EXISTS sp_avoir_emettre $$
CREATE PROCEDURE sp_avoir_emettre(
    IN  p_facture  MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_ligne    MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_qte      MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE numero VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  -- Sans ligne ni quantité, le poste envoie le marqueur « pas de critère ».
  CALL priv_avoir_emettre(p_facture, fn_critere(p_ligne), fn_critere(p_qte), CURDATE(), numero);
  SET p_resultat = numero;
END $$

-- p_date : aaaa-mm-jj ; p_montant : « 120,50 » ; p_mode : chèque, virement,
-- espèces ou carte.
DROP PROCEDURE IF EXISTS sp_paiement_enregistrer $$
CREATE PROCEDURE sp_paiement_enregistrer(
    IN p_facture MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_date    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_montant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_mode    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  CALL priv_paiement_enregistrer(p_facture, p_date, p_montant, p_mode, CURDATE());
END $$

-- ---------------------------------------------------------------------------
-- Lectures
-- ---------------------------------------------------------------------------

-- Le numéro de la facture de l'intervention, NULL si elle n'est pas
-- facturée : la fiche de l'intervention se fige alors.
DROP PROCEDURE IF EXISTS sp_intervention_facturee $$
CREATE PROCEDURE sp_intervention_facturee(
    IN  p_num_interv MEDIUMTEXT   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat   VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_num_interv);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SET p_resultat = IF(CHAR_LENGTH(v_num) <= 20, fn_intervention_facturee(v_num), NULL);
END $$

-- Factures et avoirs, les plus récents d'abord. Critères combinés : numéro
-- à l'identique, client (son numéro, ou « contient » sur le nom facturé),
-- période d'émission (du, au : aaaa-mm-jj), état (à payer, payée
-- partiellement, payée, en retard, avoir).
DROP PROCEDURE IF EXISTS sp_facture_liste $$
CREATE PROCEDURE sp_facture_liste(
    IN  p_numero   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_client   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_du       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_au       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_statut   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_num    VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_numero);
  DECLARE v_cl     VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_critere(p_client);
  DECLARE v_motif  VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(v_cl);
  DECLARE v_statut VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_critere(p_statut);
  DECLARE v_du, v_au DATE;
  DECLARE msg VARCHAR(200) CHARACTER SET utf8mb4;
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  IF fn_critere(p_du) IS NOT NULL THEN SET v_du = fn_date(p_du); END IF;
  IF fn_critere(p_au) IS NOT NULL THEN SET v_au = fn_date(p_au); END IF;
  IF v_statut IS NOT NULL AND v_statut NOT IN ('à payer', 'payée partiellement', 'payée', 'en retard', 'avoir') THEN
    SET msg = CONCAT('État inconnu : « ', LEFT(v_statut, 30), ' ».');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
  DROP TEMPORARY TABLE IF EXISTS tmp_facture_liste;
  CREATE TEMPORARY TABLE tmp_facture_liste (
    `numéro`   VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `date`     DATE          NOT NULL,
    `échéance` DATE          NOT NULL,
    `client`   VARCHAR(100)  NOT NULL,
    `TTC`      DECIMAL(14,2) NOT NULL,
    `réglé`    DECIMAL(16,2) NOT NULL,
    `reste dû` DECIMAL(16,2) NOT NULL,
    `état`     VARCHAR(30)   NOT NULL,
    `corrige`  VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  INSERT INTO tmp_facture_liste
    SELECT numero, date_emission, date_echeance, client_nom, total_ttc, regle, reste,
           fn_statut(nature, reste, regle, date_echeance), corrige
      FROM (SELECT f.*,
                   IF(f.nature = 'facture', IFNULL((SELECT SUM(p.montant) FROM paiement p WHERE p.id_facture = f.id), 0), 0) AS regle,
                   IF(f.nature = 'facture', fn_reste_du(f.id), 0) AS reste,
                   IFNULL((SELECT o.numero FROM facture o WHERE o.id = f.id_facture), '') AS corrige
              FROM facture f
             WHERE f.total_ttc IS NOT NULL
               AND (v_num IS NULL OR f.numero = v_num)
               AND (v_cl IS NULL OR f.num_cl = v_cl OR fn_sans_ligature(f.client_nom) LIKE v_motif ESCAPE '!')
               AND (v_du IS NULL OR f.date_emission >= v_du)
               AND (v_au IS NULL OR f.date_emission <= v_au)) AS d
     WHERE v_statut IS NULL OR fn_statut(nature, reste, regle, date_echeance) = v_statut
     ORDER BY date_emission DESC, numero DESC;
  SET p_resultat = 'tmp_facture_liste';
END $$

-- Les factures en retard, pour les relances : les plus anciennes échéances
-- d'abord, avec de quoi joindre le client.
DROP PROCEDURE IF EXISTS sp_facture_retards $$
CREATE PROCEDURE sp_facture_retards(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  DROP TEMPORARY TABLE IF EXISTS tmp_facture_retards;
  CREATE TEMPORARY TABLE tmp_facture_retards (
    `numéro`   VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `date`     DATE          NOT NULL,
    `échéance` DATE          NOT NULL,
    `jours de retard` INT    NOT NULL,
    `client`   VARCHAR(100)  NOT NULL,
    `téléphone` VARCHAR(20)  NOT NULL,
    `courriel` VARCHAR(120)  NOT NULL,
    `reste dû` DECIMAL(16,2) NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  INSERT INTO tmp_facture_retards
    SELECT f.numero, f.date_emission, f.date_echeance, DATEDIFF(CURDATE(), f.date_echeance), f.client_nom,
           IFNULL(c.tel, ''), IFNULL(c.email, ''), fn_reste_du(f.id)
      FROM facture f LEFT JOIN client c ON c.num_cl = f.num_cl
     WHERE f.nature = 'facture' AND f.date_echeance < CURDATE() AND f.total_ttc IS NOT NULL
       AND fn_reste_du(f.id) > 0
     ORDER BY f.date_echeance, f.numero;
  SET p_resultat = 'tmp_facture_retards';
END $$

-- Un document émis, tel qu'il a été émis : une ligne ou aucune.
DROP PROCEDURE IF EXISTS sp_facture_num $$
CREATE PROCEDURE sp_facture_num(
    IN  p_numero   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  DROP TEMPORARY TABLE IF EXISTS tmp_facture_fiche;
  CREATE TEMPORARY TABLE tmp_facture_fiche ENGINE=MyISAM
    SELECT f.numero, f.nature, IFNULL(o.numero, '') AS facture_corrigee, f.num_interv,
           f.date_emission, f.date_echeance, f.delai_paiement,
           f.num_cl, f.client_nom, f.client_adresse, f.client_cp, f.client_ville, f.client_tva, f.client_siren,
           f.site_adresse, f.site_cp, f.site_ville,
           f.vendeur_raison, f.vendeur_forme, f.vendeur_adresse, f.vendeur_cp, f.vendeur_ville, f.vendeur_tel,
           f.vendeur_siret, f.vendeur_rcs_ville, f.vendeur_capital, f.vendeur_tva, f.taux_penalites, f.indemnite,
           f.total_ht, f.total_tva, f.total_ttc,
           IF(f.nature = 'facture', IFNULL((SELECT SUM(p.montant) FROM paiement p WHERE p.id_facture = f.id), 0), 0) AS regle,
           IF(f.nature = 'facture', fn_reste_du(f.id), 0) AS reste_du
      FROM facture f LEFT JOIN facture o ON o.id = f.id_facture
     WHERE f.numero = fn_critere(p_numero) AND f.total_ttc IS NOT NULL;
  SET p_resultat = 'tmp_facture_fiche';
END $$

-- Les lignes d'un document émis, dans leur ordre ; pour une facture, ce qui
-- reste de chacune à reprendre par un avoir.
DROP PROCEDURE IF EXISTS sp_facture_lignes $$
CREATE PROCEDURE sp_facture_lignes(
    IN  p_numero   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  DROP TEMPORARY TABLE IF EXISTS tmp_facture_lignes;
  CREATE TEMPORARY TABLE tmp_facture_lignes (
    `ligne`       INT UNSIGNED  NOT NULL,
    `code`        VARCHAR(20)   CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    `désignation` VARCHAR(100)  NOT NULL,
    `unité`       VARCHAR(10)   NOT NULL,
    `qté`         DECIMAL(10,2) NOT NULL,
    `tarif`       DECIMAL(10,2) NOT NULL,
    `tva`         DECIMAL(5,2)  NOT NULL,
    `montant`     DECIMAL(12,2) NOT NULL,
    `à reprendre` DECIMAL(10,2) NOT NULL
  ) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
  INSERT INTO tmp_facture_lignes
    SELECT l.id, l.code_prest, l.libelle, l.unite, l.qte, l.tarif, l.taux_tva, l.montant,
           IF(f.nature = 'facture', l.qte - IFNULL((SELECT SUM(r.qte) FROM facture_ligne r WHERE r.id_ligne_facturee = l.id), 0), 0)
      FROM facture f JOIN facture_ligne l ON l.id_facture = f.id
     WHERE f.numero = fn_critere(p_numero) AND f.total_ttc IS NOT NULL
     ORDER BY l.id;
  SET p_resultat = 'tmp_facture_lignes';
END $$

DROP PROCEDURE IF EXISTS sp_facture_paiements $$
CREATE PROCEDURE sp_facture_paiements(
    IN  p_numero   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  DROP TEMPORARY TABLE IF EXISTS tmp_facture_paiements;
  CREATE TEMPORARY TABLE tmp_facture_paiements ENGINE=MyISAM
    SELECT p.date_paiement AS `date`, p.montant AS `montant`, CAST(p.mode AS CHAR(10)) AS `mode`
      FROM facture f JOIN paiement p ON p.id_facture = f.id
     WHERE f.numero = fn_critere(p_numero)
     ORDER BY p.date_paiement, p.id;
  SET p_resultat = 'tmp_facture_paiements';
END $$

-- Le journal des ventes d'une période (du, au : aaaa-mm-jj) : une ligne par
-- document et par taux, base et TVA du taux, avec les totaux du document et
-- ce qui a été réglé de la facture. Les avoirs viennent en négatif, comme
-- le comptable les passe.
DROP PROCEDURE IF EXISTS sp_facture_journal $$
CREATE PROCEDURE sp_facture_journal(
    IN  p_du       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_au       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_du DATE DEFAULT fn_date(p_du);
  DECLARE v_au DATE DEFAULT fn_date(p_au);
  CALL priv_garde();
  CALL priv_exiger_role('facturation');
  DROP TEMPORARY TABLE IF EXISTS tmp_facture_journal;
  CREATE TEMPORARY TABLE tmp_facture_journal ENGINE=MyISAM
    SELECT f.numero, f.date_emission, f.client_nom, t.taux_tva,
           IF(f.nature = 'avoir', -1, 1) * t.base AS base,
           IF(f.nature = 'avoir', -1, 1) * ROUND(t.base * t.taux_tva / 100, 2) AS tva,
           IF(f.nature = 'avoir', -1, 1) * f.total_ht AS total_ht,
           IF(f.nature = 'avoir', -1, 1) * f.total_ttc AS total_ttc,
           IF(f.nature = 'facture', IFNULL((SELECT SUM(p.montant) FROM paiement p WHERE p.id_facture = f.id), 0), 0) AS regle
      FROM facture f
      JOIN (SELECT id_facture, taux_tva, SUM(montant) AS base FROM facture_ligne GROUP BY id_facture, taux_tva) AS t
        ON t.id_facture = f.id
     WHERE f.date_emission BETWEEN v_du AND v_au AND f.total_ttc IS NOT NULL
     ORDER BY f.date_emission, f.numero, t.taux_tva DESC;
  SET p_resultat = 'tmp_facture_journal';
END $$

-- ---------------------------------------------------------------------------
-- Mentions légales de la société
-- ---------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS sp_societe_lire $$
CREATE PROCEDURE sp_societe_lire(
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  DROP TEMPORARY TABLE IF EXISTS tmp_societe;
  CREATE TEMPORARY TABLE tmp_societe ENGINE=MyISAM
    -- Les nombres restent des nombres (NULL : pas encore saisi) : le poste les écrit à sa façon.
    SELECT raison_sociale, forme_juridique, adresse, cp, ville, tel, siret, rcs_ville,
           capital, tva_intracom, delai_paiement, taux_penalites, indemnite,
           -- Les noms des jours, séparés par des virgules (« samedi,dimanche ») ; vide : aucun.
           CAST(jours_fermes AS CHAR) AS jours_fermes, version
      FROM societe WHERE id = 1;
  SET p_resultat = 'tmp_societe';
END $$

-- Un nombre décimal saisi (point ou virgule, p_decimales au plus) pour le
-- champ p_cle, ou NULL s'il est vide ; refusé sur son champ sinon.
DROP FUNCTION IF EXISTS fn_decimal_champ $$
CREATE FUNCTION fn_decimal_champ(
    p           MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    p_cle       VARCHAR(64) CHARACTER SET utf8mb4,
    p_libelle   VARCHAR(60) CHARACTER SET utf8mb4,
    p_entiers   INT,
    p_decimales INT)
  RETURNS DECIMAL(16,2)
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
    DEFAULT REPLACE(REPLACE(LEFT(TRIM(IFNULL(p, '')), 255), ' ', ''), _utf8mb4 X'C2A0', '');
  IF v = '' THEN
    RETURN NULL;
  END IF;
  IF v NOT REGEXP CONCAT('^[0-9]{1,', p_entiers, '}([.,][0-9]{0,', p_decimales, '})?$') THEN
    CALL priv_refus_champ(p_cle, CONCAT('Le champ « ', p_libelle, ' » attend un nombre positif, ',
                                        p_decimales, ' décimales au plus.'));
  END IF;
  RETURN CAST(REPLACE(v, ',', '.') AS DECIMAL(16,2));
END $$

-- Les jours de fermeture saisis : des noms de jours (lundi … dimanche)
-- séparés par des virgules, vide pour aucun ; refusés sur leur champ pour
-- un nom inconnu ou un bureau fermé tous les jours.
DROP FUNCTION IF EXISTS fn_jours_fermes_champ $$
CREATE FUNCTION fn_jours_fermes_champ(p MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  DETERMINISTIC NO SQL
BEGIN
  DECLARE semaine VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
    DEFAULT 'lundi,mardi,mercredi,jeudi,vendredi,samedi,dimanche';
  DECLARE reste MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT LOWER(REPLACE(TRIM(IFNULL(p, '')), ' ', ''));
  DECLARE jour MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  DECLARE jours VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT '';
  WHILE reste <> '' DO
    SET jour = SUBSTRING_INDEX(reste, ',', 1),
        reste = IF(LOCATE(',', reste) > 0, SUBSTRING(reste, LOCATE(',', reste) + 1), '');
    IF FIND_IN_SET(jour, semaine) = 0 OR jour = '' THEN
      CALL priv_refus_champ('jours_fermes', CONCAT('Jour de fermeture inconnu : « ', LEFT(jour, 30),
                                                   ' » (attendu lundi, mardi, … dimanche).'));
    END IF;
    IF FIND_IN_SET(jour, jours) = 0 THEN
      SET jours = IF(jours = '', jour, CONCAT(jours, ',', jour));
    END IF;
  END WHILE;
  IF CHAR_LENGTH(jours) = CHAR_LENGTH(semaine) THEN
    CALL priv_refus_champ('jours_fermes', 'Le bureau ne peut pas être fermé tous les jours de la semaine.');
  END IF;
  RETURN jours;
END $$

-- Les mentions et les jours de fermeture, saisis tels quels ; v_version :
-- celle lue. Un champ peut rester vide (l'émission le réclamera), mais ce
-- qui est saisi doit être valable.
DROP PROCEDURE IF EXISTS sp_societe_update $$
CREATE PROCEDURE sp_societe_update(
    IN v_raison   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_forme    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_adresse  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_cp       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tel      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_siret    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_rcs      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_capital  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_tva      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_delai    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_penalite MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_fermes   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE rai VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_raison, 'raison_sociale', 'raison sociale', 100, FALSE);
  DECLARE frm VARCHAR(40)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_forme, 'forme_juridique', 'forme juridique', 40, FALSE);
  DECLARE adr VARCHAR(120) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_adresse, 'adresse', 'adresse', 120, FALSE);
  DECLARE cpo VARCHAR(10)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_cp(v_cp);
  DECLARE vil VARCHAR(80)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_ville, 'ville', 'ville', 80, FALSE);
  DECLARE tlf VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_tel(v_tel);
  DECLARE srt VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT REPLACE(fn_champ(v_siret, 'siret', 'SIRET', 20, FALSE), ' ', '');
  DECLARE rcs VARCHAR(80)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_champ(v_rcs, 'rcs_ville', 'ville du RCS', 80, FALSE);
  DECLARE cap DECIMAL(16,2) DEFAULT fn_decimal_champ(v_capital, 'capital', 'capital social', 12, 2);
  DECLARE tva VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT UPPER(REPLACE(fn_champ(v_tva, 'tva_intracom', 'numéro de TVA intracommunautaire', 20, FALSE), ' ', ''));
  DECLARE dla DECIMAL(16,2) DEFAULT fn_decimal_champ(v_delai, 'delai_paiement', 'délai de paiement', 3, 0);
  DECLARE pen DECIMAL(16,2) DEFAULT fn_decimal_champ(v_penalite, 'taux_penalites', 'taux des pénalités de retard', 2, 2);
  DECLARE fer VARCHAR(60)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_jours_fermes_champ(v_fermes);
  DECLARE version_actuelle INT UNSIGNED DEFAULT NULL;
  CALL priv_garde();
  CALL priv_exiger_role('responsable');
  IF srt <> '' AND srt NOT REGEXP '^[0-9]{14}$' THEN
    CALL priv_refus_champ('siret', 'SIRET invalide : 14 chiffres.');
  END IF;
  IF tva <> '' AND tva NOT REGEXP '^[A-Z]{2}[0-9A-Z]{2,13}$' THEN
    CALL priv_refus_champ('tva_intracom', 'Numéro de TVA intracommunautaire invalide (par exemple FR32123456789).');
  END IF;
  IF dla > 60 THEN
    CALL priv_refus_champ('delai_paiement', 'Le délai de paiement ne dépasse pas 60 jours après l''émission.');
  END IF;
  SELECT version INTO version_actuelle FROM societe WHERE id = 1 FOR UPDATE;
  CALL priv_version_lue(version_actuelle, v_version, 'La fiche des mentions légales', TRUE);
  UPDATE societe
     SET raison_sociale = rai, forme_juridique = frm, adresse = adr, cp = cpo, ville = vil, tel = tlf,
         siret = srt, rcs_ville = rcs, capital = cap, tva_intracom = tva, delai_paiement = dla,
         taux_penalites = pen, jours_fermes = fer, version = version + 1
   WHERE id = 1;
END $$

DELIMITER ;
