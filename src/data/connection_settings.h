#pragma once

#include <optional>
#include <string>

// The settings of the database connection. Defaults, then the user's configuration file, then environment
// variables, each overriding the one before. The password has no built-in value.
struct ConnectionSettings {
    std::string host = "127.0.0.1";
    int port = 3306;
    std::string database = "tolvan512k_IHM_Projet";
    std::string user = "tolvan512k_appli";
    std::optional<std::string> password;
    std::string protocole = "mysqld-5";
    std::string librairie = "libmysql.dll";

    // GESTINTERV_CONFIG, else $XDG_CONFIG_HOME/gestinterv/connexion.conf, else ~/.config/...
    static std::string config_path();
    // Reads `path` (key=value lines: host, port, database, user, password, protocol, library), then the
    // environment: GESTINTERV_DB_HOST, _PORT, _NAME, _USER, _PASSWORD.
    static ConnectionSettings load(const std::string& path);
    static ConnectionSettings load() { return load(config_path()); }
};
