/*
 * Both builders zero the whole record first, spares and reserved bytes included, then set only the
 * exceptions, so a field added to the struct starts at 0 in both unless it is named here.
 */
#include "state_format/state_record.h"

StateRecord restoreDefaultRecord() {
    StateRecord record{};
    record.onOff = 1;
    record.masterBatterySwitch = 1;
    record.cap10 = 1;
    record.navlightSwitch = 1;
    record.event66074Value = 1;
    record.alternatorOn = 1;
    record.beaconOn = 1;
    record.kohlsmanMillibars = -1.0;
    record.keyOn = 1;
    record.doors = 1;
    record.wirecut = 1;
    record.hook = 1;
    return record;
}

StateRecord freshStateRecord(int16_t saveToggle) {
    StateRecord record{};
    // Zero but for these: pilot 0 among the rest.
    record.doors = 1;
    record.wirecut = 1;
    record.hook = 1;
    record.saveToggle = saveToggle;
    return record;
}
