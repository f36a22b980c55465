#!/usr/bin/env bash
# The server package's command (gestinterv-admin), run against the throwaway server on a database of its own:
#   - mettre-a-jour without a base says to install it;
#   - installer creates the base and an application account that logs in with the password it drew, kept in
#     an owner-only file; a second installer is refused and loses nothing;
#   - compte-appli opens the account to a network with the same rights as on the machine, and refuses the
#     machine's own hosts and a host that is not one;
#   - sauvegarder then restaurer bring back rows deleted in between; a backup of another base is refused;
#   - premier-administrateur creates a person with an expired first password, shown once, disables the shared
#     account for good (an update does not open it again), and refuses a name that is not an identifier.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${GESTINTERV_TEST_SOCKET:-}" ] || { echo "test_admin sauté : pas de serveur de test (scripts/with-test-server)." >&2; exit 77; }

database=gi_admin_$$
app_user=gi_admin_appli_$$
chief=gi.chef$$
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gestinterv-admin.XXXXXX")
admin_cmd=("$root/packaging/gestinterv-admin" --socket "$GESTINTERV_TEST_SOCKET" --admin "$GESTINTERV_TEST_ADMIN"
           --base "$database" --compte "$app_user" --mot-de-passe "$scratch/secret/mot-de-passe")
sql=(mariadb --no-defaults --protocol=socket "--socket=$GESTINTERV_TEST_SOCKET" -u "$GESTINTERV_TEST_ADMIN"
     --batch --skip-column-names)

cleanup() {
  "${sql[@]}" -e "DROP DATABASE IF EXISTS $database; DROP USER IF EXISTS '${database}_proc'@'localhost';
                  DROP USER IF EXISTS '${database}_comptes'@'localhost', '$chief'@'%';
                  DROP ROLE IF EXISTS ${database}_saisie, ${database}_facturation, ${database}_responsable,
                                      ${database}_administrateur;
                  DROP USER IF EXISTS '$app_user'@'localhost', '$app_user'@'127.0.0.1', '$app_user'@'::1',
                                      '$app_user'@'10.1.2.%'" || true
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "ÉCHEC : $*" >&2
  failures=$((failures + 1))
}
admin() { timeout 300 "${admin_cmd[@]}" "$@" >"$scratch/out" 2>&1; }
refused() {
  if admin "$@"; then fail "gestinterv-admin $* aurait dû être refusé"; fi
}
interventions() { "${sql[@]}" -e "SELECT COUNT(*) FROM $database.intervention"; }

refused mettre-a-jour
grep -q "installer" "$scratch/out" || fail "mettre-a-jour sans base ne dit pas quoi faire : $(cat "$scratch/out")"
admin installer || { cat "$scratch/out" >&2; fail "installer"; exit 1; }
[ "$(stat -c %a "$scratch/secret/mot-de-passe")" = 600 ] || fail "le mot de passe tiré est lisible par d'autres"
# The application's account logs in with that password, read from a client option file, never an argument.
printf '[client]\nuser=%s\npassword=%s\n' "$app_user" "$(cat "$scratch/secret/mot-de-passe")" >"$scratch/client.cnf"
chmod 600 "$scratch/client.cnf"
mariadb --defaults-file="$scratch/client.cnf" --protocol=socket "--socket=$GESTINTERV_TEST_SOCKET" -e "SELECT 1" \
  >/dev/null || fail "le compte de l'application ne se connecte pas avec le mot de passe tiré"
sample=$(interventions)
((sample > 0)) || fail "installer n'a pas chargé les données d'exemple"
refused installer
grep -q "mettre-a-jour" "$scratch/out" || fail "le refus d'une seconde installation ne dit pas quoi faire : $(cat "$scratch/out")"
[ "$(interventions)" = "$sample" ] || fail "une installation refusée a touché aux interventions"

admin compte-appli '10.1.2.%' || fail "compte-appli : $(cat "$scratch/out")"
# One grant per procedure: the server lists them in no set order.
local_grants=$("${sql[@]}" -e "SHOW GRANTS FOR '$app_user'@'localhost'" | sed "s/@\`localhost\`/@\`10.1.2.%\`/" | sort)
[ "$("${sql[@]}" -e "SHOW GRANTS FOR '$app_user'@'10.1.2.%'" | sort)" = "$local_grants" ] ||
  fail "le compte ouvert au réseau n'a pas le mot de passe et les droits du compte de la machine"
for host in localhost 127.0.0.1 '10.0.0.1;DROP' "10.0.0.1' OR '1"; do refused compte-appli "$host"; done

admin sauvegarder "$scratch/sauvegarde.sql" || fail "sauvegarder : $(cat "$scratch/out")"
[ "$(stat -c %a "$scratch/sauvegarde.sql")" = 600 ] || fail "la sauvegarde est lisible par d'autres"
# The work lost since the backup: every intervention but the invoiced ones, which nothing deletes.
"${sql[@]}" -e "DELETE FROM $database.ligne_facture WHERE num_interv NOT IN (SELECT num_interv FROM $database.facture);
                DELETE FROM $database.intervention WHERE num_interv NOT IN (SELECT num_interv FROM $database.facture)"
admin restaurer "$scratch/sauvegarde.sql" || fail "restaurer : $(cat "$scratch/out")"
[ "$(interventions)" = "$sample" ] || fail "la restauration n'a pas rendu les $sample interventions"
sed "s/\`$database\`/\`autre_base\`/g" "$scratch/sauvegarde.sql" >"$scratch/autre.sql"
refused restaurer "$scratch/autre.sql"

refused premier-administrateur "x'@'%' IDENTIFIED BY 'y"
refused premier-administrateur "$app_user"
admin premier-administrateur "$chief" || fail "premier-administrateur : $(cat "$scratch/out")"
[ "$(grep -c "Mot de passe provisoire de $chief" "$scratch/out")" = 1 ] ||
  fail "premier-administrateur n'affiche pas une fois le mot de passe provisoire : $(cat "$scratch/out")"
priv() { "${sql[@]}" -e "SELECT JSON_EXTRACT(Priv, '\$.$2') FROM mysql.global_priv WHERE User = '$1' AND Host = '$3'"; }
[ "$(priv "$chief" password_last_changed %)" = 0 ] || fail "le mot de passe du premier administrateur n'est pas provisoire"
[ "$("${sql[@]}" -e "SELECT role FROM $database.compte WHERE nom = '$chief'")" = administrateur ] ||
  fail "le premier administrateur n'a pas le rôle administrateur"

admin mettre-a-jour || fail "mettre-a-jour : $(cat "$scratch/out")"
for host in localhost 127.0.0.1 ::1 '10.1.2.%'; do
  [ "$(priv "$app_user" account_locked "$host")" = true ] || fail "le compte commun reste ouvert sur $host"
done
[ "$("${sql[@]}" -e "SELECT actif FROM $database.compte WHERE nom = '$app_user'")" = 0 ] ||
  fail "le compte commun reste actif pour les procédures"

((failures == 0)) || { echo "$failures échec(s)" >&2; exit 1; }
echo "gestinterv-admin : installation, comptes, sauvegarde et restauration vérifiées."
