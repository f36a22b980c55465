#include "admin_connection.h"
#include "errors.h"

#include <QTest>
#include <memory>
#include <vector>

// Two clerks whose connections carry the same number on two nodes of the cluster (each node numbers its own
// connections), saving the invoices of two different interventions at the same time: neither is refused for a
// conflict, whatever lines earlier saves left set aside. Runs under scripts/with-test-cluster only.

namespace {

const int rounds = 10;

QString cluster_dir() {
    return qEnvironmentVariable("GESTINTERV_TEST_CLUSTER");
}

std::string node_socket(int node) {
    return (cluster_dir() + "/node" + QString::number(node) + "/mysqld.sock").toStdString();
}

unsigned long long connection_number(AdminConnection& connection) {
    return std::stoull(connection.scalar("SELECT CONNECTION_ID()"));
}

// A connection on `node`.
std::unique_ptr<AdminConnection> open_on(int node) {
    return std::make_unique<AdminConnection>(node_socket(node));
}

// One workstation's save of an invoice, as the application makes it, on its own connection.
void save_invoice(AdminConnection& connection, const std::string& intervention) {
    connection.run("START TRANSACTION");
    connection.run("CALL sp_intervention_facture_delete('" + intervention + "')");
    connection.run("CALL sp_intervention_facture_insert('" + intervention + "', 'DEP01', '1', '')");
}

} // namespace

class TestClusterSaves : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (cluster_dir().isEmpty()) QSKIP("needs the test cluster: run under scripts/with-test-cluster");
        admin = open_on(1);
        admin->run("USE tolvan512k_IHM_Projet");
        // The server's administrator calls the procedures here as a workstation would: with a role of its
        // own, as every caller needs.
        admin->run(
            "INSERT IGNORE INTO compte (nom, role) VALUES (SUBSTRING_INDEX(USER(), '@', 1), 'saisie')");
        admin->run(remove);
        admin->run(
            "INSERT INTO intervention (num_interv, date_interv, num_contrat, num_cons) SELECT n, "
            "'2020-01-02', (SELECT MIN(num_contrat) FROM contrat), (SELECT MIN(num_cons) FROM conseiller) "
            "FROM (SELECT 'GS-1' AS n UNION ALL SELECT 'GS-2') AS i");
    }

    void cleanupTestCase() {
        if (admin) admin->run(remove);
    }

    void same_connection_numbers_on_two_nodes_do_not_conflict() {
        int refused = 0;
        for (int round = 0; round < rounds; ++round) {
            // Lines that earlier saves of both interventions left set aside.
            admin->run(
                "INSERT IGNORE INTO ligne_facture_retiree (id, num_interv, code_prest, libelle, tarif, "
                "unite, qte, montant, taux_tva) VALUES (4000000001, 'GS-1', 'DEP01', 'Ancien', 1.00, 'u', 1, "
                "1.00, "
                "20), (4000000002, 'GS-2', 'DEP01', 'Ancien', 1.00, 'u', 1, 1.00, 20)");
            AdminConnection::wait_for_cluster();
            auto one = open_on(1);
            auto two = open_on(2);
            for (auto a = connection_number(*one), b = connection_number(*two); a != b;
                 a = connection_number(*one), b = connection_number(*two))
                (a < b ? one : two) = open_on(a < b ? 1 : 2);
            // Reading committed data only, as the application's connections do.
            for (auto* connection : {one.get(), two.get()})
                connection->run(
                    "USE tolvan512k_IHM_Projet; SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
            save_invoice(*one, "GS-1");
            save_invoice(*two, "GS-2");
            for (auto* connection : {one.get(), two.get()}) {
                try {
                    connection->run("COMMIT");
                } catch (const DatabaseError& e) {
                    ++refused;
                    qWarning() << e.what();
                }
            }
        }
        QCOMPARE(refused, 0);
    }

private:
    std::unique_ptr<AdminConnection> admin;
    const std::string remove = "DELETE FROM ligne_facture_retiree WHERE num_interv LIKE 'GS-%'; "
                               "DELETE FROM ligne_facture WHERE num_interv LIKE 'GS-%'; "
                               "DELETE FROM intervention WHERE num_interv LIKE 'GS-%'";
};

QTEST_APPLESS_MAIN(TestClusterSaves)
#include "test_cluster_saves.moc"
