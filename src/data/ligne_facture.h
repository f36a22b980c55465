#pragma once

#include <string_view>

// The column names of an invoice line, as sp_intervention_facture returns them and as the invoice grid
// shows them, in this order; a line added on the screen carries the same keys, so that it reads like the
// same line once saved and read back.
namespace ligne_facture {
inline constexpr std::string_view code = "code";
inline constexpr std::string_view designation = "désignation";
inline constexpr std::string_view tarif = "tarif";
inline constexpr std::string_view qte = "qté";
inline constexpr std::string_view type = "type";       // the unit of the service: h, u, forfait, km
inline constexpr std::string_view montant = "montant"; // before tax
inline constexpr std::string_view tva = "tva";         // the line's VAT rate, a percentage
// Not shown: the number of a line already invoiced, which keeps its price when the invoice is written back.
inline constexpr std::string_view ligne = "ligne";
} // namespace ligne_facture

// The column names of the service catalogue, as sp_prestation_tous returns it.
namespace catalogue {
inline constexpr std::string_view code = "code";
inline constexpr std::string_view libelle = "type"; // the service's label
inline constexpr std::string_view tarif = "tarif";
inline constexpr std::string_view unite = "unité";
inline constexpr std::string_view tva = "tva"; // today's rate of the service, a percentage
} // namespace catalogue
