/*
 * Feeds every text from inputs() into every typed field of the search and entry forms, through the
 * real widgets, and classifies each result. search_criteria compares the rows a search lists with
 * what an equivalent SQL query finds; that query carries the text as a hex literal, so the tried
 * text never becomes SQL itself. record_numbers, type_memo and quantity each spoil one field of an
 * otherwise valid new intervention. The entry must then either be stored byte for byte or be
 * refused with a known French message and nothing written. Every case is tallied in summary, and
 * at the end a fingerprint of all the tables must equal the one taken at start.
 */
#include "admin_connection.h"
#include "controls.h"
#include "detail_interventions.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"
#include "select_contrat.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <optional>

// Hostile or odd text typed into every field a user can type into, through the real widgets: each input is
// either stored and read back unchanged, found exactly as the database finds that literal text, or refused
// with a French message; nothing is half-written and no statement changes meaning.

namespace {

// The texts tried in every field.
struct Input {
    // Appears in the data tag of each row that add_rows builds.
    const char* name;
    QString text;
};

const std::vector<Input>& inputs() {
    // Built once, on the first call. "Ab9é" is four UTF-16 units, so 2500 repetitions give exactly
    // 10000.
    static const std::vector<Input> all = [] {
        QString long_text;
        while (long_text.size() < 10000)
            long_text += "Ab9é";
        return std::vector<Input>{
            {"empty", ""},
            {"blanks", "    "},
            {"10000 characters", long_text},
            {"apostrophe", "'"},
            {"quotes", "O'Brien \"dit\" ''"},
            {"backticks", "`intervention`"},
            {"backslashes", "C:\\dossier\\n\\"},
            {"semicolons", "a;b;;"},
            {"sql drop", "1'; DROP TABLE intervention; --"},
            {"sql always true", "' OR '1'='1"},
            {"sql union", "x\" UNION SELECT * FROM client -- "},
            {"sql comment", "CT0001'/*"},
            {"like wildcards", "%_%"},
            {"control characters inside",
             QString("A\tB") + QChar(0x01) + "C" + QChar(0x1b) + "[0m" + QChar(0x7f)},
            {"control characters around", QChar(0x02) + QString("CT0001") + QChar(0x03)},
            {"nul character", QString("A") + QChar(0) + "B"},
            {"accented", "Hélène Çàéèêëîïôùûüÿ œ Æ"},
            {"apostrophe and accent", "l'hôte"},
            {"french typography", QString("Fuite") + QChar(0xA0) + ": urgent" + QChar(0x202F) + "!"},
            {"emoji", "🔧🚿💧😀"},
            {"mathematical letters", "𝔘𝔫𝔦𝔠𝔬𝔡𝔢"},
            {"right-to-left", "مرحبا بالعالم שלום"},
            {"right-to-left override", QChar(0x202E) + QString("1001") + QChar(0x202C)},
            {"empty-argument marker", QString(10, QChar(0xFF))},
        };
    }();
    return all;
}

// The outcomes counted per field for the summary.
struct Outcomes {
    // tried always equals the sum of the other four, because tally increments exactly one of them
    // on each call.
    int tried = 0;
    int stored = 0;
    int refused = 0;
    int nothing_found = 0;
    int found = 0;
};
// Keyed by field name, so the final report prints the fields in QString order.
std::map<QString, Outcomes> summary;

// The messages this application refuses an entry with; anything else shown is a fault (an English server
// message, an unexpected error).
const QStringList french_refusals{
    "Veuillez saisir un numéro d'intervention !",
    "Veuillez saisir un numéro de contrat !",
    "Veuillez renseigner un des champs concernant le client !",
    "Veuillez renseigner un des champs concernant l'intervenant !",
    "Le texte saisi dépasse 255 caractères",
    "Le numéro d'intervention est obligatoire.",
    "Le numéro d'intervention dépasse 20 caractères.",
    "Le numéro d'intervention ne peut pas contenir de caractère de contrôle.",
    "Numéro d'intervention invalide.",
    "Le numéro d'intervention existe déjà.",
    "Contrat inconnu : « ",
    "Conseiller inconnu : « ",
    "L'objet de l'intervention dépasse 255 caractères.",
    "La quantité « ",
};
// Shown after every "Valider" whose field is empty: reminders, not refusals.
const QStringList reminders{"Veuilez saisir un numéro d'intervention !",
                            "Veuilez saisir un numéro de contrat !",
                            "Veuilez saisir un numéro de conseiller !"};

// Returns everything the recorder has shown except reminder texts. Reminders are matched by exact
// equality, while verify_french matches refusals by their beginning.
QStringList refusals() {
    QStringList found;
    for (const auto& text : recorder().shown)
        if (!reminders.contains(text)) found << text;
    return found;
}

// Matching by prefix lets a refusal that quotes the input, such as one starting "Contrat inconnu :
// « ", count as known.
void verify_french(const QStringList& messages) {
    for (const auto& message : messages) {
        const bool known = std::any_of(french_refusals.begin(), french_refusals.end(),
                                       [&](const QString& prefix) { return message.startsWith(prefix); });
        QVERIFY2(known, qPrintable("not a French refusal: " + message.left(200)));
        // A refusal quotes at most a short piece of what was typed.
        QVERIFY2(message.size() <= 300, qPrintable("a message of " + QString::number(message.size()) +
                                                   " characters: " + message.left(100)));
    }
}

// The criterion a search makes of a text: blanks and control characters around it removed, nothing when
// nothing is left or when the text is the documented "no criterion" marker.
std::optional<QString> criterion(const QString& text) {
    // Strips from both ends every character with a code of 32 or less, which includes space, tab
    // and NUL but not U+00A0 or DEL. For example, "\x02CT0001\x03" gives "CT0001", and "    "
    // gives no criterion at all.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    const QString kept = text.mid(first, last - first);
    if (kept.isEmpty() || kept == QString(10, QChar(0xFF))) return std::nullopt;
    return kept;
}

// Counts code points rather than UTF-16 units: "🔧🚿💧😀" has a size of 8 but is 4 characters. Limits
// are compared against this count.
qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

// An SQL literal of the text's exact bytes: nothing of the text itself reaches the statement.
std::string literal(const QString& text, const char* collation) {
    // Example: "é" becomes CONVERT(X'C3A9' USING utf8mb4). Empty text gets a plain empty literal
    // instead of a hex one. The collation lets callers choose between an exact binary comparison
    // and the case-insensitive unicode one.
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::string("_utf8mb4'' COLLATE ") + collation;
    return "CONVERT(X'" + bytes.toHex().toStdString() + "' USING utf8mb4) COLLATE " + collation;
}

// "Contains", the text taken literally.
std::string contains_pattern(const QString& text) {
    // '!' serves as the escape character, so it is escaped along with the LIKE wildcards. For
    // example, "%_%" becomes "!%!_!%", which with ESCAPE '!' matches those three literal
    // characters anywhere in the value.
    QString escaped;
    for (QChar c : text) {
        if (c == '!' || c == '%' || c == '_') escaped += '!';
        escaped += c;
    }
    return "CONCAT('%', " + literal(escaped, "utf8mb4_unicode_ci") + ", '%')";
}

// Types into a field as a user does: focus in, the text, focus out (which runs the field's exit handler).
void type_into(QWidget* field, const QString& text) {
    // Any field that is not a QLineEdit is handled as a QPlainTextEdit. Moving the focus to the
    // start-hour field is what makes the typed field lose it.
    enter(field);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(field)->setPlainText(text);
    enter(fd()->edt_hdeb);
}

int invoice_lines_in_form() {
    // The form may not have a line set yet, and that case counts as zero lines.
    const auto& lines = f_facture_list->flux();
    return lines ? lines->Count() : 0;
}

// Reads the first column of every row from the top. The result is sorted, as expected_numbers
// sorts its own, so the order the list uses does not matter.
QStringList numbers_of(TLoadDataSet& dataset) {
    QStringList numbers;
    dataset.Top();
    while (auto row = dataset.Read())
        numbers << QString::fromStdString(row->ObtenirValeur(0));
    numbers.sort();
    return numbers;
}

const char* const search_fields[] = {"edt_num",      "edt_contrat",   "edt_numinter",
                                     "edt_nominter", "edt_numclient", "edt_nomclient"};

// "edt_numinter" and "edt_nominter" both end with "inter" and belong to the advisor panel. The two
// client fields fall through to the client panel.
QString section_of(const QString& field) {
    if (field == "edt_num") return "pnl_num";
    if (field == "edt_contrat") return "pnl_contrat";
    if (field.endsWith("inter")) return "pnl_intervenant";
    return "pnl_client";
}

// The message expected when a search runs with the field left empty, using the same
// field-to-section mapping as section_of.
QString empty_field_message(const QString& field) {
    if (field == "edt_num") return "Veuillez saisir un numéro d'intervention !";
    if (field == "edt_contrat") return "Veuillez saisir un numéro de contrat !";
    if (field.endsWith("inter")) return "Veuillez renseigner un des champs concernant l'intervenant !";
    return "Veuillez renseigner un des champs concernant le client !";
}

// The longest text that a search or a look-up takes.
const int longest_criterion = 255;

// Prefix of every number this test creates, for example T-BAD-1 and T-BAD-2.
const std::string mine = "T-BAD-";

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

    std::string tables_before;
    // Counts up across the whole run, so no two rows ever reuse a number; the first one is 1.
    int serial = 0;

    std::string scalar(const std::string& statement) { return admin().scalar(statement); }
    int count(const char* table) { return std::stoi(scalar(std::string("SELECT COUNT(*) FROM ") + table)); }

    // Every base table's content and every routine, to tell that nothing typed changed either.
    std::string tables_state() {
        // For each table, records the row count and the XOR of the CRC32 of all its columns joined
        // by '|'. Any added, removed or changed row alters the result, and XOR makes it
        // independent of row order. IFNULL turns an empty table into 0, and the routine count
        // catches routines created or dropped.
        std::string state;
        for (const char* table : {"client", "installateur", "conseiller", "site", "contrat", "contrat_resume",
                                  "prestation", "intervention", "ligne_facture"})
            state += std::string(table) + ":" +
                     scalar(std::string("SELECT CONCAT(COUNT(*), '/', IFNULL(BIT_XOR(CRC32(CONCAT_WS('|', ") +
                            columns(table) + "))), 0)) FROM " + table) +
                     " ";
        return state + "routines:" +
               scalar("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()");
    }
    // Returns the table's column names, back-quoted, in ordinal order and joined by commas, ready
    // to go inside CONCAT_WS.
    std::string columns(const char* table) {
        return scalar("SELECT GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION) FROM "
                      "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" +
                      std::string(table) + "'");
    }

    // What the database lists for the criterion typed into a search field: the intervention numbers.
    QStringList expected_numbers(const QString& field, const std::optional<QString>& typed) {
        // Mirrors the search. With no criterion, edt_num lists nothing while every other field
        // lists everything. Numbers compare exactly under the binary collation, and names use a
        // case-insensitive "contains". The advisor text is first name, last name, first name, so
        // "prénom nom" and "nom prénom" are both found.
        std::string where;
        if (!typed)
            where = field == "edt_num" ? "FALSE" : "TRUE";
        else if (field == "edt_num")
            where = "i.num_interv = " + literal(*typed, "utf8mb4_bin");
        else if (field == "edt_contrat")
            where = "i.num_contrat = " + literal(*typed, "utf8mb4_bin");
        else if (field == "edt_numinter")
            where = "i.num_cons = " + literal(*typed, "utf8mb4_bin");
        else if (field == "edt_numclient")
            where = "c.num_cl = " + literal(*typed, "utf8mb4_bin");
        else if (field == "edt_nominter")
            where = "CONCAT_WS(' ', co.prenom_cons, co.nom_cons, co.prenom_cons) LIKE " +
                    contains_pattern(*typed) + " ESCAPE '!'";
        else
            where = "cl.nom_cl LIKE " + contains_pattern(*typed) + " ESCAPE '!'";
        // Relies on the raised group_concat_max_len from initTestCase, since a long list would
        // otherwise come back cut short.
        const auto found = QString::fromStdString(
            scalar("SELECT GROUP_CONCAT(i.num_interv SEPARATOR '\\n') FROM intervention i "
                   "JOIN contrat c ON c.num_contrat = i.num_contrat JOIN client cl ON cl.num_cl = c.num_cl "
                   "JOIN conseiller co ON co.num_cons = i.num_cons WHERE " +
                   where));
        // An empty result gives an empty list rather than a list holding one empty string.
        QStringList numbers = found.isEmpty() ? QStringList() : found.split('\n');
        numbers.sort();
        return numbers;
    }

    // The stored bytes of one column of an intervention, in hexadecimal; empty when there is no such row.
    QString stored_hex(const QString& num, const char* column) {
        return QString::fromStdString(
            scalar(std::string("SELECT HEX(") + column +
                   ") FROM intervention WHERE num_interv = " + literal(num, "utf8mb4_bin")));
    }

    void remove_intervention(const QString& num) {
        // Lines go first, so at no point does a line refer to an intervention that is already
        // gone.
        const std::string where = " WHERE num_interv = " + literal(num, "utf8mb4_bin");
        admin().run("DELETE FROM ligne_facture" + where);
        admin().run("DELETE FROM intervention" + where);
    }

    QString fresh_number() { return QString::fromStdString(mine) + QString::number(++serial); }

    // A new intervention, correct in every field, with one invoice line: the field under test then spoils it.
    void open_correct_entry(const QString& num) {
        // Every other field is valid here: contract CT0001 and advisor CONS03 must exist on the
        // server. The two checks at the end ensure any later refusal comes only from the field
        // under test.
        open_intervention("add");
        type_into(fd()->edt_numident, num);
        type_into(fd()->edt_numcontratsite, "CT0001");
        type_into(fd()->edt_numconseiller, "CONS03");
        fd()->edt_hdeb->setTime(QTime(8, 0));
        fd()->edt_hfin->setTime(QTime(9, 0));
        add_service("DEP01", "1");
        QCOMPARE(invoice_lines_in_form(), 1);
        QVERIFY(recorder().shown.isEmpty());
    }

    void valider() {
        // Clicks as a user would, then processes events so the handling has finished before the
        // checks run.
        QTest::mouseClick(fd()->btn_valider, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // After a refused "Valider": the form still open, nothing written, a French reason given.
    void verify_refused_entry(int interventions, int lines) {
        // The counts must be unchanged. A dialog, if one appears, must be the only one and carry
        // this title, and at least one error label must give a reason from the fixed list. Without
        // a dialog, a message is required instead. Either way, every message must be a French
        // refusal.
        QVERIFY(fd()->isVisible());
        QCOMPARE(count("intervention"), interventions);
        QCOMPARE(count("ligne_facture"), lines);
        QStringList reasons = refusals();
        if (!recorder().dialogs.empty()) {
            QCOMPARE(recorder().dialogs.size(), std::size_t(1));
            QCOMPARE(recorder().dialogs[0].title, QString("Erreur enregistrement Intervention"));
            QStringList labels;
            for (auto* label : {fd()->lbl_numident_erreur, fd()->lbl_numcontratsite_erreur,
                                fd()->lbl_numconseiller_erreur, fd()->lbl_facture_erreur})
                if (!label->text().isEmpty()) labels << label->text();
            QVERIFY2(!labels.isEmpty(), "refused without saying why");
            static const QStringList label_texts{"Le numéro doit être rempli.",
                                                 "Le numéro existe déjà",
                                                 "Le numéro contrat doit être rempli.",
                                                 "numéro de contrat inexistant.",
                                                 "Le numéro conseiller doit être rempli.",
                                                 "Aucun conseiller ne porte ce numéro."};
            for (const auto& text : labels)
                QVERIFY2(label_texts.contains(text), qPrintable(text));
        } else {
            QVERIFY2(!reasons.isEmpty(), "refused without a message");
        }
        verify_french(reasons);
    }

    // After a successful "Valider": the form closed, exactly one intervention and its one line written, and
    // the intervention listed under its number.
    void verify_saved(const QString& num, int interventions, int lines) {
        QVERIFY2(refusals().isEmpty(), qPrintable(refusals().join("; ").left(300)));
        QVERIFY(recorder().dialogs.empty());
        QVERIFY(!fd()->isVisible());
        QCOMPARE(count("intervention"), interventions + 1);
        QCOMPARE(count("ligne_facture"), lines + 1);
        auto record = modele.intervention_num(num.toStdString());
        QVERIFY2(record->Read(), "the saved intervention cannot be opened by its number");
        QCOMPARE(QString::fromStdString(record->Get("num_interv")), num);
        const auto& list = f_list_interventions->flux();
        // Moving to the last row checks that the list now ends with the new intervention.
        list->Position(list->Count());
        QCOMPARE(QString::fromStdString(list->Read()->ObtenirValeur(0)), num);
    }

    void tally(const QString& field, bool stored, bool refused, int found) {
        auto& outcomes = summary[field];
        ++outcomes.tried;
        // A refusal takes precedence over the other outcomes; a search that succeeds is counted by
        // how many rows it found.
        if (refused)
            ++outcomes.refused;
        else if (stored)
            ++outcomes.stored;
        else if (found == 0)
            ++outcomes.nothing_found;
        else
            ++outcomes.found;
    }

    // Builds one row per field and input, tagged for example "edt_num: apostrophe". With 24
    // inputs, the six search fields give 144 rows.
    static void add_rows(const QStringList& fields) {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        for (const auto& field : fields)
            for (const auto& input : inputs())
                QTest::addRow("%s: %s", qPrintable(field), input.name) << field << input.text;
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        start_application();
        // Needed by expected_numbers and tables_state, whose GROUP_CONCAT results can be long.
        admin().run("SET SESSION group_concat_max_len = 16777216");
        remove_interventions(mine);
        // Taken after leftovers are removed and before anything is typed, as the reference for the
        // final comparison.
        tables_before = tables_state();
    }

    void cleanupTestCase() {
        if (!test_server_running()) return;
        remove_interventions(mine);
        for (const auto& [field, o] : summary)
            qInfo("%-20s %3d inputs: %3d stored, %3d refused, %3d found nothing, %3d found rows",
                  qPrintable(field), o.tried, o.stored, o.refused, o.nothing_found, o.found);
        // Whatever was typed, every table and routine is as it was.
        QCOMPARE(tables_state(), tables_before);
    }

    void init() { back_to_interventions(); }

    void search_criteria_data() {
        QStringList fields;
        for (const char* field : search_fields)
            fields << field;
        add_rows(fields);
    }
    void search_criteria() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        const int interventions = count("intervention");
        const QString section = section_of(field);
        QTest::mouseClick(f_select_contrat->findChild<TPanel*>(section + "_btn"), Qt::LeftButton);
        // Clears every field of the section so that text left by an earlier row does not join the
        // criterion.
        for (auto* edit : f_select_contrat->findChild<TPanel*>(section + "_edit")->findChildren<QLineEdit*>())
            edit->clear();
        f_select_contrat->findChild<QLineEdit*>(field)->setText(text);
        // A list of its own, so that a search that shows nothing new is seen.
        auto before = std::make_shared<TLoadDataSet>();
        f_list_interventions->affi_data(before);
        QTest::mouseClick(f_select_contrat->btn_rechercher, Qt::LeftButton);
        wait_until_loaded();

        const auto typed = criterion(text);
        // Only truly empty text draws the empty-field message. "    " goes to the last branch
        // instead: no message, and expected_numbers with no criterion gives an empty list for
        // edt_num and every intervention for the other fields.
        if (text.isEmpty()) {
            QCOMPARE(recorder().shown, QStringList{empty_field_message(field)});
        } else if (typed && characters(*typed) > longest_criterion) {
            QCOMPARE(recorder().shown.size(), 1);
            verify_french(recorder().shown);
        } else {
            QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ").left(300)));
            // A new list object shows the search actually ran.
            QVERIFY(f_list_interventions->flux() != before);
            QCOMPARE(numbers_of(*f_list_interventions->flux()), expected_numbers(field, typed));
        }
        const bool refused = !recorder().shown.isEmpty();
        if (refused) {
            // The list keeps what it showed; the criteria stay editable.
            QCOMPARE(f_list_interventions->flux(), before);
            QVERIFY(f_select_contrat->btn_rechercher->isVisible());
        }
        QCOMPARE(count("intervention"), interventions);
        tally(field, false, refused, refused ? 0 : f_list_interventions->flux()->Count());
    }

    void record_numbers_data() { add_rows({"edt_numident", "edt_numcontratsite", "edt_numconseiller"}); }
    void record_numbers() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        // A fresh number keeps this row's entry apart from every earlier one.
        const QString num = fresh_number();
        open_correct_entry(num);
        const int interventions = count("intervention"), lines = count("ligne_facture");
        auto* edit = fd()->findChild<QLineEdit*>(field);
        type_into(edit, text);
        // Leaving a number field takes the blanks around it away.
        QCOMPARE(edit->text(), text.trimmed());
        valider();

        const bool stored = !fd()->isVisible();
        if (stored) {
            // Only an intervention number can be new; a contract or an advisor must exist.
            QCOMPARE(field, QString("edt_numident"));
            const QString saved = text.trimmed();
            verify_saved(saved, interventions, lines);
            // The stored bytes must be the UTF-8 of the trimmed text, for example "l'hôte" kept
            // with its accent unchanged.
            QCOMPARE(stored_hex(saved, "num_interv"), QString(saved.toUtf8().toHex().toUpper()));
            // Removed so the tables return to their earlier state for the final comparison.
            remove_intervention(saved);
        } else {
            verify_refused_entry(interventions, lines);
            // Nothing may exist under the valid number that open_correct_entry typed.
            QCOMPARE(stored_hex(num, "num_interv"), QString());
            if (text.trimmed().isEmpty()) {
                // A blank field must be reported on that field's own label.
                QLabel* label = field == "edt_numident"         ? fd()->lbl_numident_erreur
                                : field == "edt_numcontratsite" ? fd()->lbl_numcontratsite_erreur
                                                                : fd()->lbl_numconseiller_erreur;
                QVERIFY(label->text().endsWith("doit être rempli."));
            }
            fd()->btn_annuler->click();
        }
        tally(field, stored, !stored, 0);
    }

    void type_memo_data() { add_rows({"mmo_type"}); }
    void type_memo() {
        QFETCH(QString, text);
        const QString num = fresh_number();
        open_correct_entry(num);
        const int interventions = count("intervention"), lines = count("ligne_facture");
        type_into(fd()->mmo_type, text);
        valider();

        const bool stored = !fd()->isVisible();
        if (stored) {
            verify_saved(num, interventions, lines);
            // Byte for byte, as the server holds it and as the application reads it back.
            QCOMPARE(stored_hex(num, "objet"), QString(text.toUtf8().toHex().toUpper()));
            auto record = modele.intervention_num(num.toStdString());
            QVERIFY(record->Read());
            QCOMPARE(QByteArray::fromStdString(record->Get("objet")), text.toUtf8());
        } else {
            // The only refusal accepted is for an over-long text, such as the "10000 characters"
            // input.
            QVERIFY2(characters(text) > 255, "a type that fits its column is refused");
            verify_refused_entry(interventions, lines);
            fd()->btn_annuler->click();
        }
        tally("mmo_type", stored, !stored, 0);
    }

    void quantity_data() { add_rows({"mskedt_prest_qte"}); }
    void quantity() {
        QFETCH(QString, text);
        const QString num = fresh_number();
        open_correct_entry(num);
        const int interventions = count("intervention"), lines = count("ligne_facture");
        f_facture_list->btn_line_add->click();
        QVERIFY(f_facture_ajout->isVisible());
        f_facture_ajout->mskedt_prest_qte->setText(text);
        // Cleared just before the pick so that any message comes from the quantity alone.
        recorder().clear();
        pick(f_facture_ajout->cbo_prest_code, "DEP02");
        f_facture_ajout->btn_prest_valider->click();
        activate();

        // A second line in the form means the quantity was taken.
        const bool taken = invoice_lines_in_form() == 2;
        if (taken) {
            QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ").left(300)));
            valider();
            QVERIFY(!fd()->isVisible());
            QCOMPARE(count("intervention"), interventions + 1);
            QCOMPARE(count("ligne_facture"), lines + 2);
            // Only no quantity at all stands for one.
            QVERIFY(text.trimmed().isEmpty());
            QCOMPARE(
                scalar("SELECT GROUP_CONCAT(CONCAT(code_prest, ' ', qte) ORDER BY id) FROM ligne_facture "
                       "WHERE num_interv = " +
                       literal(num, "utf8mb4_bin")),
                std::string("DEP01 1.00,DEP02 1.00"));
        } else {
            // A refused quantity leaves one line and exactly one French message.
            QCOMPARE(invoice_lines_in_form(), 1);
            QCOMPARE(recorder().shown.size(), 1);
            verify_french(recorder().shown);
            // The entry stays open for a better quantity.
            QVERIFY(f_facture_ajout->isVisible());
            fd()->btn_annuler->click();
            QCOMPARE(count("intervention"), interventions);
            QCOMPARE(count("ligne_facture"), lines);
        }
        // Quantity rows never reach the "found" buckets: each one is either taken or refused.
        tally("mskedt_prest_qte", taken, !taken, 0);
    }
};

GESTINTERV_GUI_TEST_MAIN(TestBadInput)
#include "test_bad_input.moc"
