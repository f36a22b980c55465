/*
 * Asks the clerk about unsaved changes and turns the answer into a save, a discard or staying.
 */
#include "editing_form.h"

#include "messages.h"

bool may_leave(EditingForm& form) {
    if (!form.has_unsaved_changes()) return true;
    switch (messages().MessageDlg(
        "Modifications non enregistrées", "Enregistrer les modifications ?", QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return form.save_changes();
    case QMessageBox::No:
        form.discard_changes();
        return true;
    // Annuler, or any other answer, keeps the clerk on the form.
    default:
        return false;
    }
}
