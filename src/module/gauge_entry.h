// The routines the simulator calls in the module.
#pragma once

#include <cstdint>

#include "platform/gauge_records.h"

void QN_STDCALL moduleInit();
void QN_STDCALL moduleDeinit();

void QN_STDCALL gaugeQuery();
void QN_STDCALL gaugeInstall(uint32_t value);
void QN_STDCALL gaugeInitialize();
void QN_STDCALL gaugeUpdate();
void QN_STDCALL gaugeGenerate(uint32_t value);
void QN_STDCALL gaugeDraw();
void QN_STDCALL gaugeKill();

// Connect stores a new object in the header's userData and disconnect destroys it; any other
// service is ignored while userData is null.
void QN_STDCALL gaugeCallback(GaugeHeader* header, int32_t service, uintptr_t extra);
