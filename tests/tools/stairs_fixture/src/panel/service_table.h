#include "module/exported_records.h"
