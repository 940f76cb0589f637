#include <new>

#include "module/gauge_entry.h"
#include "module/gauge_object.h"

void QN_STDCALL gaugeCallback(GaugeHeader* header, int32_t service, uintptr_t /*extra*/) {
    auto* object = static_cast<QN_247_STF*>(header->userData);
    switch (service) {
        case gauge_service::kConnect: {
            QN_247_STF* created = new (std::nothrow) STF;
            header->userData = created;
            if (created != nullptr) {
                created->rememberedElement = firstElementOf(*header);
            }
            return;
        }
        case gauge_service::kDisconnect:
            delete object;
            header->userData = nullptr;
            return;
        default:
            if (object != nullptr) {
                object->handleService(header, service);
            }
            return;
    }
}
