/*
 * Defines the static records that describe the module and its single gauge to the host. Linkage
 * leads to the gauge header, which carries the callbacks and leads through stfElementList to the
 * one element. That element points back to the header.
 */
#include "module/exported_records.h"

#include "module/gauge_entry.h"
#include "panel/service_table.h"

namespace {

constexpr uint32_t kPanelServiceTableId = 0x0000000F;
constexpr uint32_t kModuleId = 0x00000013;
constexpr uint32_t kModuleVersion = 0x00000900;
constexpr uint32_t kGaugeHeaderVersion = 1000;
constexpr uint32_t kStaticImage = 0;
constexpr uint32_t kPanelBitmapResource = 4096;
constexpr uint32_t kImageFlags = 0x00002024;

// The gauge's own identity; it must never change between builds.
constexpr Guid kStfGuid = {
    0x6F1C2A47, 0x9B3D, 0x4E58, {0xA2, 0x71, 0x5C, 0x0E, 0x8D, 0x24, 0x7B, 0x13}};

char stfGaugeName[] = "STF";

// It has no successors, so a walk from here visits this element alone. The image data starts as
// zeros, which installAvionicsOptions takes as not yet loaded.
StaticImageElement stfElement = {
    {kStaticImage,
     kPanelBitmapResource,
     {0, 0},
     {0, 0},
     {0, 0},
     &stfGaugeHeader,
     nullptr,
     nullptr,
     nullptr,
     kImageFlags,
     0,
     0},
    {},
};

// The gauge header stores the address of this pointer, not of the element, so the pointer needs
// storage of its own.
ElementHeader* stfElementList = &stfElement.header;

// A parent rectangle with an empty box and no cursor, its end, and the end of the list: the
// gauge offers no mouse area at all.
MouseRect stfMouseRects[3] = {
    {kMouseRectParent, 0, 0, 0, 0, kNoCursor, 0, 0, 0, nullptr, 0},
    {kMouseRectEndOfParent, 0, 0, 0, 0, kNoCursor, 0, 0, 0, nullptr, 0},
    {kMouseRectEndOfList, 0, 0, 0, 0, kNoCursor, 0, 0, 0, nullptr, 0},
};

}  // namespace

GaugeHeader stfGaugeHeader = {
    kGaugeHeaderVersion,
    stfGaugeName,
    &stfElementList,
    gaugeQuery,
    gaugeInstall,
    gaugeInitialize,
    gaugeUpdate,
    gaugeGenerate,
    gaugeDraw,
    gaugeKill,
    0,
    1,
    {},
    stfMouseRects,
    gaugeCallback,
    nullptr,
    nullptr,
    {},
    kStfGuid,
};

ElementHeader* stfFirstElement() {
    return stfElementList;
}

extern "C" {

#if defined(QN_IMPORT_TABLE_STORAGE)
// Both names share one storage: what is written through the exported name is read through this
// one.
QN_MODULE_LOCAL ImportTableRecord moduleImportTable = {kPanelServiceTableId, nullptr, 0, nullptr};
extern QN_EXPORTED ImportTableRecord ImportTable __attribute__((alias("moduleImportTable")));
#else
QN_EXPORTED ImportTableRecord ImportTable = {kPanelServiceTableId, nullptr, 0, nullptr};
#endif

// The null after the header ends the gauge table.
QN_EXPORTED LinkageRecord Linkage = {
    kModuleId, moduleInit, moduleDeinit, 0, 0, kModuleVersion, {&stfGaugeHeader, nullptr},
};
}
