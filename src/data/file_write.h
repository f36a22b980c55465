#pragma once

#include <QFileDevice>
#include <QString>
#include <stdexcept>

// A file the user asked for (an export, a document) that could not be written; the message is for the user.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure to write the file at `path`, in the user's words.
FileWriteError write_failure(const QString& path, QFileDevice::FileError error);
