// The exported records as the simulator reads them through the module's exported symbols.
#include <cstring>

#include "module_fixture.h"

namespace {

using ExportedRecordsTest = ModuleTest;

TEST_F(ExportedRecordsTest, ImportTableAsksForThePanelServiceTable) {
    const ImportTableRecord& table = module->importTable();
    EXPECT_EQ(table.serviceTableId, 0x0000000Fu);
    EXPECT_EQ(table.serviceTable, host.serviceTable()) << "the host's table is written into word 1";
    // A zero ID with a null pointer follows the one request, so the table asks the host for
    // nothing else.
    EXPECT_EQ(table.endId, 0u);
    EXPECT_EQ(table.endTable, nullptr);
}

TEST_F(ExportedRecordsTest, LinkageNamesTheModuleAndItsOneGauge) {
    const LinkageRecord& linkage = module->linkage();
    EXPECT_EQ(linkage.moduleId, 0x00000013u);
    EXPECT_NE(linkage.init, nullptr);
    EXPECT_NE(linkage.deinit, nullptr);
    // Both routines are compared as plain addresses; equal ones would mean that loading and
    // unloading run the same code.
    EXPECT_NE(reinterpret_cast<void*>(linkage.init), reinterpret_cast<void*>(linkage.deinit));
    EXPECT_EQ(linkage.flags, 0u);
    EXPECT_EQ(linkage.priority, 0u);
    EXPECT_EQ(linkage.moduleVersion, 0x00000900u);
    // A null here would crash the name check below, so the test stops at once; the null in the
    // next entry shows that the module has one gauge.
    ASSERT_NE(linkage.gaugeTable[0], nullptr);
    EXPECT_EQ(linkage.gaugeTable[1], nullptr);
    EXPECT_STREQ(linkage.gaugeTable[0]->gaugeName, "STF");
}

TEST_F(ExportedRecordsTest, GaugeHeaderOfSTF) {
    const GaugeHeader& header = *module->linkage().gaugeTable[0];
    EXPECT_EQ(header.headerVersion, 1000u);
    // The list is a pointer to a pointer, so each level is asserted before the next is followed.
    ASSERT_NE(header.elementList, nullptr);
    ASSERT_NE(*header.elementList, nullptr);
    // A braced list needs one common type, which these five share; install, generate and callback
    // take other arguments and are checked one by one.
    for (auto routine :
         {header.query, header.initialize, header.update, header.draw, header.kill}) {
        EXPECT_NE(routine, nullptr);
    }
    EXPECT_NE(header.install, nullptr);
    EXPECT_NE(header.generate, nullptr);
    EXPECT_NE(header.callback, nullptr);
    EXPECT_EQ(header.reserved40, 0u);
    EXPECT_EQ(header.defaultWidthMm, 1u);
    for (uint32_t word : header.reserved48) {
        EXPECT_EQ(word, 0u);
    }
    EXPECT_NE(header.mouseRects, nullptr);
    // Null in the exported header: connecting fills this word in an instance's own header, not in
    // this one.
    EXPECT_EQ(header.userData, nullptr);
    EXPECT_EQ(header.parameters, nullptr);
    for (uint32_t word : header.reserved96) {
        EXPECT_EQ(word, 0u);
    }
    const Guid fixedGuid = {
        0x6F1C2A47, 0x9B3D, 0x4E58, {0xA2, 0x71, 0x5C, 0x0E, 0x8D, 0x24, 0x7B, 0x13}};
    EXPECT_EQ(std::memcmp(&header.guid, &fixedGuid, sizeof fixedGuid), 0);
}

TEST_F(ExportedRecordsTest, TheOnlyElementIsAStaticImageOfBitmap4096) {
    const GaugeHeader& header = *module->linkage().gaugeTable[0];
    // The cast is right only for a static image, and the type is itself read through it, so the
    // type check comes first of all the checks.
    const auto& element = *reinterpret_cast<const StaticImageElement*>(*header.elementList);
    EXPECT_EQ(element.header.elementType, 0u);
    EXPECT_EQ(element.header.resourceId, 4096u);
    for (const ElementPoint& point :
         {element.header.position, element.header.previousPosition, element.header.offset}) {
        EXPECT_EQ(point.x, 0);
        EXPECT_EQ(point.y, 0);
    }
    // Compared by address: the element must point back to the very header whose list it was
    // reached from.
    EXPECT_EQ(element.header.gauge, &header);
    EXPECT_EQ(element.header.previous, nullptr);
    EXPECT_EQ(element.header.successors, nullptr);
    EXPECT_EQ(element.header.failureRecord, nullptr);
    EXPECT_EQ(element.header.imageFlags, 0x00002024u);
    EXPECT_EQ(element.header.specialFlags, 0u);
    EXPECT_EQ(element.header.reserved, 0u);
    for (uint32_t word : element.imageData) {
        EXPECT_EQ(word, 0u);
    }
}

TEST_F(ExportedRecordsTest, MouseRectanglesOfferNoMouseArea) {
    const MouseRect* rects = module->linkage().gaugeTable[0]->mouseRects;
    // One type for each entry, in table order; the loop's count of 3 must change along with this
    // list.
    const uint32_t types[] = {1, 3, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const MouseRect& rect = rects[i];
        EXPECT_EQ(rect.rectType, types[i]);
        EXPECT_EQ(rect.boxX, 0);
        EXPECT_EQ(rect.boxY, 0);
        EXPECT_EQ(rect.boxWidth, 0);
        EXPECT_EQ(rect.boxHeight, 0);
        // The cursor is -1 even in the entry of type 0, so no entry is all zero bytes.
        EXPECT_EQ(rect.cursor, -1);
        EXPECT_EQ(rect.helpId, 0u);
        EXPECT_EQ(rect.flags, 0u);
        EXPECT_EQ(rect.eventId, 0u);
        EXPECT_EQ(rect.mouseFunction, nullptr);
        EXPECT_EQ(rect.userData, 0u);
    }
}

}  // namespace
