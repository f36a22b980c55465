-- Les jours de fermeture du bureau : une intervention ne s'y date ni ne s'y
-- déplace plus. Aucun jour fermé après la mise à jour : rien ne change pour
-- un bureau tant qu'il ne les a pas choisis (Factures > Mentions légales).
-- Les interventions déjà datées d'un jour fermé restent telles quelles.
--
-- Rejouable : colonne et contrainte ajoutées si elles manquent.

ALTER TABLE societe
  ADD COLUMN IF NOT EXISTS jours_fermes
    SET('lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche') NOT NULL DEFAULT ''
    AFTER indemnite;

ALTER TABLE societe
  ADD CONSTRAINT IF NOT EXISTS ck_societe_ouverte CHECK (jours_fermes + 0 < 127);
