#include "registry/cockpit_variables.h"
#include "controls/connection.h"
#include "state_format/state_record.h"
