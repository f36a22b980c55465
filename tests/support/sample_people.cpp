/*
 * Reads the sample accounts once from db/comptes_exemple.txt in the source tree, with one name,
 * role and password per line separated by whitespace. Tests can look up an account by role, and
 * roles() lists the four roles in a fixed order.
 */
#include "sample_people.h"

#include <QtGlobal>
#include <fstream>
#include <sstream>

const std::vector<SamplePerson>& sample_people() {
    static const std::vector<SamplePerson> people = [] {
        std::vector<SamplePerson> read;
        std::ifstream file(GESTINTERV_SOURCE_DIR "/db/comptes_exemple.txt");
        // An unreadable file aborts the whole test program rather than yielding an empty list.
        if (!file) qFatal("db/comptes_exemple.txt cannot be read");
        for (std::string line; std::getline(file, line);) {
            // Blank lines and lines opening with '#' are skipped.
            if (line.empty() || line.starts_with('#')) continue;
            std::istringstream fields(line);
            SamplePerson person;
            // Fields split on whitespace, so each of the three must be a single word. A short line
            // leaves the missing fields empty.
            fields >> person.name >> person.role >> person.password;
            read.push_back(person);
        }
        return read;
    }();
    return people;
}

const SamplePerson& sample_person(const std::string& role) {
    // When several accounts share a role, the first in the file wins.
    for (const SamplePerson& person : sample_people())
        if (person.role == role) return person;
    qFatal("no sample person has the role %s", role.c_str());
}

const std::vector<std::string>& roles() {
    static const std::vector<std::string> all{"saisie", "facturation", "responsable", "administrateur"};
    return all;
}
