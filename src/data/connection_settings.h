#pragma once

#include <optional>
#include <string>
#include <vector>

class SettingsReader;

// One database server: a name or address and its port.
struct ServerAddress {
    std::string host;
    int port = 3306;
    bool operator==(const ServerAddress&) const = default;
};

// The servers that a `host` setting names, in the order to try them: one, or several separated by commas
// (the nodes of a cluster), each "name", "name:port", "[IPv6 address]:port" or a bare IPv6 address; a server
// without a port of its own takes `default_port`. Throws a French DatabaseError for a malformed list.
std::vector<ServerAddress> server_addresses(const std::string& hosts, int default_port);

// The settings of the database connection: built-in defaults, then the system-wide file, the user's own file
// and the environment, each over the one before (see read_settings). The password has no built-in value.
struct ConnectionSettings {
    // One server, or the nodes of a cluster: see server_addresses.
    std::string host = "127.0.0.1";
    int port = 3306;
    std::string database = "tolvan512k_IHM_Projet";
    std::string user = "tolvan512k_appli";
    std::optional<std::string> password;
    std::string protocole = "mysqld-5";
    std::string librairie = "libmysql.dll";
    // Encrypted connection: required (the server's certificate checked) or off; unset, it is required when a
    // server is on another machine and off when all are on this one's loopback, where nothing crosses the
    // network.
    std::optional<bool> tls;
    // The certificate authority that signed the server's certificate (PEM file); empty: the system's.
    std::string tls_ca;
    // Seconds the window waits for the server to answer (and to take what it sends) before giving up with a
    // message: longer than the heaviest legitimate call, a full list on a large database.
    int timeout = 60;

    bool tls_required() const;

    // GESTINTERV_CONFIG, else $XDG_CONFIG_HOME/gestinterv/connexion.conf, else ~/.config/...
    static std::string config_path();
    // The settings, the user's own file being `path` (names: host, port, database, user, password, protocol,
    // library, tls, tls_ca, timeout). A value that cannot be read throws a DatabaseError naming it and where
    // it was written.
    static ConnectionSettings load(const std::string& path);
    static ConnectionSettings load() { return load(config_path()); }
    static ConnectionSettings from(const SettingsReader& read);
    // What the user should know about the settings, the user's own file being `path`: the file's permissions,
    // and the lines that were not read.
    static std::vector<std::string> warnings(const std::string& path);

    // A warning for the user when the file at `path` holds a password and can be read or changed by anyone
    // but its owner; nothing when it is private, absent or without a password.
    static std::optional<std::string> permission_warning(const std::string& path);
};
