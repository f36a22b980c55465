-- GESTINTERV : comptes des personnes (l'écran des comptes, rôle
-- administrateur).
--
-- Ces procédures créent et modifient des comptes du serveur : elles ont
-- pour définisseur un compte à part, verrouillé, qui n'a que ce qu'il faut
-- pour cela (CREATE USER, le droit de donner les quatre rôles de la base,
-- écrire dans compte, appeler les contrôles communs), et non le définisseur
-- des données (scripts/db-load, accounts_definer). Chargées après
-- procedures.sql.
--
-- Un nom ou un mot de passe n'entre jamais tel quel dans une instruction :
-- le nom est contrôlé (lettres minuscules, chiffres, . _ -), puis chaque
-- texte est cité par QUOTE() du serveur dans l'instruction préparée.
-- Créer ou modifier un compte du serveur valide la transaction en cours
-- (instruction de définition) : l'écran des comptes n'en ouvre pas.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';

DELIMITER $$

-- Exécute une instruction sur les comptes du serveur, déjà composée avec
-- QUOTE().
DROP PROCEDURE IF EXISTS priv_compte_executer $$
CREATE PROCEDURE priv_compte_executer(p_instruction TEXT)
  SQL SECURITY DEFINER
BEGIN
  SET @gestinterv_compte = p_instruction;
  PREPARE instruction FROM @gestinterv_compte;
  EXECUTE instruction;
  DEALLOCATE PREPARE instruction;
  SET @gestinterv_compte = NULL;
END $$

-- Le compte du serveur d'une personne, cité : 'nom'@'%'.
DROP FUNCTION IF EXISTS fn_compte_cite $$
CREATE FUNCTION fn_compte_cite(p_nom VARCHAR(80))
  RETURNS VARCHAR(200) CHARACTER SET utf8mb4
  DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT(QUOTE(p_nom), '@''%''');
END $$

-- Le rôle du serveur de la base pour un rôle de l'application, cité.
DROP FUNCTION IF EXISTS fn_role_cite $$
CREATE FUNCTION fn_role_cite(p_role VARCHAR(20))
  RETURNS VARCHAR(200) CHARACTER SET utf8mb4
  DETERMINISTIC NO SQL
BEGIN
  RETURN QUOTE(CONCAT(DATABASE(), '_', p_role));
END $$

DROP PROCEDURE IF EXISTS priv_role_valide $$
CREATE PROCEDURE priv_role_valide(p_role MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  IF p_role IS NULL OR fn_rang_role(p_role) = 0 THEN
    CALL priv_refus_champ('role', 'Choisissez un rôle : saisie, facturation, responsable ou administrateur.');
  END IF;
END $$

-- Une personne existante, ni le compte commun ni soi-même (on ne se retire
-- pas ses propres droits par erreur).
DROP PROCEDURE IF EXISTS priv_personne_existante $$
CREATE PROCEDURE priv_personne_existante(p_nom MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  IF p_nom IS NULL OR CHAR_LENGTH(p_nom) > 80
     OR NOT EXISTS (SELECT 1 FROM compte WHERE nom = p_nom AND commun = 0) THEN
    CALL priv_refus_champ('nom', 'Personne inconnue.');
  END IF;
  IF p_nom = fn_appelant() THEN
    CALL priv_refus_champ('nom', 'Vous ne pouvez pas changer votre propre compte : demandez-le à un autre administrateur.');
  END IF;
END $$

-- Un mot de passe provisoire, tiré par le serveur.
DROP FUNCTION IF EXISTS fn_mot_de_passe_provisoire $$
CREATE FUNCTION fn_mot_de_passe_provisoire()
  RETURNS VARCHAR(20) CHARACTER SET utf8mb4
  NOT DETERMINISTIC NO SQL
BEGIN
  RETURN REPLACE(REPLACE(LEFT(TO_BASE64(RANDOM_BYTES(12)), 16), '/', 'x'), '+', 'y');
END $$

-- Les personnes, par nom : tmp_compte (nom, role, actif : « oui »/« non »).
DROP PROCEDURE IF EXISTS sp_compte_liste $$
CREATE PROCEDURE sp_compte_liste(OUT p_resultat VARCHAR(64))
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('administrateur');
  DROP TEMPORARY TABLE IF EXISTS tmp_compte;
  CREATE TEMPORARY TABLE tmp_compte ENGINE=InnoDB AS
    SELECT nom, role, IF(actif, 'oui', 'non') AS actif FROM compte WHERE commun = 0 ORDER BY nom;
  SET p_resultat = 'tmp_compte';
END $$

-- Une personne de plus : son compte du serveur, ouvert à tous les postes,
-- avec un mot de passe provisoire (rendu dans p_resultat, à lui donner) à
-- changer à la première connexion.
DROP PROCEDURE IF EXISTS sp_compte_insert $$
CREATE PROCEDURE sp_compte_insert(
    IN  v_nom      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN  v_role     MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(20))
  SQL SECURITY DEFINER
BEGIN
  DECLARE n VARCHAR(80) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
  DECLARE mdp VARCHAR(20) DEFAULT fn_mot_de_passe_provisoire();
  CALL priv_garde();
  CALL priv_exiger_role('administrateur');
  IF v_nom IS NULL OR CHAR_LENGTH(TRIM(v_nom)) > 80
     OR NOT TRIM(v_nom) REGEXP '^[a-z][a-z0-9._-]*$' THEN
    CALL priv_refus_champ('nom', 'Identifiant refusé : une lettre minuscule puis des lettres minuscules sans accent, chiffres, points, tirets ou soulignés (80 au plus).');
  END IF;
  SET n = TRIM(v_nom);
  IF n IN ('root', 'mysql', 'mariadb') OR n LIKE CONCAT(LOWER(DATABASE()), '%') THEN
    CALL priv_refus_champ('nom', 'Cet identifiant est réservé au serveur : choisissez-en un autre.');
  END IF;
  IF EXISTS (SELECT 1 FROM compte WHERE nom = n) THEN
    CALL priv_refus_champ('nom', 'Cet identifiant existe déjà (une personne partie garde le sien) : choisissez-en un autre.');
  END IF;
  CALL priv_role_valide(v_role);
  CALL priv_compte_executer(CONCAT('CREATE USER ', fn_compte_cite(n), ' IDENTIFIED BY ', QUOTE(mdp),
                                   ' PASSWORD EXPIRE'));
  CALL priv_compte_executer(CONCAT('GRANT ', fn_role_cite(v_role), ' TO ', fn_compte_cite(n)));
  CALL priv_compte_executer(CONCAT('SET DEFAULT ROLE ', fn_role_cite(v_role), ' FOR ', fn_compte_cite(n)));
  INSERT INTO compte (nom, role) VALUES (n, v_role);
  SET p_resultat = mdp;
END $$

-- Un nouveau mot de passe provisoire (rendu dans p_resultat), à changer à
-- la connexion suivante ; l'ancien ne sert plus.
DROP PROCEDURE IF EXISTS sp_compte_mot_de_passe $$
CREATE PROCEDURE sp_compte_mot_de_passe(
    IN  v_nom      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    OUT p_resultat VARCHAR(20))
  SQL SECURITY DEFINER
BEGIN
  DECLARE mdp VARCHAR(20) DEFAULT fn_mot_de_passe_provisoire();
  CALL priv_garde();
  CALL priv_exiger_role('administrateur');
  CALL priv_personne_existante(v_nom);
  CALL priv_compte_executer(CONCAT('ALTER USER ', fn_compte_cite(v_nom), ' IDENTIFIED BY ', QUOTE(mdp),
                                   ' PASSWORD EXPIRE'));
  SET p_resultat = mdp;
END $$

-- Un autre rôle : l'ancien rôle du serveur retiré, le nouveau donné.
DROP PROCEDURE IF EXISTS sp_compte_role $$
CREATE PROCEDURE sp_compte_role(
    IN v_nom  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN v_role MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  DECLARE ancien VARCHAR(20);
  CALL priv_garde();
  CALL priv_exiger_role('administrateur');
  CALL priv_personne_existante(v_nom);
  CALL priv_role_valide(v_role);
  SELECT role INTO ancien FROM compte WHERE nom = v_nom;
  CALL priv_compte_executer(CONCAT('REVOKE ', fn_role_cite(ancien), ' FROM ', fn_compte_cite(v_nom)));
  CALL priv_compte_executer(CONCAT('GRANT ', fn_role_cite(v_role), ' TO ', fn_compte_cite(v_nom)));
  CALL priv_compte_executer(CONCAT('SET DEFAULT ROLE ', fn_role_cite(v_role), ' FOR ', fn_compte_cite(v_nom)));
  UPDATE compte SET role = v_role WHERE nom = v_nom;
END $$

-- Une personne qui part : son compte ne s'ouvre plus (ses sessions en cours
-- sont refusées par priv_exiger_role), son nom reste dans l'historique.
DROP PROCEDURE IF EXISTS sp_compte_desactiver $$
CREATE PROCEDURE sp_compte_desactiver(IN v_nom MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
  SQL SECURITY DEFINER
BEGIN
  CALL priv_garde();
  CALL priv_exiger_role('administrateur');
  CALL priv_personne_existante(v_nom);
  CALL priv_compte_executer(CONCAT('ALTER USER ', fn_compte_cite(v_nom), ' ACCOUNT LOCK'));
  UPDATE compte SET actif = 0 WHERE nom = v_nom;
END $$

DELIMITER ;
