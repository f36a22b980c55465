#pragma once

// A form in which the clerk may have typed something not yet saved. Before the main window leaves it
// (another menu entry, "Quitter", closing the window), it asks the clerk what becomes of that entry.
class EditingForm {
public:
    virtual ~EditingForm() = default;
    // True when what the clerk typed differs from what the form was opened with.
    virtual bool has_unsaved_changes() const = 0;
    // Saves as "Valider" does; false when the entry was refused and the form stays open.
    virtual bool save_changes() = 0;
    // Leaves the entry without saving it, as "Annuler" does.
    virtual void discard_changes() = 0;
};

// For a form with unsaved changes, asks « Enregistrer les modifications ? » (Oui, Non, Annuler) and does
// what the clerk answers. True when the form may be left: nothing to save, saved, or its changes discarded.
bool may_leave(EditingForm& form);
