#include "connection_settings.h"

#include "errors.h"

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
    return host != "127.0.0.1" && host != "localhost" && host != "::1";
}

std::optional<std::string> ConnectionSettings::permission_warning(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return std::nullopt;
    return "Le fichier " + path +
           ", qui contient le mot de passe de la base de données, peut être lu ou modifié par d'autres "
           "utilisateurs que vous. Rendez-le privé avec la commande : chmod 600 " +
           path;
}
