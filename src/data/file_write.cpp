/*
 * Builds the FileWriteError for a failed write, naming the file and giving a reason in the user's
 * words.
 */
#include "file_write.h"

namespace {

// Several Qt errors share one reason; any code not listed, NoError included, gets the generic
// text.
QString reason(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return "le dossier n'existe pas ou vous n'avez pas le droit d'y écrire";
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return "l'écriture a échoué (disque plein ?)";
    default:
        return "erreur d'écriture";
    }
}

} // namespace

FileWriteError write_failure(const QString& path, QFileDevice::FileError error) {
    return FileWriteError(
        QString("Le fichier « %1 » n'a pas pu être écrit : %2.").arg(path, reason(error)).toStdString());
}
