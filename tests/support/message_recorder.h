#pragma once

#include "messages.h"

#include <QStringList>
#include <deque>
#include <functional>

// Stands in for the message boxes in tests: records every text shown and answers dialogs from a queue
// (the dialog's default button when the queue is empty). Nothing ever blocks.
class MessageRecorder : public MessageService {
public:
    void ShowMessage(const QString& text) override { shown.append(text); }
    QMessageBox::StandardButton MessageDlg(const QString& title, const QString& text, QMessageBox::Icon type,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton default_button) override;

    struct Dialog {
        QString title;
        QString text;
        QMessageBox::Icon type;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button;
    };

    QStringList shown;                               // plain messages, in order
    std::vector<Dialog> dialogs;                     // dialogs, in order
    std::deque<QMessageBox::StandardButton> answers; // the next answers to dialogs
    // Runs while the next dialog is up, as if someone acted while the user reads it; then it is spent.
    std::function<void()> while_next_dialog;

    void clear() {
        shown.clear();
        dialogs.clear();
        answers.clear();
        while_next_dialog = nullptr;
    }
};

// The recorder installed for this test program.
MessageRecorder& recorder();
