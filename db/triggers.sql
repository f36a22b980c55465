-- GESTINTERV : déclencheurs qui entretiennent contrat_resume (voir
-- schema.sql), visites d'entretien comprises (priv_resume_visite, dans
-- procedures_planning.sql), et les résumés du tableau de bord (resume_*,
-- mêmes procédures), ceux qui gardent intacts les documents émis,
-- et ceux qui gardent l'historique tel qu'il a été écrit. Ceux qui
-- l'écrivent, un jeu par table, sont générés d'après les colonnes de
-- chaque table par scripts/db-load (history_triggers).
--
-- Chargés par scripts/db-load après schema.sql, comme les procédures : avec
-- leur définisseur, le compte propre aux routines, verrouillé, et non le
-- compte qui charge. Rechargeables à volonté : CREATE OR REPLACE remplace
-- chaque déclencheur d'un seul coup, sans instant où une écriture sur un
-- contrat passerait sans lui.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';

DELIMITER $$

-- Sous-requêtes plutôt que jointure : même si le site ou le client manque
-- (chargement avec FOREIGN_KEY_CHECKS = 0), le contrat garde sa ligne et
-- ses interventions restent visibles dans les listes.
CREATE OR REPLACE TRIGGER trg_contrat_ai AFTER INSERT ON contrat FOR EACH ROW
BEGIN
  INSERT INTO contrat_resume (num_contrat, ville, num_cl, nom_cl)
  VALUES (NEW.num_contrat,
          IFNULL((SELECT ville FROM site WHERE num_site = NEW.num_site), ''),
          NEW.num_cl,
          IFNULL((SELECT nom_cl FROM client WHERE num_cl = NEW.num_cl), ''));
  CALL priv_resume_visite(NEW.num_contrat);
  CALL priv_retard_contrat(NEW.num_contrat);
END $$

CREATE OR REPLACE TRIGGER trg_contrat_au AFTER UPDATE ON contrat FOR EACH ROW
BEGIN
  DELETE FROM contrat_resume WHERE num_contrat = OLD.num_contrat;
  INSERT INTO contrat_resume (num_contrat, ville, num_cl, nom_cl)
  VALUES (NEW.num_contrat,
          IFNULL((SELECT ville FROM site WHERE num_site = NEW.num_site), ''),
          NEW.num_cl,
          IFNULL((SELECT nom_cl FROM client WHERE num_cl = NEW.num_cl), ''));
  CALL priv_resume_visite(NEW.num_contrat);
  CALL priv_retard_contrat(NEW.num_contrat);
  IF NEW.num_contrat <> OLD.num_contrat THEN
    DELETE FROM resume_retard WHERE num_contrat = OLD.num_contrat;
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_contrat_ad AFTER DELETE ON contrat FOR EACH ROW
BEGIN
  DELETE FROM contrat_resume WHERE num_contrat = OLD.num_contrat;
  DELETE FROM resume_retard WHERE num_contrat = OLD.num_contrat;
END $$

CREATE OR REPLACE TRIGGER trg_site_au AFTER UPDATE ON site FOR EACH ROW
BEGIN
  UPDATE contrat_resume r
    JOIN contrat c ON c.num_contrat = r.num_contrat
     SET r.ville = NEW.ville
   WHERE c.num_site = NEW.num_site;
END $$

CREATE OR REPLACE TRIGGER trg_client_au AFTER UPDATE ON client FOR EACH ROW
BEGIN
  UPDATE contrat_resume SET nom_cl = NEW.nom_cl WHERE num_cl = NEW.num_cl;
END $$

-- Une intervention ajoutée, changée, déplacée ou supprimée peut être la
-- dernière visite de son contrat (de l'ancien et du nouveau, s'il change),
-- et compte au jour et au conseiller qu'elle a.
CREATE OR REPLACE TRIGGER trg_intervention_ai AFTER INSERT ON intervention FOR EACH ROW
BEGIN
  CALL priv_resume_visite_ajout(NEW.num_contrat, NEW.date_interv, NEW.objet);
  CALL priv_retard_contrat(NEW.num_contrat);
  CALL priv_resume_activite(NEW.date_interv, NEW.num_cons, 1);
END $$

CREATE OR REPLACE TRIGGER trg_intervention_au AFTER UPDATE ON intervention FOR EACH ROW
BEGIN
  IF NOT (NEW.date_interv <=> OLD.date_interv AND NEW.objet <=> OLD.objet
          AND NEW.num_contrat <=> OLD.num_contrat) THEN
    CALL priv_resume_visite(NEW.num_contrat);
    CALL priv_retard_contrat(NEW.num_contrat);
    IF NEW.num_contrat <> OLD.num_contrat THEN
      CALL priv_resume_visite(OLD.num_contrat);
      CALL priv_retard_contrat(OLD.num_contrat);
    END IF;
  END IF;
  IF NOT (NEW.date_interv <=> OLD.date_interv AND NEW.num_cons <=> OLD.num_cons) THEN
    CALL priv_resume_activite(OLD.date_interv, OLD.num_cons, -1);
    CALL priv_resume_activite(NEW.date_interv, NEW.num_cons, 1);
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_intervention_ad AFTER DELETE ON intervention FOR EACH ROW
BEGIN
  CALL priv_resume_visite(OLD.num_contrat);
  CALL priv_retard_contrat(OLD.num_contrat);
  CALL priv_resume_activite(OLD.date_interv, OLD.num_cons, -1);
END $$

-- L'historique ne se modifie ni ne s'efface, pas même par une procédure :
-- aucun rôle n'a de droit sur la table, et ceci arrête jusqu'au définisseur
-- des routines.
CREATE OR REPLACE TRIGGER trg_historique_bu BEFORE UPDATE ON historique FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'L''historique ne se modifie pas.';
END $$

CREATE OR REPLACE TRIGGER trg_historique_bd BEFORE DELETE ON historique FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'L''historique ne s''efface pas.';
END $$

-- ---------------------------------------------------------------------------
-- Ce qui est facturé ne change plus
--
-- Une facture émise ne s'altère pas : une correction est un avoir. Ces
-- déclencheurs sont le dernier rempart, quel que soit le chemin d'écriture
-- (procédure, chargement, console d'administration) : ils refusent tout
-- changement d'un document scellé, de ses lignes, de ses règlements, d'un
-- numéro donné, et des lignes et données facturées de son intervention.
-- Les procédures refusent les mêmes écritures plus tôt, avec un message
-- qui dit quoi faire.
-- ---------------------------------------------------------------------------

-- L'intervention est facturée : une facture (pas un avoir) la nomme.
CREATE OR REPLACE FUNCTION fn_intervention_facturee(
    p_num_interv VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  RETURNS VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
  READS SQL DATA
BEGIN
  RETURN (SELECT numero FROM facture WHERE num_interv = p_num_interv AND nature = 'facture' LIMIT 1);
END $$

CREATE OR REPLACE PROCEDURE priv_refus_facturee(
    IN p_num_interv VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE numero VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT fn_intervention_facturee(p_num_interv);
  DECLARE msg VARCHAR(300);
  IF numero IS NOT NULL THEN
    SET msg = CONCAT('L''intervention n°', p_num_interv, ' est facturée (facture ', numero,
                     ') : ses lignes, sa date et son contrat ne se modifient plus, elle ne se supprime pas. ',
                     'Une correction se fait par un avoir.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_ligne_facture_bi BEFORE INSERT ON ligne_facture FOR EACH ROW
BEGIN
  CALL priv_refus_facturee(NEW.num_interv);
END $$

CREATE OR REPLACE TRIGGER trg_ligne_facture_bu BEFORE UPDATE ON ligne_facture FOR EACH ROW
BEGIN
  CALL priv_refus_facturee(OLD.num_interv);
  CALL priv_refus_facturee(NEW.num_interv);
END $$

CREATE OR REPLACE TRIGGER trg_ligne_facture_bd BEFORE DELETE ON ligne_facture FOR EACH ROW
BEGIN
  CALL priv_refus_facturee(OLD.num_interv);
END $$

-- L'objet, les heures et le conseiller ne sont pas sur la facture : ils
-- restent modifiables.
CREATE OR REPLACE TRIGGER trg_intervention_bu BEFORE UPDATE ON intervention FOR EACH ROW
BEGIN
  IF NOT (NEW.num_interv <=> OLD.num_interv AND NEW.date_interv <=> OLD.date_interv
          AND NEW.num_contrat <=> OLD.num_contrat) THEN
    CALL priv_refus_facturee(OLD.num_interv);
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_intervention_bd BEFORE DELETE ON intervention FOR EACH ROW
BEGIN
  CALL priv_refus_facturee(OLD.num_interv);
END $$

-- Un document se scelle en recevant ses totaux, dans sa transaction
-- d'émission ; rien ne change ensuite.
CREATE OR REPLACE TRIGGER trg_facture_bu BEFORE UPDATE ON facture FOR EACH ROW
BEGIN
  IF OLD.total_ttc IS NOT NULL OR NEW.total_ttc IS NULL OR NEW.total_ht IS NULL OR NEW.total_tva IS NULL
     OR NOT (NEW.id <=> OLD.id AND NEW.numero <=> OLD.numero AND NEW.nature <=> OLD.nature
             AND NEW.id_facture <=> OLD.id_facture AND NEW.num_interv <=> OLD.num_interv
             AND NEW.date_emission <=> OLD.date_emission AND NEW.date_echeance <=> OLD.date_echeance
             AND NEW.delai_paiement <=> OLD.delai_paiement AND NEW.num_cl <=> OLD.num_cl
             AND NEW.client_nom <=> OLD.client_nom AND NEW.client_adresse <=> OLD.client_adresse
             AND NEW.client_cp <=> OLD.client_cp AND NEW.client_ville <=> OLD.client_ville
             AND NEW.client_tva <=> OLD.client_tva AND NEW.client_siren <=> OLD.client_siren
             AND NEW.site_adresse <=> OLD.site_adresse AND NEW.site_cp <=> OLD.site_cp
             AND NEW.site_ville <=> OLD.site_ville AND NEW.vendeur_raison <=> OLD.vendeur_raison
             AND NEW.vendeur_forme <=> OLD.vendeur_forme AND NEW.vendeur_adresse <=> OLD.vendeur_adresse
             AND NEW.vendeur_cp <=> OLD.vendeur_cp AND NEW.vendeur_ville <=> OLD.vendeur_ville
             AND NEW.vendeur_tel <=> OLD.vendeur_tel AND NEW.vendeur_siret <=> OLD.vendeur_siret
             AND NEW.vendeur_rcs_ville <=> OLD.vendeur_rcs_ville AND NEW.vendeur_capital <=> OLD.vendeur_capital
             AND NEW.vendeur_tva <=> OLD.vendeur_tva AND NEW.taux_penalites <=> OLD.taux_penalites
             AND NEW.indemnite <=> OLD.indemnite AND NEW.emise_le <=> OLD.emise_le) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Une facture ou un avoir émis ne se modifie pas : une correction se fait par un avoir.';
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_facture_bd BEFORE DELETE ON facture FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Une facture ou un avoir émis ne se supprime pas : une correction se fait par un avoir.';
END $$

CREATE OR REPLACE TRIGGER trg_facture_ligne_bi BEFORE INSERT ON facture_ligne FOR EACH ROW
BEGIN
  IF (SELECT total_ttc FROM facture WHERE id = NEW.id_facture) IS NOT NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Une facture ou un avoir émis ne reçoit plus de ligne.';
  END IF;
END $$

-- Le chiffre d'affaires émis du tableau de bord compte chaque ligne émise.
CREATE OR REPLACE TRIGGER trg_facture_ligne_ai AFTER INSERT ON facture_ligne FOR EACH ROW
BEGIN
  CALL priv_resume_ca_ligne(NEW.id_facture, NEW.code_prest, NEW.montant);
END $$

CREATE OR REPLACE TRIGGER trg_facture_ligne_bu BEFORE UPDATE ON facture_ligne FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Les lignes d''une facture ou d''un avoir émis ne se modifient pas.';
END $$

CREATE OR REPLACE TRIGGER trg_facture_ligne_bd BEFORE DELETE ON facture_ligne FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Les lignes d''une facture ou d''un avoir émis ne se suppriment pas.';
END $$

CREATE OR REPLACE TRIGGER trg_paiement_bu BEFORE UPDATE ON paiement FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Un règlement enregistré ne se modifie pas.';
END $$

CREATE OR REPLACE TRIGGER trg_paiement_bd BEFORE DELETE ON paiement FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Un règlement enregistré ne se supprime pas.';
END $$

-- Un numéro donné l'est pour toujours : le compteur n'avance que d'un pas.
CREATE OR REPLACE TRIGGER trg_numerotation_bu BEFORE UPDATE ON numerotation FOR EACH ROW
BEGIN
  IF NOT (NEW.id <=> OLD.id AND NEW.serie <=> OLD.serie AND NEW.annee <=> OLD.annee
          AND NEW.dernier <=> OLD.dernier + 1) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Un numéro de facture ou d''avoir donné ne se reprend pas.';
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_numerotation_bd BEFORE DELETE ON numerotation FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Un numéro de facture ou d''avoir donné ne se reprend pas.';
END $$

DELIMITER ;
