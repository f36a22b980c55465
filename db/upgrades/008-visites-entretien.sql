-- Les visites d'entretien périodiques des contrats.
--
-- 1. Chaque contrat porte la période de sa visite d'entretien, en mois
--    (12 pour tous ceux qui existent : l'entretien annuel, à corriger dans la
--    fiche d'un contrat qui n'en prévoit pas) et le type d'intervention qui
--    la fait (vide : toute intervention du contrat compte).
-- 2. Un index donne la dernière visite d'un type pour un contrat.
--
-- Rejouable : colonnes, contrainte et index ajoutés s'ils manquent ; aucune
-- ligne n'est touchée.

ALTER TABLE contrat
  ADD COLUMN IF NOT EXISTS periode_entretien TINYINT UNSIGNED NULL DEFAULT 12 AFTER date_fin,
  ADD COLUMN IF NOT EXISTS type_entretien VARCHAR(255) NOT NULL DEFAULT '' AFTER periode_entretien;

ALTER TABLE contrat
  ADD CONSTRAINT IF NOT EXISTS ck_contrat_periode
    CHECK (periode_entretien IS NULL OR periode_entretien BETWEEN 1 AND 120);

ALTER TABLE intervention
  ADD KEY IF NOT EXISTS ix_interv_contrat_objet (num_contrat, objet, date_interv);
