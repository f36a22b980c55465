#!/usr/bin/env bash
# Contrôle rapide de la base : charge schéma, procédures et jeu d'exemple dans
# une base jetable avec scripts/db-load, puis appelle les procédures avec le
# compte applicatif (EXECUTE + CREATE TEMPORARY TABLES seulement), comme le
# poste client : CALL puis lecture de la table temporaire sur la même
# connexion. La base et le compte jetables sont supprimés à la fin.
#
# usage: db/smoke_test.sh --socket PATH --admin USER
set -euo pipefail

socket='' admin=''
while [[ $# -gt 0 ]]; do
  case "$1" in
    --socket) socket=$2; shift 2 ;;
    --admin)  admin=$2; shift 2 ;;
    *) echo "usage: db/smoke_test.sh --socket PATH --admin USER" >&2; exit 2 ;;
  esac
done
[[ -n $socket && -n $admin ]] || { echo "usage: db/smoke_test.sh --socket PATH --admin USER" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
db=gestinterv_smoke_$$
user=gi_smoke_$$
work=$(mktemp -d)
adm=(mariadb --no-defaults --protocol=socket "--socket=$socket" -u "$admin" --default-character-set=utf8mb4)

cleanup() {
  "${adm[@]}" -e "DROP DATABASE IF EXISTS \`$db\`;
    DROP USER IF EXISTS '$user'@'localhost', '$user'@'127.0.0.1', '$user'@'::1';" || true
  rm -rf "$work"
}
trap cleanup EXIT

# Mot de passe avec apostrophe et antislash : vérifie aussi leur échappement.
printf "p'w\\\\%s\n" "$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')" > "$work/pw"
"$here/scripts/db-load" --socket "$socket" --admin "$admin" --database "$db" \
  --app-user "$user" --app-password-file "$work/pw" 2>/dev/null
pw=$(head -n1 "$work/pw")
# Dans un fichier d'options, l'antislash est un caractère d'échappement.
printf '[client]\nuser=%s\npassword=%s\nsocket=%s\nprotocol=socket\ndatabase=%s\ndefault-character-set=utf8mb4\n' \
  "$user" "${pw//\\/\\\\}" "$socket" "$db" > "$work/app.cnf"
chmod 600 "$work/app.cnf"

app() { mariadb "--defaults-file=$work/app.cnf" --batch --skip-column-names "$@"; }

M=$'\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff'   # « pas de critère »
failures=0

# run SQL : une session neuve ; lignes jointes par « ; », colonnes par « , »,
# erreur rendue « ERR message ».
run() {
  local out
  if out=$(app -e "SET SESSION group_concat_max_len = 1000000; ${1//@M@/$M}" 2>&1); then
    printf '%s' "$out" | tr '\t' ',' | paste -sd ';' -
  else
    printf '%s\n' "$out" | sed -n 's/^ERROR [0-9]* ([0-9A-Z]*)[^:]*: /ERR /p'
  fi
}

check() {  # check DESCRIPTION SQL ATTENDU
  local got
  got=$(run "$2")
  if [[ $got != "$3" ]]; then
    printf 'ÉCHEC %s\n  attendu : %s\n  obtenu  : %s\n' "$1" "$3" "$got" >&2
    failures=$((failures + 1))
  fi
}

# Lecture dans l'ordre de la table temporaire comparée à l'ordre voulu.
ORDRE="SELECT (SELECT GROUP_CONCAT(num_interv SEPARATOR ' ') FROM tmp_liste) = (SELECT GROUP_CONCAT(num_interv ORDER BY date_interv, num_interv SEPARATOR ' ') FROM tmp_liste)"

while IFS='|' read -r desc sql expected; do
  [[ -z $desc || $desc == \#* ]] && continue
  check "$desc" "$sql" "$expected"
done <<EOF
# --- listes
num exact|CALL sp_intervention_liste_num('1001', @t); SELECT @t; SELECT * FROM tmp_liste|tmp_liste;1001,2014-01-11,CT0001,Oullins,C0001,Martin Bernard,CONS03,Jérôme BÉZIER
num sans critère : aucune ligne|CALL sp_intervention_liste_num('@M@', @t); SELECT COUNT(*) FROM tmp_liste|0
tous, dans l'ordre|CALL sp_intervention_liste_tous(@t); SELECT COUNT(*) FROM tmp_liste; $ORDRE|600;1
contrat sans critère = tous|CALL sp_intervention_liste_contratsite('@M@', @t); SELECT COUNT(*) FROM tmp_liste|600
contrat|CALL sp_intervention_liste_contratsite('CT0005', @t); SELECT COUNT(*), MIN(num_contrat), MAX(num_contrat) FROM tmp_liste; $ORDRE|10,CT0005,CT0005;1
contrat : numéro en binaire|CALL sp_intervention_liste_contratsite('ct0005', @t); SELECT COUNT(*) FROM tmp_liste|0
période inclusive|CALL sp_intervention_liste_periode('01/12/2026', '13/12/2026', @t); SELECT GROUP_CONCAT(num_interv) FROM tmp_liste|1595,1596,1597,1598,1599,1600
période ouverte à gauche|CALL sp_intervention_liste_periode('@M@', '30/01/2014', @t); SELECT GROUP_CONCAT(num_interv) FROM tmp_liste|1001,1002
période d'un jour|CALL sp_intervention_liste_periode('08/02/2014', '08/02/2014', @t); SELECT GROUP_CONCAT(num_interv) FROM tmp_liste|1004,1005
date impossible|CALL sp_intervention_liste_periode('31/02/2015', '@M@', @t)|ERR Date invalide : « 31/02/2015 » (format attendu aaaa-mm-jj).
année sur deux chiffres|CALL sp_intervention_liste_periode('03/04/15', '@M@', @t)|ERR Date invalide : « 03/04/15 » (format attendu aaaa-mm-jj).
date ISO|CALL sp_intervention_liste_periode('2014-02-08', '2014-02-08', @t); SELECT GROUP_CONCAT(num_interv) FROM tmp_liste|1004,1005
date ISO impossible|CALL sp_intervention_liste_periode('2015-02-31', '@M@', @t)|ERR Date invalide : « 2015-02-31 » (format attendu aaaa-mm-jj).
date US|CALL sp_intervention_liste_periode('1/11/14', '@M@', @t)|ERR Date invalide : « 1/11/14 » (format attendu aaaa-mm-jj).
client : nom sans accent|CALL sp_intervention_liste_cl('@M@', 'HELENE', @t); SELECT DISTINCT nom_cl FROM tmp_liste|Lefèvre Hélène
client : apostrophe|CALL sp_intervention_liste_cl('@M@', 'l''hote', @t); SELECT DISTINCT nom_cl FROM tmp_liste|SARL Boulangerie L'Hôte
client : % littéral|CALL sp_intervention_liste_cl('@M@', '100%', @t); SELECT DISTINCT nom_cl FROM tmp_liste|Garage 100% Auto
client : _ littéral|CALL sp_intervention_liste_cl('@M@', 'rt_n', @t); SELECT COUNT(*) FROM tmp_liste|0
client : YYYYYYYYYY est un nom|CALL sp_intervention_liste_cl('@M@', 'YYYYYYYYYY', @t); SELECT COUNT(*) FROM tmp_liste|0
client : numéro et nom|CALL sp_intervention_liste_cl('C0012', 'dupont', @t); SELECT COUNT(*), MIN(nom_cl) FROM tmp_liste; $ORDRE|18,Dupont Martine;1
client : numéro et autre nom|CALL sp_intervention_liste_cl('C0012', 'bernard ', @t); SELECT COUNT(*) FROM tmp_liste|0
client : aucun critère|CALL sp_intervention_liste_cl('@M@', '@M@', @t); SELECT COUNT(*) FROM tmp_liste|600
conseiller : numéro|CALL sp_intervention_liste_intervenant('CONS01', '@M@', @t); SELECT COUNT(*), MIN(nom_cons) FROM tmp_liste|47,Hélène GARNIER
conseiller : nom prénom|CALL sp_intervention_liste_intervenant('@M@', 'garnier hélène', @t); SELECT COUNT(*) FROM tmp_liste; $ORDRE|47;1
conseiller : numéro et autre nom|CALL sp_intervention_liste_intervenant('CONS01', 'morel', @t); SELECT COUNT(*) FROM tmp_liste|0
# --- fiche, facture, valeurs
fiche|CALL sp_intervention_num('1600', @t); SELECT @t; SELECT * FROM tmp_intervention|tmp_intervention;1600,2026-12-13,13:00:00,14:30:00,Détecteur hors service au sous-sol,CT0037,CONS08
facture, dans l'ordre de saisie|CALL sp_intervention_facture('1010', @t); SELECT @t; SELECT * FROM tmp_facture|tmp_facture;INS03,Remplacement chauffe-eau,320.00,1.00,forfait,320.00;DEP04,Recherche de fuite,68.00,3.50,h,238.00;MO01,Main-d'œuvre technicien,58.00,2.25,h,130.50
total|CALL sp_montant_intervention('1010', @m); SELECT @m|688.50
total inconnu|CALL sp_montant_intervention('@M@', @m); SELECT IFNULL(@m, '')|
prestations|CALL sp_prestation_tous(@t); SELECT @t; SELECT * FROM tmp_prestation LIMIT 2|tmp_prestation;DEP01,Dépannage chaudière gaz,95.00;DEP02,Dépannage pompe à chaleur,120.00
valeurs du contrat|CALL sp_intervention_adsite('CT0012', @a); CALL sp_intervention_cl('CT0012', @b); CALL sp_intervention_installateur('CT0012', @c); SELECT @a, @b, @c|60 boulevard des Belges, 69003 Lyon,C0012 - Dupont Martine,INST08 - Protection Habitat 69
conseiller|CALL sp_intervention_consinterv('CONS12', @d); SELECT @d|CONS12 - Sophie D'ARCY
valeurs introuvables|CALL sp_intervention_cl('@M@', @b); CALL sp_intervention_consinterv('cons12', @d); SELECT CONCAT('[', IFNULL(@b, ''), IFNULL(@d, ''), ']')|[]
# --- écritures (chaque ligne est une session indépendante)
création|CALL sp_intervention_insert(' T1 ', 'CT0001', 'CONS01', '29/02/2016', '08:05', '', 'Fuite « urgente »'); CALL sp_intervention_num('T1', @t); SELECT * FROM tmp_intervention|T1,2016-02-29,08:05:00,NULL,Fuite « urgente »,CT0001,CONS01
doublon|CALL sp_intervention_insert('T1', 'CT0001', 'CONS01', '01/03/2016', '', '', '')|ERR Le numéro d'intervention existe déjà.
modification|CALL sp_intervention_update('T1', 'CT0002', 'CONS02', '01/03/2016', '23:59:59', '00:00', ''); CALL sp_intervention_liste_num('T1', @t); SELECT date_interv, num_contrat, num_cons FROM tmp_liste|2016-03-01,CT0002,CONS02
lignes et total|CALL sp_intervention_facture_insert('T1', 'DPL02', '1,5'); CALL sp_intervention_facture_insert('T1', 'MO01', ''); CALL sp_intervention_facture(' T1', @t); SELECT \`code\`, \`qté\`, montant FROM tmp_facture; CALL sp_montant_intervention('T1', @m); SELECT @m|DPL02,1.50,0.98;MO01,1.00,58.00;58.98
suppression|CALL sp_intervention_delete('T1'); CALL sp_montant_intervention('T1', @m); SELECT IFNULL(@m, 'aucune')|aucune
modification inconnue|CALL sp_intervention_update('T9', 'CT0001', 'CONS01', '01/03/2016', '', '', '')|ERR Intervention inconnue : « T9 ».
contrat inconnu|CALL sp_intervention_insert('T2', 'CT9999', 'CONS01', '01/03/2016', '', '', '')|ERR Contrat inconnu : « CT9999 ».
conseiller inconnu|CALL sp_intervention_insert('T2', 'CT0001', 'cons01', '01/03/2016', '', '', '')|ERR Conseiller inconnu : « cons01 ».
date refusée à l'écriture|CALL sp_intervention_insert('T2', 'CT0001', 'CONS01', '31/02/2015', '', '', '')|ERR Date invalide : « 31/02/2015 » (format attendu aaaa-mm-jj).
heure refusée|CALL sp_intervention_insert('T2', 'CT0001', 'CONS01', '01/03/2016', '24:00', '', '')|ERR Heure invalide : « 24:00 » (attendu hh:mm ou hh:mm:ss, de 00:00 à 23:59:59).
objet trop long|CALL sp_intervention_insert('T2', 'CT0001', 'CONS01', '01/03/2016', '', '', REPEAT('é', 256))|ERR L'objet de l'intervention dépasse 255 caractères.
rien d'écrit après refus|CALL sp_intervention_liste_num('T2', @t); SELECT COUNT(*) FROM tmp_liste|0
prestation inconnue|CALL sp_intervention_facture_insert('1001', 'ZZZ', '1')|ERR Prestation inconnue : « ZZZ ».
quantité refusée|CALL sp_intervention_facture_insert('1001', 'DEP01', '1.234')|ERR Quantité invalide : « 1.234 » (nombre positif, deux décimales au plus).
# --- droits du compte applicatif
pas d'accès direct|SELECT COUNT(*) FROM intervention|ERR SELECT command denied to user '$user'@'localhost' for table \`$db\`.\`intervention\`
EOF

# Le résumé des contrats suit les modifications faites hors application.
"${adm[@]}" -D "$db" -e "UPDATE client SET nom_cl = 'Dupont-Morel Martine' WHERE num_cl = 'C0012'"
check "résumé suit le client" "CALL sp_intervention_liste_cl('C0012', '@M@', @t); SELECT DISTINCT nom_cl FROM tmp_liste" "Dupont-Morel Martine"

if [[ $failures -gt 0 ]]; then
  echo "smoke_test: $failures contrôle(s) en échec" >&2
  exit 1
fi
echo "smoke_test: OK" >&2
