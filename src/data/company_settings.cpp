/*
 * Builds the company that printed sheets name, from one of two sources: the settings file's
 * `societe_nom` and `societe_adresse` entries, or the first row of the legal settings' dataset.
 * Entries missing from the file keep the struct's defaults, and a row without a name gives back
 * `otherwise` untouched.
 */
#include "company_settings.h"

#include "connection_settings.h"
#include "load_dataset.h"
#include "settings_file.h"

namespace {

// Splits on the two characters backslash and n as written in the file, not on a real newline:
// "a\nb" gives "a" and "b", an empty value gives one empty line, and a trailing "\n" gives a
// trailing empty line.
std::vector<std::string> address_lines(const std::string& value) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = value.find("\\n", start);
        lines.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

} // namespace

CompanySettings CompanySettings::load(const std::string& path) {
    CompanySettings settings;
    const auto read = read_settings(system_settings_path, path);
    if (const Setting* nom = read.find("societe_nom")) settings.nom = nom->value;
    if (const Setting* adresse = read.find("societe_adresse"))
        settings.adresse = address_lines(adresse->value);
    return settings;
}

CompanySettings CompanySettings::load() {
    return load(ConnectionSettings::config_path());
}

CompanySettings CompanySettings::shared_by_the_office(TLoadDataSet& societe, CompanySettings otherwise) {
    // Top rewinds so that the first row is read whatever the dataset's position; no row, or an
    // empty name, keeps `otherwise`.
    societe.Top();
    const TRow row = societe.Read();
    if (!row || row->ObtenirValeur("raison_sociale").empty()) return otherwise;
    CompanySettings settings;
    settings.nom = row->ObtenirValeur("raison_sociale");
    // The address always has at least two lines, the second "cp ville" even when both are empty (a
    // lone space); the phone line is added only when filled in.
    settings.adresse = {row->ObtenirValeur("adresse"),
                        row->ObtenirValeur("cp") + " " + row->ObtenirValeur("ville")};
    if (const std::string tel = row->ObtenirValeur("tel"); !tel.empty())
        settings.adresse.push_back("Tél. " + tel);
    return settings;
}
