#include "message_recorder.h"

#include <utility>

QMessageBox::StandardButton MessageRecorder::MessageDlg(const QString& title, const QString& text,
                                                        QMessageBox::Icon type,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton default_button) {
    dialogs.push_back({title, text, type, buttons, default_button});
    if (auto meanwhile = std::exchange(while_next_dialog, nullptr)) meanwhile();
    if (answers.empty()) return default_button;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

MessageRecorder& recorder() {
    static MessageRecorder* installed = [] {
        auto owned = std::make_unique<MessageRecorder>();
        auto* raw = owned.get();
        set_messages(std::move(owned));
        return raw;
    }();
    return *installed;
}
