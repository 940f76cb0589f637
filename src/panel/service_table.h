// The panel system's import table: the host writes the address of its panel service table into
// it before module init, and every panel service is reached through that table. The record is
// one of the module's two exported records; the top floor defines it beside the other.
#pragma once

#include "platform/gauge_records.h"

#include "shared/code_layout.h"

extern "C" {
extern QN_EXPORTED ImportTableRecord ImportTable;
}

// The record as the module's own code reaches it. A shared object must assume that any exported
// name could be bound to another object's and reaches it through a slot the loader fills; the
// record's storage has a name of its own that stays within the module, `ImportTable` being
// exported as another name for it. Windows reaches a DLL's own records directly anyway.
#if defined(__GNUC__) && !defined(_WIN32)
#define QN_IMPORT_TABLE_STORAGE 1
extern "C" QN_MODULE_LOCAL ImportTableRecord moduleImportTable;
inline ImportTableRecord& importTable() {
    return moduleImportTable;
}
#else
inline ImportTableRecord& importTable() {
    return ImportTable;
}
#endif
