-- GESTINTERV : schéma de la base.
--
-- Chargé par scripts/db-load dans la base déjà sélectionnée (aucun USE ici,
-- le nom de la base appartient à l'installation). Le chargement est une
-- (ré)initialisation : les tables existantes sont supprimées.
--
-- Ce fichier décrit toujours le schéma à jour. Toute modification du schéma
-- s'accompagne d'une mise à jour db/upgrades/NNN-nom.sql qui amène une base
-- existante au même point en gardant ses données (voir scripts/db-load).
--
-- Conventions :
--  * tout en utf8mb4 ;
--  * les noms et libellés sont en utf8mb4_unicode_ci pour que les recherches
--    ignorent la casse et les accents (« helene » trouve « Hélène ») ;
--  * les numéros (codes saisis en majuscules) sont en utf8mb4_bin : ils se
--    comparent à l'identique, sans confusion « y » / « ÿ » ni casse.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';

SET FOREIGN_KEY_CHECKS = 0;
DROP TABLE IF EXISTS refus;
DROP TABLE IF EXISTS historique;
DROP TABLE IF EXISTS compte;
DROP TABLE IF EXISTS paiement;
DROP TABLE IF EXISTS facture_ligne;
DROP TABLE IF EXISTS facture;
DROP TABLE IF EXISTS numerotation;
DROP TABLE IF EXISTS societe;
DROP TABLE IF EXISTS resume_retard;
DROP TABLE IF EXISTS resume_ca;
DROP TABLE IF EXISTS resume_activite;
DROP TABLE IF EXISTS contrat_resume;
DROP TABLE IF EXISTS ligne_facture_retiree;
DROP TABLE IF EXISTS ligne_facture;
DROP TABLE IF EXISTS intervention;
DROP TABLE IF EXISTS prestation;
DROP TABLE IF EXISTS taux_tva_valeur;
DROP TABLE IF EXISTS taux_tva;
DROP TABLE IF EXISTS contrat;
DROP TABLE IF EXISTS site;
DROP TABLE IF EXISTS conseiller;
DROP TABLE IF EXISTS installateur;
DROP TABLE IF EXISTS client;
DROP TABLE IF EXISTS version_schema;
SET FOREIGN_KEY_CHECKS = 1;

CREATE TABLE client (
  num_cl   VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  nom_cl   VARCHAR(100) NOT NULL,
  -- Le nom tel que les recherches le comparent, ligatures écrites en deux
  -- lettres (la règle de fn_sans_ligature, qu'une colonne calculée ne peut
  -- pas appeler) : tenu par le serveur à chaque écriture, il évite d'appeler
  -- la fonction sur chaque client à chaque recherche.
  nom_cl_recherche VARCHAR(200) AS (
    REPLACE(REPLACE(REPLACE(REPLACE(nom_cl COLLATE utf8mb4_bin,
      'œ', 'oe'), 'Œ', 'OE'), 'æ', 'ae'), 'Æ', 'AE')) PERSISTENT,
  adresse  VARCHAR(120) NOT NULL DEFAULT '',
  cp       VARCHAR(10)  NOT NULL DEFAULT '',
  ville    VARCHAR(80)  NOT NULL DEFAULT '',
  tel      VARCHAR(20)  NULL,
  email    VARCHAR(120) NULL,
  -- Les identifiants d'un client professionnel, que ses factures portent.
  tva_intracom VARCHAR(20) COLLATE utf8mb4_bin NULL,
  siren    VARCHAR(9)   COLLATE utf8mb4_bin NULL,
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version  INT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (num_cl),
  KEY ix_client_nom (nom_cl),
  -- Index couvrant (nom + clé) : la recherche « contient » le parcourt
  -- entièrement, ce qui lit bien moins de pages que la table.
  KEY ix_client_nom_recherche (nom_cl_recherche)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE installateur (
  num_inst VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  nom_inst VARCHAR(100) NOT NULL,
  adresse  VARCHAR(120) NOT NULL DEFAULT '',
  cp       VARCHAR(10)  NOT NULL DEFAULT '',
  ville    VARCHAR(80)  NOT NULL DEFAULT '',
  tel      VARCHAR(20)  NULL,
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version  INT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (num_inst),
  KEY ix_installateur_nom (nom_inst)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE conseiller (
  num_cons    VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  nom_cons    VARCHAR(50) NOT NULL,
  prenom_cons VARCHAR(50) NOT NULL DEFAULT '',
  tel         VARCHAR(20) NULL,
  email       VARCHAR(120) NULL,
  -- Retiré : plus proposé à la saisie, gardé sur les interventions passées.
  retire      BOOLEAN     NOT NULL DEFAULT FALSE,
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version     INT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (num_cons),
  KEY ix_conseiller_nom (nom_cons, prenom_cons)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE site (
  num_site VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  adresse  VARCHAR(120) NOT NULL DEFAULT '',
  cp       VARCHAR(10)  NOT NULL DEFAULT '',
  ville    VARCHAR(80)  NOT NULL DEFAULT '',
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version  INT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (num_site)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE contrat (
  num_contrat VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  num_site    VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  num_cl      VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  num_inst    VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  libelle     VARCHAR(100) NOT NULL DEFAULT '',
  date_debut  DATE         NOT NULL,
  date_fin    DATE         NULL,
  -- La visite d'entretien due tous les periode_entretien mois (NULL : le
  -- contrat n'en prévoit pas) ; elle est faite par une intervention dont le
  -- type (objet) est type_entretien, ou par toute intervention du contrat
  -- quand il est vide. La règle de l'échéance : fn_prochaine_visite.
  periode_entretien TINYINT UNSIGNED NULL DEFAULT 12,
  type_entretien    VARCHAR(255) NOT NULL DEFAULT '',
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version     INT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (num_contrat),
  KEY ix_contrat_cl (num_cl),
  KEY ix_contrat_site (num_site),
  KEY ix_contrat_inst (num_inst),
  CONSTRAINT fk_contrat_site FOREIGN KEY (num_site) REFERENCES site (num_site),
  CONSTRAINT fk_contrat_cl   FOREIGN KEY (num_cl)   REFERENCES client (num_cl),
  CONSTRAINT fk_contrat_inst FOREIGN KEY (num_inst) REFERENCES installateur (num_inst),
  CONSTRAINT ck_contrat_dates CHECK (date_fin IS NULL OR date_fin >= date_debut),
  CONSTRAINT ck_contrat_periode CHECK (periode_entretien IS NULL OR periode_entretien BETWEEN 1 AND 120)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les taux de TVA : un code (ce que porte une prestation) et son libellé ;
-- le pourcentage de chacun, avec la date dont il s'applique, dans
-- taux_tva_valeur. Une ligne de facture prend le taux en vigueur à la date
-- de l'intervention, et le garde.
CREATE TABLE taux_tva (
  code    VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  libelle VARCHAR(60) NOT NULL,
  rang    TINYINT UNSIGNED NOT NULL,
  PRIMARY KEY (code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE taux_tva_valeur (
  code   VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  depuis DATE         NOT NULL,
  taux   DECIMAL(5,2) NOT NULL,
  PRIMARY KEY (code, depuis),
  CONSTRAINT fk_taux_tva_valeur FOREIGN KEY (code) REFERENCES taux_tva (code),
  CONSTRAINT ck_taux_tva_valeur CHECK (taux >= 0 AND taux < 100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les taux de la France métropolitaine, avec les précédents encore utiles
-- à une intervention ancienne.
INSERT INTO taux_tva (code, libelle, rang) VALUES
  ('normal', 'taux normal', 1),
  ('intermediaire', 'taux intermédiaire', 2),
  ('reduit', 'taux réduit', 3),
  ('zero', 'exonéré', 4);
INSERT INTO taux_tva_valeur (code, depuis, taux) VALUES
  ('normal', '2000-04-01', 19.60),
  ('normal', '2014-01-01', 20.00),
  ('intermediaire', '2012-01-01', 7.00),
  ('intermediaire', '2014-01-01', 10.00),
  ('reduit', '2000-01-01', 5.50),
  ('zero', '2000-01-01', 0.00);

CREATE TABLE prestation (
  code_prest VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  libelle    VARCHAR(100)  NOT NULL,
  tarif      DECIMAL(10,2) NOT NULL,
  unite      VARCHAR(10)   NOT NULL DEFAULT 'u',
  -- Le tarif est hors taxes ; le taux de TVA est l'un des codes de taux_tva.
  code_tva   VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL DEFAULT 'normal',
  -- Retirée du catalogue : plus proposée à la saisie, gardée sur les
  -- factures où elle figure.
  retire     BOOLEAN       NOT NULL DEFAULT FALSE,
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version    INT UNSIGNED  NOT NULL DEFAULT 1,
  PRIMARY KEY (code_prest),
  KEY ix_prestation_tva (code_tva),
  CONSTRAINT fk_prestation_tva FOREIGN KEY (code_tva) REFERENCES taux_tva (code),
  CONSTRAINT ck_prestation_tarif CHECK (tarif >= 0),
  -- La seule liste des unités : le formulaire la lit ici
  -- (sp_prestation_unites), les procédures s'y fient.
  CONSTRAINT ck_prestation_unite CHECK (unite IN ('h', 'u', 'forfait', 'km'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE intervention (
  num_interv  VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  date_interv DATE         NOT NULL,
  heure_arr   TIME         NULL,
  heure_dep   TIME         NULL,
  objet       VARCHAR(255) NOT NULL DEFAULT '',
  num_contrat VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  num_cons    VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  -- Avance à chaque enregistrement, par le serveur seul : un poste qui
  -- enregistre une fiche lue à une version dépassée est refusé.
  version     INT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (num_interv),
  -- Chaque liste est triée par date puis numéro : ces index donnent les
  -- lignes déjà dans l'ordre, sans tri, pour la période, le contrat et
  -- le conseiller. Ils portent aussi le contrat et le conseiller, seules
  -- colonnes de l'intervention dont une liste a besoin : la liste se lit
  -- dans l'index sans aller chercher chaque ligne de la table.
  KEY ix_interv_date       (date_interv, num_interv, num_contrat, num_cons),
  KEY ix_interv_contrat    (num_contrat, date_interv, num_interv, num_cons),
  KEY ix_interv_conseiller (num_cons, date_interv, num_interv, num_contrat),
  -- La dernière visite d'entretien d'un contrat (type donné) : une lecture
  -- d'index, sans parcourir ses autres interventions.
  KEY ix_interv_contrat_objet (num_contrat, objet, date_interv),
  CONSTRAINT fk_interv_contrat    FOREIGN KEY (num_contrat) REFERENCES contrat (num_contrat),
  CONSTRAINT fk_interv_conseiller FOREIGN KEY (num_cons)    REFERENCES conseiller (num_cons),
  CONSTRAINT ck_interv_heure_arr CHECK (heure_arr IS NULL OR (heure_arr >= '00:00:00' AND heure_arr < '24:00:00')),
  CONSTRAINT ck_interv_heure_dep CHECK (heure_dep IS NULL OR (heure_dep >= '00:00:00' AND heure_dep < '24:00:00'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ligne_facture (
  id         INT UNSIGNED  NOT NULL AUTO_INCREMENT,
  num_interv VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  code_prest VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  -- La prestation telle qu'elle a été facturée : un changement du catalogue
  -- ne touche pas les factures déjà faites.
  libelle    VARCHAR(100)  NOT NULL,
  tarif      DECIMAL(10,2) NOT NULL,
  unite      VARCHAR(10)   NOT NULL,
  qte        DECIMAL(10,2) NOT NULL DEFAULT 1,
  -- Hors taxes, comme le tarif.
  montant    DECIMAL(12,2) NOT NULL,
  -- Le taux de TVA (en %) de la saisie, gardé comme le tarif.
  taux_tva   DECIMAL(5,2)  NOT NULL,
  PRIMARY KEY (id),
  -- La clé primaire (id) est implicitement en fin d'index : les lignes d'une
  -- intervention sortent dans leur ordre de saisie.
  KEY ix_ligne_interv (num_interv),
  KEY ix_ligne_prest (code_prest),
  CONSTRAINT fk_ligne_interv FOREIGN KEY (num_interv) REFERENCES intervention (num_interv),
  CONSTRAINT fk_ligne_prest  FOREIGN KEY (code_prest) REFERENCES prestation (code_prest),
  CONSTRAINT ck_ligne_qte CHECK (qte > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les lignes ôtées d'une facture que l'on réécrit
-- (sp_intervention_facture_delete) : une ligne réécrite avec son numéro en
-- reprend le libellé, le tarif et l'unité de sa saisie. Rangées sous le
-- numéro de l'intervention, dont l'enregistrement tient le verrou : chaque
-- enregistrement n'écrit que les lignes de sa propre intervention, et deux
-- postes qui enregistrent deux interventions différentes, sur un même
-- serveur ou sur deux nœuds d'une grappe, ne touchent jamais les mêmes.
-- Table de base, que seules les procédures lisent et écrivent, dans la
-- transaction de l'enregistrement : annulée avec lui.
CREATE TABLE ligne_facture_retiree (
  id         INT UNSIGNED    NOT NULL,
  num_interv VARCHAR(20)     COLLATE utf8mb4_bin NOT NULL,
  code_prest VARCHAR(20)     COLLATE utf8mb4_bin NOT NULL,
  libelle    VARCHAR(100)    NOT NULL,
  tarif      DECIMAL(10,2)   NOT NULL,
  unite      VARCHAR(10)     NOT NULL,
  qte        DECIMAL(10,2)   NOT NULL,
  montant    DECIMAL(12,2)   NOT NULL,
  taux_tva   DECIMAL(5,2)    NOT NULL,
  PRIMARY KEY (num_interv, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Résumé de chaque contrat pour les listes d'interventions : ville du site,
-- numéro et nom du client. Une liste d'un mois compte quelques milliers de
-- lignes ; aller chercher pour chacune contrat, site et client coûte trois
-- lectures d'index par ligne, ce résumé une seule. Donnée dérivée,
-- entretenue uniquement par les déclencheurs de triggers.sql : ne pas l'écrire
-- directement (un TRUNCATE de contrat, qui ne déclenche rien, doit être
-- suivi d'un TRUNCATE de contrat_resume).
--
-- Il garde aussi la dernière visite d'entretien du contrat et l'échéance de
-- la suivante (fn_prochaine_visite, sans la fin du contrat déjà passée,
-- que la liste « À planifier » compare au jour) : la liste suit l'index des
-- échéances au lieu de chercher la dernière visite de chaque contrat.
CREATE TABLE contrat_resume (
  num_contrat VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  ville       VARCHAR(80)  NOT NULL,
  num_cl      VARCHAR(20)  COLLATE utf8mb4_bin NOT NULL,
  nom_cl      VARCHAR(100) NOT NULL,
  derniere_visite DATE NULL,
  echeance_visite DATE NULL,
  PRIMARY KEY (num_contrat),
  KEY ix_resume_cl (num_cl),
  KEY ix_resume_echeance (echeance_visite)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les résumés du tableau de bord, données dérivées comme contrat_resume :
-- entretenus par les déclencheurs de triggers.sql dans la transaction de
-- chaque écriture, refaits des tables de base par priv_resumes_refaire
-- après un chargement en masse (TRUNCATE, mise à jour). Ne pas les écrire
-- directement.
--
-- Le jour, et non le mois : une période quelconque (jusqu'à aujourd'hui au
-- milieu d'un mois) se lit exactement, sans relire les tables de base à ses
-- bords.

-- Le nombre d'interventions de chaque conseiller, chaque jour. Pas de
-- ligne à zéro. Deux postes ne se disputent une ligne que s'ils
-- enregistrent au même moment une intervention du même conseiller le même
-- jour.
CREATE TABLE resume_activite (
  jour          DATE        NOT NULL,
  num_cons      VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  interventions INT         NOT NULL,
  PRIMARY KEY (jour, num_cons)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Le chiffre d'affaires HT émis : pour chaque facture ou avoir, le total HT
-- de ses lignes par prestation, au jour de son émission, négatif pour un
-- avoir, et le nombre de ces lignes (une prestation facturée à 0 € figure
-- au tableau de bord). Écrit à l'émission, comme le document, qui ne change
-- plus : chaque émission a ses propres lignes, deux postes qui émettent au
-- même moment n'écrivent jamais la même. La période se lit dans l'index du
-- jour, sans aller chercher le document de chaque ligne.
CREATE TABLE resume_ca (
  id_facture INT UNSIGNED  NOT NULL,
  code_prest VARCHAR(20)   COLLATE utf8mb4_bin NOT NULL,
  jour       DATE          NOT NULL,
  lignes     INT           NOT NULL,
  montant    DECIMAL(16,2) NOT NULL,
  PRIMARY KEY (id_facture, code_prest),
  KEY ix_ca_jour (jour, code_prest, montant)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les jours où la visite d'entretien de chaque contrat est en retard, en
-- intervalles (du premier au dernier jour compris ; un retard qui dure
-- encore finit le 9999-12-31) : les contrats en retard un jour J sont ceux
-- d'un intervalle qui le contient, une courte lecture de l'index. Refaits
-- pour un contrat (priv_retard_contrat) à chaque écriture de ses visites ou
-- de sa période.
CREATE TABLE resume_retard (
  num_contrat  VARCHAR(20) COLLATE utf8mb4_bin NOT NULL,
  premier_jour DATE        NOT NULL,
  dernier_jour DATE        NOT NULL,
  PRIMARY KEY (num_contrat, premier_jour),
  KEY ix_retard_jour (dernier_jour, premier_jour)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Les personnes qui se connectent : chacune est un compte du serveur (qui
-- vérifie son mot de passe), de même nom, et a ici son rôle. Les droits
-- EXECUTE viennent des rôles du serveur ; les procédures relisent le rôle
-- ici (priv_exiger_role), seconde barrière si les deux divergeaient.
-- Un compte désactivé garde sa ligne : l'historique le nomme encore.
CREATE TABLE compte (
  nom       VARCHAR(80)  COLLATE utf8mb4_bin NOT NULL,
  role      ENUM('saisie', 'facturation', 'responsable', 'administrateur') NOT NULL,
  actif     TINYINT(1)   NOT NULL DEFAULT 1,
  -- Le compte commun des postes d'avant les comptes personnels.
  commun    TINYINT(1)   NOT NULL DEFAULT 0,
  cree_le   DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Chaque écriture sur une fiche, écrite par les déclencheurs générés par
-- scripts/db-load dans la transaction même de l'écriture : annulée avec
-- elle, gardée avec elle. Les valeurs sont en JSON : à la création les
-- nouvelles, à la suppression les anciennes, à la modification celles des
-- seules colonnes changées. Personne ne la modifie ni ne l'efface (aucun
-- rôle n'y a de droit, et ses déclencheurs refusent même aux procédures).
CREATE TABLE historique (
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

-- Les appels refusés faute de rôle. Hors transaction (Aria) : la ligne
-- reste quand l'appelant annule ce qu'il faisait, ce qu'un refus provoque.
CREATE TABLE refus (
  id         BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  quand      DATETIME(6)     NOT NULL DEFAULT CURRENT_TIMESTAMP(6),
  compte     VARCHAR(80)     COLLATE utf8mb4_bin NOT NULL,
  role_exige VARCHAR(20)     NOT NULL,
  PRIMARY KEY (id)
) ENGINE=Aria TRANSACTIONAL=0 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
-- Les mentions légales de la société qui facture : une seule ligne (id 1),
-- partagée par tous les postes, que les factures recopient à leur émission.
-- Un texte vide (ou un nombre NULL) est une mention manquante : l'émission
-- est alors refusée en la nommant.
CREATE TABLE societe (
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
  -- Les jours de la semaine où le bureau est fermé : aucune intervention n'y
  -- est datée ni déplacée (priv_jour_ouvert). Jamais les sept.
  jours_fermes    SET('lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche') NOT NULL DEFAULT '',
  -- Avance à chaque enregistrement, par le serveur seul (voir intervention).
  version         INT UNSIGNED  NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  CONSTRAINT ck_societe_unique CHECK (id = 1),
  CONSTRAINT ck_societe_ouverte CHECK (jours_fermes + 0 < 127)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Le dernier numéro donné de chaque série (F : factures, A : avoirs) pour
-- chaque année civile. Le numéro suivant se prend sous le verrou de la
-- ligne, dans la transaction qui émet le document : annulée, elle ne laisse
-- pas de trou ; deux émissions simultanées, sur un serveur ou sur deux
-- nœuds d'une grappe, se suivent (ou l'une est rejouée) sans doublon. Jamais
-- d'auto-incrément pour un numéro : ses pas et ses décalages de grappe en
-- sautent.
CREATE TABLE numerotation (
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
CREATE TABLE facture (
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
CREATE TABLE facture_ligne (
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
CREATE TABLE paiement (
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

-- La ligne unique des mentions légales, à remplir avant la première facture.
INSERT INTO societe (id) VALUES (1);
