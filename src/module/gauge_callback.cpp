#include <cstdlib>
#include <new>

#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "shared/code_layout.h"

namespace {

// The gauge object lives in the C heap, as the connection's records do: the C++ runtime's own
// allocator would bring its exception runtime into the DLL, whose reserve (4 KB) is allocated
// each time the simulator loads the module and never given back when it unloads it.
// Connect and disconnect are once an instance; kept apart so that every other service, many a
// frame, goes straight to the object.
QN_RARELY_CALLED void connectObject(GaugeHeader* header) {
    void* storage = std::malloc(sizeof(STF));
    QN_247_STF* created = storage != nullptr ? new (storage) STF : nullptr;
    header->userData = created;
    if (created != nullptr) {
        created->rememberedElement = firstElementOf(*header);
    }
}

QN_RARELY_CALLED void disconnectObject(GaugeHeader* header) {
    auto* object = static_cast<QN_247_STF*>(header->userData);
    if (object != nullptr) {
        object->~QN_247_STF();
        std::free(object);
    }
    header->userData = nullptr;
}

}  // namespace

void QN_STDCALL gaugeCallback(GaugeHeader* header, int32_t service, uintptr_t /*extra*/) {
    if (service == gauge_service::kConnect) {
        connectObject(header);
        return;
    }
    if (service == gauge_service::kDisconnect) {
        disconnectObject(header);
        return;
    }
    auto* object = static_cast<QN_247_STF*>(header->userData);
    if (object != nullptr) {
        object->handleService(header, service);
    }
}
