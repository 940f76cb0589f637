// The simulator's panel service table: the services this module uses, their signatures and their
// place in the table.
//
// The table is an array of pointer-sized slots. Each service is documented by its byte offset in
// the 32-bit table; its slot index is that offset divided by four, which stays right on a native
// 64-bit build where each slot is eight bytes wide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/abi.h"

namespace panel {

using ServiceSlot = void(QN_STDCALL*)();

using KeyEventHandler = void(QN_STDCALL*)(uint32_t event, uint32_t value, void* userData);

using ElementListFn = void(QN_STDCALL*)(void* firstElement);
using ElementListValueFn = void(QN_STDCALL*)(void* firstElement, uint32_t value);
using TriggerKeyEventFn = int32_t(QN_STDCALL*)(uint32_t event, uint32_t value);
using RegisterNamedVariableFn = int32_t(QN_STDCALL*)(const char* name);
using CheckNamedVariableFn = int32_t(QN_STDCALL*)(const char* name);
using GetNamedVariableValueFn = double(QN_STDCALL*)(int32_t id);
using SetNamedVariableValueFn = void(QN_STDCALL*)(int32_t id, double value);
using ExecuteCalculatorCodeFn = int32_t(QN_STDCALL*)(const char* code, double* floatOut,
                                                     int32_t* intOut, const char** stringOut);
using GetUnitsEnumFn = int32_t(QN_STDCALL*)(const char* unitName);
using GetAircraftVarEnumFn = int32_t(QN_STDCALL*)(const char* varName);
using AircraftVargetFn = double(QN_STDCALL*)(int32_t var, int32_t units, int32_t index);
using KeyEventHandlerRegistrationFn = void(QN_STDCALL*)(KeyEventHandler handler, void* userData);

// One service: its function type and its byte offset in the 32-bit table.
template <typename Fn, uint32_t ByteOffset>
struct Service {
    using Type = Fn;
    static constexpr uint32_t byteOffset = ByteOffset;
    static constexpr std::size_t slot = ByteOffset / 4;
};

using ElementListQuery = Service<ElementListFn, 96>;
using ElementListInstall = Service<ElementListValueFn, 100>;
using ElementListInitialize = Service<ElementListFn, 104>;
using ElementListUpdate = Service<ElementListFn, 108>;
using ElementListGenerate = Service<ElementListValueFn, 112>;
using ElementListPlot = Service<ElementListFn, 116>;
using ElementListKill = Service<ElementListFn, 124>;
using TriggerKeyEvent = Service<TriggerKeyEventFn, 144>;
using CheckNamedVariable = Service<CheckNamedVariableFn, 204>;
using RegisterNamedVariable = Service<RegisterNamedVariableFn, 208>;
using GetNamedVariableValue = Service<GetNamedVariableValueFn, 212>;
using SetNamedVariableValue = Service<SetNamedVariableValueFn, 220>;
using ExecuteCalculatorCode = Service<ExecuteCalculatorCodeFn, 276>;
using GetUnitsEnum = Service<GetUnitsEnumFn, 292>;
using GetAircraftVarEnum = Service<GetAircraftVarEnumFn, 296>;
using AircraftVarget = Service<AircraftVargetFn, 300>;
using RegisterKeyEventHandler = Service<KeyEventHandlerRegistrationFn, 320>;
using UnregisterKeyEventHandler = Service<KeyEventHandlerRegistrationFn, 324>;

// Slots the module may index; the highest service above is at slot 81.
constexpr std::size_t kServiceTableSlots = 128;

template <typename S>
typename S::Type serviceFrom(const ServiceSlot* table) {
    return reinterpret_cast<typename S::Type>(
        table[S::slot]);  // NOLINT: the ABI stores untyped slots
}

}  // namespace panel
