#pragma once

#include <string>
#include <vector>

class TLoadDataSet;

// The company that the printed sheets name: its legal settings on the server once they are filled in (see
// shared_by_the_office), before that the connection settings' `societe_nom` and `societe_adresse` (its lines
// separated by "\n"), and without them, the sample company's.
struct CompanySettings {
    std::string nom = "Confort Rhône Maintenance";
    std::vector<std::string> adresse = {"24 rue Servient", "69003 Lyon", "Tél. 04 78 60 12 34"};

    static CompanySettings load(const std::string& path);
    // From the connection settings' file.
    static CompanySettings load();
    // The legal settings' row (sp_societe_lire) when its name is filled in, `otherwise` until then.
    static CompanySettings shared_by_the_office(TLoadDataSet& societe, CompanySettings otherwise);
};
