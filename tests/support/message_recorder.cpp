/*
 * Implements the test message service. Each dialog, save dialog, preview, progress bar and table
 * is logged in the recorder's public lists, and answers come from the queues a test fills
 * beforehand. recorder() builds one recorder on first use and installs it as the program's message
 * service. A test therefore fills the queues, runs the code, and then reads what was shown.
 */
#include "message_recorder.h"

#include <QPrinter>
#include <utility>

QMessageBox::StandardButton MessageRecorder::MessageDlg(const QString& title, const QString& text,
                                                        QMessageBox::Icon type,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton default_button) {
    dialogs.push_back({title, text, type, buttons, default_button});
    // The callback is taken out before it runs, so a dialog it opens itself finds none and the
    // callback runs only once.
    if (auto meanwhile = std::exchange(while_next_dialog, nullptr)) meanwhile();
    // An empty queue yields the dialog's own default button.
    if (answers.empty()) return default_button;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

QString MessageRecorder::SaveFileName(const QString& title, const QString& suggested, const QString&) {
    save_titles.append(title);
    suggested_paths.append(suggested);
    if (save_paths.empty()) return {};
    QString path = save_paths.front();
    save_paths.pop_front();
    return path;
}

QString MessageRecorder::ExistingDirectory(const QString& title, const QString& suggested) {
    // Folder choices share the save queue and the save lists, so a test queues folders in
    // save_paths.
    return SaveFileName(title, suggested, {});
}

void MessageRecorder::PrintPreview(const QString& title, const std::function<void(QPrinter&)>& paint) {
    previews.append(title);
    // With no PDF path the preview is only logged, and paint is never called.
    if (preview_pdf.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(preview_pdf);
    paint(printer);
}

namespace {
class CancellingProgress : public Progress {
public:
    explicit CancellingProgress(int cancel_after) : cancel_after_(cancel_after) {}
    // With cancel_after 3, steps 1 and 2 go on and step 3 returns false. With -1 every step goes
    // on.
    bool step(int done) override { return cancel_after_ < 0 || done < cancel_after_; }

private:
    int cancel_after_;
};
} // namespace

std::unique_ptr<Progress> MessageRecorder::StartProgress(const QString& text, int) {
    progress_texts.append(text);
    return std::make_unique<CancellingProgress>(cancel_after);
}

MessageRecorder& recorder() {
    // Built once: ownership goes to set_messages and only the raw pointer is kept, so every call
    // returns the same installed recorder.
    static MessageRecorder* installed = [] {
        auto owned = std::make_unique<MessageRecorder>();
        auto* raw = owned.get();
        set_messages(std::move(owned));
        return raw;
    }();
    return *installed;
}
