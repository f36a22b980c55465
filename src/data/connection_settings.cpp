/*
 * Turns the settings that a SettingsReader found into a ConnectionSettings, checking each value as
 * it goes. `from` applies the names in a fixed order, port before host, so that a host list is
 * checked against the port already read. Each parsing helper throws a French DatabaseError, which
 * `apply` rethrows with the place the value was written. It also finds the user's settings file,
 * decides whether TLS is needed, and warns when a file that holds a password is open to others.
 */
#include "connection_settings.h"

#include "errors.h"
#include "settings_file.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// A variable that is unset and one set to the empty string both count as absent, so
// GESTINTERV_CONFIG="" falls through to XDG_CONFIG_HOME.
const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// stoi must consume the whole text: "3306x" stops after four of five characters and is refused, as
// are 0 and 65536; stoi's own exceptions end in the same message.
int port_number(const std::string& text) {
    try {
        std::size_t used = 0;
        int port = std::stoi(text, &used);
        if (used == text.size() && port > 0 && port < 65536) return port;
    } catch (const std::exception&) {
    }
    throw DatabaseError("Port de connexion invalide : « " + text + " ».");
}

// Strips spaces and tabs at both ends only; an all-blank entry becomes empty, which
// server_addresses refuses.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "[::1]:3307" gives "::1" on 3307, and "[::1]" alone takes default_port; "[]", an unclosed
// bracket and "[::1]x" are refused.
ServerAddress server_address(const std::string& entry, int default_port) {
    const auto malformed = [&] {
        return DatabaseError("Adresse de serveur invalide : « " + entry +
                             " » (attendu nom, nom:port ou [adresse IPv6]:port).");
    };
    if (entry.starts_with('[')) {
        const auto close = entry.find(']');
        if (close == std::string::npos || close == 1) throw malformed();
        const std::string rest = entry.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) throw malformed();
        return {entry.substr(1, close - 1), rest.empty() ? default_port : port_number(rest.substr(1))};
    }
    const auto colon = entry.find(':');
    // Several colons and no brackets: an IPv6 address on its own.
    if (colon == std::string::npos || entry.find(':', colon + 1) != std::string::npos)
        return {entry, default_port};
    // ":3307" has no name and is refused; "db:3307" gives "db" on 3307, while "db:" hands empty
    // text to port_number, which refuses it.
    if (colon == 0) throw malformed();
    return {entry.substr(0, colon), port_number(entry.substr(colon + 1))};
}

// The same whole-text check as port_number, bounded to a day: "0", "90s" and "86401" are refused.
int timeout_seconds(const std::string& text) {
    try {
        std::size_t used = 0;
        int seconds = std::stoi(text, &used);
        if (used == text.size() && seconds > 0 && seconds <= 86400) return seconds;
    } catch (const std::exception&) {
    }
    throw DatabaseError("Délai d'attente du serveur invalide : « " + text +
                        " » (un nombre de secondes, de 1 à 86400).");
}

// Only the exact words are accepted: any other text, including an empty one, throws.
bool tls_setting(const std::string& text) {
    if (text == "required") return true;
    if (text == "off") return false;
    throw DatabaseError("Paramètre de connexion tls invalide : « " + text + " » (required ou off).");
}

// A setting's value into its field; a value that cannot be read is named with where it was written.
void apply(ConnectionSettings& settings, const std::string& name, const Setting& setting) {
    // A name that matches no branch is ignored here.
    const std::string& value = setting.value;
    try {
        if (name == "host") {
            // The list is parsed only so that a malformed one throws with this setting's origin;
            // the raw text is stored and parsed again with the final port when it is used.
            server_addresses(value, settings.port); // refused here, where its line can be named
            settings.host = value;
        } else if (name == "port")
            settings.port = port_number(value);
        else if (name == "database")
            settings.database = value;
        else if (name == "user")
            settings.user = value;
        else if (name == "password")
            settings.password = value;
        else if (name == "protocol")
            settings.protocole = value;
        else if (name == "library")
            settings.librairie = value;
        else if (name == "tls")
            settings.tls = tls_setting(value);
        else if (name == "tls_ca")
            settings.tls_ca = value;
        else if (name == "timeout")
            settings.timeout = timeout_seconds(value);
    } catch (const DatabaseError& error) {
        // Only a DatabaseError is rethrown this way, its message followed by where the value was
        // written.
        throw DatabaseError(std::string(error.what()) + " À corriger dans " + setting.origin + ".");
    }
}

} // namespace

// Splits on every comma, so "a,,b", a leading or trailing comma, or an empty list throws instead
// of skipping the empty entry. With no comma left, comma - start stays at npos and substr takes
// the rest.
std::vector<ServerAddress> server_addresses(const std::string& hosts, int default_port) {
    std::vector<ServerAddress> addresses;
    std::size_t start = 0;
    for (;;) {
        const auto comma = hosts.find(',', start);
        const std::string entry = trimmed(hosts.substr(start, comma - start));
        if (entry.empty())
            throw DatabaseError("Liste de serveurs invalide : « " + hosts +
                                " » (un nom vide ; séparez les serveurs par des virgules).");
        addresses.push_back(server_address(entry, default_port));
        if (comma == std::string::npos) return addresses;
        start = comma + 1;
    }
}

// With no usable HOME either, the path is relative to the current directory:
// "./.config/gestinterv/connexion.conf".
std::string ConnectionSettings::config_path() {
    if (const char* path = env("GESTINTERV_CONFIG")) return path;
    if (const char* config = env("XDG_CONFIG_HOME"))
        return std::string(config) + "/gestinterv/connexion.conf";
    const char* home = env("HOME");
    return std::string(home ? home : ".") + "/.config/gestinterv/connexion.conf";
}

ConnectionSettings ConnectionSettings::load(const std::string& path) {
    return from(read_settings(system_settings_path, path));
}

ConnectionSettings ConnectionSettings::from(const SettingsReader& read) {
    // A reader that failed throws its message before any setting is applied.
    if (!read.failure().empty()) throw DatabaseError(read.failure());
    ConnectionSettings settings;
    // The port first: the servers of `host` that name none take it.
    for (const char* name :
         {"port", "host", "database", "user", "password", "protocol", "library", "tls", "tls_ca", "timeout"})
        if (const Setting* setting = read.find(name)) apply(settings, name, *setting);
    return settings;
}

// The permission warning comes first, then the reader's own warnings.
std::vector<std::string> ConnectionSettings::warnings(const std::string& path) {
    std::vector<std::string> said;
    if (auto warning = permission_warning(path)) said.push_back(*warning);
    // A file that cannot be read is an error, told when the connection is opened.
    const auto read = read_settings(system_settings_path, path).warnings();
    said.insert(said.end(), read.begin(), read.end());
    return said;
}

bool ConnectionSettings::tls_required() const {
    if (tls) return *tls;
    const auto addresses = server_addresses(host, port);
    return std::any_of(addresses.begin(), addresses.end(), [](const ServerAddress& server) {
        return server.host != "127.0.0.1" && server.host != "localhost" && server.host != "::1";
    });
}

std::optional<std::string> ConnectionSettings::permission_warning(const std::string& path) {
    struct stat info {};
    // A file that cannot be stat'ed, or whose mode gives no bits to group or others (0600), gives
    // no warning; 0640 goes on to look for a password.
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return std::nullopt;
    // A workstation's file now names the servers only: readable by all, it has nothing to hide.
    SettingsReader file({"password"});
    file.read_file(path);
    if (!file.find("password")) return std::nullopt;
    return "Le fichier " + path +
           ", qui contient le mot de passe de la base de données, peut être lu ou modifié par d'autres "
           "utilisateurs que vous. Rendez-le privé avec la commande : chmod 600 " +
           path;
}
