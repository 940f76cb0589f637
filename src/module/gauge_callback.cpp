#include <new>

#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "shared/code_layout.h"

namespace {

// Connect and disconnect are once an instance; kept apart so that every other service, many a
// frame, goes straight to the object.
QN_RARELY_CALLED void connectObject(GaugeHeader* header) {
    QN_247_STF* created = new (std::nothrow) STF;
    header->userData = created;
    if (created != nullptr) {
        created->rememberedElement = firstElementOf(*header);
    }
}

QN_RARELY_CALLED void disconnectObject(GaugeHeader* header) {
    delete static_cast<QN_247_STF*>(header->userData);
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
