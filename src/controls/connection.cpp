#include "controls/connection.h"

// The module runs without a SimConnect connection for now: there is nothing to open or close,
// and the cockpit works without it.
void openConnection() {}

void closeConnection() {}
