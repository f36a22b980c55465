#pragma once

#include <string>

// Makes `database` on the test server hold `interventions` interventions (scripts/gen-bigdata), unless it
// already does: a benchmark run against a server of one's own keeps its data from one run to the next.
// Ends the program with a message when the generation fails.
void ensure_interventions(const std::string& database, int interventions);
