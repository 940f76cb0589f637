#!/usr/bin/env python3
"""Writes the fuzz targets' hand-made seeds into corpus/NAME/ (the target fuzz_NAME's).

Each seed is a story a target's harness reads byte by byte (fuzz_bytes.h: one byte a choice,
little-endian words and doubles); the functions below write the bytes in the order the
harness reads them, so a change to a harness's reading order needs the same change here. The
scenario target's seeds are the repository's own scenarios (corpus/scenario.folders).

    tests/fuzz/make_seeds.py          rewrites every hand-made seed
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def word(value):
    return struct.pack('<I', value & 0xFFFFFFFF)


def double(value):
    return struct.pack('<d', value)


def text(raw, most):
    """FuzzBytes::bytes(most): the length, one byte or two as `most` needs, then the bytes."""
    assert len(raw) <= most
    return (struct.pack('<H', len(raw)) if most > 255 else bytes([len(raw)])) + raw


def record(**fields):
    """An 80-byte state record: the fresh file's values with the fields given."""
    layout = {
        'onOff': (0, 'h'), 'masterBatterySwitch': (2, 'h'), 'cap10': (4, 'h'),
        'navlightSwitch': (6, 'h'), 'event66074Value': (8, 'h'), 'spare5': (10, 'h'),
        'alternatorOn': (12, 'h'), 'spare4': (14, 'h'), 'beaconOn': (16, 'h'),
        'event66488Value': (18, 'h'), 'decisionHeightFeet': (32, 'd'),
        'kohlsmanMillibars': (40, 'd'), 'keyOn': (48, 'h'), 'sunshadeLeftPos1': (56, 'd'),
        'doors': (64, 'h'), 'wirecut': (66, 'h'), 'pilot': (68, 'h'), 'hook': (70, 'h'),
        'nsun': (72, 'h'), 'flir': (74, 'h'), 'pod': (76, 'h'), 'saveToggle': (78, 'h'),
    }
    out = bytearray(80)
    for name, value in dict(dict(doors=1, wirecut=1, hook=1), **fields).items():
        offset, kind = layout[name]
        struct.pack_into('<' + kind, out, offset, value)
    return bytes(out)


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# fuzz_state_file: title, file kind, snapshot, sunshade, second save, the file's bytes.
def state_seed(title, kind, file=b'', refresh=True, dh=200.0, k=1013.25, sunshade=None,
               twice=True):
    kinds = {'absent': 0, 'file': 1, 'folder': 2, 'link': 3}
    out = title + bytes([kinds[kind], int(refresh)]) + double(dh) + double(k)
    out += bytes([0]) if sunshade is None else bytes([1]) + double(sunshade)
    return out + bytes([int(twice)]) + file


PLAIN = bytes([1])
NO_TITLE = bytes([0])


def long_title(length):
    return bytes([2, length - 200])


def doubtful(index, suffix=b''):
    return bytes([3, index]) + text(suffix, 4)


def any_title(raw):
    return bytes([4]) + text(raw, 300)


PILOTS = record(onOff=0, masterBatterySwitch=1, navlightSwitch=1, event66074Value=3,
                alternatorOn=1, beaconOn=0, keyOn=-1, kohlsmanMillibars=1013.25,
                sunshadeLeftPos1=0.25, pilot=1, saveToggle=1)

STATE = [
    ('plain-full-record', state_seed(PLAIN, 'file', PILOTS, sunshade=0.75)),
    ('plain-no-file', state_seed(PLAIN, 'absent', dh=100.0, k=990.0)),
    ('plain-short-file', state_seed(PLAIN, 'file', PILOTS[:10], refresh=False)),
    ('plain-79-bytes', state_seed(PLAIN, 'file', PILOTS[:79])),
    ('plain-long-file', state_seed(PLAIN, 'file', PILOTS + b'\xff' * 20)),
    ('plain-empty-file', state_seed(PLAIN, 'file', b'')),
    ('plain-folder', state_seed(PLAIN, 'folder')),
    ('plain-link', state_seed(PLAIN, 'link', PILOTS)),
    ('no-title', state_seed(NO_TITLE, 'file', PILOTS)),
    ('title-241', state_seed(long_title(241), 'file', PILOTS)),
    ('title-242', state_seed(long_title(242), 'file', PILOTS)),
    ('title-con', state_seed(doubtful(0), 'file', PILOTS)),
    ('title-question-mark', state_seed(doubtful(10), 'absent')),
    ('title-slash', state_seed(any_title(b'a/b'), 'file', PILOTS)),
    ('title-colon', state_seed(any_title(b'TK:247'), 'file', PILOTS)),
    ('title-with-zero', state_seed(any_title(b'TK\x00other'), 'file', PILOTS)),
    ('huge-kohlsman', state_seed(PLAIN, 'file', record(kohlsmanMillibars=1e12),
                                 sunshade=float('nan'))),
    ('nan-kohlsman', state_seed(PLAIN, 'file', record(kohlsmanMillibars=float('nan'),
                                                      saveToggle=7))),
]

# fuzz_qnst: command, file kind, name, assignments, the file's bytes.
def qnst_seed(command, kind, assignments=(), file=b''):
    commands = ['show', 'json', 'set', 'new', 'new-force']
    kinds = ['file', 'absent', 'folder', 'fifo', 'link', 'dangling']
    out = bytes([commands.index(command), kinds.index(kind), 1, len(assignments)])
    for assignment in assignments:
        out += assignment
    return out + file


FIELDS = ['onOff', 'masterBatterySwitch', 'cap10', 'navlightSwitch', 'event66074Value',
          'spare5', 'alternatorOn', 'spare4', 'beaconOn', 'event66488Value', 'spare2', 'spare',
          'spare1', 'reservedA', 'decisionHeightFeet', 'kohlsmanMillibars', 'keyOn', 'reservedB',
          'sunshadeLeftPos1', 'doors', 'wirecut', 'pilot', 'hook', 'nsun', 'flir', 'pod',
          'saveToggle']
VALUES = ['0', '1', '-1', '32767', '-32768', '32768', '1013.25', 'nan', 'inf', '1e308', '1e-320',
          '0x10', '00ff00ff00ff', '', ' 1', '+2']


def assign(field, value):
    return bytes([2, FIELDS.index(field), VALUES.index(value)])


def assign_text(raw):
    return bytes([0]) + text(raw, 40)


ODD = record(kohlsmanMillibars=float('nan'), sunshadeLeftPos1=float('inf'),
             decisionHeightFeet=-0.0, saveToggle=-2)

QNST = [
    ('show-record', qnst_seed('show', 'file', file=PILOTS)),
    ('json-odd-doubles', qnst_seed('json', 'file', file=ODD)),
    ('json-short', qnst_seed('json', 'file', file=PILOTS[:30])),
    ('json-link', qnst_seed('json', 'link', file=PILOTS)),
    ('show-fifo', qnst_seed('show', 'fifo')),
    ('show-folder', qnst_seed('show', 'folder')),
    ('set-two-fields', qnst_seed('set', 'file', [assign('onOff', '1'),
                                                 assign('kohlsmanMillibars', '1013.25')],
                                 PILOTS)),
    ('set-bytes-and-range', qnst_seed('set', 'file', [assign('reservedA', '00ff00ff00ff'),
                                                      assign('doors', '32768')], PILOTS)),
    ('set-no-such-field', qnst_seed('set', 'file', [assign_text(b'nosuch=1')], PILOTS)),
    ('set-81-bytes', qnst_seed('set', 'file', [assign('pod', '1')], PILOTS + b'\x00')),
    ('new-absent', qnst_seed('new', 'absent')),
    ('new-over-file', qnst_seed('new', 'file', file=PILOTS)),
    ('new-force-over-file', qnst_seed('new-force', 'file', file=PILOTS)),
    ('new-force-over-fifo', qnst_seed('new-force', 'fifo')),
    ('new-dangling-link', qnst_seed('new', 'dangling')),
]

# fuzz_simconnect_messages: whether opens are refused, then one operation after another.
EDGES = [16383, -16383, 16384, -16384, 8192, -8192, 8191, 999, -999, 1000, -1000, 1001, 0, 12345,
         5000, -300, 2**31 - 1, -2**31, -2**31 + 1, 2, 1]
FULL = bytes([1, 3, 1])  # group 0, the record's own size, dwSize as sent


def data_edge(value):
    return bytes([3, EDGES.index(value)])


def stick(axis, value):
    return bytes([0, 1 if axis == 'pitch' else 0]) + data_edge(value) + FULL


def trim(which, value=0):
    return bytes([1, [4, 5, 6, 7, 8].index(which)]) + data_edge(value) + FULL


def button(down):
    return bytes([2, 0 if down else 1]) + FULL


DELIVER = bytes([5])
PRE_UPDATE = bytes([7])
REINIT = bytes([11])


def bus(choice):
    return bytes([8, choice, 1])  # 0: 0.0, 1: -0.0, 2: 28, 3: -5, 4: tiny; written


MESSAGES = [
    ('axis-values-pass-through', bytes([1]) + stick('pitch', 12345) + stick('roll', -16383) +
     DELIVER),
    ('centre-and-full-deflection', bytes([1]) + trim(6, 8192) + stick('pitch', 16383) +
     stick('pitch', -16383) + DELIVER + trim(4) * 3 + trim(5) + trim(7) + trim(8) + DELIVER),
    ('centre-of-one-and-steps', bytes([1]) + trim(6, 16383) + trim(4) * 2 + trim(5) +
     stick('pitch', 1000) + DELIVER),
    ('release-cycle', bytes([1]) + stick('pitch', 5000) + stick('roll', -300) + DELIVER +
     button(True) + DELIVER + stick('pitch', 8192) + stick('roll', -300) + stick('pitch', 999) +
     button(False) + DELIVER),
    ('unpowered-bus', bytes([1]) + bus(0) + trim(4) + button(True) + PRE_UPDATE + bus(2) +
     trim(6, 8192) + bus(1) + PRE_UPDATE + stick('pitch', 16383) + DELIVER),
    ('short-and-long-messages', bytes([1]) + bytes([0, 1, 3, 0, 1, 0, 10, 1]) +
     bytes([0, 1, 3, 13, 1, 1, 5, 1]) + bytes([3, 0, 11, 1]) + bytes([4, 0, 1, 20]) +
     bytes(20) + bytes([1]) + DELIVER + REINIT + stick('pitch', -1000) + DELIVER),
    ('refused-open', bytes([0]) + stick('pitch', 12345) + DELIVER),
]

# fuzz_service_sequences: one step after another.
INIT = bytes([0])


def add_gauge(parameter=None):
    parameters = ['gtn65', 'gtn765', 'gtn75', 'mstar', '', 'GTN65', 'gtn7']
    which = 8 if parameter is None else parameters.index(parameter)
    return bytes([1, which, 0])


def toggle(gauge):
    return bytes([2, gauge])


def service(gauge, named):
    names = [3, 4, 6, 0, 1, 2, 5, 7, 8, 9, 10, 13]
    return bytes([4, gauge, 1, names.index(named)])


def pre_updates(gauge, count):
    return bytes([6, gauge, count - 1])


def key(event, value=0):
    return (bytes([7, 1]) if event == 65575 else bytes([7, 0]) + word(event)) + word(value)


SIM_START = bytes([8, 1])


def sim_event(index, data):
    return bytes([9, index]) + word(data)


def switch(index, choice):
    return bytes([12, index, choice])  # onoff, battery, navlight, key_on, sunshade; 0.0, 1.0, -1


def state_file(raw):
    return bytes([14, 1]) + text(raw, 96)


RELOAD = bytes([15])
OFF_RECORD = record(onOff=0, masterBatterySwitch=1, navlightSwitch=1, keyOn=1, saveToggle=0)

SEQUENCES = [
    ('one-flight', INIT + add_gauge('gtn765') + toggle(0) + service(0, 3) + service(0, 4) +
     pre_updates(0, 150) + SIM_START + pre_updates(0, 70) + key(65575) + INIT),
    ('save-cycle-over-two-lives', state_file(OFF_RECORD) + INIT + add_gauge() + toggle(0) +
     service(0, 4) + pre_updates(0, 69) + SIM_START + pre_updates(0, 3) + RELOAD + INIT +
     add_gauge() + toggle(0) + service(0, 4) + SIM_START + pre_updates(0, 75)),
    ('two-gauges-and-controls', INIT + add_gauge('mstar') + add_gauge('gtn65') + toggle(0) +
     toggle(1) + toggle(0) + service(1, 3) + sim_event(0, 5000) + sim_event(4, 8192) +
     bytes([10, 1, 1]) + bytes([10, 1, 0]) + switch(0, 0) + pre_updates(1, 80) +
     bytes([13, 1, 0]) + bytes([13, 1, 1]) + word(7) + bytes([13, 1, 6]) + key(66000, 3)),
    ('out-of-order', add_gauge() + toggle(0) + service(0, 6) + INIT + key(65575) + INIT +
     service(0, 4) + key(65575) + toggle(0) + toggle(0) + RELOAD + service(0, 6)),
]


def main():
    for name, data in STATE:
        write('state_file', name, data)
    for name, data in QNST:
        write('qnst', name, data)
    for name, data in MESSAGES:
        write('simconnect_messages', name, data)
    for name, data in SEQUENCES:
        write('service_sequences', name, data)


if __name__ == '__main__':
    main()
