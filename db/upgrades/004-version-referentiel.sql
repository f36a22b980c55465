-- Les données de référence, comme les interventions, portent un numéro de
-- version que seul le serveur fait avancer : un poste qui enregistre ou
-- supprime une fiche ouverte avant l'enregistrement d'un autre poste est
-- refusé au lieu d'effacer ce travail. Les fiches existantes partent de la
-- version 1.
--
-- Les unités d'une prestation deviennent un contrôle du schéma, seule liste
-- des unités permises (les procédures l'imposaient déjà à chaque
-- enregistrement ; le formulaire la lit sur le serveur).
--
-- Rejouable : colonnes et contrôle ajoutés s'ils sont absents.

ALTER TABLE client       ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER email;
ALTER TABLE installateur ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER tel;
ALTER TABLE conseiller   ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER retire;
ALTER TABLE site         ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER ville;
ALTER TABLE contrat      ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER date_fin;
ALTER TABLE prestation   ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER retire;

-- Une prestation saisie hors de l'application avec une autre unité arrête
-- la mise à jour, qui la nomme : rien n'est changé sans qu'on le décide.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE code VARCHAR(20);
  DECLARE msg VARCHAR(200);
  SELECT MIN(code_prest) INTO code FROM prestation WHERE unite NOT IN ('h', 'u', 'forfait', 'km');
  IF code IS NOT NULL THEN
    SET msg = CONCAT('La prestation ', code, ' a une unité hors de la liste h, u, forfait, km : corrigez-la.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
  END IF;
END $$
DELIMITER ;

ALTER TABLE prestation
  ADD CONSTRAINT IF NOT EXISTS ck_prestation_unite CHECK (unite IN ('h', 'u', 'forfait', 'km'));
