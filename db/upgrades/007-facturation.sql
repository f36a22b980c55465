-- La facturation : mentions légales de la société, identifiants des clients
-- professionnels, factures et avoirs émis avec ce qu'ils ont facturé,
-- numérotation sans trou par série et par année, règlements.
--
-- 1. societe : une ligne, vide. Les mentions se remplissent dans le
--    formulaire des mentions légales (le poste y propose le nom et l'adresse
--    que son fichier de réglages donnait aux fiches imprimées) ; tant qu'il
--    en manque une, l'émission d'une facture est refusée en la nommant.
-- 2. client : numéro de TVA intracommunautaire et SIREN, vides pour tous.
-- 3. numerotation, facture, facture_ligne, paiement : vides.
--
-- Rejouable : tables créées si absentes, colonnes ajoutées si absentes,
-- ligne de la société ajoutée si absente.

ALTER TABLE client
  ADD COLUMN IF NOT EXISTS tva_intracom VARCHAR(20) COLLATE utf8mb4_bin NULL AFTER email,
  ADD COLUMN IF NOT EXISTS siren VARCHAR(9) COLLATE utf8mb4_bin NULL AFTER tva_intracom;

-- Les mentions légales de la société qui facture : une seule ligne (id 1),
-- partagée par tous les postes, que les factures recopient à leur émission.
-- Un texte vide (ou un nombre NULL) est une mention manquante : l'émission
-- est alors refusée en la nommant.
CREATE TABLE IF NOT EXISTS societe (
  id              TINYINT UNSIGNED NOT NULL,
  raison_sociale  VARCHAR(100)  NOT NULL DEFAULT '',
  forme_juridique VARCHAR(40)   NOT NULL DEFAULT '',
  adresse         VARCHAR(120)  NOT NULL DEFAULT '',
  cp              VARCHAR(10)   NOT NULL DEFAULT '',
  ville           VARCHAR(80)   NOT NULL DEFAULT '',
  tel             VARCHAR(20)   NOT NULL DEFAULT '',
  siret           VARCHAR(14)   COLLATE utf8mb4_bin NOT NULL DEFAULT '',
  rcs_ville       VARCHAR(80)   NOT NULL DEFAULT '',
  capital         DECIMAL(14,2) NULL,
  tva_intracom    VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL DEFAULT '',
  -- Délai de paiement en jours après l'émission.
  delai_paiement  SMALLINT UNSIGNED NULL,
  -- Taux annuel des pénalités de retard, en %.
  taux_penalites  DECIMAL(5,2)  NULL,
  -- L'indemnité forfaitaire de recouvrement due par un client professionnel.
  indemnite       DECIMAL(8,2)  NOT NULL DEFAULT 40.00,
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version         INT UNSIGNED  NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  CONSTRAINT ck_societe_unique CHECK (id = 1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Le dernier numéro donné de chaque série (F : factures, A : avoirs) pour
-- chaque année civile. Le numéro suivant se prend sous le verrou de la
-- ligne, dans la transaction qui émet le document : annulée, elle ne laisse
-- pas de trou ; deux émissions simultanées, sur un serveur ou sur deux
-- nœuds d'une grappe, se suivent (ou l'une est rejouée) sans doublon. Jamais
-- d'auto-incrément pour un numéro : ses pas et ses décalages de grappe en
-- sautent.
CREATE TABLE IF NOT EXISTS numerotation (
  id      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  serie   CHAR(1)      COLLATE utf8mb4_bin NOT NULL,
  annee   SMALLINT UNSIGNED NOT NULL,
  dernier INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY ux_numerotation (serie, annee),
  CONSTRAINT ck_numerotation_serie CHECK (serie IN ('F', 'A'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les factures et les avoirs émis, tels qu'ils ont été envoyés : le client,
-- le site et la société recopiés à l'émission, jamais relus des données
-- vivantes. Un document est écrit dans la transaction qui l'émet : ses
-- lignes d'abord, puis ses totaux, qui le scellent (triggers.sql refuse
-- ensuite tout changement, de lui comme de ses lignes).
CREATE TABLE IF NOT EXISTS facture (
  id                INT UNSIGNED  NOT NULL AUTO_INCREMENT,
  numero            VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  nature            ENUM('facture', 'avoir') NOT NULL,
  -- L'avoir : la facture qu'il corrige.
  id_facture        INT UNSIGNED  NULL,
  num_interv        VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  date_emission     DATE          NOT NULL,
  date_echeance     DATE          NOT NULL,
  delai_paiement    SMALLINT UNSIGNED NOT NULL,
  num_cl            VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  client_nom        VARCHAR(100)  NOT NULL,
  client_adresse    VARCHAR(120)  NOT NULL,
  client_cp         VARCHAR(10)   NOT NULL,
  client_ville      VARCHAR(80)   NOT NULL,
  client_tva        VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  client_siren      VARCHAR(9)    COLLATE utf8mb4_bin NOT NULL,
  site_adresse      VARCHAR(120)  NOT NULL,
  site_cp           VARCHAR(10)   NOT NULL,
  site_ville        VARCHAR(80)   NOT NULL,
  vendeur_raison    VARCHAR(100)  NOT NULL,
  vendeur_forme     VARCHAR(40)   NOT NULL,
  vendeur_adresse   VARCHAR(120)  NOT NULL,
  vendeur_cp        VARCHAR(10)   NOT NULL,
  vendeur_ville     VARCHAR(80)   NOT NULL,
  vendeur_tel       VARCHAR(20)   NOT NULL,
  vendeur_siret     VARCHAR(14)   COLLATE utf8mb4_bin NOT NULL,
  vendeur_rcs_ville VARCHAR(80)   NOT NULL,
  vendeur_capital   DECIMAL(14,2) NOT NULL,
  vendeur_tva       VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  taux_penalites    DECIMAL(5,2)  NOT NULL,
  indemnite         DECIMAL(8,2)  NOT NULL,
  -- NULL le temps d'écrire les lignes, dans la transaction d'émission.
  total_ht          DECIMAL(14,2) NULL,
  total_tva         DECIMAL(14,2) NULL,
  total_ttc         DECIMAL(14,2) NULL,
  emise_le          TIMESTAMP     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  UNIQUE KEY ux_facture_numero (numero),
  KEY ix_facture_date (date_emission),
  KEY ix_facture_interv (num_interv),
  KEY ix_facture_cl (num_cl),
  KEY ix_facture_corrigee (id_facture),
  CONSTRAINT fk_facture_interv FOREIGN KEY (num_interv) REFERENCES intervention (num_interv),
  CONSTRAINT fk_facture_corrigee FOREIGN KEY (id_facture) REFERENCES facture (id),
  CONSTRAINT ck_facture_avoir CHECK ((nature = 'avoir') = (id_facture IS NOT NULL))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les lignes d'un document émis, recopiées de la facture de l'intervention.
-- Une ligne d'avoir nomme la ligne de facture qu'elle reprend : ce qui reste
-- à reprendre d'une ligne est sa quantité moins celles de ses avoirs. Les
-- montants d'un avoir sont positifs : ce qu'il reprend.
CREATE TABLE IF NOT EXISTS facture_ligne (
  id             INT UNSIGNED  NOT NULL AUTO_INCREMENT,
  id_facture     INT UNSIGNED  NOT NULL,
  id_ligne_facturee INT UNSIGNED NULL,
  code_prest     VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  libelle        VARCHAR(100)  NOT NULL,
  unite          VARCHAR(10)   NOT NULL,
  qte            DECIMAL(10,2) NOT NULL,
  tarif          DECIMAL(10,2) NOT NULL,
  taux_tva       DECIMAL(5,2)  NOT NULL,
  montant        DECIMAL(12,2) NOT NULL,
  PRIMARY KEY (id),
  KEY ix_facture_ligne (id_facture),
  KEY ix_facture_ligne_reprise (id_ligne_facturee),
  CONSTRAINT fk_facture_ligne FOREIGN KEY (id_facture) REFERENCES facture (id),
  CONSTRAINT fk_facture_ligne_reprise FOREIGN KEY (id_ligne_facturee) REFERENCES facture_ligne (id),
  CONSTRAINT ck_facture_ligne_qte CHECK (qte > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les règlements reçus d'une facture. Un règlement enregistré ne se change
-- ni ne se supprime (triggers.sql) : une erreur se corrige par un avoir.
CREATE TABLE IF NOT EXISTS paiement (
  id            INT UNSIGNED  NOT NULL AUTO_INCREMENT,
  id_facture    INT UNSIGNED  NOT NULL,
  date_paiement DATE          NOT NULL,
  montant       DECIMAL(14,2) NOT NULL,
  mode          ENUM('chèque', 'virement', 'espèces', 'carte') NOT NULL,
  saisi_le      TIMESTAMP     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY ix_paiement_facture (id_facture),
  CONSTRAINT fk_paiement_facture FOREIGN KEY (id_facture) REFERENCES facture (id),
  CONSTRAINT ck_paiement_montant CHECK (montant > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO societe (id) VALUES (1);
