-- Une personne, un compte : le rôle de chaque compte, l'historique de chaque
-- écriture et le journal des appels refusés. Le compte commun de
-- l'application est inscrit par scripts/db-load (qui connaît son nom) avec
-- le rôle qu'il avait de fait, jusqu'au premier administrateur.
--
-- Rejouable : tables créées si elles manquent.

CREATE TABLE IF NOT EXISTS compte (
  nom       VARCHAR(80)  COLLATE utf8mb4_bin NOT NULL,
  role      ENUM('saisie', 'facturation', 'responsable', 'administrateur') NOT NULL,
  actif     TINYINT(1)   NOT NULL DEFAULT 1,
  commun    TINYINT(1)   NOT NULL DEFAULT 0,
  cree_le   DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS historique (
  id         BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  quand      DATETIME(6)     NOT NULL DEFAULT CURRENT_TIMESTAMP(6),
  compte     VARCHAR(80)     COLLATE utf8mb4_bin NOT NULL,
  table_nom  VARCHAR(64)     COLLATE utf8mb4_bin NOT NULL,
  cle        VARCHAR(255)    COLLATE utf8mb4_bin NOT NULL,
  genre      ENUM('création', 'modification', 'suppression') NOT NULL,
  ancien     LONGTEXT        NULL CHECK (ancien IS NULL OR JSON_VALID(ancien)),
  nouveau    LONGTEXT        NULL CHECK (nouveau IS NULL OR JSON_VALID(nouveau)),
  -- L'intervention dont la fiche fait partie (elle-même, une de ses lignes,
  -- sa facture) : son historique montre tout ce qui l'a changée.
  num_interv VARCHAR(20)     COLLATE utf8mb4_bin NULL,
  PRIMARY KEY (id),
  KEY ix_historique_fiche (table_nom, cle, id),
  KEY ix_historique_intervention (num_interv, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS refus (
  id         BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  quand      DATETIME(6)     NOT NULL DEFAULT CURRENT_TIMESTAMP(6),
  compte     VARCHAR(80)     COLLATE utf8mb4_bin NOT NULL,
  role_exige VARCHAR(20)     NOT NULL,
  PRIMARY KEY (id)
) ENGINE=Aria TRANSACTIONAL=0 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
