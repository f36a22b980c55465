#include "connection_settings.h"

#include "errors.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

int port_number(const std::string& text) {
    try {
        std::size_t used = 0;
        int port = std::stoi(text, &used);
        if (used == text.size() && port > 0 && port < 65536) return port;
    } catch (const std::exception&) {
    }
    throw DatabaseError("Port de connexion invalide : « " + text + " ».");
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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
    if (colon == 0) throw malformed();
    return {entry.substr(0, colon), port_number(entry.substr(colon + 1))};
}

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

bool tls_setting(const std::string& text) {
    if (text == "required") return true;
    if (text == "off") return false;
    throw DatabaseError("Paramètre de connexion tls invalide : « " + text + " » (required ou off).");
}

void apply(ConnectionSettings& settings, const std::string& key, const std::string& value) {
    if (key == "host")
        settings.host = value;
    else if (key == "port")
        settings.port = port_number(value);
    else if (key == "database")
        settings.database = value;
    else if (key == "user")
        settings.user = value;
    else if (key == "password")
        settings.password = value;
    else if (key == "protocol")
        settings.protocole = value;
    else if (key == "library")
        settings.librairie = value;
    else if (key == "tls")
        settings.tls = tls_setting(value);
    else if (key == "tls_ca")
        settings.tls_ca = value;
    else if (key == "timeout")
        settings.timeout = timeout_seconds(value);
}

} // namespace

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

std::string ConnectionSettings::config_path() {
    if (const char* path = env("GESTINTERV_CONFIG")) return path;
    if (const char* config = env("XDG_CONFIG_HOME"))
        return std::string(config) + "/gestinterv/connexion.conf";
    const char* home = env("HOME");
    return std::string(home ? home : ".") + "/.config/gestinterv/connexion.conf";
}

ConnectionSettings ConnectionSettings::load(const std::string& path) {
    ConnectionSettings settings;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        apply(settings, line.substr(0, eq), line.substr(eq + 1));
    }
    for (auto [name, key] : {std::pair{"GESTINTERV_DB_HOST", "host"},
                             {"GESTINTERV_DB_PORT", "port"},
                             {"GESTINTERV_DB_NAME", "database"},
                             {"GESTINTERV_DB_USER", "user"},
                             {"GESTINTERV_DB_PASSWORD", "password"},
                             {"GESTINTERV_DB_TLS", "tls"},
                             {"GESTINTERV_DB_TLS_CA", "tls_ca"},
                             {"GESTINTERV_DB_TIMEOUT", "timeout"}})
        if (const char* value = env(name)) apply(settings, key, value);
    return settings;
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
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return std::nullopt;
    return "Le fichier " + path +
           ", qui contient le mot de passe de la base de données, peut être lu ou modifié par d'autres "
           "utilisateurs que vous. Rendez-le privé avec la commande : chmod 600 " +
           path;
}
