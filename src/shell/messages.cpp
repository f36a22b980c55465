/*
 * Default message service: each dialog is modal, parented to the active window, and run with
 * exec() before the call returns. One process-wide service lives in a function-local static.
 * messages() hands it out, and set_messages swaps in another and returns the one it replaced, so a
 * test can put it back. Progress is an interface, and its dialog version wraps a QProgressDialog.
 */
#include "messages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
std::unique_ptr<MessageService>& current() {
    // Made on first use, so a default exists before any call to messages() or set_messages.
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
    // The lambda holds paint by reference, which lives until exec() returns; the dialog calls it
    // for the preview and again when printing.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { paint(*target); });
    preview.exec();
}

void MessageService::ShowTable(const QString& title, const QStringList& headings,
                               const std::vector<QStringList>& rows) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    // The table has no parent yet; adding it to the layout below gives it to the dialog, which
    // deletes it.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->verticalHeader()->hide();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int col = 0; col < rows[row].size() && col < headings.size(); ++col)
            table->setItem(row, col, new QTableWidgetItem(rows[row][col]));
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeRowsToContents();
    auto* buttons = new QDialogButtonBox;
    QObject::connect(buttons->addButton("Fermer", QDialogButtonBox::RejectRole), &QPushButton::clicked,
                     &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(900, 500);
    dialog.exec();
}

namespace {

class DialogProgress : public Progress {
public:
    DialogProgress(const QString& text, int maximum)
        : dialog_(text, "Annuler", 0, maximum, QApplication::activeWindow()) {
        dialog_.setWindowTitle(QApplication::applicationName());
        dialog_.setWindowModality(Qt::WindowModal);
        // The dialog appears only if the work is still running after half a second.
        dialog_.setMinimumDuration(500);
        // Reaching the maximum neither closes nor resets the dialog; it stays until this object is
        // destroyed.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }
    bool step(int done) override {
        dialog_.setValue(done);
        // Cancel only sets a flag; the work learns of it at its next step.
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
    // After the swap the parameter holds the previous service, which is returned to the caller.
    std::swap(current(), service);
    return service;
}
