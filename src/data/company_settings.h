#pragma once

#include <string>
#include <vector>

// The company that the printed sheets name, read with the connection settings (see read_settings):
// `societe_nom` and `societe_adresse` (its lines separated by "\n"). Without them, the sample company's.
struct CompanySettings {
    std::string nom = "Confort Rhône Maintenance";
    std::vector<std::string> adresse = {"24 rue Servient", "69003 Lyon", "Tél. 04 78 60 12 34"};

    static CompanySettings load(const std::string& path);
    // From the connection settings' file.
    static CompanySettings load();
};
