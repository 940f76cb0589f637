// The module's SimConnect connection, opened at module init and closed at module deinit.
#pragma once

void openConnection();
void closeConnection();
