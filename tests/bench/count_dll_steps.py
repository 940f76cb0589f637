# Run inside gdb, attached to qn_bench_steps.exe under Wine: single-steps every event between the
# program's two marks and counts the instructions executed inside each image (the module's and
# the floor's). A call out of an image to code whose return lands back in it is run at full
# speed to that return; everything else is stepped, so that no return into an image is missed.
# Prints `event N IMAGE INSTRUCTIONS` lines, then `events N`; with QN_STEPS_LIST set, also each
# instruction counted in the first event, as `path ADDRESS INSTRUCTION`.
#   QN_STEPS="module BASE SIZE floor BASE SIZE marks BEGIN END fifo PATH" gdb -p PID -batch -x count_dll_steps.py
import os

import gdb

words = os.environ["QN_STEPS"].split()
images = {}
for i in range(0, 6, 3):
    base, size = int(words[i + 1], 0), int(words[i + 2], 0)
    images[words[i]] = (base, base + size)
begin, end = int(words[7], 0), int(words[8], 0)
fifo = words[10]
listing = bool(os.environ.get("QN_STEPS_LIST"))


def image_at(address):
    for name, (low, high) in images.items():
        if low <= address < high:
            return name
    return None


def register(name):
    return int(gdb.parse_and_eval("$" + name)) & 0xFFFFFFFF


def show(pc):
    if listing and event == 0:
        text = gdb.execute("x/i %#x" % pc, to_string=True).strip().lstrip("=>").strip()
        print("path " + text)


def word_at(address):
    memory = gdb.selected_inferior().read_memory(address, 4)
    return int.from_bytes(bytes(memory), "little")


gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set scheduler-locking step")
gdb.execute("break *%#x" % begin, to_string=True)
with open(fifo, "w") as go:
    go.write("go\n")

event = 0
while True:
    try:
        gdb.execute("continue", to_string=True)
    except gdb.error:
        break
    if not gdb.selected_inferior().pid or register("pc") != begin:
        break
    counts = {name: 0 for name in images}
    inside = None
    while True:
        gdb.execute("stepi", to_string=True)
        pc = register("pc")
        if pc == end:
            break
        here = image_at(pc)
        if here is not None:
            counts[here] += 1
            show(pc)
        elif inside is not None:
            # Just left an image: by a call if the word on the stack returns into one.
            back = word_at(register("esp"))
            if image_at(back) is not None:
                gdb.execute("tbreak *%#x" % back, to_string=True)
                gdb.execute("continue", to_string=True)
                counts[image_at(back)] += 1
                show(back)
                here = image_at(back)
        inside = here
    event += 1
    for name, count in counts.items():
        print("event %d %s %d" % (event, name, count))
print("events %d" % event)
gdb.execute("delete")
gdb.execute("detach")
