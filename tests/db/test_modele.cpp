/*
 * Tests the Tmodele data layer against a live MySQL server, reading the tables back through a
 * separate administrative connection to check what each call wrote. initTestCase clears and then
 * loads a small set of rows whose keys start with "TM-" through that connection, and only then
 * opens the single shared modele. Each slot calls model methods and checks the rows returned, the
 * rows written, or the French message, code and field carried by a DatabaseError. QTest runs the
 * slots in declaration order over the same fixture, so a slot that adds interventions removes them
 * before the listing checks that come after it.
 */
#include "admin_connection.h"
#include "error_messages.h"
#include "errors.h"
#include "modele.h"
#include "regional_settings.h"

#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <mysql.h>
#include <thread>

namespace {

// A small company of its own beside the sample data; its numbers start with "TM-".
const char* const fixture = R"sql(
INSERT INTO client (num_cl, nom_cl, ville) VALUES ('TM-CL1', 'Hélène Testard', 'Testville'),
  ('TM-CL2', 'YYYYYYYYYY Société', 'Testville'), ('TM-CL3', 'Remise 100%_ok', 'Testville');
INSERT INTO site (num_site, adresse, cp, ville) VALUES ('TM-S1', '3 rue du Test', '69000', 'Testville'),
  ('TM-S2', '5 rue du Test', '69000', 'Testbourg');
INSERT INTO installateur (num_inst, nom_inst) VALUES ('TM-IN1', 'Installe & Fils');
INSERT INTO conseiller (num_cons, nom_cons, prenom_cons) VALUES ('TM-CS1', 'Testeur', 'Zoé');
INSERT INTO contrat (num_contrat, num_site, num_cl, num_inst, date_debut) VALUES
  ('TM-CT1', 'TM-S1', 'TM-CL1', 'TM-IN1', '2014-01-01'), ('TM-CT2', 'TM-S2', 'TM-CL2', 'TM-IN1', '2014-01-01'),
  ('TM-CT3', 'TM-S2', 'TM-CL3', 'TM-IN1', '2014-01-01');
INSERT INTO intervention (num_interv, date_interv, heure_arr, heure_dep, objet, num_contrat, num_cons) VALUES
  ('TM-1', '2015-03-01', '08:30:00', '10:00:00', 'Entretien annuel', 'TM-CT1', 'TM-CS1'),
  ('TM-2', '2015-03-31', '14:00:00', '15:15:00', 'Dépannage', 'TM-CT2', 'TM-CS1'),
  ('TM-3', '2015-04-01', '09:00:00', '09:30:00', '', 'TM-CT1', 'TM-CS1'),
  ('TM-4', '2015-02-28', '09:00:00', '09:30:00', '', 'TM-CT3', 'TM-CS1');
INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, taux_tva) VALUES
  ('TM-1', 'DEP01', 'Dépannage chaudière gaz', 95.00, 'forfait', 1, 95.00, 20),
  ('TM-1', 'DEP02', 'Dépannage pompe à chaleur', 120.00, 'forfait', 1.5, 180.00, 20);
)sql";

// Removes every row whose key starts with "TM-". Invoice lines, interventions and contracts go
// before the services, advisors, installers, sites and clients they name.
const char* const cleanup = R"sql(
DELETE FROM ligne_facture WHERE num_interv LIKE 'TM-%';
DELETE FROM intervention WHERE num_interv LIKE 'TM-%';
DELETE FROM contrat WHERE num_contrat LIKE 'TM-%';
DELETE FROM prestation WHERE code_prest LIKE 'TM-%';
DELETE FROM conseiller WHERE num_cons LIKE 'TM-%';
DELETE FROM installateur WHERE num_inst LIKE 'TM-%';
DELETE FROM site WHERE num_site LIKE 'TM-%';
DELETE FROM client WHERE num_cl LIKE 'TM-%';
DELETE FROM prestation WHERE code_prest LIKE 'TM-%';
DELETE FROM ligne_facture_retiree WHERE num_interv LIKE 'TM-%';
)sql";

// The fixture's interventions in a listing, in the listing's order.
QStringList fixture_rows(TLoadDataSet& dataset) {
    QStringList found;
    // Rewinds to the first row, so the result does not depend on how far the dataset was read
    // before.
    dataset.Top();
    // Column 0 holds the intervention number in these listings. Rows from the sample data are
    // skipped, so only the fixture's order is compared.
    while (auto row = dataset.Read())
        if (row->ObtenirValeur(0).starts_with("TM-")) found << QString::fromStdString(row->ObtenirValeur(0));
    return found;
}

// A function-local static: one administrative connection is built on first use and then shared by
// every slot and by scalar().
AdminConnection& admin() {
    static AdminConnection connection;
    return connection;
}

// Returns the query's single value as text, so counts are compared as strings such as "0".
std::string scalar(const std::string& query) {
    return admin().scalar(query);
}

} // namespace

// Each private slot is a test case, and a slot named X_data supplies the rows for slot X. Every
// slot uses the one modele member, opened once in initTestCase.
class TestModele : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        // French regional settings make the model return dates as jj/mm/aaaa and decimals with a
        // comma, as list_rows ("31/03/2015") and invoice_and_catalogue ("1,5") expect.
        set_regional(RegionalSettings::french());
        admin().run("USE tolvan512k_IHM_Projet");
        // Cleanup runs before the fixture so that rows left by an earlier run that did not clean
        // up do not collide with the fixture's keys.
        admin().run(cleanup);
        admin().run(fixture);
        // Opened after the fixture exists, so every test reads the same starting rows.
        modele.open();
    }

    void cleanupTestCase() {
        // The TM- rows are removed at the end only when GESTINTERV_TEST_SOCKET is set. Otherwise
        // they stay until the next initTestCase clears them.
        if (!qEnvironmentVariableIsEmpty("GESTINTERV_TEST_SOCKET")) admin().run(cleanup);
    }

    void listings_data() {
        // method picks the listing to call. first and second are its one or two text arguments,
        // and expected is the TM- interventions in the order returned.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("expected");
        // Ascending date order: TM-4 (28/02/2015), TM-1 (01/03), TM-2 (31/03), TM-3 (01/04).
        const QStringList all{"TM-4", "TM-1", "TM-2", "TM-3"};
        QTest::newRow("all") << "tous"
                             << ""
                             << "" << all;
        QTest::newRow("number") << "num"
                                << "TM-2"
                                << "" << QStringList{"TM-2"};
        QTest::newRow("number trimmed") << "num"
                                        << "  TM-2 "
                                        << "" << QStringList{"TM-2"};
        // The number is compared case-sensitively here: "tm-2" finds nothing.
        QTest::newRow("number matches exactly") << "num"
                                                << "tm-2"
                                                << "" << QStringList{};
        // An empty number returns nothing, whereas a blank contract (below) means no criterion and
        // returns everything.
        QTest::newRow("number empty") << "num"
                                      << ""
                                      << "" << QStringList{};
        QTest::newRow("contract") << "contrat"
                                  << "TM-CT1"
                                  << "" << QStringList{"TM-1", "TM-3"};
        QTest::newRow("contract empty: no criterion") << "contrat"
                                                      << " "
                                                      << "" << all;
        // Both bounds are inclusive. TM-1 on 01/03 and TM-2 on 31/03 are in, while TM-4 on 28/02
        // and TM-3 on 01/04 are out.
        QTest::newRow("period, both days in") << "periode"
                                              << "01/03/2015"
                                              << "31/03/2015" << QStringList{"TM-1", "TM-2"};
        QTest::newRow("period of one day") << "periode"
                                           << "28/02/2015"
                                           << "28/02/2015" << QStringList{"TM-4"};
        QTest::newRow("client number") << "cl"
                                       << "TM-CL1"
                                       << "" << QStringList{"TM-1", "TM-3"};
        // Matches "Hélène Testard" although the case and the accents differ and "test" is only the
        // start of a word.
        QTest::newRow("client name, case and accents") << "cl"
                                                       << ""
                                                       << "HELENE test" << QStringList{"TM-1", "TM-3"};
        QTest::newRow("client number and name") << "cl"
                                                << "TM-CL1"
                                                << "testard" << QStringList{"TM-1", "TM-3"};
        // Number and name must both match, and TM-CL1's name contains no "Société", so the result
        // is empty.
        QTest::newRow("client number and other name") << "cl"
                                                      << "TM-CL1"
                                                      << "Société" << QStringList{};
        QTest::newRow("client name like the marker") << "cl"
                                                     << ""
                                                     << "YYYYYYYYYY" << QStringList{"TM-2"};
        // "%" and "_" are matched as characters: only TM-CL3 ("Remise 100%_ok") matches, through
        // contract TM-CT3, which holds TM-4.
        QTest::newRow("client name with wildcards") << "cl"
                                                    << ""
                                                    << "100%_" << QStringList{"TM-4"};
        QTest::newRow("client name, wildcard literal") << "cl"
                                                       << ""
                                                       << "%" << QStringList{"TM-4"};
        // A name that most clients or advisors have: the listing follows the dates instead of the names.
        QTest::newRow("client name of one letter") << "cl"
                                                   << ""
                                                   << "e" << all;
        QTest::newRow("advisor name of one letter") << "intervenant"
                                                    << ""
                                                    << "E" << all;
        QTest::newRow("client nothing: no criterion") << "cl"
                                                      << ""
                                                      << "" << all;
        // TM-CS1 is the advisor on all four fixture interventions, so both the number and the name
        // return all of them.
        QTest::newRow("advisor number") << "intervenant"
                                        << "TM-CS1"
                                        << "" << all;
        QTest::newRow("advisor name") << "intervenant"
                                      << ""
                                      << "zoe TESTEUR" << all;
        QTest::newRow("advisor unknown") << "intervenant"
                                         << "TM-CS9"
                                         << "" << QStringList{};
    }
    // Runs the same criteria twice, first as a complete listing and then as its streamed variant.
    // Both must give the same TM- rows in the same order and the same total row count.
    void listings() {
        QFETCH(QString, method);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, expected);
        // Converted once, because every listing takes std::string arguments.
        const auto a = first.toStdString(), b = second.toStdString();
        Tmodele::TListe found;
        if (method == "tous")
            found = modele.intervention_liste_tous();
        else if (method == "num")
            found = modele.intervention_liste_num(a);
        else if (method == "contrat")
            found = modele.intervention_liste_contratsite(a);
        else if (method == "periode")
            found = modele.intervention_liste_periode(a, b);
        else if (method == "cl")
            found = modele.intervention_liste_cl(a, b);
        else
            found = modele.intervention_liste_intervenant(a, b);
        QCOMPARE(fixture_rows(*found), expected);

        // The same listing read while it arrives: the same rows in the same order.
        Tmodele::TFlux stream;
        if (method == "tous")
            stream = modele.intervention_liste_tous_flux();
        else if (method == "num")
            stream = modele.intervention_liste_num_flux(a);
        else if (method == "contrat")
            stream = modele.intervention_liste_contratsite_flux(a);
        else if (method == "periode")
            stream = modele.intervention_liste_periode_flux(a, b);
        else if (method == "cl")
            stream = modele.intervention_liste_cl_flux(a, b);
        else
            stream = modele.intervention_liste_intervenant_flux(a, b);
        // Waits at most 60 seconds. over() then confirms the stream actually finished rather than
        // the wait running out.
        stream->wait(std::chrono::seconds(60), std::numeric_limits<int>::max());
        QVERIFY(stream->over());
        // Raises any failure the stream recorded, so a server error fails the test instead of
        // leaving only partial rows to compare.
        stream->rethrow_failure();
        TLoadDataSet streamed;
        // The streamed rows are moved into an ordinary dataset, so fixture_rows reads both results
        // the same way.
        streamed.append_rows(stream->take());
        // Compares all rows, sample data included, not just the TM- ones.
        QCOMPARE(streamed.Count(), found->Count());
        QCOMPARE(fixture_rows(streamed), expected);
    }

    void list_rows() {
        auto found = modele.intervention_liste_num("TM-2");
        // TM-2 matches exactly one intervention.
        QCOMPARE(found->Count(), 1);
        auto row = found->Read();
        const std::vector<std::string> keys{"num_interv", "date_interv", "num_contrat", "ville",
                                            "num_cl",     "nom_cl",      "num_cons",    "nom_cons"};
        // A listing row carries eight columns in this fixed order.
        QCOMPARE(row->GetCount(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(row->Key(i), keys[i]);
        // The date is formatted according to the French regional settings set in initTestCase.
        QCOMPARE(row->ObtenirValeur("date_interv"), std::string("31/03/2015"));
        QCOMPARE(row->ObtenirValeur("ville"), std::string("Testbourg"));
        QCOMPARE(row->ObtenirValeur("nom_cl"), std::string("YYYYYYYYYY Société"));
        QVERIFY(
            QString::fromStdString(row->ObtenirValeur("nom_cons")).contains("Testeur", Qt::CaseInsensitive));
        // Every intervention is listed once.
        QCOMPARE(std::to_string(modele.intervention_liste_tous()->Count()),
                 scalar("SELECT COUNT(*) FROM intervention"));
    }

    void one_intervention() {
        auto found = modele.intervention_num("TM-1");
        // Read moves to the first row, and Get then reads that row by column name.
        QVERIFY(found->Read());
        QCOMPARE(found->Get("num_interv"), std::string("TM-1"));
        QCOMPARE(found->Get("date_interv"), std::string("01/03/2015"));
        QCOMPARE(found->Get("heure_arr"), std::string("08:30:00"));
        QCOMPARE(found->Get("heure_dep"), std::string("10:00:00"));
        QCOMPARE(found->Get("objet"), std::string("Entretien annuel"));
        QCOMPARE(found->Get("num_contrat"), std::string("TM-CT1"));
        QCOMPARE(found->Get("num_cons"), std::string("TM-CS1"));
        // An unknown or empty number gives an empty result rather than an exception.
        QVERIFY(modele.intervention_num("TM-9")->EndOf());
        QVERIFY(modele.intervention_num("")->EndOf());
    }

    void looked_up_texts() {
        // Each lookup turns a contract or advisor key into display text that contains the name or
        // address.
        QVERIFY(QString::fromStdString(modele.intervention_adsite("TM-CT1")).contains("3 rue du Test"));
        QVERIFY(QString::fromStdString(modele.intervention_cl("TM-CT1")).contains("Hélène Testard"));
        QVERIFY(
            QString::fromStdString(modele.intervention_installateur("TM-CT1")).contains("Installe & Fils"));
        QVERIFY(QString::fromStdString(modele.intervention_consinterv("TM-CS1"))
                    .contains("Testeur", Qt::CaseInsensitive));
        // Every lookup returns an empty string for an unknown key, an empty one, a blank one, or
        // this text.
        for (const std::string unknown : {"TM-XX", "", "   ", "YYYYYYYYYY"}) {
            QCOMPARE(modele.intervention_adsite(unknown), std::string());
            QCOMPARE(modele.intervention_cl(unknown), std::string());
            QCOMPARE(modele.intervention_installateur(unknown), std::string());
            QCOMPARE(modele.intervention_consinterv(unknown), std::string());
        }
    }

    void invoice_and_catalogue() {
        auto lines = modele.intervention_facture("TM-1");
        // TM-1 has the fixture's two lines, DEP01 and DEP02.
        QCOMPARE(lines->Count(), 2);
        auto line = lines->Read();
        // Invoice columns carry French display names, accents included.
        const std::vector<std::string> keys{"code", "désignation", "tarif", "qté", "type", "montant"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(line->Key(i), keys[i]);
        QCOMPARE(line->ObtenirValeur("code"), std::string("DEP01"));
        // The second line is DEP02, whose 1.5 quantity is shown with a decimal comma.
        QCOMPARE(lines->Read()->ObtenirValeur("qté"), std::string("1,5"));
        // 95.00 + 180.00 = 275.
        QCOMPARE(lines->SumColumn("montant"), 275.0);
        QCOMPARE(Conversion(modele.intervention_montant_total("TM-1")), 275.0);
        // TM-2 exists but has no lines, so its total converts to 0. The unknown TM-9 gives an
        // empty string instead.
        QCOMPARE(Conversion(modele.intervention_montant_total("TM-2")), 0.0);
        QCOMPARE(modele.intervention_montant_total("TM-9"), std::string());
        QVERIFY(modele.intervention_facture("")->EndOf());

        auto catalogue = modele.intervention_prestation_tous();
        // The catalogue lists every row of prestation.
        QCOMPARE(std::to_string(catalogue->Count()), scalar("SELECT COUNT(*) FROM prestation"));
        QVERIFY(catalogue->Position("code", "DEP01"));
        QCOMPARE(catalogue->Get("type"), std::string("Dépannage chaudière gaz"));
        // The catalogue price 95.00 is shown as "95".
        QCOMPARE(catalogue->Get("tarif"), std::string("95"));
    }

    void insert_update_delete() {
        // The date is given as jj/mm/aaaa and stored as 2016-05-04. The objet holds a newline,
        // quotes, backticks and an emoji, and must come back unchanged.
        modele.intervention_insert("TM-5", "TM-CT2", "TM-CS1", "04/05/2016", "08:00:00", "09:45:00",
                                   "Ligne 1\nLigne 2 « guillemets » ; 'quotes' `backticks` 🎉");
        QCOMPARE(
            scalar("SELECT CONCAT_WS('|', date_interv, heure_arr, heure_dep, num_contrat) FROM intervention "
                   "WHERE num_interv = 'TM-5'"),
            std::string("2016-05-04|08:00:00|09:45:00|TM-CT2"));
        QCOMPARE(scalar("SELECT objet FROM intervention WHERE num_interv = 'TM-5'"),
                 std::string("Ligne 1\nLigne 2 « guillemets » ; 'quotes' `backticks` 🎉"));
        // A comma quantity is read as 2.5: 2.5 × 95 = 237.50. An empty quantity is stored as 1: 1
        // × 120 = 120.00.
        modele.intervention_facture_insert("TM-5", "DEP01", "2,5");
        modele.intervention_facture_insert("TM-5", "DEP02", "");
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(code_prest, ':', qte, ':', montant) ORDER BY id) "
                        "FROM ligne_facture WHERE num_interv = 'TM-5'"),
                 std::string("DEP01:2.50:237.50,DEP02:1.00:120.00"));

        // The form the application sends (the insert above uses the one of the previous release).
        modele.intervention_update("TM-5", "TM-CT1", "TM-CS1", "2016-05-05", "10:00:00", "11:00:00", "", "1");
        QCOMPARE(scalar("SELECT CONCAT_WS('|', date_interv, num_contrat, objet) FROM intervention "
                        "WHERE num_interv = 'TM-5'"),
                 std::string("2016-05-05|TM-CT1|"));

        // Lines are removed before the intervention itself is deleted.
        modele.intervention_facture_delete("TM-5");
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture WHERE num_interv = 'TM-5'"), std::string("0"));
        modele.intervention_delete("TM-5", "2");
        QCOMPARE(scalar("SELECT COUNT(*) FROM intervention WHERE num_interv = 'TM-5'"), std::string("0"));
    }

    void refused_writes_data() {
        // values holds the seven arguments of intervention_insert. message is a text that the
        // refusal must contain, compared without regard to case.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        const QStringList ok{"TM-6", "TM-CT1", "TM-CS1", "04/05/2016", "08:00:00", "09:00:00", ""};
        // Copies the valid row and replaces argument i. For example, with(3, "31/02/2015") changes
        // only the date.
        auto with = [&](int i, const QString& v) {
            QStringList values = ok;
            values[i] = v;
            return values;
        };
        QTest::newRow("31 February") << with(3, "31/02/2015") << "Date";
        QTest::newRow("two-digit year") << with(3, "3/4/15") << "Date";
        // Dates travel as aaaa-mm-jj (or jj/mm/aaaa, as the previous release sent them): a desktop's
        // regional form is refused.
        QTest::newRow("German date") << with(3, "04.05.2016") << "Date";
        // 2015 is not a leap year, so there is no 29 February.
        QTest::newRow("ISO date, no such day") << with(3, "2015-02-29") << "Date";
        QTest::newRow("empty date") << with(3, "") << "date";
        QTest::newRow("hour 25") << with(4, "25:00:00") << "Heure";
        QTest::newRow("unknown contract") << with(1, "TM-CT9") << "contrat";
        QTest::newRow("unknown advisor") << with(2, "TM-CS9") << "conseiller";
        // TM-1 already exists in the fixture.
        QTest::newRow("number in use") << with(0, "TM-1") << "existe déjà";
        // 300 characters exceeds the 255 named in the message.
        QTest::newRow("type too long") << with(6, QString(300, 'x')) << "255";
    }
    void refused_writes() {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        // Counted first, so the test can show that nothing was written, even partially.
        const auto count = scalar("SELECT COUNT(*) FROM intervention");
        std::vector<std::string> v;
        for (const auto& value : values)
            v.push_back(value.toStdString());
        try {
            modele.intervention_insert(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
            // Reached only if the insert returned without throwing.
            QFAIL("the server accepted the intervention");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message, Qt::CaseInsensitive), e.what());
        }
        // The table size is unchanged and TM-6 is absent.
        QCOMPARE(scalar("SELECT COUNT(*) FROM intervention"), count);
        QCOMPARE(scalar("SELECT COUNT(*) FROM intervention WHERE num_interv = 'TM-6'"), std::string("0"));
    }

    // Every kind of reference record through its description: a new record starts at version 1; an update or
    // a deletion sent with a version another session has moved on is refused and writes nothing; once
    // deleted, both are refused as such.
    void reference_records_keep_their_versions_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("subject"); // the start of the refusals
        // The nine client fields, in the order of the client description's champs. The number
        // comes first.
        QTest::newRow("client") << "client" << QStringList{"TM-R1", "Client R",  "",
                                                           "69000", "Lyon",      "04 72 00 00 00",
                                                           "",      "398765432", "FR47398765432"}
                                << "Le client « TM-R1 » a été";
        QTest::newRow("site") << "site" << QStringList{"TM-R2", "1 rue R", "69000", "Lyon"}
                              << "Le site « TM-R2 » a été";
        QTest::newRow("contract") << "contrat" << QStringList{"TM-R3", "Contrat R", "TM-CL1",
                                                              "TM-S1", "TM-IN1",    "2024-01-01",
                                                              "",      "12",        "Entretien annuel"}
                                  << "Le contrat « TM-R3 » a été";
        QTest::newRow("advisor") << "conseiller" << QStringList{"TM-R4", "Conseiller", "R", "", "", "0"}
                                 << "Le conseiller « TM-R4 » a été";
        // Installers have six fields, and only the number and the name are filled in.
        QTest::newRow("installer") << "installateur" << QStringList{"TM-R5", "Installateur R", "", "", "", ""}
                                   << "L'installateur « TM-R5 » a été";
        QTest::newRow("service") << "prestation"
                                 << QStringList{"TM-R6", "Prestation R", "12.50", "h", "reduit", "0"}
                                 << "La prestation « TM-R6 » a été";
    }
    void reference_records_keep_their_versions() {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, subject);
        // The six record descriptions. Every kind in the data rows names one of them.
        const TDescriptionFiche* sortes[] = {&fiche_client,     &fiche_site,         &fiche_contrat,
                                             &fiche_conseiller, &fiche_installateur, &fiche_prestation};
        const TDescriptionFiche& sorte = **std::find_if(
            std::begin(sortes), std::end(sortes), [&](auto* d) { return d->sorte == kind.toStdString(); });
        std::vector<std::string> v;
        for (const auto& f : fields)
            v.push_back(f.toStdString());
        const std::string num = v.front();
        // The row must supply exactly one value per field of the description.
        QCOMPARE(v.size(), sorte.champs.size());
        // Reads the record's current version, or "aucune" once it no longer exists, so a deletion
        // can be compared as a string.
        auto version = [&] {
            auto fiche = modele.referentiel_num(sorte, num);
            return fiche->Read() ? fiche->Get("version") : std::string("aucune");
        };
        // The call must throw with the given code and with the message built from subject, how and
        // the fixed ending, for example "Le client « TM-R1 » a été modifié par un autre poste
        // depuis son ouverture."
        auto refused = [&](const std::function<void()>& call, unsigned code, const QString& how) {
            try {
                call();
                QFAIL("accepted");
            } catch (const DatabaseError& e) {
                QCOMPARE(e.code(), code);
                QCOMPARE(QString::fromUtf8(e.what()),
                         subject + " " + how + " par un autre poste depuis son ouverture.");
            }
        };
        // Only the service subject begins with "La ", so only it takes the feminine "modifiée" and
        // "supprimée".
        const bool feminine = subject.startsWith("La ");
        const QString changed = feminine ? "modifiée" : "modifié",
                      deleted = feminine ? "supprimée" : "supprimé";

        // A new record starts at version 1, and an update sent with version 1 moves it to 2.
        modele.referentiel_insert(sorte, v);
        QCOMPARE(version(), std::string("1"));
        modele.referentiel_update(sorte, v, "1");
        QCOMPARE(version(), std::string("2"));
        // Version 1 is now stale, so both the update and the deletion are refused and the version
        // stays at 2.
        refused([&] { modele.referentiel_update(sorte, v, "1"); }, record_changed_elsewhere, changed);
        refused([&] { modele.referentiel_delete(sorte, num, "1"); }, record_changed_elsewhere, changed);
        QCOMPARE(version(), std::string("2"));
        // Deleting with the current version 2 succeeds. After that, both calls are refused as
        // deleted elsewhere.
        modele.referentiel_delete(sorte, num, "2");
        QCOMPARE(version(), std::string("aucune"));
        refused([&] { modele.referentiel_update(sorte, v, "2"); }, record_deleted_elsewhere, deleted);
        refused([&] { modele.referentiel_delete(sorte, num, "2"); }, record_deleted_elsewhere, deleted);
    }

    // The server refuses an entry on its field, with the message the clerk sees beside it.
    void refused_entries_name_their_field_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // A client with only a number and a name. Each row fills in one invalid field.
        const QStringList client{"TM-R7", "Client", "", "", "", "", "", "", ""};
        // Takes the list by value, so the base list stays as it is for the next row.
        auto with = [](QStringList values, int i, const QString& value) {
            values[i] = value;
            return values;
        };
        QTest::newRow("phone")
            << "client" << with(client, 5, "appelez-moi") << "tel"
            << "Numéro de téléphone invalide : chiffres, blancs, points et tirets seulement.";
        QTest::newRow("e-mail") << "client" << with(client, 6, "x@y") << "email"
                                << "Adresse de courriel invalide (attendu nom@domaine.fr).";
        QTest::newRow("postcode") << "client" << with(client, 3, "69 002 !") << "cp"
                                  << "Code postal invalide : chiffres et lettres seulement.";
        QTest::newRow("SIREN") << "client" << with(client, 7, "39876543") << "siren"
                               << "SIREN invalide : 9 chiffres.";
        QTest::newRow("VAT number")
            << "client" << with(client, 8, "47398765432") << "tva_intracom"
            << "Numéro de TVA intracommunautaire invalide (par exemple FR32123456789).";
        QTest::newRow("required") << "client" << with(client, 1, " ") << "nom_cl"
                                  << "Le champ « nom » est obligatoire.";
        QTest::newRow("number taken") << "client" << with(client, 0, "TM-CL1") << "num_cl"
                                      << "Le numéro de client existe déjà.";
        // A contract with a blank label, starting 2024-01-01 with a 12-month period. The with()
        // rows below change one field at a time.
        const QStringList contrat{"TM-R8", "", "TM-CL1", "TM-S1", "TM-IN1", "2024-01-01", "", "12", ""};
        QTest::newRow("unknown site") << "contrat" << with(contrat, 3, "TM-S9") << "num_site"
                                      << "Site inconnu : « TM-S9 ».";
        QTest::newRow("no such day") << "contrat" << with(contrat, 5, "2024-02-30") << "date_debut"
                                     << "Date invalide : « 2024-02-30 » (format attendu aaaa-mm-jj).";
        // The end date 2023-12-31 comes before the start date 2024-01-01.
        QTest::newRow("end before start") << "contrat" << with(contrat, 6, "2023-12-31") << "date_fin"
                                          << "La fin du contrat précède son début.";
        // "0" and "121" fall outside 1 to 120, "-6" is negative, "douze" is not a number, and
        // "1.5" is not a whole number of months. All of them give the same message.
        for (const char* periode : {"0", "-6", "121", "douze", "1.5"})
            QTest::newRow(qPrintable(QString("maintenance every %1 months").arg(periode)))
                << "contrat" << with(contrat, 7, periode) << "periode_entretien"
                << "La période d'entretien est un nombre de mois, de 1 à 120 (vide : pas de visite "
                   "d'entretien).";
        // A valid service. Each row below changes the unit, the VAT code or the price.
        const QStringList prestation{"TM-R9", "Prestation", "10", "u", "normal", "0"};
        QTest::newRow("unit not in the list") << "prestation" << with(prestation, 3, "m2") << "unite"
                                              << "Unité inconnue : « m2 » (choisissez-la dans la liste).";
        QTest::newRow("VAT rate not in the table")
            << "prestation" << with(prestation, 4, "super") << "code_tva"
            << "Taux de TVA inconnu : « super » (choisissez-le dans la liste).";
        QTest::newRow("price") << "prestation" << with(prestation, 2, "-3") << "tarif"
                               << "Tarif invalide : un montant positif ou nul, deux décimales au plus.";
    }
    void refused_entries_name_their_field() {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, field);
        QFETCH(QString, message);
        // Only the client, contract and service descriptions appear in the data rows.
        const TDescriptionFiche& sorte = kind == "client"    ? fiche_client
                                         : kind == "contrat" ? fiche_contrat
                                                             : fiche_prestation;
        std::vector<std::string> v;
        for (const auto& f : fields)
            v.push_back(f.toStdString());
        try {
            modele.referentiel_insert(sorte, v);
            QFAIL("accepted");
        } catch (const DatabaseError& e) {
            // The error carries the field_refused code, and champ() names the column the form
            // shows the message beside.
            QCOMPARE(e.code(), field_refused);
            QCOMPARE(QString::fromStdString(e.champ()), field);
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // The units a service may take are the schema's: the form offers those, the server accepts those.
    void units_come_from_the_schema() {
        // Field 3 of the service description is its unit.
        const TChampFiche& unite = fiche_prestation.champs[3];
        QCOMPARE(unite.cle, std::string("unite"));
        using Choix = std::vector<std::pair<std::string, std::string>>;
        // Each choice is a value–label pair. The list must equal the four units in this order.
        QCOMPARE(modele.referentiel_choix(unite),
                 (Choix{{"h", "h"}, {"u", "u"}, {"forfait", "forfait"}, {"km", "km"}}));
        // No existing service uses any other unit.
        QCOMPARE(scalar("SELECT COUNT(*) FROM prestation WHERE unite NOT IN ('h', 'u', 'forfait', 'km')"),
                 std::string("0"));
        try {
            // Even a direct update through the administrative connection must fail, which shows
            // that the schema refuses the unit. The empty catch accepts any DatabaseError.
            admin().run("UPDATE prestation SET unite = 'm2' WHERE code_prest = 'DEP01'");
            QFAIL("the schema took an unknown unit");
        } catch (const DatabaseError&) {
        }
    }

    // A text longer than the server's parameters once took ("Data too long for column 'p_num_interv'") is
    // refused in French by every procedure, or simply finds nothing.
    void long_arguments_refused_in_french_data() {
        QTest::addColumn<QString>("call");
        // An empty message means the call must not throw at all.
        QTest::addColumn<QString>("message"); // empty: no error
        QTest::newRow("period") << "periode"
                                << "Le texte saisi dépasse 255 caractères";
        QTest::newRow("one intervention") << "num"
                                          << "Le texte saisi dépasse 255 caractères";
        QTest::newRow("invoice") << "facture"
                                 << "Le texte saisi dépasse 255 caractères";
        QTest::newRow("total") << "montant"
                               << "Le texte saisi dépasse 255 caractères";
        // A number this long does not match any intervention, so the call reports an unknown
        // intervention instead of a length error.
        QTest::newRow("deletion") << "delete"
                                  << "Intervention inconnue.";
        QTest::newRow("invoice emptied") << "facture_delete"
                                         << "";
        QTest::newRow("invoice line") << "facture_insert"
                                      << "Intervention inconnue.";
        QTest::newRow("invoice line, long code") << "facture_insert_code"
                                                 << "Prestation inconnue";
        QTest::newRow("update, long date") << "update_date"
                                           << "Date invalide";
    }
    void long_arguments_refused_in_french() {
        QFETCH(QString, call);
        QFETCH(QString, message);
        // 300 characters, over the 255 named in the messages.
        const std::string long_text(300, 'X');
        // Counted first, so the test can show that no call wrote or removed invoice lines.
        const auto lines = scalar("SELECT COUNT(*) FROM ligne_facture");
        QString error;
        try {
            if (call == "periode") modele.intervention_liste_periode(long_text, "01/01/2015");
            if (call == "num") modele.intervention_num(long_text);
            if (call == "facture") modele.intervention_facture(long_text);
            if (call == "montant") modele.intervention_montant_total(long_text);
            if (call == "delete") modele.intervention_delete(long_text, "1");
            if (call == "facture_delete") modele.intervention_facture_delete(long_text);
            if (call == "facture_insert") modele.intervention_facture_insert(long_text, "DEP01", "1");
            if (call == "facture_insert_code")
                modele.intervention_facture_insert("TM-1", long_text, long_text);
            if (call == "update_date")
                modele.intervention_update("TM-3", "TM-CT1", "TM-CS1", long_text, "", "", "", "1");
        } catch (const DatabaseError& e) {
            error = QString::fromUtf8(e.what());
        }
        if (message.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture"), lines);
    }

    void refused_period() {
        // 31 February is refused, and so is an unknown service code.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 modele.intervention_liste_periode("31/02/2015", "01/03/2015"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, modele.intervention_facture_insert("TM-1", "XXX99", ""));
        // The refused insert left TM-1 with its two fixture lines.
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture WHERE num_interv = 'TM-1'"), std::string("2"));
    }

    void refused_quantities_data() {
        QTest::addColumn<QString>("quantity");
        // Too many decimals, zero, a negative value, an exponent, a word and two commas are all
        // refused.
        for (const char* quantity : {"1.234", "0", "-1", "1e3", "deux", "1,5,0"})
            QTest::newRow(quantity) << quantity;
    }
    void refused_quantities() {
        QFETCH(QString, quantity);
        try {
            modele.intervention_facture_insert("TM-1", "DEP01", quantity.toStdString());
            QFAIL("the server accepted the quantity");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("Quantité invalide"), e.what());
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture WHERE num_interv = 'TM-1'"), std::string("2"));
    }

    // Texts the server refuses in names and numbers, and what it says. Unicode's control and format
    // characters (a right-to-left override turns a name around on screen) are refused as the ASCII ones are.
    void refused_texts_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // A refused entry names its field before the bar: the form shows the message beside it.
        const QString control = "nom_cl|Le champ « nom » ne peut pas contenir de caractère de contrôle.";
        const auto name = [](const char* text) {
            // Builds a direct call to the server function, always with the same column, label and
            // other arguments.
            return QString("SELECT fn_champ('%1', 'nom_cl', 'nom', 100, TRUE)").arg(QString::fromUtf8(text));
        };
        QTest::newRow("ASCII control") << name("Dupont\a") << control;
        // U+202E is a format character, and it is refused like the ASCII bell above.
        QTest::newRow("right-to-left override") << name("Dupont \u202E tnaruatseR") << control;
        QTest::newRow("zero-width space") << name("Du\u200Bpont") << control;
        QTest::newRow("zero-width no-break space") << name("Du\uFEFFpont") << control;
        QTest::newRow("C1 control") << name("Dupont\u0085") << control;
        QTest::newRow("line separator") << name("Dupont\u2028Martin") << control;
        QTest::newRow("no-criterion marker as a number")
            << "SELECT fn_numero('ÿÿÿÿÿÿÿÿÿÿ', 'num_cl', 'numéro de client')"
            << "num_cl|Le champ « numéro de client » ne peut pas valoir « ÿÿÿÿÿÿÿÿÿÿ » : ce texte veut dire "
               "« aucun critère » dans les recherches.";
        // A number may not contain a blank.
        QTest::newRow("blank in a number")
            << "SELECT fn_numero('C 12', 'num_cl', 'numéro de client')"
            << "num_cl|Le champ « numéro de client » ne peut pas contenir de blanc.";
    }
    void refused_texts() {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        try {
            scalar(statement.toStdString());
            QFAIL("accepted");
        } catch (const DatabaseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void accepted_names() {
        // Accented letters, typographic apostrophes, dashes and "&" are accepted and returned
        // unchanged.
        for (const char* text : {"Zoë Müller-Łódź", "L’Œuvre d’Ève & Cie", "N°12 — bâtiment B"})
            QCOMPARE(scalar(std::string("SELECT fn_champ('") + text + "', 'nom_cl', 'nom', 100, TRUE)"),
                     std::string(text));
    }

    void intervention_number_with_a_format_character_is_refused() {
        try {
            // The number carries U+202E, so the message names the intervention number itself.
            modele.intervention_insert("TM-\u202E9", "TM-CT1", "TM-CS1", "2016-05-04", "", "", "");
            QFAIL("accepted");
        } catch (const DatabaseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString("Le numéro d'intervention ne peut pas contenir de caractère de contrôle."));
        }
    }

    // A service that another workstation is deleting (its transaction still open) is waited for, then said
    // unknown: not the server's foreign-key error.
    void a_line_of_a_service_being_deleted() {
        // A service no line uses yet, so the other session can delete it.
        admin().run(
            "INSERT INTO prestation (code_prest, libelle, tarif, unite) VALUES ('TM-P1', 'Essai', 10, 'u')");
        AdminConnection other;
        other.run("USE tolvan512k_IHM_Projet");
        // The other session deletes the service inside a transaction it has not committed, so it
        // holds the row's lock.
        other.run("START TRANSACTION");
        other.run("DELETE FROM prestation WHERE code_prest = 'TM-P1'");
        // The model's session id is used to find its lock wait in INNODB_TRX.
        const unsigned long session = mysql_thread_id(modele.native_handle());
        QString error;
        std::atomic<bool> done = false;
        // The insert runs on its own thread because it blocks until the other session commits.
        std::thread adding([&] {
            try {
                modele.intervention_facture_insert("TM-3", "TM-P1", "1");
            } catch (const DatabaseError& e) {
                error = QString::fromUtf8(e.what());
            }
            done = true;
        });
        // If a check returns early, the guard still commits the other transaction and joins the
        // thread. A std::thread destroyed while joinable ends the program.
        auto finish = qScopeGuard([&] {
            other.run("COMMIT");
            adding.join();
        });
        // The line waits for the deleting transaction before that one ends. (The server renews its list of
        // transactions only when it has not been read for a tenth of a second.)
        const std::string waiting =
            "SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT' "
            "AND trx_mysql_thread_id = " +
            std::to_string(session);
        // Polls at most 100 times, 300 ms apart (about 30 seconds), until the model's session
        // shows as waiting on a lock or the insert has already finished.
        for (int tries = 0; !done && scalar(waiting) != "1" && tries < 100; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // If the insert finished before waiting, it never met the lock, and its error, if any, is
        // shown.
        QVERIFY2(!done, qPrintable(error));
        // Done by hand from here on, so the outcome can be checked after the join.
        finish.dismiss();
        other.run("COMMIT");
        adding.join();
        // Once the deletion commits, the insert reports the service as unknown, and no line is
        // written.
        QCOMPARE(error, QString("Prestation inconnue : « TM-P1 »."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture WHERE num_interv = 'TM-3'"), std::string("0"));
    }

    // Rewriting an invoice sets its lines aside under its own intervention, and touches no other's: two
    // workstations saving two interventions never write the same rows (on a cluster, a false conflict), and
    // lines another save left set aside, however old, are left alone.
    void invoice_rewrites_touch_only_their_own_intervention() {
        // An old set-aside line under TM-2 with a large id. The rewrites below must leave it
        // alone.
        admin().run(
            "INSERT INTO ligne_facture_retiree (id, num_interv, code_prest, libelle, tarif, unite, qte, "
            "montant, taux_tva) VALUES (4000000001, 'TM-2', 'DEP01', 'Ancien', 1.00, 'u', 1, 1.00, 20)");
        // Returns the id of TM-1's line for a given service code.
        const auto line = [](const char* code) {
            return scalar(
                std::string("SELECT id FROM ligne_facture WHERE num_interv = 'TM-1' AND code_prest = '") +
                code + "'");
        };
        const std::string kept = line("DEP02"), other_kept = line("DEP01");
        // Two models mean two sessions, standing in for two workstations.
        Tmodele first, second;
        first.open();
        second.open();
        {
            // Both transactions are open at once, and their steps are interleaved: first empties
            // TM-1 while second rewrites TM-3.
            TransactionScope one(first);
            TransactionScope two(second);
            first.intervention_facture_delete("TM-1");
            second.intervention_facture_delete("TM-3");
            second.intervention_facture_insert("TM-3", "DEP01", "1");
            // The fourth argument passes the earlier line's id, so the line is re-entered under
            // its old number.
            first.intervention_facture_insert("TM-1", "DEP02", "1.5", kept);
            first.intervention_facture_insert("TM-1", "DEP01", "1", other_kept);
            // The second transaction commits first, while the first one is still open.
            two.commit();
            one.commit();
        }
        // The line kept with its number keeps its price of the day it was invoiced.
        QCOMPARE(scalar("SELECT CONCAT(tarif, ' ', montant) FROM ligne_facture WHERE id = " + kept),
                 std::string("120.00 180.00"));
        // After both rewrites, the only TM- row set aside is the old TM-2 line inserted above.
        QCOMPARE(
            scalar("SELECT GROUP_CONCAT(num_interv ORDER BY num_interv) FROM ligne_facture_retiree WHERE "
                   "num_interv LIKE 'TM-%'"),
            std::string("TM-2"));
        // Removes TM-3's new line, so TM-3 is left without lines as in the fixture.
        admin().run("DELETE FROM ligne_facture WHERE num_interv = 'TM-3'");
    }

    // A line takes its service's rate in force on the intervention's date, and keeps it: a later change of
    // the catalogue's rate goes to new lines only. A date no rate covers is refused, nothing written.
    void a_line_keeps_the_rate_it_was_entered_with() {
        // TM-P2 uses the intermediate VAT code and TM-P3 the normal one. Their rates depend on the
        // intervention's date.
        admin().run("INSERT INTO prestation (code_prest, libelle, tarif, unite, code_tva) VALUES "
                    "('TM-P2', 'Travaux en logement', 100, 'u', 'intermediaire'), "
                    "('TM-P3', 'Pièce', 10, 'u', 'normal')");
        admin().run("INSERT INTO intervention (num_interv, date_interv, objet, num_contrat, num_cons) VALUES "
                    "('TM-R1', '2013-06-01', '', 'TM-CT1', 'TM-CS1'), ('TM-R2', '2011-06-01', '', 'TM-CT1', "
                    "'TM-CS1')");
        // Interventions of this test only: the listings' tests expect the fixture's alone.
        const auto remove = qScopeGuard([] {
            // Runs even when a check fails, so the interventions added here do not reach later
            // tests.
            admin().run("DELETE FROM ligne_facture WHERE num_interv IN ('TM-4', 'TM-R1', 'TM-R2')");
            admin().run("DELETE FROM intervention WHERE num_interv IN ('TM-R1', 'TM-R2')");
        });
        // Lists one intervention's lines as "code rate" pairs in id order.
        const auto rates = [](const char* num) {
            return scalar(std::string("SELECT GROUP_CONCAT(CONCAT_WS(' ', code_prest, taux_tva) ORDER BY id) "
                                      "FROM ligne_facture WHERE num_interv = '") +
                          num + "'");
        };
        modele.intervention_facture_insert("TM-4", "TM-P2", "1");
        modele.intervention_facture_insert("TM-R1", "TM-P3", "1");
        // TM-4 is dated 28/02/2015, when the intermediate rate gives 10.00.
        QCOMPARE(rates("TM-4"), std::string("TM-P2 10.00"));
        QCOMPARE(rates("TM-R1"), std::string("TM-P3 19.60")); // the rate of 2013

        // The catalogue now uses the reduced code for TM-P2.
        admin().run("UPDATE prestation SET code_tva = 'reduit' WHERE code_prest = 'TM-P2'");
        const std::string kept = scalar("SELECT id FROM ligne_facture WHERE num_interv = 'TM-4'");
        {
            TransactionScope save(modele);
            modele.intervention_facture_delete("TM-4");
            // Re-entered with its old id inside a transaction, the line keeps 10.00 even though
            // the catalogue has changed.
            modele.intervention_facture_insert("TM-4", "TM-P2", "2", kept);
            save.commit();
        }
        QCOMPARE(rates("TM-4"), std::string("TM-P2 10.00"));
        modele.intervention_facture_delete("TM-4");
        // A new line with no id takes the reduced rate in force on the intervention's date: 5.50.
        modele.intervention_facture_insert("TM-4", "TM-P2", "1");
        QCOMPARE(rates("TM-4"), std::string("TM-P2 5.50"));

        // The intermediate rate began in 2012.
        admin().run("UPDATE prestation SET code_tva = 'intermediaire' WHERE code_prest = 'TM-P2'");
        try {
            // The TM-P3 line succeeds. The TM-P2 line is refused because no intermediate rate
            // covers 01/06/2011.
            modele.intervention_facture_insert("TM-R2", "TM-P3", "1");
            modele.intervention_facture_insert("TM-R2", "TM-P2", "1");
            QFAIL("a line without a rate was taken");
        } catch (const DatabaseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Aucun taux de TVA « intermediaire » ne s'applique "
                                                          "au 01/06/2011 (prestation « TM-P2 »)."));
        }
        // The earlier TM-P3 line stays, since each insert outside a transaction stands on its own.
        QCOMPARE(rates("TM-R2"), std::string("TM-P3 19.60"));
    }

    void application_account_cannot_touch_base_tables() {
        // The application account may not read base tables through read_table.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, modele.read_table("intervention"));
        MYSQL* mysql = modele.native_handle();
        const std::string insert =
            "INSERT INTO intervention (num_interv, date_interv, num_contrat, num_cons) "
            "VALUES ('TM-X', '2015-01-01', 'TM-CT1', 'TM-CS1')";
        // A raw insert through the model's own MySQL handle is refused with a "denied" error.
        QVERIFY(mysql_real_query(mysql, insert.data(), insert.size()) != 0);
        QVERIFY(QString(mysql_error(mysql)).contains("denied"));
        // Still usable afterwards.
        QCOMPARE(modele.intervention_liste_num("TM-1")->Count(), 1);
    }

    void rolled_back_transaction_leaves_no_trace() {
        const auto lines = scalar("SELECT COUNT(*) FROM ligne_facture");
        {
            // The scope is left without commit(), so everything done inside it is rolled back.
            TransactionScope transaction(modele);
            modele.intervention_insert("TM-7", "TM-CT1", "TM-CS1", "04/05/2016", "08:00:00", "09:00:00", "");
            modele.intervention_facture_insert("TM-7", "DEP01", "1");
            // Also removes TM-1's lines. The unchanged total below shows they were put back.
            modele.intervention_facture_delete("TM-1");
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM intervention WHERE num_interv = 'TM-7'"), std::string("0"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture"), lines);
    }

    void connections_read_their_own_results() {
        // Many searches at once on two connections: each reads the table of its own session.
        std::atomic<int> wrong{0};
        auto search = [&](const std::string& client, const QStringList& expected) {
            // Each thread opens its own model and therefore its own session.
            Tmodele connector;
            connector.open();
            // 50 searches per thread. Any result that differs from the client's expected rows is
            // counted.
            for (int i = 0; i < 50; ++i)
                if (fixture_rows(*connector.intervention_liste_cl(client, "")) != expected) ++wrong;
        };
        // The arguments are copied into the thread, so the temporaries outlive this statement.
        std::thread first(search, "TM-CL1", QStringList{"TM-1", "TM-3"});
        std::thread second(search, "TM-CL2", QStringList{"TM-2"});
        first.join();
        second.join();
        QCOMPARE(wrong.load(), 0);
    }

    // Listings read a summary of each contract that the server keeps up to date itself: what is changed
    // there by other means (an administrator, another program) shows in the next search.
    void listings_follow_changes_made_on_the_server() {
        // A new client name, a new site town, and contract TM-CT3 moved to client TM-CL2, all made
        // outside the model.
        admin().run("UPDATE client SET nom_cl = 'Hélène Testard-Morel' WHERE num_cl = 'TM-CL1'");
        admin().run("UPDATE site SET ville = 'Neuville' WHERE num_site = 'TM-S1'");
        admin().run("UPDATE contrat SET num_cl = 'TM-CL2' WHERE num_contrat = 'TM-CT3'");
        auto found = modele.intervention_liste_num("TM-1");
        auto row = found->Read();
        QVERIFY(row);
        // The next listing already shows the new name and the new town.
        QCOMPARE(row->ObtenirValeur("nom_cl"), std::string("Hélène Testard-Morel"));
        QCOMPARE(row->ObtenirValeur("ville"), std::string("Neuville"));
        // TM-CL2 now has TM-4 through TM-CT3 and TM-2 through TM-CT2, listed by date.
        QCOMPARE(fixture_rows(*modele.intervention_liste_cl("TM-CL2", "")), QStringList({"TM-4", "TM-2"}));
        // The renamed client is found by its new name.
        QCOMPARE(fixture_rows(*modele.intervention_liste_cl("", "testard-morel")),
                 QStringList({"TM-1", "TM-3"}));
    }
};

// Generates main() without creating a QApplication. The .moc include supplies the meta-object code
// for the Q_OBJECT class declared in this .cpp file.
QTEST_APPLESS_MAIN(TestModele)
#include "test_modele.moc"
