-- Les données de référence se gèrent dans l'application, et chaque ligne de
-- facture garde la prestation telle qu'elle a été facturée.
--
-- 1. Un conseiller ou une prestation peut être retiré (plus proposé à la
--    saisie, gardé partout où il a servi) : colonne « retire », faux pour
--    tout l'existant.
-- 2. Chaque ligne de facture porte son libellé, son tarif et son unité. Le
--    montant enregistré reste la référence : aucun montant n'est touché, le
--    total d'une facture reste la somme de ses montants. Le tarif d'une
--    ligne existante est celui qui redonne exactement son montant :
--      * le tarif actuel du catalogue, quand arrondi(tarif × quantité) est
--        le montant enregistré (le prix n'a pas changé depuis) ;
--      * sinon le tarif que le montant implique, montant / quantité arrondi
--        au centime (le prix de l'époque, quand il a changé depuis) ; pour
--        une quantité qui ne tombe pas juste (10,00 pour 3), c'est le plus
--        proche, et le montant reste celui qui a été facturé.
--    Libellé et unité : ceux du catalogue, les seuls connus.
--
-- 3. La table de travail où une facture que l'on réécrit garde ses lignes
--    le temps de l'enregistrement.
--
-- Rejouable : colonnes et table ajoutées si absentes, lignes remplies si
-- vides.

ALTER TABLE conseiller ADD COLUMN IF NOT EXISTS retire BOOLEAN NOT NULL DEFAULT FALSE AFTER email;
ALTER TABLE prestation ADD COLUMN IF NOT EXISTS retire BOOLEAN NOT NULL DEFAULT FALSE AFTER unite;

ALTER TABLE ligne_facture
  ADD COLUMN IF NOT EXISTS libelle VARCHAR(100)  NULL AFTER code_prest,
  ADD COLUMN IF NOT EXISTS tarif   DECIMAL(10,2) NULL AFTER libelle,
  ADD COLUMN IF NOT EXISTS unite   VARCHAR(10)   NULL AFTER tarif;

UPDATE ligne_facture lf
  JOIN prestation p ON p.code_prest = lf.code_prest
   SET lf.libelle = p.libelle,
       lf.unite   = p.unite,
       lf.tarif   = IF(ROUND(p.tarif * lf.qte, 2) = lf.montant,
                       p.tarif,
                       LEAST(ROUND(lf.montant / lf.qte, 2), 99999999.99))
 WHERE lf.tarif IS NULL OR lf.libelle IS NULL OR lf.unite IS NULL;

ALTER TABLE ligne_facture
  MODIFY libelle VARCHAR(100)  NOT NULL,
  MODIFY tarif   DECIMAL(10,2) NOT NULL,
  MODIFY unite   VARCHAR(10)   NOT NULL;

-- Les lignes qu'une connexion vient d'ôter d'une facture pour la réécrire
-- (sp_intervention_facture_delete) : une ligne réécrite avec son numéro en
-- reprend le libellé, le tarif et l'unité de sa saisie. Table de base, que
-- seules les procédures lisent et écrivent, dans la transaction de
-- l'enregistrement : annulée avec lui.
CREATE TABLE IF NOT EXISTS ligne_facture_retiree (
  connexion  BIGINT UNSIGNED NOT NULL,
  id         INT UNSIGNED    NOT NULL,
  num_interv VARCHAR(20)     COLLATE utf8mb4_bin NOT NULL,
  code_prest VARCHAR(20)     COLLATE utf8mb4_bin NOT NULL,
  libelle    VARCHAR(100)    NOT NULL,
  tarif      DECIMAL(10,2)   NOT NULL,
  unite      VARCHAR(10)     NOT NULL,
  qte        DECIMAL(10,2)   NOT NULL,
  montant    DECIMAL(12,2)   NOT NULL,
  retiree_le TIMESTAMP       NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (connexion, id),
  KEY ix_retiree_le (retiree_le)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
