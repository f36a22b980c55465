#include "company_settings.h"

#include "connection_settings.h"

#include <fstream>

namespace {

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
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "societe_nom")
            settings.nom = value;
        else if (key == "societe_adresse")
            settings.adresse = address_lines(value);
    }
    return settings;
}

CompanySettings CompanySettings::load() {
    return load(ConnectionSettings::config_path());
}
