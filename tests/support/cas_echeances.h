/*
 * Holds the shared table of due-date cases, each with a contract start, an optional end, a period
 * in months, the last visit, a today and the expected due date and lateness.
 */
#pragma once

// Due dates of the periodic maintenance visit, for the rule on the workstation and the one on the server:
// both must give these. Dates yyyy-MM-dd; empty: none.
struct TCasEcheance {
    const char* nom;
    const char* debut;
    const char* fin;
    int periode; // 0: the contract has no periodic visit
    // Empty when the contract was never visited, in which case the due date counts from debut.
    const char* derniere;
    const char* aujourdhui;
    const char* echeance;
    // True only when the due date is before aujourdhui: "due today: not late yet" has both on
    // 2026-12-14.
    bool en_retard;
};

// Month arithmetic clamps to the month's last day, so 2025-01-31 plus one month gives 2025-02-28.
// The due date is empty once it falls after fin: 2026-02-01 plus twelve months is 2027-02-01, past
// the end 2027-01-10. Starting 2013-02-03 with no visit gives 2014-02-03, long past, hence late.
inline constexpr TCasEcheance cas_echeances[] = {
    {"never visited: from the start", "2025-03-10", "", 12, "", "2026-01-05", "2026-03-10", false},
    {"never visited, long ago", "2013-02-03", "", 12, "", "2026-12-14", "2014-02-03", true},
    {"from the last visit", "2013-02-03", "", 12, "2026-01-20", "2026-12-14", "2027-01-20", false},
    {"period changed to six months", "2013-02-03", "", 6, "2026-01-20", "2026-12-14", "2026-07-20", true},
    {"no periodic visit", "2013-02-03", "", 0, "2026-01-20", "2026-12-14", "", false},
    {"contract ended", "2013-02-03", "2026-06-30", 12, "2025-01-20", "2026-12-14", "", false},
    {"contract ends today: still owed", "2013-02-03", "2026-12-14", 12, "2025-01-20", "2026-12-14",
     "2026-01-20", true},
    {"contract ends before the visit falls due", "2013-02-03", "2027-01-10", 12, "2026-02-01", "2026-12-14",
     "", false},
    {"visit due before the end", "2013-02-03", "2027-12-31", 12, "2026-02-01", "2026-12-14", "2027-02-01",
     false},
    {"29 February, a year on", "2020-01-01", "", 12, "2024-02-29", "2024-03-01", "2025-02-28", false},
    {"29 February, four years on", "2020-01-01", "", 48, "2024-02-29", "2024-03-01", "2028-02-29", false},
    {"31 January, a month on (leap year)", "2020-01-01", "", 1, "2024-01-31", "2024-02-01", "2024-02-29",
     false},
    {"31 January, a month on", "2020-01-01", "", 1, "2025-01-31", "2025-02-01", "2025-02-28", false},
    {"31 August, six months on", "2020-01-01", "", 6, "2026-08-31", "2026-09-01", "2027-02-28", false},
    {"due today: not late yet", "2020-01-01", "", 12, "2025-12-14", "2026-12-14", "2026-12-14", false},
    {"late by one day", "2020-01-01", "", 12, "2025-12-13", "2026-12-14", "2026-12-13", true},
};
