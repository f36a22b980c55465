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
    // The next answer of `save_paths`, or an empty text (the user gave up) when there is none.
    QString SaveFileName(const QString& title, const QString& suggested, const QString& filter) override;
    // The next answer of `save_paths` too: a folder chosen.
    QString ExistingDirectory(const QString& title, const QString& suggested) override;
    // Paints the document on a PDF printer writing to `preview_pdf` (nothing when it is empty).
    void PrintPreview(const QString& title, const std::function<void(QPrinter&)>& paint) override;
    // The user presses "Annuler" once the work has done `cancel_after` steps (never when negative).
    std::unique_ptr<Progress> StartProgress(const QString& text, int maximum) override;
    void ShowTable(const QString& title, const QStringList&, const std::vector<QStringList>& rows) override {
        tables.push_back({title, rows});
    }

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
    QStringList save_titles;                         // save dialogs, in order
    QStringList suggested_paths;                     // the paths they first proposed
    std::deque<QString> save_paths;                  // the next answers to save dialogs
    QStringList previews;                            // print previews' titles, in order
    QString preview_pdf;                             // where print previews print
    QStringList progress_texts;                      // progress bars, in order
    int cancel_after = -1;
    struct Table {
        QString title;
        std::vector<QStringList> rows;
    };
    std::vector<Table> tables; // tables shown, in order
    // Runs while the next dialog is up, as if someone acted while the user reads it; then it is spent.
    std::function<void()> while_next_dialog;

    void clear() {
        shown.clear();
        dialogs.clear();
        answers.clear();
        save_titles.clear();
        suggested_paths.clear();
        save_paths.clear();
        previews.clear();
        preview_pdf.clear();
        progress_texts.clear();
        tables.clear();
        cancel_after = -1;
        while_next_dialog = nullptr;
    }
};

// The recorder installed for this test program.
MessageRecorder& recorder();
