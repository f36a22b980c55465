// The searches of the selection panel on a data set of one million interventions, as the application's
// account: the time of the CALL alone (the procedure fills its result table; a round trip on loopback is all
// that is added to the server's time), median of several runs, and the time of the whole search with the
// result read into a dataset.

#include "admin_connection.h"
#include "modele.h"
#include "regional_settings.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const std::string database = "tolvan512k_IHM_Projet";
// An odd count gives a true middle value: for 21 runs the median is the 11th smallest.
constexpr int runs = 21;

struct Search {
    const char* label;
    double target_ms;
    std::string procedure;
    std::vector<std::string> arguments;
};

// The vector is taken by copy, so sorting leaves the caller's samples untouched; index size/2
// needs at least one value, and each search here always has 21.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A steady clock is used so that changes to the wall clock cannot distort a measured interval.
template <class F> double milliseconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    set_regional(RegionalSettings::french());
    const std::string interventions =
        qEnvironmentVariable("GESTINTERV_BENCH_INTERVENTIONS", "1000000").toStdString();
    QProcess generate;
    generate.setProcessChannelMode(QProcess::ForwardedChannels);
    // Fills the database with the requested number of interventions through the admin socket; the
    // script's output goes straight to this console.
    generate.start(GESTINTERV_SOURCE_DIR "/scripts/gen-bigdata",
                   {"--socket", QString::fromStdString(AdminConnection::socket()), "--admin",
                    qEnvironmentVariable("GESTINTERV_TEST_ADMIN"), "--database",
                    QString::fromStdString(database), "--interventions",
                    QString::fromStdString(interventions)});
    // Waits up to 30 minutes (30 × 60 × 1000 ms); a timeout or a nonzero exit stops the benchmark
    // before anything is measured.
    if (!generate.waitForFinished(30 * 60 * 1000) || generate.exitCode() != 0) {
        std::fprintf(stderr, "gen-bigdata failed\n");
        return 1;
    }

    AdminConnection admin;
    admin.run("USE " + database);
    auto pick = [&](const std::string& query) { return admin.scalar(query); };
    // Half the row count is used as an offset: with 1,000,000 rows, offset 500000 picks the
    // intervention at the middle of num_interv order, so each search looks for values that exist
    // in the data.
    const std::string middle = std::to_string(std::stol(pick("SELECT COUNT(*) FROM intervention")) / 2);
    const std::string num =
        pick("SELECT num_interv FROM intervention ORDER BY num_interv LIMIT 1 OFFSET " + middle);
    const std::string contrat = pick("SELECT num_contrat FROM intervention WHERE num_interv = '" + num + "'");
    const std::string client = pick("SELECT num_cl FROM contrat WHERE num_contrat = '" + contrat + "'");
    const std::string conseiller = pick("SELECT num_cons FROM intervention WHERE num_interv = '" + num + "'");
    // Keeps the client name only up to its first space, so the name search matches on the first
    // word.
    const std::string nom_client =
        pick("SELECT SUBSTRING_INDEX(nom_cl, ' ', 1) FROM client WHERE num_cl = '" + client + "'");
    const std::string nom_conseiller =
        pick("SELECT nom_cons FROM conseiller WHERE num_cons = '" + conseiller + "'");

    modele.open();
    // The two-argument procedures take either a number or a name, with the other left empty; the
    // name searches get 300 ms, the others 20 ms.
    const std::vector<Search> searches{
        {"number", 20, "sp_intervention_liste_num", {num}},
        {"contract", 20, "sp_intervention_liste_contratsite", {contrat}},
        {"client number", 20, "sp_intervention_liste_cl", {client, ""}},
        {"advisor number", 20, "sp_intervention_liste_intervenant", {conseiller, ""}},
        {"one month", 20, "sp_intervention_liste_periode", {"01/03/2020", "31/03/2020"}},
        {"client name", 300, "sp_intervention_liste_cl", {"", nom_client}},
        {"advisor name", 300, "sp_intervention_liste_intervenant", {"", nom_conseiller}},
    };
    std::printf("searches on %s interventions, median of %d runs\n", interventions.c_str(), runs);
    for (const auto& search : searches) {
        std::string table;
        // This first, untimed call warms the cache, so the 21 timed runs start from the same
        // state.
        modele.load(search.procedure, search.arguments, table); // warm the buffer pool as an office server is
        std::vector<double> call, whole;
        int rows = 0;
        for (int r = 0; r < runs; ++r) {
            // Each run times the call alone (the overload given a table) and then the whole
            // search, which returns a dataset whose Count gives the row count.
            call.push_back(milliseconds([&] { modele.load(search.procedure, search.arguments, table); }));
            whole.push_back(
                milliseconds([&] { rows = modele.load(search.procedure, search.arguments)->Count(); }));
        }
        const double server = median(call);
        // "OVER" marks a median call time above the target; the row count printed is the one from
        // the last run.
        std::printf("  %-15s CALL %8.2f ms (target <= %3.0f ms) %s   with the rows read %8.2f ms, %6d rows\n",
                    search.label, server, search.target_ms, server <= search.target_ms ? "ok  " : "OVER",
                    median(whole), rows);
    }
    return 0;
}
