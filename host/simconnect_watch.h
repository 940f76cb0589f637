// The stand-in simulator's watch on its SimConnect: every call a client makes there goes into the
// host's one trace, in order with the panel services, for as long as the watch lives. A new
// watch starts a fresh SimConnect, as a new simulator process would.
#pragma once

#include "host/trace.h"

class SimConnectWatch {
  public:
    explicit SimConnectWatch(Trace& trace);
    ~SimConnectWatch();
    SimConnectWatch(const SimConnectWatch&) = delete;
    SimConnectWatch& operator=(const SimConnectWatch&) = delete;

  private:
    Trace& trace_;
};
