#pragma once

// Creates the forms, hidden, in the start-up order, and wires the calls that go from a screen to one of
// a later layer. Called once, after the application object exists. The main window is made at once; the
// other forms right after it is first drawn (it shows that much sooner), before any of its menus can be used.
void create_forms();
// True once every form is made.
bool forms_created();
