/*
 * Sends the application's own log categories, and warnings of any category, to a size-capped file,
 * then passes every message on to the handler Qt had before. One process-wide Journal holds the
 * file, its limit and that previous handler. start_journal opens the file and installs the handler
 * once, and write appends one line per message.
 */
#include "journal.h"

#include "version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

Q_LOGGING_CATEGORY(journal_demarrage, "gestinterv.demarrage")
Q_LOGGING_CATEGORY(journal_connexion, "gestinterv.connexion")
Q_LOGGING_CATEGORY(journal_serveur, "gestinterv.serveur")

namespace {

// Shared by start_journal and every thread that logs; the mutex guards the file and its limit.
struct Journal {
    QMutex mutex;
    QFile file;
    qint64 max_size = 0;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

Journal& journal() {
    static Journal instance;
    return instance;
}

// The level word written on each line; the empty text is reached only for a value outside the
// enum.
const char* level(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "débogage";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "avertissement";
    case QtCriticalMsg:
        return "erreur";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

// Called from any thread (a listing is read on a thread of its own).
void write(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Journal& state = journal();
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    // Debug and info messages of other categories skip the file but still reach the previous
    // handler.
    if (category.startsWith("gestinterv.") || warning) {
        QMutexLocker lock(&state.mutex);
        if (state.file.isOpen()) {
            const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + " " + level(type) +
                                 " [" + QString::fromLatin1(category) + "] " + message + "\n";
            state.file.write(line.toUtf8());
            state.file.flush();
            // Checked after each write, so the file may pass max_size by one line before it moves
            // to path.1; the older copy is removed first so the rename can take its name.
            if (state.file.size() > state.max_size) {
                const QString path = state.file.fileName();
                state.file.close();
                QFile::remove(path + ".1");
                QFile::rename(path, path + ".1");
                state.file.open(QIODevice::WriteOnly | QIODevice::Append);
            }
        }
    }
    // Reached whether or not the file took the message.
    if (state.previous) state.previous(type, context, message);
}

} // namespace

QString journal_path() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::homePath() + "/.local/state";
    return state + "/gestinterv/journal.log";
}

void start_journal(const QString& path, qint64 max_size) {
    Journal& state = journal();
    {
        QMutexLocker lock(&state.mutex);
        state.file.close();
        state.max_size = max_size;
        QDir().mkpath(QFileInfo(path).absolutePath());
        state.file.setFileName(path);
        // The journal is the user's own: others on the machine have no business reading it.
        if (!state.file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        state.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Installed once: a later call only reopens the file. When the open fails, the return above
    // skips this, and messages miss the file.
    if (!state.installed) {
        state.installed = true;
        state.previous = qInstallMessageHandler(write);
    }
    qCInfo(journal_demarrage, "GESTINTERV %s démarre (Qt %s)", GESTINTERV_VERSION, qVersion());
}
