#pragma once

// Creates the six forms, hidden, in the start-up order, and wires the calls that go from a screen to one of
// a later layer. Called once, after the application object exists.
void create_forms();
