-- La TVA : des taux tenus en données, un taux par prestation, gardé par
-- chaque ligne de facture.
--
-- 1. Les tables des taux (taux_tva, taux_tva_valeur) et leurs valeurs :
--    normal 20 %, intermédiaire 10 %, réduit 5,5 %, exonéré 0 %, avec les
--    taux précédents (19,6 % et 7 % jusqu'au 31/12/2013).
-- 2. Chaque prestation a un code de taux : « normal » pour toutes celles qui
--    existent (entretien, dépannage, main-d'œuvre, pièces), à corriger dans
--    le catalogue pour une prestation à un autre taux.
-- 3. Chaque ligne de facture garde son taux. Aucun montant n'est touché :
--    les montants et les tarifs enregistrés deviennent hors taxes. Le taux
--    d'une ligne existante est celui de sa prestation à la date de
--    l'intervention, 20 % quand aucun ne s'applique.
--
-- Rejouable : tables créées et valeurs ajoutées si absentes, colonnes
-- ajoutées si absentes, taux remplis là où ils manquent.

CREATE TABLE IF NOT EXISTS taux_tva (
  code    VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  libelle VARCHAR(60) NOT NULL,
  rang    TINYINT UNSIGNED NOT NULL,
  PRIMARY KEY (code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS taux_tva_valeur (
  code   VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  depuis DATE         NOT NULL,
  taux   DECIMAL(5,2) NOT NULL,
  PRIMARY KEY (code, depuis),
  CONSTRAINT fk_taux_tva_valeur FOREIGN KEY (code) REFERENCES taux_tva (code),
  CONSTRAINT ck_taux_tva_valeur CHECK (taux >= 0 AND taux < 100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO taux_tva (code, libelle, rang) VALUES
  ('normal', 'taux normal', 1),
  ('intermediaire', 'taux intermédiaire', 2),
  ('reduit', 'taux réduit', 3),
  ('zero', 'exonéré', 4);
INSERT IGNORE INTO taux_tva_valeur (code, depuis, taux) VALUES
  ('normal', '2000-04-01', 19.60),
  ('normal', '2014-01-01', 20.00),
  ('intermediaire', '2012-01-01', 7.00),
  ('intermediaire', '2014-01-01', 10.00),
  ('reduit', '2000-01-01', 5.50),
  ('zero', '2000-01-01', 0.00);

ALTER TABLE prestation
  ADD COLUMN IF NOT EXISTS code_tva VARCHAR(20) COLLATE utf8mb4_bin NOT NULL DEFAULT 'normal' AFTER unite,
  ADD KEY IF NOT EXISTS ix_prestation_tva (code_tva),
  ADD CONSTRAINT fk_prestation_tva FOREIGN KEY IF NOT EXISTS (code_tva) REFERENCES taux_tva (code);

ALTER TABLE ligne_facture ADD COLUMN IF NOT EXISTS taux_tva DECIMAL(5,2) NULL AFTER montant;
ALTER TABLE ligne_facture_retiree ADD COLUMN IF NOT EXISTS taux_tva DECIMAL(5,2) NULL AFTER montant;

UPDATE ligne_facture lf
  JOIN intervention i ON i.num_interv = lf.num_interv
  JOIN prestation p ON p.code_prest = lf.code_prest
   SET lf.taux_tva = IFNULL((SELECT v.taux FROM taux_tva_valeur v
                              WHERE v.code = p.code_tva AND v.depuis <= i.date_interv
                              ORDER BY v.depuis DESC LIMIT 1), 20.00)
 WHERE lf.taux_tva IS NULL;
UPDATE ligne_facture_retiree lr
  JOIN intervention i ON i.num_interv = lr.num_interv
  JOIN prestation p ON p.code_prest = lr.code_prest
   SET lr.taux_tva = IFNULL((SELECT v.taux FROM taux_tva_valeur v
                              WHERE v.code = p.code_tva AND v.depuis <= i.date_interv
                              ORDER BY v.depuis DESC LIMIT 1), 20.00)
 WHERE lr.taux_tva IS NULL;
-- Une ligne ôtée dont l'intervention ou la prestation n'est plus là ne sera
-- jamais réécrite.
DELETE FROM ligne_facture_retiree WHERE taux_tva IS NULL;

ALTER TABLE ligne_facture MODIFY taux_tva DECIMAL(5,2) NOT NULL;
ALTER TABLE ligne_facture_retiree MODIFY taux_tva DECIMAL(5,2) NOT NULL;
