-- GESTINTERV : visites d'entretien à planifier, planning des interventions,
-- tableau de bord.
--
-- Chargé après procedures.sql et procedures_referentiel.sql, dont il
-- reprend les conventions (voir l'en-tête de procedures.sql) et les
-- fonctions (fn_critere, fn_motif, fn_date, fn_heure, priv_garde,
-- priv_intervention_verrou, priv_tmp_nom_conseiller).

DELIMITER $$

-- ---------------------------------------------------------------------------
-- Visites d'entretien
-- ---------------------------------------------------------------------------

-- L'échéance de la prochaine visite d'entretien d'un contrat : p_periode
-- mois après sa dernière visite (p_derniere), ou après son début s'il n'en a
-- jamais eu. Un mois sans ce jour-là donne son dernier jour (DATE_ADD : le
-- 31/01 plus un mois est le 28 ou le 29/02). NULL quand rien n'est dû : pas
-- de période, contrat terminé avant p_aujourdhui, ou qui finit avant
-- l'échéance. Le poste applique la même règle (visite_entretien.h).
DROP FUNCTION IF EXISTS fn_prochaine_visite $$
CREATE FUNCTION fn_prochaine_visite(
    p_debut      DATE,
    p_fin        DATE,
    p_periode    INT,
    p_derniere   DATE,
    p_aujourdhui DATE)
  RETURNS DATE
  DETERMINISTIC NO SQL
BEGIN
  DECLARE echeance DATE;
  IF p_periode IS NULL OR p_periode <= 0 OR p_fin < p_aujourdhui THEN
    RETURN NULL;
  END IF;
  SET echeance = DATE_ADD(IFNULL(p_derniere, p_debut), INTERVAL p_periode MONTH);
  IF echeance > p_fin THEN
    RETURN NULL;
  END IF;
  RETURN echeance;
END $$

-- La dernière visite d'entretien du contrat p et l'échéance de la suivante,
-- lues dans ses interventions : une ou deux lectures d'index.
DROP PROCEDURE IF EXISTS priv_resume_visite $$
CREATE PROCEDURE priv_resume_visite(IN p VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE derniere DATE;
  DECLARE typ VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  DECLARE debut, fin DATE;
  DECLARE periode INT;
  SELECT type_entretien, date_debut, date_fin, periode_entretien INTO typ, debut, fin, periode
    FROM contrat WHERE num_contrat = p;
  IF typ = '' THEN
    SELECT MAX(date_interv) INTO derniere FROM intervention WHERE num_contrat = p;
  ELSE
    SELECT MAX(date_interv) INTO derniere FROM intervention WHERE num_contrat = p AND objet = typ;
  END IF;
  -- Aucun jour ne précède celui-là : la fin du contrat n'est comparée qu'à
  -- l'échéance ; la liste compare la fin au jour où elle est lue.
  UPDATE contrat_resume
     SET derniere_visite = derniere,
         echeance_visite = fn_prochaine_visite(debut, fin, periode, derniere, '1000-01-01')
   WHERE num_contrat = p;
END $$

-- Une intervention du p_date ajoutée au contrat p : elle devient sa
-- dernière visite si elle la fait et qu'elle est la plus récente. Le plus
-- grand des deux, écrit sur la ligne verrouillée du résumé : deux postes qui
-- ajoutent en même temps une intervention au même contrat ne peuvent pas
-- garder la plus ancienne, ce que ferait une relecture des interventions
-- dans l'instantané de chacun.
DROP PROCEDURE IF EXISTS priv_resume_visite_ajout $$
CREATE PROCEDURE priv_resume_visite_ajout(
    IN p       VARCHAR(20)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_date  DATE,
    IN p_objet VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER
BEGIN
  UPDATE contrat_resume r
    JOIN contrat c ON c.num_contrat = r.num_contrat
     SET r.derniere_visite = GREATEST(IFNULL(r.derniere_visite, p_date), p_date),
         r.echeance_visite = fn_prochaine_visite(c.date_debut, c.date_fin, c.periode_entretien,
                                                 GREATEST(IFNULL(r.derniere_visite, p_date), p_date), '1000-01-01')
   WHERE r.num_contrat = p AND (c.type_entretien = '' OR c.type_entretien = p_objet);
END $$

-- Les contrats dont la visite d'entretien est due au plus tard le
-- p_horizon (aaaa-mm-jj, aujourd'hui ou après), en retard compris, triés par
-- échéance. Critères (vides : aucun) : nom de l'installateur, ville du site,
-- nom du client, qui les contiennent. Pour chaque contrat : la dernière
-- visite qui l'a fait, « en retard » quand l'échéance est passée, le
-- conseiller de sa dernière intervention (celui que la nouvelle reprend) et
-- le type de la visite. Un site ou un installateur manquant laisse la ligne,
-- avec ce qui manque dit à sa place.
--
-- Les échéances se lisent dans le résumé des contrats (priv_resume_visite),
-- dans leur ordre : la liste n'a rien à calculer ni à trier.
DROP PROCEDURE IF EXISTS sp_visite_a_planifier $$
CREATE PROCEDURE sp_visite_a_planifier(
    IN  p_horizon  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_inst     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_ville    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN  p_client   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_inst   VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_inst));
  DECLARE v_ville  VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_ville));
  DECLARE v_client VARCHAR(3002) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT fn_motif(fn_critere(p_client));
  DECLARE v_horizon DATE;
  DECLARE v_jour DATE DEFAULT CURDATE();
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF fn_critere(p_horizon) IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Choisissez jusqu''à quelle date lister les visites à planifier.';
  END IF;
  SET v_horizon = fn_date(p_horizon);
  IF v_horizon < v_jour THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'La date limite des visites à planifier est passée : choisissez aujourd''hui ou une date à venir.';
  END IF;
  SELECT r.num_contrat, r.echeance_visite AS echeance, r.derniere_visite AS derniere,
         IF(r.echeance_visite < v_jour, 'en retard', '') AS retard,
         IFNULL(cl.nom_cl, '(sans client)') AS nom_cl,
         IFNULL(s.ville, '(sans site)') AS ville,
         IFNULL(ins.nom_inst, '(sans installateur)') AS nom_inst,
         (SELECT i.num_cons FROM intervention i
           WHERE i.num_contrat = r.num_contrat
           ORDER BY i.date_interv DESC, i.num_interv DESC LIMIT 1) AS num_cons,
         c.type_entretien
    FROM contrat_resume r FORCE INDEX (ix_resume_echeance)
    JOIN contrat c             ON c.num_contrat = r.num_contrat
    LEFT JOIN client cl        ON cl.num_cl = c.num_cl
    LEFT JOIN site s           ON s.num_site = c.num_site
    LEFT JOIN installateur ins ON ins.num_inst = c.num_inst
   WHERE r.echeance_visite <= v_horizon
     AND (c.date_fin IS NULL OR c.date_fin >= v_jour)
     AND (v_inst IS NULL OR ins.nom_inst LIKE v_inst ESCAPE '!')
     AND (v_ville IS NULL OR s.ville LIKE v_ville ESCAPE '!')
     AND (v_client IS NULL OR fn_sans_ligature(cl.nom_cl) LIKE v_client ESCAPE '!')
   ORDER BY r.echeance_visite, r.num_contrat;
  SET p_resultat = NULL;
END $$

-- ---------------------------------------------------------------------------
-- Planning
-- ---------------------------------------------------------------------------

-- Les interventions du p_debut au p_fin (aaaa-mm-jj, bornes comprises) d'un
-- installateur (p_inst : les contrats qu'il suit), d'un conseiller (p_cons)
-- ou de tous (les deux vides), triées par date et heure d'arrivée. Pour
-- chacune, « conflit » vaut 1 quand son conseiller a, le même jour, une autre
-- intervention dont les heures chevauchent les siennes : il ne peut pas être
-- aux deux endroits.
DROP PROCEDURE IF EXISTS sp_planning $$
CREATE PROCEDURE sp_planning(
    IN  p_debut    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_fin      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_inst     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_cons     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_inst VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_inst);
  DECLARE v_cons VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_critere(p_cons);
  DECLARE v_debut, v_fin DATE;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SET v_debut = fn_date(p_debut), v_fin = fn_date(p_fin);
  IF v_debut IS NULL OR v_fin IS NULL OR v_fin < v_debut OR DATEDIFF(v_fin, v_debut) > 62 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Période du planning invalide : une journée ou une semaine.';
  END IF;
  CALL priv_tmp_nom_conseiller();
  -- Jour et heures en texte aaaa-mm-jj et hh:mm : la grille les place, elle
  -- ne les affiche pas dans le format régional.
  SELECT i.num_interv, DATE_FORMAT(i.date_interv, '%Y-%m-%d') AS jour,
         TIME_FORMAT(i.heure_arr, '%H:%i') AS arrivee, TIME_FORMAT(i.heure_dep, '%H:%i') AS depart,
         i.objet, i.num_contrat, r.ville, r.nom_cl,
         i.num_cons, n.nom_cons, i.version,
         (i.heure_arr IS NOT NULL AND i.heure_dep IS NOT NULL AND EXISTS (
            SELECT 1 FROM intervention j
             WHERE j.num_cons = i.num_cons AND j.date_interv = i.date_interv AND j.num_interv <> i.num_interv
               AND j.heure_arr < i.heure_dep AND i.heure_arr < j.heure_dep)) AS conflit
    FROM intervention i
    JOIN contrat c            ON c.num_contrat = i.num_contrat
    JOIN contrat_resume r     ON r.num_contrat = i.num_contrat
    JOIN tmp_nom_conseiller n ON n.num_cons = i.num_cons
   WHERE i.date_interv BETWEEN v_debut AND v_fin
     AND (v_inst IS NULL OR c.num_inst = v_inst)
     AND (v_cons IS NULL OR i.num_cons = v_cons)
   ORDER BY i.date_interv, i.heure_arr, i.num_interv;
  SET p_resultat = NULL;
END $$

-- Déplace une intervention à un autre jour ou d'autres heures, si elle est
-- encore à la version lue (v_version) : deux postes qui déplacent la même
-- ne s'écrasent pas. Les contrôles sont ceux de la fiche : date et heures
-- valides, l'arrivée avant le départ, un autre jour que ceux où le bureau
-- est fermé. Rien n'est écrit en cas de refus.
DROP PROCEDURE IF EXISTS sp_intervention_deplacer $$
CREATE PROCEDURE sp_intervention_deplacer(
    IN v_num_interv  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_date_interv MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_arr   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_heure_dep   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_version     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE n  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT TRIM(v_num_interv);
  DECLARE d DATE;
  DECLARE ha, hd TIME;
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  IF CHAR_LENGTH(n) > 20 OR n IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Intervention inconnue.';
  END IF;
  CALL priv_intervention_verrou(n, IFNULL(v_version, ''));
  IF IFNULL(TRIM(v_date_interv), '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'La date d''intervention est obligatoire.';
  END IF;
  SET d = fn_date(v_date_interv), ha = fn_heure(v_heure_arr), hd = fn_heure(v_heure_dep);
  IF ha > hd THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'L''arrivée suit le départ.';
  END IF;
  CALL priv_jour_ouvert(n, d);
  UPDATE intervention
     SET date_interv = d, heure_arr = ha, heure_dep = hd, version = version + 1
   WHERE num_interv = n;
END $$

-- ---------------------------------------------------------------------------
-- Tableau de bord
-- ---------------------------------------------------------------------------

-- Les résumés du tableau de bord (voir schema.sql) : entretenus par les
-- déclencheurs de chaque écriture, lus par sp_tableau_bord.
--
-- Un chargement en masse par l'administrateur (scripts/gen-bigdata) pose
-- @chargement_en_masse : les procédures qui suivent ne font rien, le
-- chargement les remplace par priv_resumes_refaire à sa fin, une seule
-- passe au lieu d'une par ligne. priv_garde l'efface au début de chaque
-- procédure publique : aucun poste ne s'en dispense.

-- p_nombre interventions de plus (de moins, s'il est négatif) au conseiller
-- p_cons le p_jour. Une ligne revenue à zéro s'en va.
DROP PROCEDURE IF EXISTS priv_resume_activite $$
CREATE PROCEDURE priv_resume_activite(
    IN p_jour   DATE,
    IN p_cons   VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_nombre INT)
  SQL SECURITY DEFINER
BEGIN
  IF @chargement_en_masse IS NULL THEN
    INSERT INTO resume_activite (jour, num_cons, interventions) VALUES (p_jour, p_cons, p_nombre)
      ON DUPLICATE KEY UPDATE interventions = interventions + VALUES(interventions);
    IF p_nombre < 0 THEN
      DELETE FROM resume_activite WHERE jour = p_jour AND num_cons = p_cons AND interventions = 0;
    END IF;
  END IF;
END $$

-- La ligne d'une facture ou d'un avoir (p_facture) qui vient d'être émis,
-- de la prestation p_prest, de p_montant HT : comptée au jour de son
-- émission, en moins pour un avoir.
DROP PROCEDURE IF EXISTS priv_resume_ca_ligne $$
CREATE PROCEDURE priv_resume_ca_ligne(
    IN p_facture INT UNSIGNED,
    IN p_prest   VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN p_montant DECIMAL(12,2))
  SQL SECURITY DEFINER
BEGIN
  IF @chargement_en_masse IS NULL THEN
    INSERT INTO resume_ca (id_facture, code_prest, jour, lignes, montant)
      SELECT id, p_prest, date_emission, 1, IF(nature = 'avoir', -p_montant, p_montant)
        FROM facture WHERE id = p_facture
      ON DUPLICATE KEY UPDATE lignes = lignes + 1, montant = montant + VALUES(montant);
  END IF;
END $$

-- Les intervalles de retard du contrat p (de tous les contrats si p est
-- NULL), tirés de ses visites, dans resume_retard. Une visite L, suivie de
-- la visite N, règle les jours de L à la veille de N ; le début du contrat
-- tient ce rôle avant sa première visite. Ces jours-là, la visite est en
-- retard après son échéance (fn_prochaine_visite de L), tant que le
-- contrat court, et jamais si l'échéance tombe après sa fin. Deux visites
-- le même jour (ou le jour du début) n'en font qu'une : la première, suivie
-- de la seconde le même jour, ne règle aucun jour.
DROP PROCEDURE IF EXISTS priv_retard_calculer $$
CREATE PROCEDURE priv_retard_calculer(IN p VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  INSERT INTO resume_retard (num_contrat, premier_jour, dernier_jour)
    SELECT num_contrat, premier_jour, dernier_jour
      FROM (SELECT c.num_contrat,
                   GREATEST(v.visite, c.date_debut,
                            fn_prochaine_visite(c.date_debut, c.date_fin, c.periode_entretien, v.visite,
                                                '1000-01-01') + INTERVAL 1 DAY) AS premier_jour,
                   LEAST(IFNULL(v.suivante - INTERVAL 1 DAY, DATE '9999-12-31'),
                         IFNULL(c.date_fin, DATE '9999-12-31')) AS dernier_jour
              FROM (SELECT num_contrat, visite,
                           LEAD(visite) OVER (PARTITION BY num_contrat ORDER BY visite) AS suivante
                      FROM (SELECT i.num_contrat, i.date_interv AS visite
                              FROM contrat c
                              JOIN intervention i ON i.num_contrat = c.num_contrat
                             WHERE (p IS NULL OR c.num_contrat = p) AND c.periode_entretien IS NOT NULL
                               AND (c.type_entretien = '' OR i.objet = c.type_entretien)
                            UNION ALL
                            SELECT c.num_contrat, c.date_debut
                              FROM contrat c
                             WHERE (p IS NULL OR c.num_contrat = p) AND c.periode_entretien IS NOT NULL
                               AND NOT EXISTS (SELECT 1 FROM intervention i
                                                WHERE i.num_contrat = c.num_contrat
                                                  AND i.date_interv < c.date_debut
                                                  AND (c.type_entretien = '' OR i.objet = c.type_entretien))
                           ) a
                   ) v
              JOIN contrat c ON c.num_contrat = v.num_contrat) r
     WHERE premier_jour <= dernier_jour;
END $$

-- Refait les intervalles de retard du contrat p, dans la transaction de
-- l'écriture qui change ses visites ou sa période. La ligne du contrat dans
-- contrat_resume, verrouillée d'abord, range à la file deux postes qui
-- écrivent au même moment des visites du même contrat : le second relit
-- les visites une fois celles du premier validées.
DROP PROCEDURE IF EXISTS priv_retard_contrat $$
CREATE PROCEDURE priv_retard_contrat(IN p VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE verrou INT;
  IF @chargement_en_masse IS NULL THEN
    SELECT COUNT(*) INTO verrou FROM contrat_resume WHERE num_contrat = p FOR UPDATE;
    DELETE FROM resume_retard WHERE num_contrat = p;
    CALL priv_retard_calculer(p);
  END IF;
END $$

-- Refait tous les résumés du tableau de bord à partir des tables de base :
-- après un chargement qui ne passe pas par les déclencheurs (TRUNCATE,
-- mise à jour de la base).
DROP PROCEDURE IF EXISTS priv_resumes_refaire $$
CREATE PROCEDURE priv_resumes_refaire()
  SQL SECURITY DEFINER
BEGIN
  DECLARE tmp_avant, heap_avant BIGINT UNSIGNED;
  -- Regroupées dans l'ordre d'un index, sans table de tri.
  DELETE FROM resume_activite;
  INSERT INTO resume_activite (jour, num_cons, interventions)
    SELECT date_interv, num_cons, COUNT(*) FROM intervention GROUP BY num_cons, date_interv;
  DELETE FROM resume_ca;
  INSERT INTO resume_ca (id_facture, code_prest, jour, lignes, montant)
    SELECT f.id, fl.code_prest, f.date_emission, COUNT(*),
           SUM(IF(f.nature = 'avoir', -fl.montant, fl.montant))
      FROM facture f
      JOIN facture_ligne fl ON fl.id_facture = f.id
     GROUP BY f.id, fl.code_prest;
  -- Les visites de tous les contrats, avec la suivante de chacune, tiennent
  -- en mémoire le temps de ce calcul : sur disque, il durerait trois fois
  -- plus.
  SET tmp_avant = @@tmp_table_size, heap_avant = @@max_heap_table_size;
  SET SESSION tmp_table_size = 268435456, max_heap_table_size = 268435456;
  DELETE FROM resume_retard;
  CALL priv_retard_calculer(NULL);
  SET SESSION tmp_table_size = tmp_avant, max_heap_table_size = heap_avant;
END $$

-- Le chiffre d'affaires HT d'une période, par prestation, dans
-- tmp_ca_prestation (code_prest, libelle, montant) : la seule source des
-- montants du tableau de bord. Celui des factures émises dans la période,
-- moins celui des avoirs, lu dans son résumé.
DROP PROCEDURE IF EXISTS priv_ca_par_prestation $$
CREATE PROCEDURE priv_ca_par_prestation(IN p_debut DATE, IN p_fin DATE)
  SQL SECURITY DEFINER
BEGIN
  DROP TEMPORARY TABLE IF EXISTS tmp_ca_prestation;
  -- Le libellé est celui du catalogue.
  CREATE TEMPORARY TABLE tmp_ca_prestation ENGINE=MEMORY
    SELECT t.code_prest, p.libelle, t.montant
      FROM (SELECT code_prest, SUM(montant) AS montant
              FROM resume_ca FORCE INDEX (ix_ca_jour)
             WHERE jour BETWEEN p_debut AND p_fin
             GROUP BY code_prest) t
      JOIN prestation p ON p.code_prest = t.code_prest;
END $$

-- Les contrats dont la visite d'entretien était en retard au jour p_jour,
-- des visites faites jusqu'à ce jour-là : ceux d'un intervalle de retard
-- qui le contient.
DROP FUNCTION IF EXISTS fn_visites_en_retard $$
CREATE FUNCTION fn_visites_en_retard(p_jour DATE)
  RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT COUNT(*) FROM resume_retard WHERE dernier_jour >= p_jour AND premier_jour <= p_jour);
END $$

-- Le tableau de bord du p_debut au p_fin (aaaa-mm-jj : un mois ou une
-- année), face à la même période un an plus tôt, en résultat de l'appel
-- (lu en arrière-plan comme les listes) : rubrique (chiffre, prestation,
-- conseiller), rang, libelle, courant, precedent. Chiffres : interventions réalisées (jusqu'à aujourd'hui),
-- chiffre d'affaires HT facturé (factures émises moins avoirs), moyenne HT
-- par intervention, visites d'entretien en retard à la fin de la période
-- (ou aujourd'hui) ; prestations : les dix premières par chiffre d'affaires
-- de la période ;
-- conseillers : le nombre de leurs interventions, les plus chargés d'abord.
DROP PROCEDURE IF EXISTS sp_tableau_bord $$
CREATE PROCEDURE sp_tableau_bord(
    IN  p_debut    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  p_fin      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(255) CHARACTER SET utf8mb4)
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_debut, v_fin, v_jour, a_debut, a_fin, a_jour DATE;
  DECLARE n, n_a INT;
  DECLARE ca, ca_a DECIMAL(16,2);
  CALL priv_garde();
  CALL priv_exiger_role('saisie');
  SET v_debut = fn_date(p_debut), v_fin = fn_date(p_fin);
  IF v_debut IS NULL OR v_fin IS NULL OR v_fin < v_debut OR DATEDIFF(v_fin, v_debut) > 366 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Période du tableau de bord invalide : un mois ou une année.';
  END IF;
  SET v_jour = LEAST(v_fin, CURDATE()),
      a_debut = v_debut - INTERVAL 1 YEAR, a_fin = v_fin - INTERVAL 1 YEAR, a_jour = v_jour - INTERVAL 1 YEAR;

  DROP TEMPORARY TABLE IF EXISTS tmp_tableau_bord;
  CREATE TEMPORARY TABLE tmp_tableau_bord (
    rubrique  VARCHAR(12)   NOT NULL,
    rang      INT           NOT NULL,
    libelle   VARCHAR(120)  NOT NULL,
    courant   DECIMAL(16,2) NOT NULL,
    precedent DECIMAL(16,2) NOT NULL
  ) ENGINE=MEMORY DEFAULT CHARSET=utf8mb4;

  SELECT IFNULL(SUM(interventions), 0) INTO n FROM resume_activite WHERE jour BETWEEN v_debut AND v_jour;
  SELECT IFNULL(SUM(interventions), 0) INTO n_a FROM resume_activite WHERE jour BETWEEN a_debut AND a_jour;

  CALL priv_ca_par_prestation(a_debut, a_jour);
  DROP TEMPORARY TABLE IF EXISTS tmp_ca_precedent;
  CREATE TEMPORARY TABLE tmp_ca_precedent ENGINE=MEMORY SELECT * FROM tmp_ca_prestation;
  CALL priv_ca_par_prestation(v_debut, v_jour);
  SELECT IFNULL(SUM(montant), 0) INTO ca FROM tmp_ca_prestation;
  SELECT IFNULL(SUM(montant), 0) INTO ca_a FROM tmp_ca_precedent;

  INSERT INTO tmp_tableau_bord VALUES
    ('chiffre', 1, 'Interventions réalisées', n, n_a),
    ('chiffre', 2, 'Chiffre d''affaires HT (€)', ca, ca_a),
    ('chiffre', 3, 'Moyenne HT par intervention (€)', IF(n > 0, ROUND(ca / n, 2), 0), IF(n_a > 0, ROUND(ca_a / n_a, 2), 0)),
    ('chiffre', 4, 'Visites d''entretien en retard', fn_visites_en_retard(v_jour), fn_visites_en_retard(a_jour));

  INSERT INTO tmp_tableau_bord
    SELECT 'prestation', ROW_NUMBER() OVER (ORDER BY c.montant DESC, c.code_prest), c.libelle, c.montant,
           IFNULL((SELECT p.montant FROM tmp_ca_precedent p WHERE p.code_prest = c.code_prest), 0)
      FROM tmp_ca_prestation c
     ORDER BY c.montant DESC, c.code_prest
     LIMIT 10;

  CALL priv_tmp_nom_conseiller();
  INSERT INTO tmp_tableau_bord
    SELECT 'conseiller', ROW_NUMBER() OVER (ORDER BY k.courant DESC, k.num_cons), n.nom_cons, k.courant, k.precedent
      FROM (SELECT num_cons, SUM(IF(jour >= v_debut, interventions, 0)) AS courant,
                   SUM(IF(jour <= a_fin, interventions, 0)) AS precedent
              FROM resume_activite
             WHERE jour BETWEEN a_debut AND a_fin OR jour BETWEEN v_debut AND v_fin
             GROUP BY num_cons) k
      JOIN tmp_nom_conseiller n ON n.num_cons = k.num_cons
     WHERE k.courant > 0
     ORDER BY k.courant DESC, k.num_cons
     LIMIT 15;
  DROP TEMPORARY TABLE IF EXISTS tmp_ca_prestation, tmp_ca_precedent;
  SELECT rubrique, rang, libelle, courant, precedent FROM tmp_tableau_bord
   ORDER BY FIELD(rubrique, 'chiffre', 'prestation', 'conseiller'), rang;
  SET p_resultat = NULL;
END $$

DELIMITER ;
