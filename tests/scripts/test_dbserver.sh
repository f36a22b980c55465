#!/usr/bin/env bash
# The embedded server's control (scripts/dbserver) where a user's machine differs from a developer's:
#   - run without USER and HOME (cron, "env -i") and with cron's PATH, "init" makes a working server whose
#     administrator is the account the scripts connect as;
#   - a stale pid file whose number belongs to another program of the user: status, stop and start never
#     take that program for the server, never signal it, and start starts the server;
#   - the loader keeps a password with quotes and backslashes intact (it goes into SQL as a literal);
#   - a start that fails shows its own cause, not an earlier start's log.
# It runs as an ordinary user: under root (CI), as a throwaway system account made here and removed at
# the end. Every command is bounded in time.
set -euo pipefail
export PATH=$PATH:/usr/sbin:/sbin
root=$(cd "$(dirname "$0")/../.." && pwd)
dbserver=$root/scripts/dbserver

failures=0
fail() {
  echo "ÉCHEC : $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gestinterv-dbserver.XXXXXX")
chmod 755 "$scratch"
account=''
impostors=()
if [ "$(id -u)" -eq 0 ]; then
  account=gi_dbsrv_$$
  home=$scratch/home
  useradd --home-dir "$home" --create-home --shell /bin/bash --user-group "$account"
  chown "$account:" "$scratch"
  # A checkout in root's own folder, or a build root whose top folder only root may enter: the ordinary
  # account cannot run the scripts at all, so there is nothing to prove here.
  if ! runuser -u "$account" -- /usr/bin/test -x "$dbserver" 2>/dev/null; then
    echo "test_dbserver sauté : le compte ordinaire « $account » n'atteint pas $dbserver." >&2
    userdel --remove "$account" 2>/dev/null || true
    rm -rf "$scratch"
    exit 77
  fi
  # HOME and the data folder are left unset below: the script finds them from the account database.
  location=()
  dbdir=$home/.local/share/gestinterv
  config=$home/.config/gestinterv/connexion.conf
else
  account=''
  home=$HOME
  # Not the developer's own embedded server: a scratch folder, named explicitly.
  dbdir=$scratch/serveur
  config=$scratch/connexion.conf
  location=("GESTINTERV_DB_DIR=$dbdir" "GESTINTERV_CONFIG=$config")
fi

# Runs a command as the ordinary user, with nothing of this environment but what is given (as cron does).
as_user() {
  if [ -n "$account" ]; then
    timeout 300 runuser -u "$account" -- env -i "$@"
  else
    timeout 300 env -i "$@"
  fi
}

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
port=$(free_port)
server_env=(PATH=/usr/bin:/bin "${location[@]}" "GESTINTERV_DB_PORT=$port" GESTINTERV_DB_SAMPLE=0
            GESTINTERV_DB_OPTIONS=--innodb-buffer-pool-size=32M)
control() { as_user "${server_env[@]}" "$dbserver" "$@"; }

cleanup() {
  control stop >/dev/null 2>&1 || true
  local pid
  for pid in "${impostors[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$account" ]; then
    # The account's last processes may take a moment to go.
    for _ in 1 2 3 4 5; do userdel --remove "$account" 2>/dev/null && break; sleep 1; done
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

user_name=$(as_user PATH=/usr/bin:/bin id -un)
admin_sql() {
  as_user PATH=/usr/bin:/bin mariadb --no-defaults --protocol=socket "--socket=$dbdir/mysqld.sock" -u "$user_name" \
    --batch --skip-column-names "$@"
}

# --- init without USER or HOME ---------------------------------------------------------------------------
if ! out=$(control init 2>&1); then
  echo "$out" >&2
  echo "ÉCHEC : init sans USER ni HOME" >&2
  exit 1
fi
grep -qi 'access denied' <<<"$out" && fail "init affiche une erreur d'accès : $out"
[ -f "$dbdir/initialised" ] || fail "init n'est pas allé au bout (dossier $dbdir)"
[ "$(stat -c '%a %U' "$config" 2>/dev/null)" = "600 $user_name" ] ||
  fail "fichier de connexion absent ou mal protégé : $config"
control status >/dev/null || fail "status ne voit pas le serveur après init"
# The administrator is the account that ran the script, the one every script connects as.
[ "$(admin_sql -e 'SELECT CURRENT_USER()' 2>&1)" = "$user_name@localhost" ] ||
  fail "le compte d'administration n'est pas « $user_name »"
# Temporary tables in the server's own folder: a server starting elsewhere on the machine removes every
# temporary table file of a shared folder (/tmp), this server's included.
got=$(admin_sql -e 'SELECT @@tmpdir' 2>&1) || true
[ "$got" = "$dbdir/tmp" ] || fail "dossier des tables temporaires partagé : $got (attendu $dbdir/tmp)"

# The application's account and password, as written, over TCP on the chosen port.
app_cnf=$scratch/app.cnf
sed -n 's/^user=/user=/p; s/^password=/password=/p' "$config" | { echo '[client]'; cat; } >"$app_cnf"
chmod 600 "$app_cnf"
[ -z "$account" ] || chown "$account" "$app_cnf"
got=$(as_user PATH=/usr/bin:/bin mariadb "--defaults-extra-file=$app_cnf" --protocol=tcp -h 127.0.0.1 -P "$port" \
  --batch --skip-column-names -e 'SELECT @@port' 2>&1) || true
[ "$got" = "$port" ] || fail "le compte applicatif ne se connecte pas : $got"

# --- a stale pid file naming another program -------------------------------------------------------------
control stop >/dev/null || fail "stop"
start_impostor() { # $1: the name it shows in the process list
  local pidfile=$scratch/impostor.pid
  rm -f "$pidfile"
  as_user PATH=/usr/bin:/bin bash -c 'echo $$ >"$1"; exec -a "$2" sleep 600' impostor "$pidfile" "$1" \
    >/dev/null 2>&1 &
  for _ in $(seq 1 100); do [ -s "$pidfile" ] && break; sleep 0.1; done
  cat "$pidfile"
}
for name in sleep mariadbd; do
  impostor=$(start_impostor "$name")
  impostors+=("$impostor")
  as_user PATH=/usr/bin:/bin bash -c 'echo "$1" >"$2"' write "$impostor" "$dbdir/mysqld.pid"

  out=$(control status 2>&1) && fail "status prend le programme « $name » pour le serveur : $out"
  out=$(control stop 2>&1) || fail "stop échoue devant « $name » : $out"
  kill -0 "$impostor" 2>/dev/null || fail "stop a arrêté le programme « $name »"
  out=$(control start 2>&1) || fail "start échoue devant « $name » : $out"
  kill -0 "$impostor" 2>/dev/null || fail "start a arrêté le programme « $name »"
  server=$(cat "$dbdir/mysqld.pid" 2>/dev/null || true)
  [ -n "$server" ] && [ "$server" != "$impostor" ] && [ "$(cat "/proc/$server/comm" 2>/dev/null)" = mariadbd ] ||
    fail "start n'a pas démarré le serveur devant « $name » : $out"
  control status >/dev/null || fail "status ne voit pas le serveur démarré devant « $name »"
  out=$(control stop 2>&1) || fail "stop : $out"
  kill -0 "$server" 2>/dev/null && fail "stop n'a pas arrêté le serveur (pid $server)"
  kill -0 "$impostor" 2>/dev/null || fail "le programme « $name » a été arrêté"
  kill "$impostor" 2>/dev/null || true
done

# --- a password with quotes and backslashes survives the loader ---------------------------------------------
control start >/dev/null || fail "start"
password="p'w\\\"\`x\\"
printf '%s\n' "$password" >"$scratch/pw"
[ -z "$account" ] || chown "$account" "$scratch/pw"
as_user PATH=/usr/bin:/bin "$root/scripts/db-load" --socket "$dbdir/mysqld.sock" --admin "$user_name" --database gi_quote \
  --app-user gi_quote --app-password-file "$scratch/pw" --no-sample >/dev/null 2>&1 || fail "db-load"
# In an option file, a backslash escapes the next character.
escaped=${password//\\/\\\\}
printf '[client]\nuser=gi_quote\npassword=%s\n' "${escaped//\"/\\\"}" >"$app_cnf"
got=$(as_user PATH=/usr/bin:/bin mariadb "--defaults-extra-file=$app_cnf" --protocol=tcp -h 127.0.0.1 -P "$port" \
  --batch --skip-column-names -e 'SELECT CURRENT_USER()' 2>&1) || true
[ "$got" = "gi_quote@127.0.0.1" ] || fail "mot de passe altéré par le chargement : $got"

# --- a start that fails says why, not what an earlier start left in the log -----------------------------------
control stop >/dev/null || fail "stop"
out=$(as_user "${server_env[@]/#GESTINTERV_DB_OPTIONS=*/GESTINTERV_DB_OPTIONS=--option-inconnue-gestinterv}" \
  "$dbserver" start 2>&1) && fail "start accepte une option inconnue : $out"
grep -q 'option-inconnue-gestinterv' <<<"$out" || fail "start ne dit pas la cause de son échec : $out"
grep -qE 'ready for connections|Shutdown complete' <<<"$out" && fail "start montre le journal d'un démarrage précédent : $out"

if ((failures)); then
  echo "test_dbserver : $failures contrôle(s) en échec" >&2
  exit 1
fi
echo "test_dbserver : OK"
