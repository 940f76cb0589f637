// The records through which the simulator's panel system meets a gauge module. Their 32-bit
// layout is the panel system's and is proven below; a native build keeps the field order with
// native pointer width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/abi.h"
#include "platform/panel_service_layout.h"

struct GaugeHeader;

using ModuleRoutine = void(QN_STDCALL*)();
using GaugeRoutine = void(QN_STDCALL*)();
using GaugeValueRoutine = void(QN_STDCALL*)(uint32_t value);
using GaugeCallbackRoutine = void(QN_STDCALL*)(GaugeHeader* header, int32_t service,
                                               uintptr_t extra);
using MouseRoutine = void(QN_STDCALL*)();

// Exported as `ImportTable`: the module asks for the panel service table, the host fills it in.
struct ImportTableRecord {
    uint32_t serviceTableId;
    panel::ServiceSlot* serviceTable;
    uint32_t endId;
    void* endTable;
};

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

struct ElementPoint {
    int32_t x;
    int32_t y;
};

// The part common to every element record.
struct ElementHeader {
    uint32_t elementType;
    uint32_t resourceId;
    ElementPoint position;
    ElementPoint previousPosition;
    ElementPoint offset;
    GaugeHeader* gauge;
    ElementHeader* previous;
    ElementHeader** successors;  // null: no successors; else the first entry is the next element
    void* failureRecord;
    uint32_t imageFlags;
    uint32_t specialFlags;
    uint32_t reserved;
};

// A static-image element: the header and the image data that the host fills.
struct StaticImageElement {
    ElementHeader header;
    uint32_t imageData[9];
};

// The image-data word at byte offset 80 of a static-image element record.
constexpr std::size_t kImageDataWordAtOffset80 = 5;

struct MouseRect {
    uint32_t rectType;
    int32_t boxX;
    int32_t boxY;
    int32_t boxWidth;
    int32_t boxHeight;
    int32_t cursor;
    uint32_t helpId;
    uint32_t flags;
    uint32_t eventId;
    MouseRoutine mouseFunction;
    uint32_t userData;
};

constexpr uint32_t kMouseRectEndOfList = 0;
constexpr uint32_t kMouseRectParent = 1;
constexpr uint32_t kMouseRectEndOfParent = 3;
constexpr int32_t kNoCursor = -1;

struct GaugeHeader {
    uint32_t headerVersion;
    const char* gaugeName;
    ElementHeader** elementList;  // a word holding the address of the gauge's first element
    GaugeRoutine query;
    GaugeValueRoutine install;
    GaugeRoutine initialize;
    GaugeRoutine update;
    GaugeValueRoutine generate;
    GaugeRoutine draw;
    GaugeRoutine kill;
    uint32_t reserved40;
    uint32_t defaultWidthMm;
    uint32_t reserved48[8];
    MouseRect* mouseRects;
    GaugeCallbackRoutine callback;
    void* userData;          // the gauge object while the gauge is connected
    const char* parameters;  // placed by the host: the gauge's parameter string
    uint32_t reserved96[27];
    Guid guid;
};

// The first element of the gauge's element list; null when the header names no list.
inline ElementHeader* firstElementOf(const GaugeHeader& header) {
    return header.elementList != nullptr ? *header.elementList : nullptr;
}

// Exported as `Linkage`: the module's identity, its init and deinit, and its gauge table.
struct LinkageRecord {
    uint32_t moduleId;
    ModuleRoutine init;
    ModuleRoutine deinit;
    uint32_t flags;
    uint32_t priority;
    uint32_t moduleVersion;
    GaugeHeader* gaugeTable[2];  // one gauge, then a null end marker
};

// Gauge callback service numbers.
namespace gauge_service {
constexpr int32_t kPostInstall = 3;
constexpr int32_t kPreInitialize = 4;
constexpr int32_t kPreUpdate = 6;
constexpr int32_t kConnect = 14;
constexpr int32_t kDisconnect = 15;
}  // namespace gauge_service

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ImportTableRecord) == 16, "ImportTable is four words");
static_assert(offsetof(ImportTableRecord, serviceTable) == 4, "ImportTable word 1");
static_assert(offsetof(ImportTableRecord, endId) == 8, "ImportTable word 2");
static_assert(offsetof(ImportTableRecord, endTable) == 12, "ImportTable word 3");

static_assert(sizeof(LinkageRecord) == 32, "Linkage is eight words");
static_assert(offsetof(LinkageRecord, init) == 4, "Linkage word 1");
static_assert(offsetof(LinkageRecord, deinit) == 8, "Linkage word 2");
static_assert(offsetof(LinkageRecord, flags) == 12, "Linkage word 3");
static_assert(offsetof(LinkageRecord, priority) == 16, "Linkage word 4");
static_assert(offsetof(LinkageRecord, moduleVersion) == 20, "Linkage word 5");
static_assert(offsetof(LinkageRecord, gaugeTable) == 24, "Linkage word 6");

static_assert(sizeof(Guid) == 16, "GUID");
static_assert(offsetof(GaugeHeader, gaugeName) == 4, "gauge name");
static_assert(offsetof(GaugeHeader, elementList) == 8, "element list");
static_assert(offsetof(GaugeHeader, query) == 12, "query routine");
static_assert(offsetof(GaugeHeader, install) == 16, "install routine");
static_assert(offsetof(GaugeHeader, initialize) == 20, "initialize routine");
static_assert(offsetof(GaugeHeader, update) == 24, "update routine");
static_assert(offsetof(GaugeHeader, generate) == 28, "generate routine");
static_assert(offsetof(GaugeHeader, draw) == 32, "draw routine");
static_assert(offsetof(GaugeHeader, kill) == 36, "kill routine");
static_assert(offsetof(GaugeHeader, defaultWidthMm) == 44, "default width");
static_assert(offsetof(GaugeHeader, mouseRects) == 80, "mouse rectangle list");
static_assert(offsetof(GaugeHeader, callback) == 84, "gauge callback");
static_assert(offsetof(GaugeHeader, userData) == 88, "user data");
static_assert(offsetof(GaugeHeader, parameters) == 92, "parameter string");
static_assert(offsetof(GaugeHeader, guid) == 204, "GUID");
static_assert(sizeof(GaugeHeader) == 220, "gauge header size");

static_assert(offsetof(ElementHeader, resourceId) == 4, "resource identifier");
static_assert(offsetof(ElementHeader, position) == 8, "position");
static_assert(offsetof(ElementHeader, previousPosition) == 16, "previous position");
static_assert(offsetof(ElementHeader, offset) == 24, "offset");
static_assert(offsetof(ElementHeader, gauge) == 32, "element's gauge header");
static_assert(offsetof(ElementHeader, previous) == 36, "previous element");
static_assert(offsetof(ElementHeader, successors) == 40, "successor list");
static_assert(offsetof(ElementHeader, failureRecord) == 44, "failure record");
static_assert(offsetof(ElementHeader, imageFlags) == 48, "image flags");
static_assert(offsetof(ElementHeader, specialFlags) == 52, "special-instrumentation flags");
static_assert(offsetof(ElementHeader, reserved) == 56, "reserved");
static_assert(sizeof(ElementHeader) == 60, "element header size");
static_assert(offsetof(StaticImageElement, imageData) == 60, "image data");
static_assert(offsetof(StaticImageElement, imageData) + 4 * kImageDataWordAtOffset80 == 80,
              "image data word at offset 80");
static_assert(sizeof(StaticImageElement) == 96, "static-image element size");

static_assert(sizeof(MouseRect) == 44, "mouse rectangle is eleven words");
static_assert(offsetof(MouseRect, cursor) == 20, "cursor");
static_assert(offsetof(MouseRect, mouseFunction) == 36, "mouse function");
#endif
