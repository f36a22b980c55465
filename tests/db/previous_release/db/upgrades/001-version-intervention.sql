-- Chaque intervention porte un numéro de version que seul le serveur fait
-- avancer (à chaque enregistrement) : un poste qui enregistre une fiche
-- ouverte avant la modification d'un autre poste est ainsi refusé au lieu
-- d'effacer ce travail. Les interventions existantes partent de la
-- version 1.
ALTER TABLE intervention ADD COLUMN IF NOT EXISTS version INT UNSIGNED NOT NULL DEFAULT 1 AFTER num_cons;
