# Two XDND sources that meet on one target, for the tests of our drop side.
# Source A drags onto the target and drops; when the target asks A for its
# data, source B first takes XdndSelection and drags and drops onto the same
# target, and only then A answers. Prints what each source heard, one line
# per fact, and "end" when the run is over.
# Usage: hostile_xdnd.py DISPLAY TARGET_XID ROOT_X ROOT_Y
import select
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

name, target_id, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])


class Source:
    def __init__(self, tag, uri, text):
        self.tag = tag
        self.d = display.Display(name)
        self.w = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.target = self.d.create_resource_object('window', target_id)
        self.data = {'text/uri-list': uri, 'text/plain': text}
        self.types = [self.d.intern_atom(t) for t in self.data]
        self.finished = False

    def atom(self, n):
        return self.d.intern_atom(n)

    def send(self, kind, l1=0, l2=0, l3=0, l4=0):
        ev = event.ClientMessage(window=self.target, client_type=self.atom(kind),
                                 data=(32, [self.w.id, l1, l2, l3, l4]))
        self.target.send_event(ev, event_mask=0)
        self.d.flush()

    def enter_and_drop(self):
        self.w.set_selection_owner(self.atom('XdndSelection'), X.CurrentTime)
        types = self.types + [0] * (3 - len(self.types))
        self.send('XdndEnter', 5 << 24, types[0], types[1], types[2])
        self.send('XdndPosition', 0, (x << 16) | y, X.CurrentTime, self.atom('XdndActionCopy'))
        self.wait_status()
        self.send('XdndDrop', 0, X.CurrentTime)

    def wait_status(self, seconds=5):
        until = time.time() + seconds
        while time.time() < until:
            for e in self.events(0.05):
                if self.handle(e) == 'status':
                    return

    def events(self, timeout):
        if not self.d.pending_events():
            select.select([self.d.fileno()], [], [], timeout)
        out = []
        while self.d.pending_events():
            out.append(self.d.next_event())
        return out

    def serve(self, e):
        prop = e.property or e.target
        tname = self.d.get_atom_name(e.target)
        data = self.data.get(tname)
        if data is not None:
            e.requestor.change_property(prop, e.target, 8, data.encode())
        else:
            prop = 0
        print(self.tag, 'served', tname, flush=True)
        ev = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
                                   property=prop)
        e.requestor.send_event(ev)
        self.d.flush()

    def handle(self, e):
        if e.type == X.ClientMessage:
            kind = self.d.get_atom_name(e.client_type)
            fmt, l = e.data
            if kind == 'XdndStatus':
                print(self.tag, 'status', l[1] & 1, flush=True)
                return 'status'
            if kind == 'XdndFinished':
                self.finished = True
                print(self.tag, 'finished', l[1] & 1, flush=True)
                return 'finished'
        elif e.type == X.SelectionRequest:
            return 'request'
        return None


a = Source('A', 'file:///tmp/A.vmdwg\r\n', 'A text')
b = Source('B', 'file:///tmp/B.vmdwg\r\n', 'B text')
a.enter_and_drop()
b_done = False
until = time.time() + 20
while time.time() < until and not a.finished:
    for src in (a, b):
        for e in src.events(0.02):
            kind = src.handle(e)
            if kind != 'request':
                continue
            if src is a and not b_done:
                # The target is reading A's drop: B drags and drops now.
                b_done = True
                b.enter_and_drop()
            src.serve(e)
# Whatever else comes to B within a moment.
until = time.time() + 1
while time.time() < until:
    for e in b.events(0.05):
        if b.handle(e) == 'request':
            b.serve(e)
print('end', flush=True)
