#include "messages.h"

#include <QApplication>

namespace {
std::unique_ptr<MessageService>& current() {
    static std::unique_ptr<MessageService> service = std::make_unique<MessageService>();
    return service;
}
} // namespace

void MessageService::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

QMessageBox::StandardButton MessageService::MessageDlg(const QString& title, const QString& text,
                                                       QMessageBox::Icon type,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton default_button) {
    QMessageBox box(type, title, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

MessageService& messages() {
    return *current();
}

std::unique_ptr<MessageService> set_messages(std::unique_ptr<MessageService> service) {
    std::swap(current(), service);
    return service;
}
