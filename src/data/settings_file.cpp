/*
 * Turns settings text into a map keyed by lower-case name, keeping each value with its origin for
 * later messages. Faulty lines become warnings and reading continues. A file that exists but
 * cannot be read becomes the one failure message. read_settings applies the system file (with
 * passwords refused), then the user's file, then the non-empty environment variables. Each source
 * overwrites earlier values through the same map.
 */
#include "settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Only spaces and tabs are removed, and an all-blank text gives an empty view. For example, "  a b
// \t" gives "a b".
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Each byte goes through unsigned char because tolower must not be given a negative value.
std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string line_origin(const std::string& path, int line) {
    return "le fichier " + path + ", ligne " + std::to_string(line);
}

// Why a file that exists cannot be read, in the user's words.
std::string unreadable_reason(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "vous n'avez pas le droit de le lire";
    case EISDIR:
        return "c'est un dossier";
    default:
        return "erreur système n° " + std::to_string(error);
    }
}

} // namespace

SettingsReader::SettingsReader(std::vector<std::string> known) : known_(std::move(known)) {}

void SettingsReader::read_text(std::string_view text, const std::string& path, bool may_hold_password) {
    // A leading UTF-8 byte order mark is skipped.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The line and its newline are removed. A last line without a newline takes the rest of
        // the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so the numbers in messages match the file's own
        // line numbers.
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;
        const auto where = line_origin(path, number);
        // Both a line without = and a line with nothing before = give an empty name, and either
        // one is warned about.
        const auto eq = line.find('=');
        const std::string name =
            eq == std::string_view::npos ? std::string() : lower(trimmed(line.substr(0, eq)));
        if (name.empty()) {
            warnings_.push_back("Dans " + where +
                                " : la ligne n'est pas de la forme « nom = valeur » ; elle est "
                                "ignorée.");
            continue;
        }
        if (std::find(known_.begin(), known_.end(), name) == known_.end()) {
            warnings_.push_back("Dans " + where + " : paramètre « " + name + " » inconnu ; il est ignoré.");
            continue;
        }
        if (name == "password" && !may_hold_password) {
            warnings_.push_back(
                "Dans " + where +
                " : ce fichier, que tout le monde peut lire, ne doit pas contenir de mot de passe ; "
                "il est ignoré. Mettez le mot de passe dans votre propre fichier de paramètres.");
            continue;
        }
        // The value is whatever follows the first =, trimmed. A name that appears again replaces
        // the earlier entry along with its origin.
        settings_[name] = {std::string(trimmed(line.substr(eq + 1))), where};
    }
}

void SettingsReader::read_file(const std::string& path, bool may_hold_password) {
    const auto unreadable = [&](int error) {
        // Only the first unreadable file is reported.
        if (failure_.empty())
            failure_ = "Le fichier de paramètres " + path +
                       " ne peut pas être lu : " + unreadable_reason(error) + ".";
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A missing file, or a path through something that is not a folder, counts as absent and
        // is passed over silently.
        if (errno != ENOENT && errno != ENOTDIR) unreadable(errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) return unreadable(EISDIR);
    std::ifstream file(path, std::ios::binary);
    if (!file) return unreadable(errno);
    std::ostringstream text;
    text << file.rdbuf();
    // The file is read whole in binary mode, so carriage returns reach read_text, which removes
    // them.
    read_text(text.str(), path, may_hold_password);
}

void SettingsReader::set(const std::string& name, std::string value, std::string origin) {
    settings_[name] = {std::move(value), std::move(origin)};
}

const Setting* SettingsReader::find(const std::string& name) const {
    const auto found = settings_.find(name);
    return found == settings_.end() ? nullptr : &found->second;
}

SettingsReader read_settings(const std::string& system_path, const std::string& user_path) {
    SettingsReader reader({"host", "port", "database", "user", "password", "protocol", "library", "tls",
                           "tls_ca", "timeout", "societe_nom", "societe_adresse"});
    // The system-wide file may not hold a password.
    reader.read_file(system_path, false);
    reader.read_file(user_path);
    for (auto [variable, name] : {std::pair{"GESTINTERV_DB_HOST", "host"},
                                  {"GESTINTERV_DB_PORT", "port"},
                                  {"GESTINTERV_DB_NAME", "database"},
                                  {"GESTINTERV_DB_USER", "user"},
                                  {"GESTINTERV_DB_PASSWORD", "password"},
                                  {"GESTINTERV_DB_TLS", "tls"},
                                  {"GESTINTERV_DB_TLS_CA", "tls_ca"},
                                  {"GESTINTERV_DB_TIMEOUT", "timeout"}}) {
        const char* value = std::getenv(variable);
        // An empty variable is ignored, so it cannot erase a value read from a file.
        if (value && *value) reader.set(name, value, std::string("la variable d'environnement ") + variable);
    }
    return reader;
}
