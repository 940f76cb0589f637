#include "panel/panel_services.h"
