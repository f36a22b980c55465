/*
 * Keeps a benchmark database filled, reusing its data when the intervention count matches and
 * invoices exist, else running the generation script with the test socket and administrator. Any
 * failure ends the whole program.
 */
#include "big_data.h"

#include "admin_connection.h"

#include <QProcess>
#include <cstdio>
#include <cstdlib>

void ensure_interventions(const std::string& database, int interventions) {
    AdminConnection admin;
    admin.run("USE `" + database + "`");
    // Made again when it predates the invoices the generation issues: its revenue would read nothing.
    if (admin.scalar("SELECT COUNT(*) FROM intervention") == std::to_string(interventions) &&
        admin.scalar("SELECT EXISTS (SELECT 1 FROM facture)") == "1")
        return;
    QProcess generate;
    generate.setProcessChannelMode(QProcess::ForwardedChannels);
    generate.start(GESTINTERV_SOURCE_DIR "/scripts/gen-bigdata",
                   {"--socket", QString::fromStdString(AdminConnection::socket()), "--admin",
                    qEnvironmentVariable("GESTINTERV_TEST_ADMIN"), "--database",
                    QString::fromStdString(database), "--interventions", QString::number(interventions)});
    // The script gets thirty minutes; a timeout counts as failure, like a non-zero exit code.
    if (!generate.waitForFinished(30 * 60 * 1000) || generate.exitCode() != 0) {
        std::fprintf(stderr, "gen-bigdata failed\n");
        std::exit(1);
    }
}
