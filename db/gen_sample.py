#!/usr/bin/env python3
"""Génère db/sample_data.sql, le jeu d'exemple de GESTINTERV.

Entreprise fictive de maintenance chauffage / plomberie / alarme de la
région lyonnaise ; tous les noms sont inventés. Le tirage est fixé (graine
constante) : relancer le script redonne exactement le même fichier, qui est
versionné pour que le chargement n'ait pas besoin de Python.

    python3 db/gen_sample.py > db/sample_data.sql
"""

import datetime as dt
import random
import sys
from decimal import Decimal, ROUND_HALF_UP

rng = random.Random(20140102)


def q(v):
    """Littéral SQL."""
    if v is None:
        return "NULL"
    if isinstance(v, (Decimal, int)):
        return str(v)
    if isinstance(v, dt.date):
        return "'" + v.isoformat() + "'"
    if isinstance(v, dt.time):
        return "'" + v.strftime("%H:%M:%S") + "'"
    return "'" + str(v).replace("\\", "\\\\").replace("'", "''") + "'"


def insert(out, table, cols, rows, batch=100):
    for i in range(0, len(rows), batch):
        out.append(f"INSERT INTO {table} ({', '.join(cols)}) VALUES")
        chunk = rows[i:i + batch]
        out.append(",\n".join("  (" + ", ".join(q(v) for v in r) + ")" for r in chunk) + ";")
    out.append("")


# Communes : (code postal, ville)
VILLES = [
    ("69001", "Lyon"), ("69003", "Lyon"), ("69004", "Lyon"), ("69006", "Lyon"),
    ("69007", "Lyon"), ("69008", "Lyon"), ("69009", "Lyon"),
    ("69100", "Villeurbanne"), ("69130", "Écully"), ("69200", "Vénissieux"),
    ("69110", "Sainte-Foy-lès-Lyon"), ("69300", "Caluire-et-Cuire"),
    ("69150", "Décines-Charpieu"), ("69500", "Bron"), ("69330", "Meyzieu"),
    ("69600", "Oullins"), ("69160", "Tassin-la-Demi-Lune"),
    ("69400", "Villefranche-sur-Saône"), ("69120", "Vaulx-en-Velin"),
    ("69800", "Saint-Priest"), ("38300", "Bourgoin-Jallieu"), ("01700", "Miribel"),
]
RUES = [
    "rue des Lilas", "avenue Jean-Jaurès", "rue Garibaldi", "cours Émile-Zola",
    "rue de la République", "chemin des Pêcheurs", "rue Pasteur", "boulevard des Belges",
    "rue du Château", "place Bellecour", "rue Paul-Bert", "allée des Érables",
    "rue de l'Église", "impasse des Cèdres", "route de Genève", "rue Victor-Hugo",
    "quai Saint-Vincent", "rue Mercière", "avenue des Frères-Lumière", "rue de la Forêt",
]

# Clients : C0012 est « Dupont Martine » ; « Garage 100% Auto » et
# « Camping Les 1000 Étoiles » permettent de vérifier que « % » se cherche
# tel quel.
CLIENTS = [
    "Martin Bernard", "Lefèvre Hélène", "Garçon Françoise", "SARL Boulangerie L'Hôte",
    "Moreau Jérôme", "Hôtel du Lac", "Fournier Cécile", "Rousseau Noël",
    "Garage 100% Auto", "Camping Les 1000 Étoiles", "Girard Agnès", "Dupont Martine",
    "Bonnet Rémi", "Copropriété Les Tilleuls", "Mercier Loïc", "Blanc Zoé",
    "Pharmacie Côté Parc", "Chevallier Benoît", "Gauthier Maëlle", "Lambert Théo",
    "Restaurant Le Bœuf d'Or", "Roux Sébastien", "Vincent Chloé", "École Sainte-Thérèse",
    "Muller Frédéric", "Perrin Élodie", "Clément Raphaël", "Cabinet médical Pasteur",
    "Fontaine Inès", "Dubois Gérard", "Crèche Les Petits Loups", "Henry Aurélie",
    "Lemoine Grégoire", "Mairie de Miribel", "Picard Léa", "Boucherie Ménard",
    "Aubert Joël", "Lopez Andrée", "Résidence Bellevue", "N'Diaye Awa",
]

CONSEILLERS = [
    ("Garnier", "Hélène"), ("Lemaître", "François"), ("Bézier", "Jérôme"),
    ("Perrot", "Cécile"), ("Caron", "Noël"), ("Fabre", "Zoé"),
    ("Morel", "Loïc"), ("Roussel", "Agnès"), ("Giraud", "Benoît"),
    ("Chevalier", "Maëlle"), ("Faure", "Rémi"), ("D'Arcy", "Sophie"),
]

INSTALLATEURS = [
    "Thermo Services Rhône", "Chauffage Brunet & Fils", "Alarmes Sécuritas Lyon",
    "Plomberie Rivière", "Énergie Confort", "Clim'Azur Rhône-Alpes",
    "Bâti-Therm", "Protection Habitat 69", "Sanitaires Dauphiné", "Éco-Chaleur",
]

# Toutes les prestations sont au taux normal (code « normal » par défaut) :
# entretien, dépannage, main-d'œuvre et pièces, toutes les interventions
# étant datées de 2014 ou après, à 20 %.
TAUX_NORMAL = Decimal("20.00")

# (code, libellé, tarif hors taxes, unité, domaine)
PRESTATIONS = [
    ("DEP01", "Dépannage chaudière gaz", "95.00", "forfait", "chauffage"),
    ("DEP02", "Dépannage pompe à chaleur", "120.00", "forfait", "chauffage"),
    ("DEP03", "Dépannage alarme intrusion", "85.00", "forfait", "alarme"),
    ("DEP04", "Recherche de fuite", "68.00", "h", "plomberie"),
    ("DEP05", "Débouchage canalisation", "110.00", "forfait", "plomberie"),
    ("DEP06", "Intervention d'urgence nuit et week-end", "150.00", "forfait", "tous"),
    ("ENT01", "Entretien annuel chaudière gaz", "129.00", "forfait", "chauffage"),
    ("ENT02", "Entretien chaudière fioul", "159.00", "forfait", "chauffage"),
    ("ENT03", "Entretien pompe à chaleur", "189.00", "forfait", "chauffage"),
    ("ENT04", "Ramonage conduit de fumée", "75.00", "forfait", "chauffage"),
    ("ENT05", "Vérification système d'alarme", "90.00", "forfait", "alarme"),
    ("ENT06", "Désembouage circuit de chauffage", "380.00", "forfait", "chauffage"),
    ("ENT07", "Détartrage chauffe-eau", "95.00", "forfait", "plomberie"),
    ("MO01", "Main-d'œuvre technicien", "58.00", "h", "tous"),
    ("MO02", "Main-d'œuvre technicien qualifié", "72.00", "h", "tous"),
    ("MO03", "Main-d'œuvre apprenti", "35.00", "h", "tous"),
    ("DPL01", "Déplacement zone urbaine", "35.00", "forfait", "tous"),
    ("DPL02", "Frais kilométriques", "0.65", "km", "tous"),
    ("PIE01", "Thermocouple", "28.50", "u", "chauffage"),
    ("PIE02", "Électrode d'allumage", "34.90", "u", "chauffage"),
    ("PIE03", "Vase d'expansion 8 L", "62.00", "u", "chauffage"),
    ("PIE04", "Circulateur", "245.00", "u", "chauffage"),
    ("PIE05", "Groupe de sécurité", "39.90", "u", "plomberie"),
    ("PIE06", "Détecteur de mouvement", "79.00", "u", "alarme"),
    ("PIE07", "Sirène extérieure", "149.00", "u", "alarme"),
    ("PIE08", "Batterie alarme 12 V", "24.50", "u", "alarme"),
    ("PIE09", "Joints et raccords", "6.80", "u", "plomberie"),
    ("PIE10", "Robinet thermostatique", "32.00", "u", "chauffage"),
    ("INS01", "Pose de radiateur", "210.00", "forfait", "chauffage"),
    ("INS02", "Mise en service d'installation", "145.00", "forfait", "tous"),
    ("INS03", "Remplacement chauffe-eau", "320.00", "forfait", "plomberie"),
]

CONTRATS_TYPES = {
    "chauffage": "Entretien chauffage",
    "alarme": "Télésurveillance et maintenance alarme",
    "plomberie": "Maintenance plomberie sanitaire",
}

# La visite d'entretien de chaque domaine : sa période en mois (None : le
# contrat n'en prévoit pas) et le type d'intervention qui la fait.
ENTRETIENS = {
    "chauffage": (12, "Entretien annuel de la chaudière"),
    "alarme": (12, "Vérification annuelle du système"),
    "plomberie": (None, ""),
}

OBJETS = {
    "chauffage": [
        "Entretien annuel de la chaudière", "Plus d'eau chaude", "Chaudière en sécurité",
        "Radiateurs froids à l'étage", "Bruit anormal du brûleur", "Fuite au vase d'expansion",
        "Pression du circuit trop basse", "Remplacement du circulateur",
        "Contrôle de la pompe à chaleur", "Odeur de gaz signalée par le client",
    ],
    "alarme": [
        "Déclenchement intempestif de l'alarme", "Vérification annuelle du système",
        "Remplacement batterie centrale", "Détecteur hors service au sous-sol",
        "Sirène extérieure muette", "Ajout d'un détecteur dans le garage",
    ],
    "plomberie": [
        "Fuite sous l'évier", "WC bouché", "Chauffe-eau entartré",
        "Fuite sur colonne d'eau froide", "Remplacement du groupe de sécurité",
        "Canalisation engorgée en cuisine", "Robinet d'arrêt grippé",
    ],
}


def main():
    out = [
        "-- GESTINTERV : jeu de données d'exemple (entreprise fictive).",
        "-- Fichier produit par db/gen_sample.py : modifier le script, pas ce fichier.",
        "",
        "SET NAMES utf8mb4;",
        "SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION';",
        "",
        "DELETE FROM ligne_facture;",
        "DELETE FROM intervention;",
        "DELETE FROM contrat;",
        "DELETE FROM prestation;",
        "DELETE FROM site;",
        "DELETE FROM conseiller;",
        "DELETE FROM installateur;",
        "DELETE FROM client;",
        "ALTER TABLE ligne_facture AUTO_INCREMENT = 1;",
        "",
    ]

    def tel():
        return "0%d %02d %02d %02d %02d" % (rng.choice([4, 6, 7]), *(rng.randrange(100) for _ in range(4)))

    def adresse():
        return f"{rng.randint(1, 180)} {rng.choice(RUES)}"

    clients = []
    for i, nom in enumerate(CLIENTS, 1):
        cp, ville = rng.choice(VILLES)
        clients.append((f"C{i:04d}", nom, adresse(), cp, ville, tel()))
    insert(out, "client", ["num_cl", "nom_cl", "adresse", "cp", "ville", "tel"], clients)

    installateurs = []
    for i, nom in enumerate(INSTALLATEURS, 1):
        cp, ville = rng.choice(VILLES)
        installateurs.append((f"INST{i:02d}", nom, adresse(), cp, ville, tel()))
    insert(out, "installateur", ["num_inst", "nom_inst", "adresse", "cp", "ville", "tel"], installateurs)

    conseillers = []
    for i, (nom, prenom) in enumerate(CONSEILLERS, 1):
        conseillers.append((f"CONS{i:02d}", nom, prenom, tel()))
    insert(out, "conseiller", ["num_cons", "nom_cons", "prenom_cons", "tel"], conseillers)

    # 50 sites : un par client (son adresse), plus dix seconds sites.
    sites = []
    site_client = []
    for i, c in enumerate(clients, 1):
        sites.append((f"S{i:04d}", c[2], c[3], c[4]))
        site_client.append(c[0])
    for i in range(len(clients) + 1, 51):
        cp, ville = rng.choice(VILLES)
        sites.append((f"S{i:04d}", adresse(), cp, ville))
        site_client.append(rng.choice(clients)[0])
    insert(out, "site", ["num_site", "adresse", "cp", "ville"], sites)

    # 60 contrats : un par site, plus dix sites équipés d'un second domaine.
    contrats = []
    domaines = list(CONTRATS_TYPES)
    for i, s in enumerate(sites):
        contrats.append([s[0], site_client[i], rng.choice(domaines)])
    for s_idx in rng.sample(range(len(sites)), 10):
        autres = [d for d in domaines if d != contrats[s_idx][2]]
        contrats.append([sites[s_idx][0], site_client[s_idx], rng.choice(autres)])
    contrat_rows = []
    contrat_info = []
    for i, (num_site, num_cl, dom) in enumerate(contrats, 1):
        debut = dt.date(2013, 1, 1) + dt.timedelta(days=rng.randrange(365))
        num = f"CT{i:04d}"
        contrat_rows.append((num, num_site, num_cl, rng.choice(installateurs)[0],
                             CONTRATS_TYPES[dom], debut, *ENTRETIENS[dom]))
        contrat_info.append((num, dom))
    insert(out, "contrat", ["num_contrat", "num_site", "num_cl", "num_inst", "libelle", "date_debut",
                            "periode_entretien", "type_entretien"], contrat_rows)

    insert(out, "prestation", ["code_prest", "libelle", "tarif", "unite"],
           [(c, l, Decimal(t), u) for c, l, t, u, _ in PRESTATIONS])

    # 600 interventions du 02/01/2014 au 13/12/2026, numérotées dans l'ordre
    # chronologique, dont quelques-unes en décembre 2026.
    debut, fin = dt.date(2014, 1, 2), dt.date(2026, 11, 30)
    dates = []
    while len(dates) < 594:
        d = debut + dt.timedelta(days=rng.randrange((fin - debut).days + 1))
        if d.weekday() < 6:  # pas le dimanche
            dates.append(d)
    dates += [dt.date(2026, 12, j) for j in (1, 2, 4, 8, 11, 13)]
    dates.sort()

    interventions = []
    lignes = []
    for k, d in enumerate(dates):
        num = str(1001 + k)
        ct, dom = rng.choice(contrat_info)
        arr = dt.datetime(2000, 1, 1, 7, 30) + dt.timedelta(minutes=15 * rng.randrange(38))
        dep = arr + dt.timedelta(minutes=15 * rng.randint(2, 16))
        heure_dep = dep.time() if dep.day == 1 else None
        interventions.append((num, d, arr.time(), heure_dep, rng.choice(OBJETS[dom]),
                              ct, rng.choice(conseillers)[0]))
        catalogue = [p for p in PRESTATIONS if p[4] in (dom, "tous")]
        for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5])):
            code, libelle, tarif, unite, _d = rng.choice(catalogue)
            if unite == "h":
                qte = Decimal(rng.randint(2, 16)) / 4
            elif unite == "km":
                qte = Decimal(rng.randint(5, 60))
            elif unite == "u":
                qte = Decimal(rng.choice([1, 1, 1, 2, 3]))
            else:
                qte = Decimal(1)
            qte = qte.quantize(Decimal("0.01"))
            montant = (Decimal(tarif) * qte).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
            # Chaque ligne garde la prestation telle qu'elle a été facturée.
            lignes.append((num, code, libelle, Decimal(tarif), unite, qte, montant, TAUX_NORMAL))
    insert(out, "intervention",
           ["num_interv", "date_interv", "heure_arr", "heure_dep", "objet", "num_contrat", "num_cons"],
           interventions)
    insert(out, "ligne_facture",
           ["num_interv", "code_prest", "libelle", "tarif", "unite", "qte", "montant", "taux_tva"],
           lignes)

    visites, lignes_visites = visites_entretien(out, contrat_rows, conseillers)
    facturation(out, interventions, lignes, visites, lignes_visites)

    sys.stdout.write("\n".join(out))


# La prestation facturée à chaque visite d'entretien, par type de visite.
PRESTATION_VISITE = {
    "Entretien annuel de la chaudière": "ENT01",
    "Vérification annuelle du système": "ENT05",
}

# Les contrats dont les dernières visites n'ont pas été faites : autant de
# visites manquées, les plus récentes. Ils sont en retard.
VISITES_MANQUEES = {"CT0006": 1, "CT0009": 1, "CT0024": 2, "CT0037": 1}


def visites_entretien(out, contrats, conseillers):
    """Les visites d'entretien des contrats qui en prévoient : une par an,
    quelques semaines autour de l'anniversaire du contrat, par le même
    conseiller, jamais un dimanche ni un 1er janvier, jusqu'au 13/12/2026, chacune facturée de
    sa prestation. Numérotées à la suite des autres interventions, dans
    l'ordre chronologique. Tirées à part : les autres données ne changent
    pas."""
    tirage = random.Random(20261214)
    dernier_jour = dt.date(2026, 12, 13)
    visites = []
    for num, _site, _cl, _inst, _libelle, debut, periode, type_visite in contrats:
        if periode is None:
            continue
        conseiller = tirage.choice(conseillers)[0]
        derniere_annee = 2026 - VISITES_MANQUEES.get(num, 0)
        for annee in range(2014, derniere_annee + 1):
            jour = dt.date(annee, debut.month, min(debut.day, 28)) + dt.timedelta(days=tirage.randint(-25, 10))
            while jour.weekday() == 6 or (jour.month, jour.day) == (1, 1):
                jour += dt.timedelta(days=1)
            if jour <= dernier_jour:
                visites.append((jour, num, type_visite, conseiller, tirage.randrange(7)))
    visites.sort()
    rows, lignes = [], []
    tarifs = {c: (l, Decimal(t), u) for c, l, t, u, _ in PRESTATIONS}
    for k, (jour, contrat, type_visite, conseiller, creneau) in enumerate(visites):
        num = str(1601 + k)
        arrivee = dt.datetime(2000, 1, 1, 8, 0) + dt.timedelta(minutes=30 * creneau)
        rows.append((num, jour, arrivee.time(), (arrivee + dt.timedelta(minutes=90)).time(), type_visite,
                     contrat, conseiller))
        code = PRESTATION_VISITE[type_visite]
        libelle, tarif, unite = tarifs[code]
        lignes.append((num, code, libelle, tarif, unite, Decimal("1.00"), tarif, TAUX_NORMAL))
    insert(out, "intervention",
           ["num_interv", "date_interv", "heure_arr", "heure_dep", "objet", "num_contrat", "num_cons"], rows)
    insert(out, "ligne_facture",
           ["num_interv", "code_prest", "libelle", "tarif", "unite", "qte", "montant", "taux_tva"], lignes)
    return rows, lignes


def tva_intracom(siren):
    """Numéro de TVA français d'un SIREN : FR, la clé, le SIREN."""
    return "FR%02d%d" % ((12 + 3 * (siren % 97)) % 97, siren)


def ttc(montants):
    ht = sum(montants)
    return ht + (ht * TAUX_NORMAL / 100).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def facturation(out, interventions, lignes, visites, lignes_visites):
    """Les mentions légales de la société ; les interventions (visites
    d'entretien comprises) de 2024 et 2025 facturées trois jours après et
    réglées, sauf une, reprise par un avoir ; celles de l'automne 2026
    facturées de même, avec des règlements complets, partiels ou aucun
    (certaines factures sont en retard) et un avoir. Émises par les
    procédures internes, à leur date, dans l'ordre des dates : numéros,
    copies et totaux sont ceux du serveur."""
    out.append("UPDATE societe SET raison_sociale = 'Confort Rhône Maintenance', forme_juridique = 'SARL', "
               "adresse = '24 rue Servient', cp = '69003', ville = 'Lyon', tel = '04 78 60 12 34', "
               "siret = '41234567800017', rcs_ville = 'Lyon', capital = 15000.00, "
               "tva_intracom = 'FR83412345678', delai_paiement = 30, taux_penalites = 12.15, "
               "jours_fermes = 'dimanche' WHERE id = 1;")
    montants = {}
    for num, code, libelle, tarif, unite, qte, montant, taux in lignes + lignes_visites:
        montants.setdefault(num, []).append(montant)
    anciennes = sorted((d + dt.timedelta(days=3), num) for num, d, _a, _h, _o, _ct, _c in interventions + visites
                       if dt.date(2024, 1, 1) <= d and d + dt.timedelta(days=3) <= dt.date(2025, 12, 31)
                       and num in montants)
    modes = ["chèque", "virement", "carte", "espèces"]
    for i, (emise, num) in enumerate(anciennes):
        out.append("CALL priv_facture_emettre(%s, %s, @numero);" % (q(num), q(emise)))
        if (emise.year, i % 97) == (2025, 40):
            out.append("CALL priv_avoir_emettre(@numero, '', '', %s, @avoir);"
                       % q(emise + dt.timedelta(days=5)))
            continue
        reglement = emise + dt.timedelta(days=20)
        out.append("CALL priv_paiement_enregistrer(@numero, %s, %s, %s, %s);"
                   % (q(reglement), q(str(ttc(montants[num]))), q(modes[i % 4]), q(reglement)))
    facturees = [(num, d, ct) for num, d, _a, _h, _o, ct, _c in interventions
                 if dt.date(2026, 9, 1) <= d <= dt.date(2026, 11, 30) and num in montants]
    clients = {}
    for i, (num, d, ct) in enumerate(facturees):
        if i % 3 == 0:
            clients.setdefault(ct, 398765401 + 7 * i)
    for ct, siren in clients.items():
        out.append("UPDATE client SET siren = %s, tva_intracom = %s WHERE num_cl = "
                   "(SELECT num_cl FROM contrat WHERE num_contrat = %s);"
                   % (q(str(siren)), q(tva_intracom(siren)), q(ct)))
    for i, (num, d, _ct) in enumerate(facturees):
        emise = d + dt.timedelta(days=3)
        out.append("CALL priv_facture_emettre(%s, %s, @numero);" % (q(num), q(emise)))
        du = ttc(montants[num])
        reglement = emise + dt.timedelta(days=12)
        if i == 3:
            out.append("CALL priv_avoir_emettre(@numero, '', '', %s, @avoir);" % q(reglement))
            continue
        if reglement > dt.date(2026, 12, 13):
            continue
        if i % 4 == 0:
            paye = du
        elif i % 4 == 1:
            paye = (du / 2).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
        else:
            continue
        out.append("CALL priv_paiement_enregistrer(@numero, %s, %s, %s, %s);"
                   % (q(reglement), q(str(paye)), q(modes[i % 4]), q(reglement)))
    out.append("")


if __name__ == "__main__":
    main()
