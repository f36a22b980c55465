#!/usr/bin/env bash
# The benchmarks' data set (scripts/gen-bigdata), made small on a database of its own, holds the documents an
# office would have issued, so that what reads them (lists, dashboard, next number) meets real ones:
#   - every intervention up to 30/11/2026 with lines is invoiced three days later, with a copy of its lines;
#   - each series numbers each year from 1 without a gap or a repeat, in order of issue;
#   - each document is sealed by its totals (VAT per rate on the rate's total), a credit note takes back its
#     whole invoice, a payment settles an invoice nothing takes back;
#   - the counters hold each series' last number: the next invoice and credit note take the following one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${GESTINTERV_TEST_SOCKET:-}" ] || { echo "test_gen_bigdata sauté : pas de serveur de test (scripts/with-test-server)." >&2; exit 77; }

database=gi_bigdata_$$
app_user=gi_bigdata_appli_$$
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gestinterv-bigdata.XXXXXX")
sql=(mariadb --no-defaults --protocol=socket "--socket=$GESTINTERV_TEST_SOCKET" -u "$GESTINTERV_TEST_ADMIN"
     --default-character-set=utf8mb4 --batch --skip-column-names)

cleanup() {
  "${sql[@]}" -e "DROP DATABASE IF EXISTS $database; DROP USER IF EXISTS '${database}_proc'@'localhost';
                  DROP USER IF EXISTS '${database}_comptes'@'localhost';
                  DROP ROLE IF EXISTS ${database}_saisie, ${database}_facturation, ${database}_responsable,
                                      ${database}_administrateur;
                  DROP USER IF EXISTS '$app_user'@'localhost', '$app_user'@'127.0.0.1', '$app_user'@'::1'" || true
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "ÉCHEC : $*" >&2
  failures=$((failures + 1))
}
# $1: what a row of the query $2 means; each row is a fault.
none() {
  local rows
  rows=$("${sql[@]}" -D "$database" -e "$2")
  [ -z "$rows" ] || fail "$1 : $(head -5 <<<"$rows" | tr '\t\n' ' ')"
}

head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$scratch/mot-de-passe"
timeout 300 "$root/scripts/db-load" --socket "$GESTINTERV_TEST_SOCKET" --admin "$GESTINTERV_TEST_ADMIN" \
  --database "$database" --app-user "$app_user" --app-password-file "$scratch/mot-de-passe" --no-sample \
  >"$scratch/out" 2>&1 || { cat "$scratch/out" >&2; exit 1; }
timeout 300 "$root/scripts/gen-bigdata" --socket "$GESTINTERV_TEST_SOCKET" --admin "$GESTINTERV_TEST_ADMIN" \
  --database "$database" --interventions 3000 >"$scratch/out" 2>&1 || { cat "$scratch/out" >&2; exit 1; }

none "intervention facturable sans facture, ou facturée après le 30/11/2026" "
  SELECT i.num_interv, i.date_interv, f.numero
    FROM intervention i LEFT JOIN facture f ON f.num_interv = i.num_interv AND f.nature = 'facture'
   WHERE (f.id IS NULL) = (i.date_interv <= '2026-11-30'
                           AND EXISTS (SELECT 1 FROM ligne_facture l WHERE l.num_interv = i.num_interv))
      OR f.date_emission <> i.date_interv + INTERVAL 3 DAY"
none "facture dont les lignes ne sont pas celles de son intervention" "
  SELECT f.numero FROM facture f
   WHERE f.nature = 'facture'
     AND (SELECT GROUP_CONCAT(code_prest, qte, tarif, montant, taux_tva ORDER BY id) FROM facture_ligne WHERE id_facture = f.id)
         <> (SELECT GROUP_CONCAT(code_prest, qte, tarif, montant, taux_tva ORDER BY id) FROM ligne_facture WHERE num_interv = f.num_interv)"
none "série et année numérotées avec un trou, un doublon ou hors de l'ordre d'émission" "
  SELECT numero, date_emission FROM (
    SELECT numero, date_emission, CAST(SUBSTRING(numero, 7) AS UNSIGNED) AS rang,
           ROW_NUMBER() OVER (PARTITION BY LEFT(numero, 1), YEAR(date_emission) ORDER BY date_emission, numero) AS attendu
      FROM facture) AS t
   WHERE rang <> attendu OR SUBSTRING(numero, 2, 4) <> YEAR(date_emission)"
none "document non scellé ou aux totaux faux" "
  SELECT f.numero, f.total_ht, f.total_tva, f.total_ttc
    FROM facture f
    LEFT JOIN (SELECT id_facture, SUM(base) AS ht, SUM(ROUND(base * taux_tva / 100, 2)) AS tva
                 FROM (SELECT id_facture, taux_tva, SUM(montant) AS base FROM facture_ligne GROUP BY id_facture, taux_tva) AS t
                GROUP BY id_facture) AS d ON d.id_facture = f.id
   WHERE NOT (f.total_ht <=> d.ht AND f.total_tva <=> d.tva AND f.total_ttc <=> d.ht + d.tva)"
none "avoir qui ne reprend pas toute sa facture, ou émis avant elle" "
  SELECT a.numero FROM facture a JOIN facture f ON f.id = a.id_facture
   WHERE a.total_ttc <> f.total_ttc OR a.date_emission <= f.date_emission OR a.num_interv <> f.num_interv"
none "règlement d'une facture reprise, ou qui ne la solde pas" "
  SELECT f.numero, p.montant FROM paiement p JOIN facture f ON f.id = p.id_facture
   WHERE fn_reste_du(f.id) <> 0 OR EXISTS (SELECT 1 FROM facture a WHERE a.id_facture = f.id)
      OR p.date_paiement < f.date_emission"
none "compteur qui n'est pas le dernier numéro de sa série et de son année" "
  SELECT n.serie, n.annee, n.dernier, t.dernier
    FROM numerotation n
    LEFT JOIN (SELECT LEFT(numero, 1) AS serie, YEAR(date_emission) AS annee,
                      MAX(CAST(SUBSTRING(numero, 7) AS UNSIGNED)) AS dernier
                 FROM facture GROUP BY LEFT(numero, 1), YEAR(date_emission)) AS t
      ON t.serie = n.serie AND t.annee = n.annee
   WHERE NOT n.dernier <=> t.dernier
      OR (SELECT COUNT(*) FROM numerotation) <> (SELECT COUNT(DISTINCT LEFT(numero, 6)) FROM facture)"
[ "$("${sql[@]}" -D "$database" -e "SELECT COUNT(*) > 0 FROM facture WHERE nature = 'avoir'")" = 1 ] ||
  fail "aucun avoir dans le jeu"
[ "$("${sql[@]}" -D "$database" -e "SELECT COUNT(*) > 0 FROM paiement")" = 1 ] || fail "aucun règlement dans le jeu"

# The office's next documents of 2026 follow the generated ones.
next=$("${sql[@]}" -D "$database" -e "
  SELECT CONCAT('F2026-', LPAD((SELECT dernier + 1 FROM numerotation WHERE serie = 'F' AND annee = 2026), 6, '0')),
         CONCAT('A2026-', LPAD((SELECT dernier + 1 FROM numerotation WHERE serie = 'A' AND annee = 2026), 6, '0'))")
issued=$("${sql[@]}" -D "$database" -e "
  SELECT num_interv INTO @interv FROM intervention i
   WHERE date_interv > '2026-11-30' AND EXISTS (SELECT 1 FROM ligne_facture l WHERE l.num_interv = i.num_interv)
   ORDER BY num_interv LIMIT 1;
  CALL priv_facture_emettre(@interv, '2026-12-15', @facture);
  CALL priv_avoir_emettre(@facture, '', '', '2026-12-16', @avoir);
  SELECT @facture, @avoir")
[ "$issued" = "$next" ] || fail "les documents suivants sont « $issued », attendu « $next »"

((failures == 0)) || { echo "$failures échec(s)" >&2; exit 1; }
echo "gen-bigdata : factures, avoirs, règlements et numérotation vérifiés."
