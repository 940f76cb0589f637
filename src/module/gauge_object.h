// The gauge object: one per connected instance of gauge `STF`. All cockpit state lives in
// module-wide records; the object only carries what the post-install element walk finds.
#pragma once

#include <cstdint>

#include "gauge_services/element_list.h"
#include "platform/gauge_records.h"

class QN_247_STF {
  public:
    QN_247_STF();
    virtual ~QN_247_STF();
    virtual void handleService(GaugeHeader* header, int32_t service);

    QN_247_STF(const QN_247_STF&) = delete;
    QN_247_STF& operator=(const QN_247_STF&) = delete;

    ElementList elements;
    ElementHeader* rememberedElement = nullptr;
};

// The class the gauge callback creates.
class STF : public QN_247_STF {};
