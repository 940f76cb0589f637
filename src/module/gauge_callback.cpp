#include <cstdlib>
#include <new>

#include "module/gauge_entry.h"
#include "module/gauge_object.h"

// The gauge object lives in the C heap, as the connection's records do: the C++ runtime's own
// allocator would bring its exception runtime into the DLL, whose reserve (4 KB) is allocated
// each time the simulator loads the module and never given back when it unloads it.

void QN_STDCALL gaugeCallback(GaugeHeader* header, int32_t service, uintptr_t /*extra*/) {
    auto* object = static_cast<QN_247_STF*>(header->userData);
    switch (service) {
        case gauge_service::kConnect: {
            void* storage = std::malloc(sizeof(STF));
            QN_247_STF* created = storage != nullptr ? new (storage) STF : nullptr;
            header->userData = created;
            if (created != nullptr) {
                created->rememberedElement = firstElementOf(*header);
            }
            return;
        }
        case gauge_service::kDisconnect:
            if (object != nullptr) {
                object->~QN_247_STF();
                std::free(object);
            }
            header->userData = nullptr;
            return;
        default:
            if (object != nullptr) {
                object->handleService(header, service);
            }
            return;
    }
}
