#include "error_messages.h"

#include "journal.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace {

// The server's own words (English) stay out of the user's messages: they go to the journal.
std::string see_journal() {
    return " Le détail est dans le journal de l'application (" + journal_path().toStdString() + ").";
}

} // namespace

bool connection_lost(unsigned code) {
    // Also a server shutting down, and a node of a cluster cut off from the cluster's primary component,
    // which refuses all work until it is back: the connection is made again, on another node.
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED ||
           code == ER_CONNECTION_KILLED || code == ER_SERVER_SHUTDOWN || code == ER_UNKNOWN_COM_ERROR;
}

bool lock_conflict(unsigned code) {
    return code == ER_LOCK_DEADLOCK || code == ER_LOCK_WAIT_TIMEOUT;
}

std::string french_message(unsigned code, const std::string& server_text) {
    if (connection_lost(code)) return "La connexion au serveur de base de données a été perdue. Recommencez.";
    if (lock_conflict(code))
        return "Un autre poste modifiait les mêmes données au même moment : l'opération n'a pas été faite. "
               "Recommencez.";
    switch (code) {
    case 0:
    case ER_SIGNAL_EXCEPTION: // the procedures' refusals, written for the user
    case record_changed_elsewhere:
    case record_deleted_elsewhere:
        return server_text;
    case field_refused:
        return server_text.substr(server_text.find('|') + 1);
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
        return "Le serveur de base de données ne répond pas. Vérifiez qu'il est démarré et que le réseau "
               "fonctionne, puis réessayez.";
    case CR_SERVER_HANDSHAKE_ERR: // answered, then broke the opening of the session off: it is running
        return "Le serveur de base de données a répondu puis coupé la connexion pendant l'ouverture de la "
               "session. Réessayez dans un instant ; si cela se répète, prévenez la personne qui s'occupe du "
               "serveur." +
               see_journal();
    case CR_SSL_CONNECTION_ERROR:
        return "La connexion chiffrée au serveur de base de données a échoué : son certificat n'a pas pu "
               "être "
               "vérifié, ou il n'accepte pas le chiffrement." +
               see_journal();
    // The same words whether the account exists or not: the message tells no one which names are taken.
    case ER_ACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
        return "Identifiant ou mot de passe incorrect.";
    case ER_ACCOUNT_HAS_BEEN_LOCKED:
        return "Connexion refusée : ce compte est désactivé. Adressez-vous à l'administrateur.";
    case ER_USER_IS_BLOCKED:
        return "Connexion refusée : ce compte est bloqué après trop de mots de passe erronés. Adressez-vous "
               "à "
               "l'administrateur.";
    case ER_MUST_CHANGE_PASSWORD_LOGIN:
    case ER_MUST_CHANGE_PASSWORD:
        return "Votre mot de passe est provisoire : choisissez-en un nouveau.";
    case ER_DBACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
    case ER_PROCACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        return "Opération refusée : votre rôle ne le permet pas." + see_journal();
    case ER_BAD_DB_ERROR:
        return "La base de données indiquée dans les paramètres de connexion n'existe pas sur le serveur.";
    case ER_SP_DOES_NOT_EXIST:
    case ER_SP_WRONG_NO_OF_ARGS:
        return "La base de données n'est pas à jour pour cette version de l'application : faites-la mettre à "
               "jour." +
               see_journal();
    case ER_CON_COUNT_ERROR:
    case ER_TOO_MANY_USER_CONNECTIONS:
        return "Le serveur de base de données a trop de connexions ouvertes : réessayez dans un instant.";
    case ER_QUERY_INTERRUPTED:
        return "L'opération a été interrompue sur le serveur de base de données : elle n'a pas été faite. "
               "Recommencez.";
    case ER_STATEMENT_TIMEOUT:
        return "L'opération a duré plus que le serveur de base de données ne le permet : elle n'a pas été "
               "faite.";
    case ER_DATA_TOO_LONG:
        return "Un texte saisi est trop long pour la base de données : raccourcissez-le.";
    case ER_DUP_ENTRY:
        return "Cette valeur existe déjà dans la base de données.";
    case ER_NO_REFERENCED_ROW_2:
    case ER_ROW_IS_REFERENCED_2:
        return "Opération refusée : elle rendrait incohérentes des données liées entre elles.";
    case ER_CONSTRAINT_FAILED:
        return "Valeur refusée par un contrôle de la base de données.";
    case ER_OPTION_PREVENTS_STATEMENT:
        return "Le serveur de base de données n'accepte pas de modification pour le moment (lecture seule).";
    case ER_RECORD_FILE_FULL:
    case ER_DISK_FULL:
        return "Le disque du serveur de base de données est plein : l'opération n'a pas été faite. Prévenez "
               "la "
               "personne qui s'occupe du serveur.";
    case CR_OUT_OF_MEMORY:
        return "Mémoire insuffisante pour lire la réponse du serveur de base de données.";
    default:
        return "Erreur n° " + std::to_string(code) +
               " du serveur de base de données : l'opération n'a pas été faite." + see_journal();
    }
}

DatabaseError database_error(unsigned code, const std::string& server_text) {
    const std::string message = french_message(code, server_text);
    // The procedures' refusals are the server's answer to a save, not a fault.
    if (code == ER_SIGNAL_EXCEPTION || code == record_changed_elsewhere || code == record_deleted_elsewhere ||
        code == field_refused)
        qCInfo(journal_serveur, "refus du serveur (n° %u) : %s", code, message.c_str());
    else
        qCWarning(journal_serveur, "erreur n° %u : %s", code,
                  server_text.empty() ? message.c_str() : server_text.c_str());
    // A refused entry names its field before a bar: the form shows the message beside it.
    const auto bar = server_text.find('|');
    if (code == field_refused && bar != std::string::npos)
        return DatabaseError(message, code, server_text.substr(0, bar));
    return DatabaseError(message, code);
}
