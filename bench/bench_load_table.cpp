// Reading a named server table into a loaded dataset, against the client library's own reading of the same
// table on the same connection (SELECT *, mysql_store_result, every field turned into a text).
// Prints the median times and the memory held, and both ratios.

#include "admin_connection.h"
#include "connection_settings.h"
#include "mysql_connector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <mysql.h>

namespace {

// The database under this name is dropped and created again at each run, then dropped at the end,
// so anything kept under it is lost.
const char* const database = "gestinterv_mesure";
// The row count handed to the procedure; every dataset read must come back with exactly this many
// rows, or the program ends with 1.
constexpr int rows = 200000;
constexpr int runs = 5;

// A session table shaped like an intervention list: eight columns, a date among them.
const char* const fixture = R"sql(
CREATE PROCEDURE remplir(IN n INT, OUT r TEXT) BEGIN
  DROP TEMPORARY TABLE IF EXISTS mesure;
  CREATE TEMPORARY TABLE mesure (num_interv VARCHAR(20), date_interv DATE, num_contrat VARCHAR(20),
    ville VARCHAR(60), num_cl VARCHAR(20), nom_cl VARCHAR(80), num_cons VARCHAR(20), nom_cons VARCHAR(80));
  INSERT INTO mesure SELECT CONCAT('I', LPAD(seq, 7, '0')), DATE '2014-01-01' + INTERVAL seq MOD 4700 DAY,
    CONCAT('CT', seq MOD 20000), ELT(1 + seq MOD 5, 'Lyon', 'Villeurbanne', 'Saint-Étienne', 'Vénissieux', 'Bron'),
    CONCAT('CL', seq MOD 15000), CONCAT('Client n°', seq MOD 15000), CONCAT('CS', seq MOD 200),
    CONCAT('Conseiller ', seq MOD 200)
  FROM seq_1_to_1000000 WHERE seq <= n;
  SET r = 'mesure';
END
)sql";

// Counts only the bytes handed out from the allocator's arenas (uordblks); blocks mapped on their
// own (hblkhd) are left out.
std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}

template <class F> double seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes v by value, so sorting leaves the caller's vector as it was; with runs = 5 the sorted
// index 5 / 2 = 2 is the third time, the true middle.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    auto settings = ConnectionSettings::load();
    {
        // Kept in a block, so the admin connection is closed before the measured connection opens.
        AdminConnection admin;
        admin.run(std::string("DROP DATABASE IF EXISTS ") + database);
        admin.run(std::string("CREATE DATABASE ") + database + " CHARACTER SET utf8mb4");
        admin.run(std::string("USE ") + database);
        admin.run(fixture);
        // The measured user is given only what the measurement needs: running the procedure and
        // creating its temporary table.
        admin.run(std::string("GRANT EXECUTE, CREATE TEMPORARY TABLES ON ") + database + ".* TO '" +
                  settings.user + "'@'127.0.0.1'");
    }
    TMySQL connector;
    connector.bd_open(settings.host, settings.port, database, settings.user, settings.password.value_or(""),
                      settings.protocole, settings.librairie);
    std::string table;
    // The procedure fills a temporary table that only this connection's session can see, which is
    // why both readings below go through the connector's own handle.
    connector.load("remplir", {std::to_string(rows)}, table);
    MYSQL* mysql = connector.native_handle();

    std::vector<double> raw_times, dataset_times;
    std::size_t raw_memory = 0, dataset_memory = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::string> texts;
        // Taken outside the timed lambda; raw_memory is read right after mysql_store_result,
        // before the texts are built, so it counts only what the library holds.
        std::size_t before = heap_in_use();
        MYSQL_RES* result = nullptr;
        raw_times.push_back(seconds([&] {
            const std::string query = "SELECT * FROM `" + table + "`";
            mysql_real_query(mysql, query.data(), query.size());
            result = mysql_store_result(mysql);
            raw_memory = heap_in_use() - before;
            unsigned fields = mysql_num_fields(result);
            // Reserving rows × fields strings up front keeps reallocation out of the timed part.
            texts.reserve(std::size_t(rows) * fields);
            while (MYSQL_ROW row = mysql_fetch_row(result)) {
                auto lengths = mysql_fetch_lengths(result);
                for (unsigned f = 0; f < fields; ++f)
                    texts.emplace_back(row[f] ? row[f] : "", lengths[f]);
            }
        }));
        // The result and the texts are released before the dataset is read, so both memory deltas
        // start from a like baseline.
        mysql_free_result(result);
        texts = {};

        before = heap_in_use();
        std::unique_ptr<TLoadDataSet> dataset;
        dataset_times.push_back(seconds([&] { dataset = connector.read_table(table); }));
        dataset_memory = heap_in_use() - before;
        // A short read would make both the time and the memory ratios meaningless, so it stops the
        // program.
        if (dataset->Count() != rows) {
            std::fprintf(stderr, "%d rows read instead of %d\n", dataset->Count(), rows);
            return 1;
        }
    }
    const double raw = median(raw_times), loaded = median(dataset_times);
    std::printf("table of %d rows x 8 columns, median of %d runs\n", rows, runs);
    std::printf("  client library (store_result + texts): %8.1f ms, %7.1f MiB held by store_result\n",
                raw * 1e3, raw_memory / 1048576.0);
    std::printf("  loaded dataset:                        %8.1f ms, %7.1f MiB held by the dataset\n",
                loaded * 1e3, dataset_memory / 1048576.0);
    // Both ratios divide the dataset's figure by the client library's: a value of 1.30 means 30%
    // slower.
    std::printf("  time ratio   %.2f (target <= 1.30)\n", loaded / raw);
    std::printf("  memory ratio %.2f (target <= 2.00)\n", double(dataset_memory) / raw_memory);
    AdminConnection().run(std::string("DROP DATABASE ") + database);
    return 0;
}
