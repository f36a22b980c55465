-- Les résumés du tableau de bord : les interventions de chaque conseiller
-- jour par jour, le chiffre d'affaires HT de chaque facture ou avoir émis
-- par prestation, et les intervalles de retard des visites d'entretien de
-- chaque contrat (voir schema.sql).
--
-- Créés vides ici ; scripts/db-load les remplit ensuite des tables de base
-- (priv_resumes_refaire, chargée avec les procédures), puis les
-- déclencheurs les tiennent à jour.
--
-- Rejouable : tables créées si elles manquent, index retiré s'il est là ;
-- aucune donnée saisie n'est touchée.

CREATE TABLE IF NOT EXISTS resume_activite (
  jour          DATE        NOT NULL,
  num_cons      VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  interventions INT         NOT NULL,
  PRIMARY KEY (jour, num_cons)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS resume_ca (
  id_facture INT UNSIGNED  NOT NULL,
  code_prest VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  jour       DATE          NOT NULL,
  lignes     INT           NOT NULL,
  montant    DECIMAL(16,2) NOT NULL,
  PRIMARY KEY (id_facture, code_prest),
  KEY ix_ca_jour (jour, code_prest, montant)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS resume_retard (
  num_contrat  VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  premier_jour DATE        NOT NULL,
  dernier_jour DATE        NOT NULL,
  PRIMARY KEY (num_contrat, premier_jour),
  KEY ix_retard_jour (dernier_jour, premier_jour)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Le tableau de bord ne lit plus le chiffre d'affaires dans les lignes de
-- facture : leur index pour cela (008) ne ferait que ralentir chaque
-- enregistrement.
ALTER TABLE ligne_facture DROP INDEX IF EXISTS ix_ligne_ca;
