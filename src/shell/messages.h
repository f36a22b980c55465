#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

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
};

MessageService& messages();
// Puts another service in place (tests); returns the previous one.
std::unique_ptr<MessageService> set_messages(std::unique_ptr<MessageService> service);
