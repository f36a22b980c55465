-- GESTINTERV : déclencheurs qui entretiennent contrat_resume (voir
-- schema.sql), visites d'entretien comprises (priv_resume_visite, dans
-- procedures_planning.sql), et ceux qui gardent l'historique tel qu'il a
-- été écrit. Ceux qui l'écrivent, un jeu par table, sont générés d'après
-- les colonnes de chaque table par scripts/db-load (history_triggers).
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
END $$

CREATE OR REPLACE TRIGGER trg_contrat_ad AFTER DELETE ON contrat FOR EACH ROW
BEGIN
  DELETE FROM contrat_resume WHERE num_contrat = OLD.num_contrat;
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
-- dernière visite de son contrat (de l'ancien et du nouveau, s'il change).
CREATE OR REPLACE TRIGGER trg_intervention_ai AFTER INSERT ON intervention FOR EACH ROW
BEGIN
  CALL priv_resume_visite_ajout(NEW.num_contrat, NEW.date_interv, NEW.objet);
END $$

CREATE OR REPLACE TRIGGER trg_intervention_au AFTER UPDATE ON intervention FOR EACH ROW
BEGIN
  IF NOT (NEW.date_interv <=> OLD.date_interv AND NEW.objet <=> OLD.objet
          AND NEW.num_contrat <=> OLD.num_contrat) THEN
    CALL priv_resume_visite(NEW.num_contrat);
    IF NEW.num_contrat <> OLD.num_contrat THEN
      CALL priv_resume_visite(OLD.num_contrat);
    END IF;
  END IF;
END $$

CREATE OR REPLACE TRIGGER trg_intervention_ad AFTER DELETE ON intervention FOR EACH ROW
BEGIN
  CALL priv_resume_visite(OLD.num_contrat);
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

DELIMITER ;
