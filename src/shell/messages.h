#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

// The progress of a long piece of work, shown with a cancel button.
class Progress {
public:
    virtual ~Progress() = default;
    // Reports how far the work has got; false once the user has cancelled it.
    virtual bool step(int done) = 0;
};

// Every message box and dialog of the application goes through here, so that tests can answer dialogs and
// read the texts without a modal box ever blocking them.
class MessageService {
public:
    virtual ~MessageService() = default;
    // A plain modal box with an OK button.
    virtual void ShowMessage(const QString& text);
    // A dialog with a title, a type and buttons; returns the button chosen.
    virtual QMessageBox::StandardButton MessageDlg(const QString& title, const QString& text,
                                                   QMessageBox::Icon type,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton default_button);
    // The save dialog: the file chosen, or an empty text when the user gave up.
    virtual QString SaveFileName(const QString& title, const QString& suggested, const QString& filter);
    // The folder dialog: the folder chosen, or an empty text when the user gave up.
    virtual QString ExistingDirectory(const QString& title, const QString& suggested);
    // The print preview: `paint` draws the document on the printer, for the preview and for the print.
    virtual void PrintPreview(const QString& title, const std::function<void(QPrinter&)>& paint);
    // A table to read, with its column headings, closed with "Fermer".
    virtual void ShowTable(const QString& title, const QStringList& headings,
                           const std::vector<QStringList>& rows);
    // A progress bar for work of `maximum` steps, shown once the work lasts long enough to be noticed.
    virtual std::unique_ptr<Progress> StartProgress(const QString& text, int maximum);
};

MessageService& messages();
// Puts another service in place (tests); returns the previous one.
std::unique_ptr<MessageService> set_messages(std::unique_ptr<MessageService> service);
