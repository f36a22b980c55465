#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// A setting's value and where it was read, for the messages that name it.
struct Setting {
    std::string value;
    // « le fichier /chemin, ligne 3 » or « la variable d'environnement NOM ».
    std::string origin;
};

// The one reader of the program's settings files. A file is made of `nom = valeur` lines: the name is read
// whatever its case, blanks around the name and the value are not part of them, the value is everything
// after the first `=` (it may hold `=` itself, and `#`); blank lines and lines starting with `#` or `;` say
// nothing; Windows line ends and a leading UTF-8 byte order mark are read as if absent. A name given again
// replaces what it said before, in the same file or an earlier one. What cannot be read is not silently
// dropped: a line without `=` or a name the program does not know is warned about (with its line), and the
// reading goes on.
class SettingsReader {
public:
    // `known`: the names the program reads, in lower case.
    explicit SettingsReader(std::vector<std::string> known);

    // What a file's text says, over what was read before. Where `may_hold_password` is false (a file that
    // everyone may read), a password is warned about and ignored.
    void read_text(std::string_view text, const std::string& path, bool may_hold_password = true);
    // The same from the file at `path`: an absent file says nothing; one that exists but cannot be read is
    // kept as the reading's failure.
    void read_file(const std::string& path, bool may_hold_password = true);
    // A value from elsewhere (the environment), over what was read before.
    void set(const std::string& name, std::string value, std::string origin);

    // The setting, or nullptr when nothing gave it.
    const Setting* find(const std::string& name) const;
    // French, one a line read with a fault; none of them repeats a value (it might be a password).
    const std::vector<std::string>& warnings() const { return warnings_; }
    // French: the file that could not be read, and why; empty when every file was read.
    const std::string& failure() const { return failure_; }

private:
    std::vector<std::string> known_;
    std::map<std::string, Setting> settings_;
    std::vector<std::string> warnings_;
    std::string failure_;
};

// Where the office's settings are written once for every workstation (no password: everyone may read it).
inline const char* const system_settings_path = "/etc/gestinterv/connexion.conf";

// The program's settings, in order, each over the one before: the system-wide file at `system_path`, the
// user's own file at `user_path`, then the environment (GESTINTERV_DB_HOST, _PORT, _NAME, _USER, _PASSWORD,
// _TLS, _TLS_CA, _TIMEOUT). The built-in defaults are those of the structures that read them.
SettingsReader read_settings(const std::string& system_path, const std::string& user_path);
