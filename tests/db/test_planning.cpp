/*
 * Tests the planning side of the model against a live test database: the list of maintenance
 * visits due, moving interventions, the office's closed days, the conflict flags of a planning and
 * the dashboard with the summaries behind it. Two paths reach the server: admin() runs plain SQL
 * to set up rows and read back table state, while the global modele goes through the workstation's
 * calls. initTestCase clears leftover "TP-" rows before loading the fixture and empties the closed
 * days. Each test removes the rows it adds, and any fixture row it changes is put back, so later
 * tests see the fixture as loaded.
 */
#include "admin_connection.h"
#include "cas_echeances.h"
#include "errors.h"
#include "modele.h"
#include "regional_settings.h"

#include <QDate>
#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <mysql.h>

namespace {

// A function-local static, so one connection is made on first use and every test shares it, along
// with its session state such as the selected database, @D and the temporary tables.
AdminConnection& admin() {
    static AdminConnection connection;
    return connection;
}

// A company of its own beside the sample data: numbers start with "TP-", its installer's name is found by no
// other contract. Dates are counted from the server's today, as the lists count them.
const char* const fixture = R"sql(
INSERT INTO client (num_cl, nom_cl, ville) VALUES ('TP-CL1', 'Planifié Client', 'Testville');
INSERT INTO site (num_site, adresse, cp, ville) VALUES ('TP-S1', '1 rue du Plan', '69000', 'Planville'),
  ('TP-S2', '2 rue du Plan', '69000', 'Planbourg');
INSERT INTO installateur (num_inst, nom_inst) VALUES ('TP-IN1', 'Chauffe Planif'), ('TP-IN2', 'Autre Planif');
INSERT INTO conseiller (num_cons, nom_cons, prenom_cons) VALUES ('TP-CS1', 'Planeur', 'Léa'),
  ('TP-CS2', 'Planeur', 'Marc');
INSERT INTO contrat (num_contrat, num_site, num_cl, num_inst, date_debut, date_fin, periode_entretien,
                     type_entretien) VALUES
  ('TP-CT1', 'TP-S1', 'TP-CL1', 'TP-IN1', CURDATE() - INTERVAL 5 YEAR, NULL, 12, 'Entretien TP'),
  ('TP-CT2', 'TP-S1', 'TP-CL1', 'TP-IN1', CURDATE() - INTERVAL 5 YEAR, NULL, 12, 'Entretien TP'),
  ('TP-CT3', 'TP-S2', 'TP-CL1', 'TP-IN1', CURDATE() - INTERVAL 5 YEAR, NULL, 12, ''),
  ('TP-CT4', 'TP-S1', 'TP-CL1', 'TP-IN1', CURDATE() - INTERVAL 5 YEAR, CURDATE() - INTERVAL 1 DAY, 12, ''),
  ('TP-CT5', 'TP-S1', 'TP-CL1', 'TP-IN1', CURDATE() - INTERVAL 5 YEAR, NULL, NULL, ''),
  ('TP-CT6', 'TP-S1', 'TP-CL1', 'TP-IN1', CURDATE() - INTERVAL 13 MONTH, NULL, 12, 'Entretien TP'),
  ('TP-CT7', 'TP-S2', 'TP-CL1', 'TP-IN2', CURDATE() - INTERVAL 5 YEAR, NULL, 12, '');
INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, num_cons) VALUES
  -- Visited twice within the year: the later visit counts; a repair since does not.
  ('TP-11', CURDATE() - INTERVAL 13 MONTH, '09:00', '10:00', 'Entretien TP', 'TP-CT1', 'TP-CS1'),
  ('TP-12', CURDATE() - INTERVAL 2 MONTH, '09:00', '10:00', 'Entretien TP', 'TP-CT1', 'TP-CS1'),
  ('TP-13', CURDATE() - INTERVAL 1 MONTH, '09:00', '10:00', 'Fuite', 'TP-CT1', 'TP-CS2'),
  -- Due yesterday; the repair of last month is not the maintenance visit.
  ('TP-21', CURDATE() - INTERVAL 1 YEAR - INTERVAL 1 DAY, '09:00', '10:00', 'entretien tp', 'TP-CT2', 'TP-CS1'),
  ('TP-22', CURDATE() - INTERVAL 1 MONTH, '09:00', '10:00', 'Fuite', 'TP-CT2', 'TP-CS2'),
  -- Any intervention is the visit of a contract that names no type.
  ('TP-31', CURDATE() - INTERVAL 11 MONTH, '09:00', '10:00', 'Fuite', 'TP-CT3', 'TP-CS2'),
  ('TP-71', CURDATE() - INTERVAL 1 YEAR, '14:00', '15:00', 'Fuite', 'TP-CT7', 'TP-CS2');
)sql";

// Rows that refer to others are deleted first (invoice lines, interventions, then contracts, then
// what contracts name). The script runs both before the fixture, to clear an interrupted run, and
// at the end.
const char* const cleanup = R"sql(
DELETE FROM ligne_facture WHERE num_interv LIKE 'TP-%';
DELETE FROM intervention WHERE num_interv LIKE 'TP-%';
DELETE FROM contrat WHERE num_contrat LIKE 'TP-%';
DELETE FROM conseiller WHERE num_cons LIKE 'TP-%';
DELETE FROM installateur WHERE num_inst LIKE 'TP-%';
DELETE FROM site WHERE num_site LIKE 'TP-%';
DELETE FROM client WHERE num_cl LIKE 'TP-%';
)sql";

// Waits up to 60 seconds for the stream. rethrow_failure comes before take so that a refused query
// surfaces here as an exception; refusal() relies on this, since the model's list calls report
// their errors only when the stream is read.
std::unique_ptr<TLoadDataSet> whole(Tmodele::TFlux stream) {
    stream->wait(std::chrono::seconds(60), std::numeric_limits<int>::max());
    stream->rethrow_failure();
    auto dataset = std::make_unique<TLoadDataSet>();
    dataset->append_rows(stream->take());
    return dataset;
}

// Today is read from the server rather than the local clock, so expected dates use the same day
// that CURDATE() gave the fixture.
QDate today() {
    return QDate::fromString(QString::fromStdString(admin().scalar("SELECT CURDATE()")), Qt::ISODate);
}

QString iso(QDate date) {
    return date.toString(Qt::ISODate);
}

// A date as the lists show it, in the regional (French) form.
QString fr(QDate date) {
    return date.toString("dd/MM/yyyy");
}

// The lines of a listing as "column=value" texts of the named columns, rows separated by ";".
QStringList lines(TLoadDataSet& dataset, const std::vector<std::string>& columns) {
    // Values are joined by single spaces, so an empty value leaves two spaces in a row. This is
    // why expected lines read like "TP-CT6 <date>  en retard ".
    QStringList found;
    // Top rewinds the dataset so a listing can be read from its first row.
    dataset.Top();
    while (dataset.Read()) {
        QStringList values;
        for (const auto& c : columns)
            values << QString::fromStdString(dataset.Get(c));
        found << values.join(' ');
    }
    return found;
}

// Gives the message of the DatabaseError thrown by call, or an empty string if call succeeds. Any
// other exception passes through.
QString refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const DatabaseError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestPlanning : public QObject {
    Q_OBJECT

private slots:
    // Order matters: French settings make dates dd/MM/yyyy and decimals use commas (see the
    // dashboard test). The database is selected before cleanup and fixture, the sample's closed
    // days are saved before being cleared, and the model is opened last.
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        set_regional(RegionalSettings::french());
        admin().run("USE tolvan512k_IHM_Projet");
        admin().run(cleanup);
        admin().run(fixture);
        // The moves counted from today pass whatever day the tests run: the office is open every day, but
        // in the test of its closed days.
        sample_closed_days_ = admin().scalar("SELECT jours_fermes FROM societe");
        admin().run("UPDATE societe SET jours_fermes = ''");
        modele.open();
    }
    void cleanupTestCase() {
        modele.close();
        admin().run(cleanup);
        // The saved text is placed between quotes exactly as it was read.
        admin().run("UPDATE societe SET jours_fermes = '" + sample_closed_days_ + "'");
    }

    // The lists' rule on the server gives the workstation's due dates.
    void server_rule_gives_the_same_due_dates() {
        // Each workstation case is replayed through fn_prochaine_visite. An empty date becomes SQL
        // NULL and a period of 0 becomes NULL, so both sides see the same missing values.
        for (const auto& c : cas_echeances) {
            auto date = [](const char* d) { return *d ? "'" + std::string(d) + "'" : std::string("NULL"); };
            const std::string due =
                admin().scalar("SELECT fn_prochaine_visite(" + date(c.debut) + ", " + date(c.fin) + ", " +
                               (c.periode ? std::to_string(c.periode) : "NULL") + ", " + date(c.derniere) +
                               ", " + date(c.aujourdhui) + ")");
            QVERIFY2(due == c.echeance, c.nom);
        }
    }

    // Expected order is by due date. TP-CT6 has no visit, so its due date is its start plus 12
    // months, about a month ago. TP-CT2 was due yesterday, because the lowercase "entretien tp"
    // still counts. TP-CT7 is due today and is not late. TP-CT3 is due in a month. TP-CT1 falls
    // outside the 60 days, TP-CT4 has ended and TP-CT5 has no period.
    void visits_due_by_due_date_late_marked() {
        const QDate d = today();
        // "Planif" appears in the names of both fixture installers. The advisor shown is that of
        // the latest intervention: for TP-CT2 it is TP-CS2 of the repair, not TP-CS1 of the visit.
        auto due = whole(modele.visite_a_planifier_flux(iso(d.addDays(60)).toStdString(), "Planif", "", ""));
        QCOMPARE(
            lines(*due, {"num_contrat", "echeance", "derniere", "retard", "num_cons"}),
            (QStringList{
                "TP-CT6 " + fr(d.addMonths(-13).addMonths(12)) + "  en retard ",
                "TP-CT2 " + fr(d.addDays(-1)) + " " + fr(d.addYears(-1).addDays(-1)) + " en retard TP-CS2",
                "TP-CT7 " + fr(d) + " " + fr(d.addYears(-1)) + "  TP-CS2",
                "TP-CT3 " + fr(d.addMonths(-11).addMonths(12)) + " " + fr(d.addMonths(-11)) + "  TP-CS2",
            }));
        // The horizon and the criteria narrow the list: installer, town, client.
        due = whole(modele.visite_a_planifier_flux(iso(d).toStdString(), "chauffe planif", "planville", ""));
        // The lowercase criteria still match, so the matching ignores case. With the horizon at
        // today, TP-CT3 drops out. TP-CT7 is due today but has the other installer and town.
        QCOMPARE(lines(*due, {"num_contrat"}), (QStringList{"TP-CT6", "TP-CT2"}));
        // The fourth criterion is the client, and no client matches it.
        due = whole(modele.visite_a_planifier_flux(iso(d).toStdString(), "Planif", "", "nobody such"));
        QCOMPARE(due->Count(), 0);

        // The list follows every change: a period shortened, then the last visit deleted.
        auto line_of_ct3 = [&] {
            auto found =
                whole(modele.visite_a_planifier_flux(iso(d.addDays(60)).toStdString(), "Planif", "", ""));
            for (const auto& line : lines(*found, {"num_contrat", "echeance", "derniere", "retard"}))
                if (line.startsWith("TP-CT3 ")) return line;
            return QString();
        };
        // With a 6-month period, the visit of 11 months ago gives a due date 5 months ago, so the
        // contract is late.
        admin().run("UPDATE contrat SET periode_entretien = 6 WHERE num_contrat = 'TP-CT3'");
        QCOMPARE(line_of_ct3(),
                 "TP-CT3 " + fr(d.addMonths(-11).addMonths(6)) + " " + fr(d.addMonths(-11)) + " en retard");
        // With no visit left, the due date falls back to the start of 5 years ago plus 6 months,
        // and the last-visit column is empty.
        admin().run("DELETE FROM intervention WHERE num_interv = 'TP-31'");
        QCOMPARE(line_of_ct3(), "TP-CT3 " + fr(d.addYears(-5).addMonths(6)) + "  en retard");
        // The visit and the period are put back so later tests see TP-CT3 as the fixture made it.
        admin().run(
            "INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, "
            "num_cons) VALUES ('TP-31', CURDATE() - INTERVAL 11 MONTH, '09:00', '10:00', 'Fuite', 'TP-CT3', "
            "'TP-CS2')");
        admin().run("UPDATE contrat SET periode_entretien = 12 WHERE num_contrat = 'TP-CT3'");
    }

    void horizon_in_the_past_refused() {
        const std::string yesterday = iso(today().addDays(-1)).toStdString();
        // The past horizon is refused through whole(), when the stream is read.
        QCOMPARE(refusal([&] { whole(modele.visite_a_planifier_flux(yesterday, "", "", "")); }),
                 "La date limite des visites à planifier est passée : choisissez aujourd'hui ou une date à "
                 "venir.");
    }

    // TP-M1 sits on TP-CT5, which has no period, so it never shows in the due list. state() gives
    // the date, times and version together, so one comparison checks that nothing at all was
    // written.
    void move_saved_refused_or_stale() {
        const QDate d = today();
        admin().run(
            "INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, "
            "num_cons) VALUES ('TP-M1', CURDATE(), '09:00', '10:00', 'Fuite', 'TP-CT5', 'TP-CS1')");
        auto state = [] {
            return QString::fromStdString(admin().scalar(
                "SELECT CONCAT_WS(' ', date_interv, heure_arr, heure_dep, version) FROM intervention "
                "WHERE num_interv = 'TP-M1'"));
        };
        const std::string tomorrow = iso(d.addDays(1)).toStdString();
        // Version "1" is the fresh row's. The move succeeds, the times are read back with seconds
        // and the version rises to 2.
        modele.intervention_deplacer("TP-M1", tomorrow, "14:00", "15:30", "1");
        QCOMPARE(state(), iso(d.addDays(1)) + " 14:00:00 15:30:00 2");

        // Nothing moved by a move the form would refuse, nor by one read before another workstation's.
        const struct {
            const char *date, *arrivee, *depart, *version, *message;
        } refused[] = {
            {"", "16:00", "15:00", "2", "L'arrivée suit le départ."},
            {"", "16:00", "25:00", "2",
             "Heure invalide : « 25:00 » (attendu hh:mm ou hh:mm:ss, de 00:00 à 23:59:59)."},
            {"2026-02-30", "16:00", "17:00", "2", "Date invalide"},
            {"", "16:00", "17:00", "1",
             "L'intervention n°TP-M1 a été modifiée par un autre poste depuis son ouverture."},
        };
        // An empty date means tomorrow, so each case differs from the successful move in one thing
        // only. The last case reuses version "1", which is now stale. Messages are checked by
        // prefix only.
        for (const auto& r : refused) {
            const QString message = refusal([&] {
                modele.intervention_deplacer("TP-M1", *r.date ? r.date : tomorrow, r.arrivee, r.depart,
                                             r.version);
            });
            QVERIFY2(message.startsWith(QString::fromUtf8(r.message)), qPrintable(message));
            QCOMPARE(state(), iso(d.addDays(1)) + " 14:00:00 15:30:00 2");
        }
        // Removes the row this test added.
        admin().run("DELETE FROM intervention WHERE num_interv = 'TP-M1'");
    }

    // A date on a day the office closes is refused, naming the day, on its field, with nothing written,
    // when an intervention is created, changed to it or moved to it; one already on such a day keeps it.
    void closed_days_refused_on_every_write() {
        // The fixed dates below do not depend on today. TP-F1 is written straight by the admin
        // connection, so it already sits on a Sunday before the model is asked anything.
        admin().run("UPDATE societe SET jours_fermes = 'samedi,dimanche'");
        // 2026-03-01 is a Sunday, 2026-03-02 a Monday.
        admin().run("INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, "
                    "num_contrat, num_cons) VALUES "
                    "('TP-F1', '2026-03-01', '09:00', '10:00', 'Fuite', 'TP-CT5', 'TP-CS1'),"
                    "('TP-F2', '2026-03-02', '09:00', '10:00', 'Fuite', 'TP-CT5', 'TP-CS1')");
        // Returns "none" when the row does not exist, so a refused creation can be checked too.
        auto slot = [](const char* num) {
            return QString::fromStdString(
                admin().scalar("SELECT IFNULL((SELECT CONCAT_WS(' ', date_interv, heure_arr, heure_dep) FROM "
                               "intervention WHERE num_interv = '" +
                               std::string(num) + "'), 'none')"));
        };
        // Read again before each update or move so that no case fails on a stale version.
        auto version = [](const char* num) {
            return admin().scalar("SELECT version FROM intervention WHERE num_interv = '" + std::string(num) +
                                  "'");
        };
        auto insert = [](const char* num, const char* date) {
            modele.intervention_insert(num, "TP-CT5", "TP-CS1", date, "14:00", "15:00", "Fuite");
        };
        auto update = [&](const char* num, const char* date) {
            modele.intervention_update(num, "TP-CT5", "TP-CS1", date, "14:00", "15:00", "Fuite",
                                       version(num));
        };
        auto move = [&](const char* num, const char* date) {
            modele.intervention_deplacer(num, date, "14:00", "15:00", version(num));
        };
        const QString dimanche = "Le bureau est fermé le dimanche : choisissez un autre jour.";
        const QString samedi = "Le bureau est fermé le samedi : choisissez un autre jour.";
        const struct {
            const char* quoi;
            std::function<void()> call;
            QString refus;
            const char* num;
            const char* apres;
        } cases[] = {
            {"created on a Sunday", [&] { insert("TP-F3", "2026-03-01"); }, dimanche, "TP-F3", "none"},
            {"created on a Saturday", [&] { insert("TP-F3", "2026-02-28"); }, samedi, "TP-F3", "none"},
            {"created on a Monday", [&] { insert("TP-F3", "2026-03-02"); }, "", "TP-F3",
             "2026-03-02 14:00:00 15:00:00"},
            {"changed to a Sunday", [&] { update("TP-F2", "2026-03-01"); }, dimanche, "TP-F2",
             "2026-03-02 09:00:00 10:00:00"},
            {"moved to a Sunday", [&] { move("TP-F2", "2026-03-08"); }, dimanche, "TP-F2",
             "2026-03-02 09:00:00 10:00:00"},
            {"on a Sunday already, changed the same day", [&] { update("TP-F1", "2026-03-01"); }, "", "TP-F1",
             "2026-03-01 14:00:00 15:00:00"},
            {"on a Sunday already, moved within it", [&] { move("TP-F1", "01/03/2026"); }, "", "TP-F1",
             "2026-03-01 14:00:00 15:00:00"},
            {"on a Sunday, moved to a Monday", [&] { move("TP-F1", "2026-03-09"); }, "", "TP-F1",
             "2026-03-09 14:00:00 15:00:00"},
        };
        // Order matters: the refused creations of TP-F3 come before the one that succeeds, because
        // the same number is reused. Each case either succeeds with an empty expected refusal or
        // throws the expected message, with the field set to date_interv. Either way the row's
        // slot is then checked. The case moving "within" the Sunday passes the date in the French
        // form.
        for (const auto& c : cases) {
            try {
                c.call();
                QVERIFY2(c.refus.isEmpty(), c.quoi);
            } catch (const DatabaseError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), c.refus);
                QCOMPARE(e.champ(), std::string("date_interv"));
            }
            QVERIFY2(slot(c.num) == c.apres, qPrintable(QString(c.quoi) + ": " + slot(c.num)));
        }
        // Restores the empty closed days that initTestCase set, then removes every TP-F row,
        // including TP-F3.
        admin().run("UPDATE societe SET jours_fermes = ''");
        admin().run("DELETE FROM intervention WHERE num_interv LIKE 'TP-F%'");
    }

    // The office's closed days are saved with its settings, checked by the server.
    void closed_days_setting_checked() {
        // The other twelve settings are read once and sent back unchanged, so only the closed
        // days, the last field, vary between saves.
        auto societe = modele.societe_lire();
        const TRow ligne = societe->Read();
        QVERIFY(ligne);
        std::vector<std::string> mentions;
        for (const char* cle : {"raison_sociale", "forme_juridique", "adresse", "cp", "ville", "tel", "siret",
                                "rcs_ville", "capital", "tva_intracom", "delai_paiement", "taux_penalites"})
            mentions.push_back(ligne->ObtenirValeur(cle));
        auto save = [&](const std::string& fermes) {
            auto champs = mentions;
            champs.push_back(fermes);
            // The version is read afresh for each save, so a previous save never makes the next
            // one stale.
            modele.societe_update(champs, admin().scalar("SELECT version FROM societe"));
        };
        const struct {
            const char* saisie;
            const char* refus; // empty: saved
            const char* garde;
        } cases[] = {
            {"Dimanche, samedi,samedi", "", "samedi,dimanche"},
            {"lundi,funday", "Jour de fermeture inconnu : « funday » (attendu lundi, mardi, … dimanche).",
             "samedi,dimanche"},
            {"lundi,,mardi", "Jour de fermeture inconnu : «  » (attendu lundi, mardi, … dimanche).",
             "samedi,dimanche"},
            {"lundi,mardi,mercredi,jeudi,vendredi,samedi,dimanche",
             "Le bureau ne peut pas être fermé tous les jours de la semaine.", "samedi,dimanche"},
            {"", "", ""},
        };
        // The first case shows the saved form: case and spaces ignored, the duplicate dropped,
        // days put in week order. A refused entry keeps the previous value. The model's own view
        // must match the server after every save. The last case leaves the empty value that
        // initTestCase set.
        for (const auto& c : cases) {
            try {
                save(c.saisie);
                QVERIFY2(!*c.refus, c.saisie);
            } catch (const DatabaseError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(c.refus));
                QCOMPARE(e.champ(), std::string("jours_fermes"));
            }
            QCOMPARE(admin().scalar("SELECT jours_fermes FROM societe"), std::string(c.garde));
            QCOMPARE(modele.jours_fermes().texte(), std::string(c.garde));
        }
    }

    // All four are today. TP-P1 and TP-P2 share TP-CS1 and overlap from 10:30 to 11:00. TP-P3 and
    // TP-P4 share TP-CS2 at the same hour. TP-P2 belongs to TP-CT7, the other installer's
    // contract.
    void planning_of_one_installer_or_advisor_conflicts_shown() {
        const QDate d = today();
        admin().run(
            "INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, "
            "num_cons) VALUES "
            "('TP-P1', CURDATE(), '09:00', '11:00', 'Fuite', 'TP-CT5', 'TP-CS1'),"
            "('TP-P2', CURDATE(), '10:30', '12:00', 'Fuite', 'TP-CT7', 'TP-CS1'),"
            "('TP-P3', CURDATE(), '11:00', '12:00', 'Fuite', 'TP-CT5', 'TP-CS2'),"
            "('TP-P4', CURDATE(), '11:00', '12:00', 'Fuite', 'TP-CT5', 'TP-CS2')");
        // dayOfWeek runs from 1 (Monday) to 7. On a Wednesday (3), Monday is d - 2 and Sunday is d
        // + 4.
        const std::string monday = iso(d.addDays(1 - d.dayOfWeek())).toStdString();
        const std::string sunday = iso(d.addDays(7 - d.dayOfWeek())).toStdString();
        auto week = whole(modele.planning_flux(monday, sunday, "TP-IN1", ""));
        // TP-P2 is on another installer's contract, yet it is why its advisor cannot be at TP-P1 at 10:30.
        QCOMPARE(lines(*week, {"num_interv", "conflit"}), (QStringList{"TP-P1 1", "TP-P3 1", "TP-P4 1"}));
        auto advisor = whole(modele.planning_flux(iso(d).toStdString(), iso(d).toStdString(), "", "TP-CS1"));
        QCOMPARE(lines(*advisor, {"num_interv", "jour", "arrivee", "depart", "conflit"}),
                 (QStringList{"TP-P1 " + iso(d) + " 09:00 11:00 1", "TP-P2 " + iso(d) + " 10:30 12:00 1"}));
        // Back to back is no conflict.
        modele.intervention_deplacer("TP-P2", iso(d).toStdString(), "11:00", "12:00", "1");
        advisor = whole(modele.planning_flux(iso(d).toStdString(), iso(d).toStdString(), "", "TP-CS1"));
        QCOMPARE(lines(*advisor, {"num_interv", "conflit"}), (QStringList{"TP-P1 0", "TP-P2 0"}));
        admin().run("DELETE FROM intervention WHERE num_interv LIKE 'TP-P%'");
    }

    // The dashboard's figures, each against a query written here on its own.
    void dashboard_figures_match_independent_queries() {
        // Each row is stored by section and label, with its figures for the year and for the year
        // before. ordre keeps the listing's order for the checks on what comes first.
        auto tableau = whole(modele.tableau_bord_flux("2025-01-01", "2025-12-31"));
        std::map<std::pair<std::string, std::string>, std::pair<double, double>> lu;
        std::vector<std::string> ordre;
        tableau->Top();
        while (auto row = tableau->Read()) {
            auto n = [&](const char* c) {
                return QString::fromStdString(row->ObtenirValeur(c)).replace(',', '.').toDouble();
            };
            lu[{row->ObtenirValeur("rubrique"), row->ObtenirValeur("libelle")}] = {n("courant"),
                                                                                   n("precedent")};
            ordre.push_back(row->ObtenirValeur("rubrique") + "/" + row->ObtenirValeur("libelle"));
        }
        auto sql = [](const std::string& q) { return QString::fromStdString(admin().scalar(q)).toDouble(); };
        // Replaces every "@A" with the year. The search restarts from the beginning after each
        // replacement.
        auto annee = [](const std::string& q, int a) {
            std::string s = q;
            for (auto p = s.find("@A"); p != std::string::npos; p = s.find("@A"))
                s.replace(p, 2, std::to_string(a));
            return s;
        };
        const std::string interventions = "SELECT COUNT(*) FROM intervention WHERE YEAR(date_interv) = @A";
        // Revenue: the lines of the invoices issued in the year, less those of its credit notes.
        const std::string emis =
            "SELECT l.code_prest, IF(f.nature = 'avoir', -l.montant, l.montant) AS montant "
            "FROM facture f, facture_ligne l WHERE l.id_facture = f.id AND "
            "YEAR(f.date_emission) = @A";
        const std::string ca = "SELECT IFNULL(SUM(montant), 0) FROM (" + emis + ") e";
        // Late at the year's end: the last visit of the contract's type (or any) up to that day, plus the
        // period, fell before it, and the contract still ran then and until that due date.
        const std::string en_retard = R"sql(
            SELECT COUNT(*) FROM (
              SELECT c.date_fin, DATE_ADD(IFNULL((SELECT MAX(i.date_interv) FROM intervention i
                       WHERE i.num_contrat = c.num_contrat AND i.date_interv <= '@A-12-31'
                         AND (c.type_entretien = '' OR i.objet = c.type_entretien)), c.date_debut),
                     INTERVAL c.periode_entretien MONTH) AS due
                FROM contrat c WHERE c.periode_entretien > 0 AND c.date_debut <= '@A-12-31') d
             WHERE d.due < '@A-12-31' AND (d.date_fin IS NULL OR (d.date_fin >= '@A-12-31' AND d.due <= d.date_fin)))sql";
        // "courant" is checked against 2025 and "precedent" against 2024. QCOMPARE on doubles
        // compares them fuzzily.
        for (const auto& [libelle, requete] :
             {std::pair{"Interventions réalisées", interventions}, std::pair{"Chiffre d'affaires HT (€)", ca},
              std::pair{"Visites d'entretien en retard", en_retard}}) {
            const auto [courant, precedent] = lu[{"chiffre", libelle}];
            QCOMPARE(courant, sql(annee(requete, 2025)));
            QCOMPARE(precedent, sql(annee(requete, 2024)));
        }
        const auto [moyenne, moyenne_avant] = lu[{"chiffre", "Moyenne HT par intervention (€)"}];
        // The average is revenue over intervention count, rounded to 2 decimals as the query does.
        QCOMPARE(moyenne,
                 sql("SELECT ROUND((" + annee(ca, 2025) + ") / (" + annee(interventions, 2025) + "), 2)"));
        QCOMPARE(moyenne_avant,
                 sql("SELECT ROUND((" + annee(ca, 2024) + ") / (" + annee(interventions, 2024) + "), 2)"));

        // The service that brought the most, and the busiest advisor, come first.
        QVERIFY(sql(annee(ca, 2025)) > 0 && sql(annee(ca, 2024)) > 0);
        // Ties on revenue go to the smaller code, so the expected leader is fixed.
        const std::string code =
            admin().scalar("SELECT code_prest FROM (" + annee(emis, 2025) +
                           ") e GROUP BY code_prest ORDER BY SUM(montant) DESC, code_prest "
                           "LIMIT 1");
        const std::string meilleure =
            admin().scalar("SELECT libelle FROM prestation WHERE code_prest = '" + code + "'");
        QVERIFY(std::find(ordre.begin(), ordre.end(), "prestation/" + meilleure) != ordre.end());
        // The leader must be both present and the first "prestation" row.
        QCOMPARE(*std::find_if(ordre.begin(), ordre.end(),
                               [](const auto& o) { return o.starts_with("prestation/"); }),
                 "prestation/" + meilleure);
        const auto [ca_meilleure, ca_meilleure_avant] = lu[{"prestation", meilleure}];
        QCOMPARE(ca_meilleure_avant, sql("SELECT IFNULL(SUM(montant), 0) FROM (" + annee(emis, 2024) +
                                         ") e WHERE code_prest = '" + code + "'"));
        const std::string cons = admin().scalar(
            "SELECT num_cons FROM intervention WHERE YEAR(date_interv) = 2025 GROUP BY num_cons "
            "ORDER BY COUNT(*) DESC, num_cons LIMIT 1");
        // NULLIF turns an empty first name into NULL, which CONCAT_WS skips, so such an advisor
        // shows only the uppercase name with no leading space.
        const std::string nom = admin().scalar("SELECT CONCAT_WS(' ', NULLIF(prenom_cons, ''), "
                                               "UPPER(nom_cons)) FROM conseiller WHERE num_cons = '" +
                                               cons + "'");
        QCOMPARE(*std::find_if(ordre.begin(), ordre.end(),
                               [](const auto& o) { return o.starts_with("conseiller/"); }),
                 "conseiller/" + nom);
        // The advisor's figure for the year is their intervention count in 2025.
        const double charge = lu[{"conseiller", nom}].first;
        QCOMPARE(charge,
                 sql("SELECT COUNT(*) FROM intervention WHERE YEAR(date_interv) = 2025 AND num_cons = '" +
                     cons + "'"));
    }

    void dashboard_period_refused() {
        // An end date before the start date is refused when the stream is read.
        QCOMPARE(refusal([] { whole(modele.tableau_bord_flux("2025-12-31", "2025-01-01")); }),
                 "Période du tableau de bord invalide : un mois ou une année.");
    }

    // The dashboard reads summaries that every write keeps: after saves, moves, line changes, a deletion,
    // contract changes and documents issued, each summary is what a rebuild from the tables makes, and the
    // late visits counted from it on any day are those the rule finds in the visits themselves.
    void summaries_follow_every_write() {
        const QDate d = today();
        auto day = [&](int days) { return iso(d.addDays(days)).toStdString(); };
        auto version = [](const char* num) {
            return admin().scalar(std::string("SELECT version FROM intervention WHERE num_interv = '") + num +
                                  "'");
        };
        // Only a bulk load by the administrator may leave them to a rebuild: a workstation cannot.
        QCOMPARE(mysql_query(modele.native_handle(), "SET @chargement_en_masse = 1"), 0);
        // TP-R1 has the contract's type, so it counts as TP-CT6's maintenance visit. TP-R2 and
        // TP-R3 are repairs dated 400 days back, with empty times.
        modele.intervention_insert("TP-R1", "TP-CT6", "TP-CS1", day(-40), "09:00", "10:00", "Entretien TP");
        modele.intervention_facture_insert("TP-R1", "DEP01", "2");
        modele.intervention_facture_insert("TP-R1", "MO01", "1");
        modele.intervention_insert("TP-R2", "TP-CT3", "TP-CS2", day(-400), "", "", "Fuite");
        modele.intervention_facture_insert("TP-R2", "DEP01", "1");
        modele.intervention_facture_insert("TP-R2", "MO01", "3");
        modele.intervention_insert("TP-R3", "TP-CT7", "TP-CS1", day(-400), "", "", "Fuite");
        modele.intervention_facture_insert("TP-R3", "MO01", "1");
        // The form rewrites an intervention's lines: one fewer, another quantity.
        modele.intervention_facture_delete("TP-R1");
        modele.intervention_facture_insert("TP-R1", "DEP01", "3");
        // Moved to another day with its lines, then to another advisor and contract.
        modele.intervention_deplacer("TP-R2", day(-20), "", "", version("TP-R2"));
        modele.intervention_update("TP-R2", "TP-CT7", "TP-CS1", day(-20), "", "", "Fuite", version("TP-R2"));
        // Deleted with its lines.
        modele.intervention_delete("TP-R3", version("TP-R3"));
        // An invoice issued, then wholly credited.
        const std::string numero = modele.facture_emettre(
            admin().scalar("SELECT i.num_interv FROM intervention i WHERE i.date_interv <= CURDATE() AND "
                           "EXISTS (SELECT 1 FROM "
                           "ligne_facture l WHERE l.num_interv = i.num_interv) AND NOT EXISTS (SELECT 1 FROM "
                           "facture f WHERE "
                           "f.num_interv = i.num_interv) ORDER BY i.date_interv DESC LIMIT 1"));
        modele.avoir_emettre(numero, "", "");
        // A contract's period, another's type, a third one's end.
        admin().run("UPDATE contrat SET periode_entretien = 6 WHERE num_contrat = 'TP-CT1'");
        admin().run("UPDATE contrat SET type_entretien = '' WHERE num_contrat = 'TP-CT2'");
        admin().run(
            "UPDATE contrat SET date_fin = CURDATE() - INTERVAL 2 MONTH WHERE num_contrat = 'TP-CT7'");

        // Late on day D, the rule written on its own: the last visit up to D (of the contract's type, or any)
        // or else the contract's start, plus the period, fell before D; the contract ran on D and until then.
        const std::string en_retard = R"sql(
            SELECT COUNT(*) FROM (
              SELECT c.date_fin, DATE_ADD(IFNULL((SELECT MAX(i.date_interv) FROM intervention i
                       WHERE i.num_contrat = c.num_contrat AND i.date_interv <= @D
                         AND (c.type_entretien = '' OR i.objet = c.type_entretien)), c.date_debut),
                     INTERVAL c.periode_entretien MONTH) AS due
                FROM contrat c WHERE c.periode_entretien > 0 AND c.date_debut <= @D) d
             WHERE d.due < @D AND (d.date_fin IS NULL OR (d.date_fin >= @D AND d.due <= d.date_fin)))sql";
        // The days sit on and around the dates written above (the move at -20, the visit at -40,
        // TP-CT7's new end about two months back, the repair dates at -400) and far back. Each one
        // compares the server's count with the rule above.
        for (int days : {0, -1, -21, -40, -61, -62, -366, -400, -800, -2000}) {
            admin().run("SET @D = '" + day(days) + "'");
            QCOMPARE(admin().scalar("SELECT fn_visites_en_retard(@D)"), admin().scalar(en_retard));
        }

        const struct {
            std::string table, columns;
        } summaries[] = {{"resume_activite", "jour, num_cons, interventions"},
                         {"resume_ca", "id_facture, code_prest, jour, lignes, montant"},
                         {"resume_retard", "num_contrat, premier_jour, dernier_jour"}};
        // The summaries as the writes left them are copied into temporary tables in the admin
        // session before priv_resumes_refaire rebuilds them.
        for (const auto& [table, columns] : summaries)
            admin().run("CREATE OR REPLACE TEMPORARY TABLE tenu_" + table + " AS SELECT * FROM " + table);
        admin().run("CALL priv_resumes_refaire()");
        for (const auto& [table, columns] : summaries) {
            // Lists the rows of a that b lacks, each prefixed with the table it came from. Running
            // it both ways gives the symmetric difference. EXCEPT compares sets, so repeated rows
            // are not told apart.
            auto only_in = [&](const std::string& a, const std::string& b) {
                return "SELECT CONCAT_WS(' ', '" + a + "', " + columns + ") AS r FROM (SELECT " + columns +
                       " FROM " + a + " EXCEPT SELECT " + columns + " FROM " + b + ") t";
            };
            const std::string differences = admin().scalar(
                "SELECT IFNULL(GROUP_CONCAT(r SEPARATOR '; '), '') FROM (" + only_in("tenu_" + table, table) +
                " UNION ALL " + only_in(table, "tenu_" + table) + ") x");
            QVERIFY2(differences.empty(), (table + ": " + differences).c_str());
        }
        // Removes the two interventions still present, each with its current version.
        for (const char* num : {"TP-R1", "TP-R2"})
            modele.intervention_delete(num, version(num));
    }

private:
    // The sample's closed days as found at start, restored by cleanupTestCase.
    std::string sample_closed_days_;
};

// Qt Test runs the private slots in the order they are declared, with no GUI.
QTEST_GUILESS_MAIN(TestPlanning)
#include "test_planning.moc"
