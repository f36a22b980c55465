#include "messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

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

QString MessageService::SaveFileName(const QString& title, const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

QString MessageService::ExistingDirectory(const QString& title, const QString& suggested) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, suggested);
}

void MessageService::PrintPreview(const QString& title, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { paint(*target); });
    preview.exec();
}

namespace {

class DialogProgress : public Progress {
public:
    DialogProgress(const QString& text, int maximum)
        : dialog_(text, "Annuler", 0, maximum, QApplication::activeWindow()) {
        dialog_.setWindowTitle(QApplication::applicationName());
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }
    bool step(int done) override {
        dialog_.setValue(done);
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

} // namespace

std::unique_ptr<Progress> MessageService::StartProgress(const QString& text, int maximum) {
    return std::make_unique<DialogProgress>(text, maximum);
}

MessageService& messages() {
    return *current();
}

std::unique_ptr<MessageService> set_messages(std::unique_ptr<MessageService> service) {
    std::swap(current(), service);
    return service;
}
