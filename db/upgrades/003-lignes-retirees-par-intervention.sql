-- Les lignes ôtées d'une facture en cours de réécriture étaient rangées sous
-- le numéro de la connexion (CONNECTION_ID()), que les nœuds d'une grappe
-- Galera distribuent chacun de leur côté : deux postes de même numéro sur
-- deux nœuds, enregistrant deux interventions différentes, effaçaient les
-- lignes l'un de l'autre et l'un d'eux était refusé pour un conflit que
-- personne n'avait causé (de même pour le ménage des lignes de plus d'un
-- jour). Elles sont désormais rangées sous le numéro de leur intervention :
-- un enregistrement ne touche que les siennes.
--
-- Chaque ligne est gardée : un numéro de ligne n'est donné qu'une fois, la
-- paire (intervention, ligne) ne se répète donc pas ; si elle se répétait,
-- IGNORE garderait la première. Rejouable : colonnes et index ôtés s'ils
-- existent, clé refaite à l'identique.
ALTER IGNORE TABLE ligne_facture_retiree
  DROP PRIMARY KEY,
  DROP INDEX IF EXISTS ix_retiree_le,
  DROP COLUMN IF EXISTS connexion,
  DROP COLUMN IF EXISTS retiree_le,
  ADD PRIMARY KEY (num_interv, id);
