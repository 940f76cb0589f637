// The module's SimConnect connection, opened at module init with the records that live as long
// as the module does (connection_state.h), and closed at module deinit.
#pragma once

void openConnection();
void closeConnection();

// With no power on the main bus the force trim holds no centre, so the stick passes straight
// through: both centres go back to 0.0, and nothing else of the force trim changes.
void clearTrimCentres();
