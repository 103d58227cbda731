# An XDND drag source as a file manager is one: it finds the XdndAware
# window under a point of the screen, drags a file's address onto it and
# drops, serves the file list when the target asks for it, and prints what
# the target answered: "status <accepted> <action>" for the last status and
# "finished <accepted> <action>", or "no target" / "timeout".
# Usage: xdnd_drop.py DISPLAY ROOT_X ROOT_Y FILE_URI
import select
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

name, x, y, uri = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
d = display.Display(name)
root = d.screen().root
src = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)


def atom(n):
    return d.intern_atom(n)


def aware(w):
    try:
        p = w.get_full_property(atom('XdndAware'), Xatom.ATOM)
    except Exception:
        return False
    return p is not None and len(p.value) >= 1


# The deepest window under the point that says it takes drops.
target, w = None, root
while True:
    r = w.translate_coords(root, x, y)
    child = r.child
    if not child or child == X.NONE:
        break
    if aware(child):
        target = child
        break
    w = child
if target is None:
    print('no target')
    sys.exit(0)

data = {'text/uri-list': (uri + '\r\n').encode(), 'text/plain': uri.encode()}
types = [atom(t) for t in data]


def send(kind, l1=0, l2=0, l3=0, l4=0):
    ev = event.ClientMessage(window=target, client_type=atom(kind), data=(32, [src.id, l1, l2, l3, l4]))
    target.send_event(ev, event_mask=0)
    d.flush()


state = {'status': None, 'finished': None}


def handle(e):
    if e.type == X.ClientMessage and e.client_type == atom('XdndStatus'):
        l = e.data[1]
        state['status'] = (l[1] & 1, d.get_atom_name(l[4]) if l[4] else 'None')
    elif e.type == X.ClientMessage and e.client_type == atom('XdndFinished'):
        l = e.data[1]
        state['finished'] = (l[1] & 1, d.get_atom_name(l[2]) if l[2] else 'None')
    elif e.type == X.SelectionRequest:
        prop = e.property or e.target
        kind = d.get_atom_name(e.target)
        ok = kind in data
        if ok:
            e.requestor.change_property(prop, e.target, 8, data[kind])
        reply = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                      target=e.target, property=prop if ok else X.NONE)
        e.requestor.send_event(reply, event_mask=0)
        d.flush()


def wait(done, seconds=20):
    until = time.time() + seconds
    while time.time() < until:
        if not d.pending_events():
            select.select([d.fileno()], [], [], 0.05)
        while d.pending_events():
            handle(d.next_event())
        if done():
            return True
    return False


src.set_selection_owner(atom('XdndSelection'), X.CurrentTime)
d.flush()
send('XdndEnter', 5 << 24, types[0], types[1], 0)
send('XdndPosition', 0, (x << 16) | y, X.CurrentTime, atom('XdndActionCopy'))
if not wait(lambda: state['status'] is not None):
    print('timeout')
    sys.exit(0)
print('status %d %s' % state['status'])
send('XdndDrop', 0, X.CurrentTime)
if not wait(lambda: state['finished'] is not None):
    print('timeout')
    sys.exit(0)
print('finished %d %s' % state['finished'])
