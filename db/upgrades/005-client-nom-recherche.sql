-- Le nom du client tel que les recherches le comparent (ligatures écrites
-- en deux lettres), calculé et indexé par le serveur : la recherche d'une
-- intervention par nom de client n'appelle plus une fonction par client.
-- Les lignes existantes reçoivent leur valeur calculée ; aucune autre
-- donnée n'est touchée.
--
-- Rejouable : colonne et index ajoutés s'ils sont absents.

SET NAMES utf8mb4;

ALTER TABLE client
  ADD COLUMN IF NOT EXISTS nom_cl_recherche VARCHAR(200) AS (
    REPLACE(REPLACE(REPLACE(REPLACE(nom_cl COLLATE utf8mb4_bin,
      'œ', 'oe'), 'Œ', 'OE'), 'æ', 'ae'), 'Æ', 'AE')) PERSISTENT AFTER nom_cl,
  ADD KEY IF NOT EXISTS ix_client_nom_recherche (nom_cl_recherche);
