#include "admin_connection.h"
#include "connection_settings.h"
#include "errors.h"
#include "modele.h"
#include "regional_settings.h"
#include "row_stream.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

// The office's database is a cluster of three nodes, and the node the application works on dies in the
// middle of a run of saves and searches. The save it cut must be reported and absent; every later action
// must work, on another node; every save made before or after must be there whole. Two listings read while
// they arrive are on that node too: the one whose rows were arriving ends, saying it is incomplete; the one
// whose server had not answered yet is read whole on another node. Runs under scripts/with-test-cluster only.

namespace {

using Clock = std::chrono::steady_clock;

const int actions = 40; // saves and searches, the node lost halfway
const auto time_limit = std::chrono::seconds(180);
const char* const prefix = "GF-";
const int long_listing = 2000000; // rows, still arriving when the node is lost
const int late_listing = 1000;    // rows, sent after a wait that the loss cuts
const char* const listings = R"sql(
DROP PROCEDURE IF EXISTS tolvan512k_IHM_Projet.p_essai_liste_longue;
DROP PROCEDURE IF EXISTS tolvan512k_IHM_Projet.p_essai_liste_tardive;
CREATE PROCEDURE tolvan512k_IHM_Projet.p_essai_liste_longue(OUT r TEXT)
  SELECT seq AS n FROM seq_1_to_2000000;
CREATE PROCEDURE tolvan512k_IHM_Projet.p_essai_liste_tardive(OUT r TEXT) BEGIN
  DO SLEEP(4);
  SELECT seq AS n FROM seq_1_to_1000;
END;
)sql";

// A line as saved: service code and quantity in hundredths.
using Invoice = std::vector<std::pair<std::string, long long>>;

QString cluster_dir() {
    return qEnvironmentVariable("GESTINTERV_TEST_CLUSTER");
}

std::string node_socket(int node) {
    return (cluster_dir() + "/node" + QString::number(node) + "/mysqld.sock").toStdString();
}

int node_port(int node) {
    QFile file(cluster_dir() + "/node" + QString::number(node) + "/port");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

int node_serving(const TMySQL& connector) {
    const auto server = connector.connected_server();
    for (int node = 1; server && node <= 3; ++node)
        if (node_port(node) == server->port) return node;
    return 0;
}

bool control_node(const char* command, int node) {
    QProcess process;
    process.start(QStringLiteral(GESTINTERV_SOURCE_DIR "/scripts/clusternode"),
                  {command, QString::number(node)});
    return process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Every intervention of this test and its lines, as the administrator of `node` reads them.
std::map<std::string, Invoice> stored(int node) {
    AdminConnection admin(node_socket(node));
    const auto text =
        admin.scalar("SELECT GROUP_CONCAT(CONCAT(i.num_interv, '|', IFNULL(l.code_prest, ''), '|', "
                     "IFNULL(ROUND(l.qte * 100), ''))"
                     " ORDER BY i.num_interv, l.id SEPARATOR '\\n') FROM tolvan512k_IHM_Projet.intervention i"
                     " LEFT JOIN tolvan512k_IHM_Projet.ligne_facture l ON l.num_interv = i.num_interv"
                     " WHERE i.num_interv LIKE 'GF-%'");
    std::map<std::string, Invoice> read;
    for (const auto& row : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts)) {
        const auto fields = row.split('|');
        auto& invoice = read[fields[0].toStdString()];
        if (!fields[1].isEmpty()) invoice.emplace_back(fields[1].toStdString(), fields[2].toLongLong());
    }
    return read;
}

// Waits until a listing is over (bounded), then returns the rows it received, the last ones included.
std::vector<TRow> read_to_the_end(TRowStream& stream) {
    stream.wait(std::chrono::seconds(60), std::numeric_limits<int>::max());
    return stream.take();
}

// Lines whose intervention is gone.
int orphan_lines(int node) {
    return std::stoi(
        AdminConnection(node_socket(node))
            .scalar("SELECT COUNT(*) FROM tolvan512k_IHM_Projet.ligne_facture l WHERE l.num_interv "
                    "LIKE 'GF-%' AND NOT EXISTS (SELECT 1 FROM tolvan512k_IHM_Projet.intervention i "
                    "WHERE i.num_interv = l.num_interv)"));
}

} // namespace

class TestClusterFailover : public QObject {
    Q_OBJECT

    std::string contrat, conseiller;
    std::vector<std::string> codes;
    int lost_node = 0;

    void remove_mine(int node) {
        AdminConnection admin(node_socket(node));
        admin.run("DELETE FROM tolvan512k_IHM_Projet.ligne_facture WHERE num_interv LIKE 'GF-%'");
        admin.run("DELETE FROM tolvan512k_IHM_Projet.intervention WHERE num_interv LIKE 'GF-%'");
    }

private slots:
    void initTestCase() {
        if (cluster_dir().isEmpty()) QSKIP("needs the test cluster: run under scripts/with-test-cluster");
        set_regional(RegionalSettings::french());
        AdminConnection admin(node_socket(1));
        admin.run("USE tolvan512k_IHM_Projet");
        contrat = admin.scalar("SELECT num_contrat FROM contrat ORDER BY num_contrat LIMIT 1");
        conseiller = admin.scalar("SELECT num_cons FROM conseiller ORDER BY num_cons LIMIT 1");
        const auto joined =
            admin.scalar("SELECT GROUP_CONCAT(code_prest ORDER BY code_prest SEPARATOR ',') "
                         "FROM (SELECT code_prest FROM prestation ORDER BY code_prest LIMIT 4) p");
        for (const auto& code : QString::fromStdString(joined).split(','))
            codes.push_back(code.toStdString());
        QVERIFY(!contrat.empty() && !conseiller.empty() && codes.size() == 4);
        remove_mine(1);
        admin.run(listings);
        // The application's account may run them, as it may run each public procedure, on each of its hosts.
        const std::string user = ConnectionSettings::load().user;
        const auto hosts =
            admin.scalar("SELECT GROUP_CONCAT(Host) FROM mysql.global_priv WHERE User = '" + user + "'");
        for (const auto& host : QString::fromStdString(hosts).split(',', Qt::SkipEmptyParts))
            for (const char* procedure : {"p_essai_liste_longue", "p_essai_liste_tardive"})
                admin.run(std::string("GRANT EXECUTE ON PROCEDURE tolvan512k_IHM_Projet.") + procedure +
                          " TO '" + user + "'@'" + host.toStdString() + "'");
    }

    void cleanupTestCase() {
        if (cluster_dir().isEmpty() || lost_node == 0) return;
        // The node comes back and receives the writes it missed: it holds what the others hold.
        const int other = lost_node % 3 + 1;
        QVERIFY(control_node("start", lost_node));
        QVERIFY(stored(lost_node) == stored(other));
        remove_mine(other);
        AdminConnection(node_socket(other))
            .run("DROP PROCEDURE tolvan512k_IHM_Projet.p_essai_liste_longue;"
                 "DROP PROCEDURE tolvan512k_IHM_Projet.p_essai_liste_tardive");
    }

    void node_lost_during_saves_and_searches() {
        Tmodele db;
        db.open();
        lost_node = node_serving(db);
        QVERIFY(lost_node != 0);

        std::map<std::string, Invoice> saved;
        std::string cut;
        int saves = 0, searches = 0, failures = 0, after_loss = 0, on_lost_node = 0;
        std::chrono::milliseconds first_after_loss{0};
        std::unique_ptr<TRowStream> arriving, late;
        Clock::time_point lost_at;
        std::chrono::milliseconds cut_ended{0};
        QStringList failed;
        const auto deadline = Clock::now() + time_limit;

        for (int k = 0; k < actions && Clock::now() < deadline; ++k) {
            const bool lose_now = k == actions / 2;
            const std::string num = prefix + std::to_string(k);
            const auto started = Clock::now();
            try {
                if (k % 2 == 0 || lose_now) {
                    Invoice lines;
                    for (int i = 0; i <= k % 3; ++i)
                        lines.emplace_back(codes[static_cast<std::size_t>((k + i) % 4)], 100 + 25 * i);
                    TransactionScope save(db);
                    db.intervention_insert(num, contrat, conseiller, "15/06/2026", "08:00:00", "09:30:00",
                                           "Essai de grappe « " + num + " »");
                    if (lose_now) {
                        cut = num;
                        arriving = db.stream("p_essai_liste_longue", {});
                        late = db.stream("p_essai_liste_tardive", {});
                        arriving->wait(std::chrono::seconds(30), 1);
                        QVERIFY(arriving->received() > 0);
                        lost_at = Clock::now();
                        QVERIFY(control_node("kill", lost_node));
                        arriving->wait(std::chrono::seconds(60), std::numeric_limits<int>::max());
                        cut_ended =
                            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lost_at);
                    }
                    for (const auto& [code, quantite] : lines)
                        db.intervention_facture_insert(
                            num, code,
                            QString::number(quantite / 100.0, 'f', 2).replace('.', ',').toStdString());
                    save.commit();
                    saved[num] = lines;
                    ++saves;
                } else {
                    // The last save read back whole, by number (read whole, and while it arrives) and by its
                    // invoice.
                    const auto& [last, lines] = *saved.rbegin();
                    auto listed = db.intervention_liste_num(last);
                    auto streamed = db.intervention_liste_num_flux(last);
                    const auto streamed_rows = read_to_the_end(*streamed);
                    streamed->rethrow_failure();
                    if (!streamed->over() || streamed_rows.size() != 1)
                        failed << QString::fromStdString(last + " listed while arriving differs");
                    auto invoice = db.intervention_facture(last);
                    Invoice read;
                    while (auto line = invoice->Read())
                        read.emplace_back(line->ObtenirValeur("code"),
                                          std::llround(Conversion(line->ObtenirValeur("qté")) * 100));
                    if (listed->Count() != 1 || read != lines)
                        failed << QString::fromStdString(last + " read back differs");
                    ++searches;
                }
            } catch (const DatabaseError& e) {
                if (num == cut) {
                    QVERIFY2(QString::fromUtf8(e.what()).contains("rien n'a été enregistré"), e.what());
                    continue;
                }
                ++failures;
                failed << QString::fromStdString(num + ": " + e.what());
                continue;
            }
            if (!cut.empty() && num != cut) {
                if (after_loss++ == 0)
                    first_after_loss =
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
                if (node_serving(db) == lost_node) ++on_lost_node;
            }
        }
        QVERIFY2(!cut.empty(), "the run ended before the node was lost");

        // The listing cut while its rows arrived ends with what it had and says so; the one cut before its
        // first row was read again elsewhere, whole.
        QVERIFY(arriving->over());
        QVERIFY(arriving->failed());
        try {
            arriving->rethrow_failure();
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("incomplète"), e.what());
        }
        QVERIFY(arriving->received() < long_listing);
        const auto late_rows = read_to_the_end(*late);
        const auto late_ended = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lost_at);
        QVERIFY(late->over());
        late->rethrow_failure();
        QCOMPARE(late->received(), late_listing);
        QCOMPARE(late_rows.size(), std::size_t(late_listing));
        QCOMPARE(late_rows.back()->ObtenirValeur("n"), std::to_string(late_listing));
        qInfo(
            "Listes en cours sur le nœud perdu : l'une coupée après %d lignes sur %d, terminée %lld ms après "
            "la perte ; l'autre relue ailleurs, %d lignes sur %d, finie au plus tard %lld ms après la perte.",
            arriving->received(), long_listing, static_cast<long long>(cut_ended.count()), late->received(),
            late_listing, static_cast<long long>(late_ended.count()));

        const int survivor = lost_node % 3 + 1;
        const auto found = stored(survivor);
        int half_written = orphan_lines(survivor), lost_lines = 0, extra = 0;
        for (const auto& [num, lines] : saved) {
            const auto it = found.find(num);
            if (it == found.end()) {
                lost_lines += static_cast<int>(lines.size());
                continue;
            }
            for (const auto& line : lines)
                if (std::find(it->second.begin(), it->second.end(), line) == it->second.end()) ++lost_lines;
            if (it->second.size() != lines.size()) ++half_written;
        }
        for (const auto& [num, lines] : found)
            if (!saved.contains(num)) ++extra; // the cut save among them, whole or in part

        qInfo("Grappe : nœud %d perdu au milieu de %d actions ; %d enregistrements et %d recherches réussis, "
              "%d échecs ; %d actions ensuite, toutes sur un autre nœud sauf %d ; première action après la "
              "perte "
              "en %lld ms ; %d enregistrements à moitié écrits, %d lignes perdues, %d fiches en trop.",
              lost_node, actions, saves, searches, failures, after_loss, on_lost_node,
              static_cast<long long>(first_after_loss.count()), half_written, lost_lines, extra);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join('\n')));
        QCOMPARE(on_lost_node, 0);
        QVERIFY(after_loss > 0);
        QCOMPARE(half_written, 0);
        QCOMPARE(lost_lines, 0);
        QCOMPARE(extra, 0);
    }
};

QTEST_APPLESS_MAIN(TestClusterFailover)
#include "test_cluster_failover.moc"
