# A clipboard owner that misbehaves on purpose, for the tests of our reading
# side. It takes CLIPBOARD, names its window "hostile-<mode>" once it owns
# it, and answers every request as the mode says:
#   endless  INCR whose pieces never end (one every PIECE_DELAY seconds)
#   huge     INCR announcing 500 MB
#   flood    pieces past any cap: INCR announcing little, then 200 KB pieces
#   targets  TARGETS of UTF8_STRING and 60,000 atoms that do not exist
#   slow     a plain answer to TARGETS, the text after SLOW_DELAY seconds
# Usage: hostile_owner.py MODE DISPLAY
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

mode, name = sys.argv[1], sys.argv[2]
PIECE_DELAY = 0.05
SLOW_DELAY = 3.0

d = display.Display(name)
root = d.screen().root
w = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
CLIPBOARD = d.intern_atom('CLIPBOARD')
TARGETS = d.intern_atom('TARGETS')
INCR = d.intern_atom('INCR')
UTF8 = d.intern_atom('UTF8_STRING')
w.set_selection_owner(CLIPBOARD, X.CurrentTime)
d.sync()
if d.get_selection_owner(CLIPBOARD) != w:
    sys.exit(1)
w.set_wm_name('hostile-' + mode)
d.sync()

transfers = {}  # (requestor id, property) -> (requestor, type)


def notify(req, prop):
    ev = event.SelectionNotify(time=req.time, requestor=req.requestor, selection=req.selection,
                               target=req.target, property=prop)
    req.requestor.send_event(ev)
    d.flush()


while True:
    e = d.next_event()
    if e.type == X.SelectionRequest:
        prop = e.property or e.target
        requestor = e.requestor
        if e.target == TARGETS:
            if mode == 'targets':
                atoms = [TARGETS, UTF8] + [0x3000000 + i for i in range(60000)]
            else:
                atoms = [TARGETS, UTF8, d.intern_atom('STRING'), d.intern_atom('text/plain')]
            requestor.change_property(prop, Xatom.ATOM, 32, atoms)
            notify(e, prop)
            continue
        if mode == 'slow':
            time.sleep(SLOW_DELAY)
            requestor.change_property(prop, e.target, 8, b'late text')
            notify(e, prop)
            continue
        if mode == 'targets':
            requestor.change_property(prop, e.target, 8, b'text')
            notify(e, prop)
            continue
        announced = 500 << 20 if mode == 'huge' else 1000
        requestor.change_attributes(event_mask=X.PropertyChangeMask)
        requestor.change_property(prop, INCR, 32, [announced])
        transfers[(requestor.id, prop)] = (requestor, e.target)
        notify(e, prop)
    elif e.type == X.PropertyNotify and e.state == X.PropertyDelete:
        key = (e.window.id, e.atom)
        if key not in transfers:
            continue
        requestor, target = transfers[key]
        if mode == 'endless':
            time.sleep(PIECE_DELAY)
            piece = b'x' * 100
        else:
            piece = b'y' * 200000
        requestor.change_property(e.atom, target, 8, piece)
        d.flush()
