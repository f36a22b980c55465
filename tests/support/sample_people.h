#pragma once

#include <string>
#include <vector>

// A person of the sample company (db/comptes_exemple.txt): an account of the test server with its role.
struct SamplePerson {
    std::string name;
    std::string role;
    std::string password;
};

const std::vector<SamplePerson>& sample_people();
// The sample company's person of `role`; fails the program when there is none.
const SamplePerson& sample_person(const std::string& role);
// The roles, from least to most: each may do all that the ones before may.
const std::vector<std::string>& roles();
