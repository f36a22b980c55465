-- Les visites d'entretien périodiques des contrats.
--
-- 1. Chaque contrat porte la période de sa visite d'entretien, en mois
--    (12 pour tous ceux qui existent : l'entretien annuel, à corriger dans la
--    fiche d'un contrat qui n'en prévoit pas) et le type d'intervention qui
--    la fait (vide : toute intervention du contrat compte).
-- 2. Un index donne la dernière visite d'un type pour un contrat, un autre
--    le chiffre d'affaires par prestation.
-- 3. Le résumé de chaque contrat garde sa dernière visite et l'échéance de
--    la suivante (entretenues ensuite par les déclencheurs), remplies ici.
--
-- Rejouable : colonnes, contrainte et index ajoutés s'ils manquent, résumé
-- recalculé ; aucune donnée saisie n'est touchée.

ALTER TABLE contrat
  ADD COLUMN IF NOT EXISTS periode_entretien TINYINT UNSIGNED NULL DEFAULT 12 AFTER date_fin,
  ADD COLUMN IF NOT EXISTS type_entretien VARCHAR(255) NOT NULL DEFAULT '' AFTER periode_entretien;

ALTER TABLE contrat
  ADD CONSTRAINT IF NOT EXISTS ck_contrat_periode
    CHECK (periode_entretien IS NULL OR periode_entretien BETWEEN 1 AND 120);

ALTER TABLE intervention
  ADD KEY IF NOT EXISTS ix_interv_contrat_objet (num_contrat, objet, date_interv);

-- Le chiffre d'affaires par prestation, lu dans l'index (tableau de bord).
ALTER TABLE ligne_facture
  ADD KEY IF NOT EXISTS ix_ligne_ca (num_interv, code_prest, montant);

ALTER TABLE contrat_resume
  ADD COLUMN IF NOT EXISTS derniere_visite DATE NULL AFTER nom_cl,
  ADD COLUMN IF NOT EXISTS echeance_visite DATE NULL AFTER derniere_visite,
  ADD KEY IF NOT EXISTS ix_resume_echeance (echeance_visite);

-- La règle de fn_prochaine_visite (chargée après les mises à jour), sans la
-- fin déjà passée : le résumé ne dépend pas du jour.
UPDATE contrat_resume r
  JOIN (SELECT c.num_contrat, c.date_debut, c.date_fin, c.periode_entretien,
               IF(c.type_entretien = '',
                  (SELECT MAX(i.date_interv) FROM intervention i WHERE i.num_contrat = c.num_contrat),
                  (SELECT MAX(i.date_interv) FROM intervention i
                    WHERE i.num_contrat = c.num_contrat AND i.objet = c.type_entretien)) AS derniere
          FROM contrat c) v ON v.num_contrat = r.num_contrat
   SET r.derniere_visite = v.derniere,
       r.echeance_visite = IF(v.periode_entretien IS NULL
                                OR DATE_ADD(IFNULL(v.derniere, v.date_debut), INTERVAL v.periode_entretien MONTH) > v.date_fin,
                              NULL,
                              DATE_ADD(IFNULL(v.derniere, v.date_debut), INTERVAL v.periode_entretien MONTH));
