#pragma once

// Qt's own texts in French (the Yes and No of a confirmation, the edit fields' context menu...), as every
// text of the application is. Called once the application object exists; loading twice does nothing more.
void load_french_texts();
