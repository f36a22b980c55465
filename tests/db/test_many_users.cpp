#include "admin_connection.h"
#include "connection_settings.h"
#include "error_messages.h"
#include "modele.h"
#include "regional_settings.h"

#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

// Eight office workers at once, each on a connection of their own: they search, save interventions with
// their invoices and delete them, all interleaved on the server. Each must read only its own results, and
// every save must be whole or absent.

namespace {

using Clock = std::chrono::steady_clock;

const int sessions = 8;
const int operations_per_session = 40;
const auto time_limit = std::chrono::seconds(60);

// A line as saved: service code and quantity in hundredths.
struct Line {
    std::string code;
    long long quantite;
    bool operator==(const Line&) const = default;
};
using Invoice = std::vector<Line>;

// The quantities typed, in both decimal separators that the server takes.
const std::pair<long long, const char*> quantites[] = {
    {100, "1"}, {250, "2,5"}, {75, "0,75"}, {300, "3"}, {125, "1.25"}};

const char* typed(long long quantite) {
    for (const auto& [hundredths, text] : quantites)
        if (hundredths == quantite) return text;
    return "1";
}

// What one session works on: its own contract (whose client no other session's contract has), its own
// advisor and its own day; and how many sample interventions each of its listings holds besides its own.
struct Plan {
    int id = 0;
    std::string contrat, client, conseiller;
    std::string jour; // dd/mm/yyyy
    int sample_contrat = 0, sample_client = 0, sample_conseiller = 0, sample_jour = 0, sample_tous = 0;
};

// Two workstations on the same rows at the same moment: the server undoes one of them whole, and the user is
// told to start again. It is an outcome of working together, not a fault, as long as nothing is half-done.
bool lock_conflict(const DatabaseError& e) {
    return e.code() == 1213 || e.code() == 1205;
}

struct Tally {
    int searches = 0, inserts = 0, updates = 0, deletions = 0, rolled_back = 0, conflicts = 0, errors = 0;
    Tally& operator+=(const Tally& o) {
        searches += o.searches;
        inserts += o.inserts;
        updates += o.updates;
        deletions += o.deletions;
        rolled_back += o.rolled_back;
        conflicts += o.conflicts;
        errors += o.errors;
        return *this;
    }
};

// Runs in its own thread: nothing here may use the test macros, which are not thread-safe. Failures are
// written down and asserted on the main thread.
class Session {
public:
    Session(const Plan& plan, const std::vector<std::string>& codes, Clock::time_point deadline)
        : plan_(plan), codes_(codes), deadline_(deadline), rng_(static_cast<unsigned>(plan.id) * 7919u + 1) {}

    void run() {
        try {
            db_.open();
        } catch (const std::exception& e) {
            fail(std::string("connection: ") + e.what());
            return;
        }
        for (int k = 0; k < operations_per_session && Clock::now() < deadline_; ++k) {
            try {
                step();
            } catch (const std::exception& e) {
                ++tally.errors;
                fail("operation " + std::to_string(k) + ": " + e.what());
            }
        }
        db_.close();
    }

    Tally tally;
    std::vector<std::string> failures;
    // The session's interventions still there, with the lines it last wrote for each.
    std::map<std::string, Invoice> alive;

private:
    void fail(const std::string& what) {
        failures.push_back("session " + std::to_string(plan_.id) + ", " + what);
    }
    void check(bool ok, const std::string& what) {
        if (!ok) fail(what);
    }
    int roll(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    void step() {
        const int r = roll(100);
        if (r < 45)
            search();
        else if (r < 60 && !alive.empty())
            update(any_alive(), false);
        else if (r < 72 && !alive.empty())
            remove(any_alive());
        else if (r < 80 && !alive.empty() && roll(2))
            update(any_alive(), true);
        else if (r < 80)
            insert(true);
        else
            insert(false);
    }

    std::string any_alive() {
        auto it = alive.begin();
        std::advance(it, roll(static_cast<int>(alive.size())));
        return it->first;
    }

    // One to four lines of different services.
    Invoice some_lines() {
        Invoice lines;
        std::set<std::string> used;
        const int count = 1 + roll(4);
        while (static_cast<int>(lines.size()) < count) {
            const auto& code = codes_[static_cast<std::size_t>(roll(static_cast<int>(codes_.size())))];
            if (used.insert(code).second) lines.push_back({code, quantites[roll(5)].first});
        }
        return lines;
    }

    void write_lines(const std::string& num, const Invoice& lines, bool spoilt) {
        for (const auto& line : lines)
            db_.intervention_facture_insert(num, line.code, typed(line.quantite));
        // A service that the catalogue does not have: the server refuses the line, the whole save goes.
        if (spoilt) db_.intervention_facture_insert(num, "XXX99", "1");
    }

    std::string objet(const char* what) {
        return what + std::string(" par la session ") + std::to_string(plan_.id) + " « essai » 🔧";
    }

    // A new intervention and its lines, all or nothing; `spoilt`: its last line refused on purpose.
    void insert(bool spoilt) {
        const std::string num = "MU-" + std::to_string(plan_.id) + "-" + std::to_string(++serial_);
        const Invoice lines = some_lines();
        try {
            TransactionScope transaction(db_);
            db_.intervention_insert(num, plan_.contrat, plan_.conseiller, plan_.jour, "08:00:00", "09:30:00",
                                    objet("Créée"));
            write_lines(num, lines, spoilt);
            transaction.commit();
        } catch (const DatabaseError& e) {
            if (!spoilt && !lock_conflict(e)) throw;
            ++(spoilt ? tally.rolled_back : tally.conflicts);
            check(db_.intervention_liste_num(num)->Count() == 0, num + ": refused insert stored");
            check(db_.intervention_facture(num)->Count() == 0, num + ": lines left by a refused insert");
            return;
        }
        check(!spoilt, num + ": refused line accepted");
        ++tally.inserts;
        alive[num] = lines;
        verify_invoice(num);
    }

    // The intervention changed and its lines replaced, all or nothing.
    void update(const std::string& num, bool spoilt) {
        const Invoice lines = some_lines();
        try {
            TransactionScope transaction(db_);
            db_.intervention_update(num, plan_.contrat, plan_.conseiller, plan_.jour, "10:00:00", "11:15:00",
                                    objet("Modifiée"), version_of(num));
            db_.intervention_facture_delete(num);
            write_lines(num, lines, spoilt);
            transaction.commit();
        } catch (const DatabaseError& e) {
            if (!spoilt && !lock_conflict(e)) throw;
            ++(spoilt ? tally.rolled_back : tally.conflicts);
            verify_invoice(num); // the lines of before, untouched
            return;
        }
        check(!spoilt, num + ": refused line accepted");
        ++tally.updates;
        alive[num] = lines;
        verify_invoice(num);
    }

    void remove(const std::string& num) {
        {
            try {
                TransactionScope transaction(db_);
                db_.intervention_facture_delete(num);
                db_.intervention_delete(num, version_of(num));
                transaction.commit();
            } catch (const DatabaseError& e) {
                if (!lock_conflict(e)) throw;
                ++tally.conflicts;
                verify_invoice(num); // still there, with all its lines
                return;
            }
        }
        ++tally.deletions;
        alive.erase(num);
        check(db_.intervention_liste_num(num)->Count() == 0, num + ": still listed after deletion");
        check(db_.intervention_facture(num)->Count() == 0, num + ": lines left after deletion");
    }

    // The version of the intervention as this session opens it.
    std::string version_of(const std::string& num) {
        auto record = db_.intervention_num(num);
        return record->Read() ? record->Get("version") : std::string();
    }

    // The invoice as this session reads it back equals what it last wrote.
    void verify_invoice(const std::string& num) {
        auto lines = db_.intervention_facture(num);
        Invoice read;
        while (auto line = lines->Read())
            read.push_back(
                {line->ObtenirValeur("code"), std::llround(Conversion(line->ObtenirValeur("qté")) * 100)});
        check(read == alive[num], num + ": invoice read back differs from the one written");
    }

    // The session's own interventions found in a listing; every row must pass `belongs`; `sample` is how
    // many rows that are not the session's own the listing must hold.
    void verify_listing(TLoadDataSet& rows, const char* what, int sample,
                        const std::function<bool(const TTableauAssociatif&)>& belongs) {
        std::set<std::string> mine;
        int others = 0;
        bool well_formed = true;
        rows.Top();
        while (auto row = rows.Read()) {
            const std::string num = row->ObtenirValeur(0);
            if (row->GetCount() < 8 || !belongs(*row)) well_formed = false;
            if (num.starts_with("MU-" + std::to_string(plan_.id) + "-"))
                mine.insert(num);
            else if (!num.starts_with("MU-"))
                ++others;
        }
        std::set<std::string> expected;
        for (const auto& [num, lines] : alive)
            expected.insert(num);
        check(well_formed, std::string(what) + ": a row outside the session's criterion");
        check(mine == expected, std::string(what) + ": the session's own interventions missing or extra");
        check(others == sample, std::string(what) + ": " + std::to_string(others) +
                                    " sample interventions instead of " + std::to_string(sample));
    }

    void search() {
        ++tally.searches;
        auto column = [](const TTableauAssociatif& row, int i) { return row.ObtenirValeur(i); };
        switch (roll(6)) {
        case 0:
            // Other sessions' rows come and go here; the session's own and the sample ones are fixed.
            verify_listing(*db_.intervention_liste_tous(), "all", plan_.sample_tous,
                           [](const auto&) { return true; });
            break;
        case 1: {
            if (alive.empty()) {
                const std::string gone = "MU-" + std::to_string(plan_.id) + "-0";
                check(db_.intervention_liste_num(gone)->Count() == 0, "a number never saved was found");
                break;
            }
            const std::string num = any_alive();
            auto rows = db_.intervention_liste_num(num);
            check(rows->Count() == 1, num + ": listing by number without exactly one row");
            if (auto row = rows->Read())
                check(row->ObtenirValeur(0) == num && row->ObtenirValeur(2) == plan_.contrat,
                      num + ": listing by number gives another intervention");
            break;
        }
        case 2:
            verify_listing(*db_.intervention_liste_contratsite(plan_.contrat), "by contract",
                           plan_.sample_contrat,
                           [&](const auto& row) { return column(row, 2) == plan_.contrat; });
            break;
        case 3:
            verify_listing(*db_.intervention_liste_periode(plan_.jour, plan_.jour), "by period",
                           plan_.sample_jour, [&](const auto& row) { return column(row, 1) == plan_.jour; });
            break;
        case 4:
            verify_listing(*db_.intervention_liste_cl(plan_.client, ""), "by client", plan_.sample_client,
                           [&](const auto& row) { return column(row, 4) == plan_.client; });
            break;
        default:
            verify_listing(*db_.intervention_liste_intervenant(plan_.conseiller, ""), "by advisor",
                           plan_.sample_conseiller,
                           [&](const auto& row) { return column(row, 6) == plan_.conseiller; });
            break;
        }
    }

    const Plan& plan_;
    const std::vector<std::string>& codes_;
    const Clock::time_point deadline_;
    std::mt19937 rng_;
    Tmodele db_;
    int serial_ = 0;
};

} // namespace

class TestManyUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<AdminConnection> admin;

    std::string scalar(const std::string& statement) { return admin->scalar(statement); }
    int count(const std::string& statement) { return std::stoi(scalar(statement)); }
    QStringList column(const std::string& statement) {
        const auto joined = QString::fromStdString(scalar(statement));
        return joined.isEmpty() ? QStringList() : joined.split('\n');
    }

    void remove_mine() {
        admin->run("DELETE FROM ligne_facture WHERE num_interv LIKE 'MU-%'");
        admin->run("DELETE FROM intervention WHERE num_interv LIKE 'MU-%'");
    }

    std::string shared_contrat_;
    // An intervention that several sessions work on, with one invoice line.
    void add_shared(const std::string& num) {
        shared_contrat_ = scalar("SELECT MIN(num_contrat) FROM contrat");
        admin->run(
            "INSERT INTO intervention (num_interv, date_interv, objet, num_contrat, num_cons) VALUES ('" +
            num + "', '2016-03-01', 'avant', '" + shared_contrat_ + "', 'CONS01')");
        admin->run("INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
                   "taux_tva) "
                   "VALUES ('" +
                   num + "', 'DEP01', 'Dépannage chaudière gaz', 95, 'forfait', 1, 95, 20)");
    }

    std::vector<Plan> plans() {
        // One contract for each of eight clients, eight advisors, eight days.
        const QStringList contracts =
            column("SELECT GROUP_CONCAT(CONCAT(c, '|', num_cl) ORDER BY num_cl SEPARATOR '\\n') FROM (SELECT "
                   "MIN(num_contrat) AS c, num_cl FROM contrat GROUP BY num_cl ORDER BY num_cl LIMIT 8) t");
        const QStringList advisors =
            column("SELECT GROUP_CONCAT(num_cons ORDER BY num_cons SEPARATOR '\\n') FROM "
                   "(SELECT num_cons FROM conseiller ORDER BY num_cons LIMIT 8) t");
        if (contracts.size() < sessions || advisors.size() < sessions) return {};
        const auto in = [](const std::string& text) { return "'" + text + "'"; };
        std::vector<Plan> all;
        for (int s = 0; s < sessions; ++s) {
            Plan p;
            p.id = s + 1;
            p.contrat = contracts[s].section('|', 0, 0).toStdString();
            p.client = contracts[s].section('|', 1, 1).toStdString();
            p.conseiller = advisors[s].toStdString();
            const QDate day(2016, 3, 1 + s);
            p.jour = day.toString("dd/MM/yyyy").toStdString();
            const std::string listed =
                "SELECT COUNT(*) FROM intervention i JOIN contrat c ON c.num_contrat = "
                "i.num_contrat WHERE i.num_interv NOT LIKE 'MU-%' AND ";
            p.sample_contrat = count(listed + "i.num_contrat = " + in(p.contrat));
            p.sample_client = count(listed + "c.num_cl = " + in(p.client));
            p.sample_conseiller = count(listed + "i.num_cons = " + in(p.conseiller));
            p.sample_jour = count(listed + "i.date_interv = " + in(day.toString("yyyy-MM-dd").toStdString()));
            p.sample_tous = count(listed + "TRUE");
            all.push_back(p);
        }
        return all;
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        // Load goes to this machine only.
        const auto settings = ConnectionSettings::load();
        for (const auto& server : server_addresses(settings.host, settings.port))
            QCOMPARE(QString::fromStdString(server.host), QString("127.0.0.1"));
        set_regional(RegionalSettings::french());
        admin = std::make_unique<AdminConnection>();
        admin->run("USE `" + ConnectionSettings::load().database + "`");
        admin->run("SET SESSION group_concat_max_len = 16777216");
        // Each session records on a day of its own, a Sunday among them: the office is open every day (the
        // sample company closes on Sunday).
        admin->run("UPDATE societe SET jours_fermes = ''");
        remove_mine();
        // The client library initialises itself on its first connection: on this thread, before any other.
        Tmodele first;
        first.open();
        QCOMPARE(first.intervention_liste_num("MU-1-1")->Count(), 0);
    }

    void cleanupTestCase() {
        if (admin) remove_mine();
    }

    void sessions_at_once() {
        const auto plan_list = plans();
        QCOMPARE(int(plan_list.size()), sessions);
        const QStringList catalogue =
            column("SELECT GROUP_CONCAT(code_prest ORDER BY code_prest SEPARATOR '\\n') FROM prestation");
        std::vector<std::string> codes;
        for (const auto& code : catalogue)
            codes.push_back(code.toStdString());
        QVERIFY(codes.size() >= 4);

        const auto start = Clock::now();
        std::vector<std::unique_ptr<Session>> running;
        for (const auto& plan : plan_list)
            running.push_back(std::make_unique<Session>(plan, codes, start + time_limit));
        std::vector<std::thread> threads;
        for (auto& session : running)
            threads.emplace_back([&session] { session->run(); });
        for (auto& thread : threads)
            thread.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        Tally total;
        QStringList failures;
        std::map<std::string, Invoice> expected;
        for (const auto& session : running) {
            total += session->tally;
            for (const auto& failure : session->failures)
                failures << QString::fromStdString(failure);
            expected.insert(session->alive.begin(), session->alive.end());
        }
        qInfo("%d sessions, %.1f s: %d searches, %d inserts, %d updates, %d deletions, %d saves refused and "
              "rolled back on purpose, %d undone whole by a lock conflict, %d unexpected errors; "
              "%d interventions left",
              sessions, seconds, total.searches, total.inserts, total.updates, total.deletions,
              total.rolled_back, total.conflicts, total.errors, int(expected.size()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join("\n")));
        QCOMPARE(total.errors, 0);
        QVERIFY(seconds < std::chrono::duration<double>(time_limit).count() + 10);
        // Every kind of operation actually ran, interleaved with the others.
        QVERIFY(total.searches > 0 && total.inserts > 0 && total.updates > 0 && total.deletions > 0 &&
                total.rolled_back > 0);

        // On the server: exactly the interventions still there, each with the lines last written, none lost,
        // none doubled, none without its lines.
        QStringList stored =
            column("SELECT GROUP_CONCAT(x SEPARATOR '\\n') FROM (SELECT CONCAT(i.num_interv, '=', "
                   "IFNULL(GROUP_CONCAT(CONCAT(lf.code_prest, ':', lf.qte) ORDER BY lf.id), '')) AS x "
                   "FROM intervention i LEFT JOIN ligne_facture lf ON lf.num_interv = i.num_interv "
                   "WHERE i.num_interv LIKE 'MU-%' GROUP BY i.num_interv) t");
        QStringList written;
        for (const auto& [num, lines] : expected) {
            QStringList parts;
            for (const auto& line : lines)
                parts << QString::fromStdString(line.code) + ":" +
                             QString::asprintf("%lld.%02lld", line.quantite / 100, line.quantite % 100);
            written << QString::fromStdString(num) + "=" + parts.join(',');
        }
        stored.sort();
        written.sort();
        QCOMPARE(stored, written);
        QCOMPARE(
            count("SELECT COUNT(*) FROM ligne_facture WHERE num_interv LIKE 'MU-%' AND num_interv NOT IN "
                  "(SELECT num_interv FROM intervention)"),
            0);
    }

    // A save that waits too long on a row another workstation holds is refused in French, and leaves the
    // intervention and its lines as they were.
    void save_blocked_by_another_workstation() {
        admin->run("INSERT INTO intervention (num_interv, date_interv, objet, num_contrat, num_cons) SELECT "
                   "'MU-L-1', '2016-03-01', 'avant', MIN(num_contrat), 'CONS01' FROM contrat");
        admin->run("INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
                   "taux_tva) VALUES "
                   "('MU-L-1', 'DEP01', 'Dépannage', 95, 'forfait', 1, 95, 20)");
        const std::string before =
            scalar("SELECT CONCAT(i.objet, '|', GROUP_CONCAT(lf.id)) FROM intervention i "
                   "JOIN ligne_facture lf ON lf.num_interv = i.num_interv "
                   "WHERE i.num_interv = 'MU-L-1'");
        // A session takes the server's lock wait when it first waits: one second until this test is over.
        const std::string timeout = scalar("SELECT @@GLOBAL.innodb_lock_wait_timeout");
        admin->run("SET GLOBAL innodb_lock_wait_timeout = 1");
        const auto restore =
            qScopeGuard([&] { admin->run("SET GLOBAL innodb_lock_wait_timeout = " + timeout); });
        Tmodele other;
        other.open();
        admin->run("START TRANSACTION");
        admin->run("SELECT * FROM intervention WHERE num_interv = 'MU-L-1' FOR UPDATE");
        QString message;
        try {
            TransactionScope transaction(other);
            other.intervention_facture_delete("MU-L-1");
            other.intervention_update("MU-L-1",
                                      scalar("SELECT num_contrat FROM intervention WHERE num_interv = "
                                             "'MU-L-1'"),
                                      "CONS01", "01/03/2016", "08:00:00", "09:00:00", "après", "1");
            transaction.commit();
        } catch (const DatabaseError& e) {
            message = QString::fromUtf8(e.what());
        }
        admin->run("ROLLBACK");
        QCOMPARE(message,
                 QString("Un autre poste modifiait les mêmes données au même moment : l'opération n'a "
                         "pas été faite. Recommencez."));
        QCOMPARE(
            scalar(
                "SELECT CONCAT(i.objet, '|', GROUP_CONCAT(lf.id)) FROM intervention i JOIN ligne_facture lf "
                "ON lf.num_interv = i.num_interv WHERE i.num_interv = 'MU-L-1'"),
            before);
        // The session goes on working.
        QCOMPARE(other.intervention_liste_num("MU-L-1")->Count(), 1);
    }

    // Two workstations saving the same intervention over and over: the second waits for the first instead of
    // deadlocking with it, and every save is made. Each save locks the intervention first (emptying its
    // invoice), then reads the version it holds, as a clerk who opens and saves at once.
    void two_sessions_save_the_same_intervention() {
        add_shared("MU-S-1");
        const int saves = 50;
        struct Outcome {
            int applied = 0, deadlocks = 0, errors = 0;
            std::string last_error;
        };
        Outcome outcomes[2];
        auto session = [&](int s) {
            Tmodele db;
            db.open();
            for (int k = 0; k < saves; ++k) {
                try {
                    TransactionScope transaction(db);
                    db.intervention_facture_delete("MU-S-1");
                    auto record = db.intervention_num("MU-S-1");
                    record->Read();
                    db.intervention_update(
                        "MU-S-1", shared_contrat_, "CONS01", "01/03/2016", "08:00:00", "09:00:00",
                        "session " + std::to_string(s) + " n° " + std::to_string(k), record->Get("version"));
                    db.intervention_facture_insert("MU-S-1", "DEP01", "1");
                    db.intervention_facture_insert("MU-S-1", "MO01", "2");
                    transaction.commit();
                    ++outcomes[s].applied;
                } catch (const DatabaseError& e) {
                    ++(e.code() == 1213 ? outcomes[s].deadlocks : outcomes[s].errors);
                    outcomes[s].last_error = e.what();
                }
            }
            db.close();
        };
        std::thread first(session, 0), second(session, 1);
        first.join();
        second.join();
        qInfo(
            "two sessions, %d saves each of one intervention: %d and %d made, %d deadlocks, %d other errors",
            saves, outcomes[0].applied, outcomes[1].applied, outcomes[0].deadlocks + outcomes[1].deadlocks,
            outcomes[0].errors + outcomes[1].errors);
        for (const auto& outcome : outcomes) {
            QVERIFY2(outcome.deadlocks == 0 && outcome.errors == 0, outcome.last_error.c_str());
            QCOMPARE(outcome.applied, saves);
        }
        QCOMPARE(scalar("SELECT version FROM intervention WHERE num_interv = 'MU-S-1'"),
                 std::to_string(1 + 2 * saves));
        QCOMPARE(scalar("SELECT GROUP_CONCAT(code_prest ORDER BY id) FROM ligne_facture WHERE num_interv = "
                        "'MU-S-1'"),
                 std::string("DEP01,MO01"));
    }

    // Clerks who open the same few interventions, think, and save them as the form does (the version read on
    // opening handed back). A save based on a version another clerk has already replaced is refused, never
    // applied over it: every version is the work of exactly one save, and what is stored is the last one's.
    void clerks_edit_the_same_interventions() {
        const std::vector<std::string> shared{"MU-C-1", "MU-C-2", "MU-C-3"};
        for (const auto& num : shared)
            add_shared(num);
        const int clerks = 6, rounds = 25;
        struct Save {
            std::string num, objet;
            unsigned long read;
        };
        struct Clerk {
            std::vector<Save> applied;
            int refused = 0, conflicts = 0, errors = 0;
            std::string last_error;
        };
        std::vector<Clerk> results(clerks);
        const auto start = Clock::now();
        auto clerk = [&](int c) {
            std::mt19937 rng(static_cast<unsigned>(c) * 104729u + 3);
            Tmodele db;
            db.open();
            for (int k = 0; k < rounds; ++k) {
                const std::string num = shared[rng() % shared.size()];
                auto record = db.intervention_num(num);
                record->Read();
                const std::string version = record->Get("version");
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 20));
                const std::string objet = "clerc " + std::to_string(c) + " n° " + std::to_string(k);
                try {
                    TransactionScope transaction(db);
                    db.intervention_update(num, shared_contrat_, "CONS01", "01/03/2016", "08:00:00",
                                           "09:00:00", objet, version);
                    db.intervention_facture_delete(num);
                    db.intervention_facture_insert(num, (rng() % 2) ? "DEP01" : "DEP02", "1");
                    transaction.commit();
                    results[c].applied.push_back({num, objet, std::stoul(version)});
                } catch (const DatabaseError& e) {
                    if (e.code() == record_changed_elsewhere) {
                        ++results[c].refused;
                    } else {
                        ++(lock_conflict(e) ? results[c].conflicts : results[c].errors);
                        results[c].last_error = e.what();
                    }
                }
            }
            db.close();
        };
        std::vector<std::thread> threads;
        for (int c = 0; c < clerks; ++c)
            threads.emplace_back(clerk, c);
        for (auto& thread : threads)
            thread.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        int applied = 0, refused = 0, conflicts = 0, errors = 0;
        std::map<std::string, std::map<unsigned long, std::string>> by_version; // num → version read → objet
        int doubled = 0;
        for (const auto& result : results) {
            applied += static_cast<int>(result.applied.size());
            refused += result.refused;
            conflicts += result.conflicts;
            errors += result.errors;
            for (const auto& save : result.applied)
                if (!by_version[save.num].emplace(save.read, save.objet).second) ++doubled;
        }
        int lost = 0;
        for (const auto& num : shared) {
            const unsigned long final_version =
                std::stoul(scalar("SELECT version FROM intervention WHERE num_interv = '" + num + "'"));
            const auto& saves = by_version[num];
            // Versions 1 .. final-1 each read by exactly one applied save: none applied over another.
            if (saves.size() != final_version - 1 ||
                (!saves.empty() && saves.rbegin()->first != final_version - 1))
                ++lost;
            const std::string expected = saves.empty() ? "avant" : saves.rbegin()->second;
            if (scalar("SELECT objet FROM intervention WHERE num_interv = '" + num + "'") != expected) ++lost;
        }
        qInfo("%d clerks on %d interventions, %.1f s: %d saves tried, %d made, %d refused (changed since "
              "opened), %d lock conflicts, %d other errors, %d lost updates",
              clerks, int(shared.size()), seconds, clerks * rounds, applied, refused, conflicts, errors,
              lost + doubled);
        QCOMPARE(applied + refused + conflicts + errors, clerks * rounds);
        for (const auto& result : results)
            QVERIFY2(result.errors == 0, result.last_error.c_str());
        QCOMPARE(conflicts, 0);
        QCOMPARE(doubled, 0);
        QCOMPARE(lost, 0);
        QVERIFY(applied > 0 && refused > 0);
    }
};

QTEST_APPLESS_MAIN(TestManyUsers)
#include "test_many_users.moc"
