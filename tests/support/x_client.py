"""A small X client of the tests' own (libX11 through ctypes), for what no
command-line tool does: the messages another program's window sends."""

import ctypes
import time

from vorhel_testing import PATIENCE

CLIENT_MESSAGE = 33
_x = ctypes.CDLL("libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XCreateSimpleWindow.restype = ctypes.c_ulong
_x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XConvertSelection.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_ulong]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
_x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                  ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_x.XCheckTypedWindowEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_void_p]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XGetSelectionOwner.restype = ctypes.c_ulong
_x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
_x.XSetErrorHandler.restype = ctypes.c_void_p
# Errors of this client's own requests are its business alone: noted, never
# the end of the test's process (Xlib's default handler exits).
_errors = []
_note_error = _ERROR_HANDLER(lambda display, event: _errors.append(1) or 0)
_x.XSetErrorHandler(_note_error)
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
PROP_MODE_REPLACE = 0
_x.XFlush.argtypes = _x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class XEvent(ctypes.Union):
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
    class SelectionRequest(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                    ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                    ("time", ctypes.c_ulong)]

    class Selection(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                    ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]
    _fields_ = [("xclient", ClientMessage), ("xselectionrequest", SelectionRequest), ("xselection", Selection),
                ("pad", ctypes.c_long * 24)]


class Connection:
    """with Connection(display) as x: ..."""

    def __init__(self, display):
        self.handle = _x.XOpenDisplay(display.encode())
        if not self.handle:
            raise RuntimeError(f"cannot open display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        _x.XSync(self.handle, 0)
        _x.XCloseDisplay(self.handle)

    def atom(self, name):
        return _x.XInternAtom(self.handle, name.encode(), 0)

    def gone_window(self):
        """The id of a window of ours that no longer exists."""
        window = _x.XCreateSimpleWindow(self.handle, _x.XDefaultRootWindow(self.handle), 0, 0, 1, 1, 0, 0, 0)
        _x.XDestroyWindow(self.handle, window)
        _x.XSync(self.handle, 0)
        return window

    def client_message(self, window, message_type, *data):
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.atom(message_type)
        event.xclient.format = 32
        for i, value in enumerate(data):
            event.xclient.data[i] = value
        _x.XSendEvent(self.handle, window, 0, 0, ctypes.byref(event))
        _x.XFlush(self.handle)

    def paste_and_vanish(self, selection="CLIPBOARD", target="UTF8_STRING"):
        """Asks for the selection into a window that is gone before the
        owner can answer (a program that closes, or is killed, mid-paste)."""
        window = _x.XCreateSimpleWindow(self.handle, _x.XDefaultRootWindow(self.handle), 0, 0, 1, 1, 0, 0, 0)
        _x.XConvertSelection(self.handle, self.atom(selection), self.atom(target), self.atom("VORHEL_PASTE"),
                             window, 0)
        _x.XDestroyWindow(self.handle, window)
        _x.XSync(self.handle, 0)

    def root(self):
        return _x.XDefaultRootWindow(self.handle)

    def window(self):
        """A new (unmapped) window of ours."""
        return _x.XCreateSimpleWindow(self.handle, _x.XDefaultRootWindow(self.handle), 0, 0, 1, 1, 0, 0, 0)

    def set_property(self, window, name, type_name, format, data):
        """Sets a property of any window (another program's too), as any
        client may: data is bytes in format 8, a list of numbers in 16 or 32."""
        if format == 8:
            buffer, count = bytes(data), len(data)
        else:
            item = ctypes.c_short if format == 16 else ctypes.c_long  # Xlib takes format 32 as longs
            buffer, count = bytes((item * len(data))(*data)), len(data)
        _x.XChangeProperty(self.handle, window, self.atom(name), self.atom(type_name), format, PROP_MODE_REPLACE,
                           buffer, count)
        _x.XSync(self.handle, 0)

    def ask_for_selection(self, selection="CLIPBOARD", target="UTF8_STRING", property=None, timeout=PATIENCE):
        """Asks the owner of selection for target into property of a window
        of ours (property None: into no property, as ICCCM lets obsolete
        clients ask; an int: that atom, known to the server or not). Returns
        (the property the owner answered with, its value as bytes), with
        None for the property when the owner refused and for both when it did
        not answer within the timeout."""
        import time
        window = self.window()
        target_atom = self.atom(target) if isinstance(target, str) else target
        if property is None:
            property_atom = 0
        else:
            property_atom = self.atom(property) if isinstance(property, str) else property
        _x.XConvertSelection(self.handle, self.atom(selection), target_atom, property_atom, window, 0)
        _x.XFlush(self.handle)
        event = XEvent()
        deadline = time.monotonic() + timeout
        try:
            while not _x.XCheckTypedWindowEvent(self.handle, window, SELECTION_NOTIFY, ctypes.byref(event)):
                if time.monotonic() > deadline:
                    return None, None
                time.sleep(0.02)
            answered = event.xselection.property
            if answered == 0:
                return None, None
            return answered, self.property_bytes(window, answered)
        finally:
            _x.XDestroyWindow(self.handle, window)
            _x.XSync(self.handle, 0)

    def send_selection_request(self, requestor, property, selection="CLIPBOARD", target="UTF8_STRING"):
        """Sends the owner of selection a request of our own making, as any
        client may (the X server checks nothing of a sent event): requestor
        and property may be any numbers, windows and atoms that do not exist
        included."""
        owner = _x.XGetSelectionOwner(self.handle, self.atom(selection))
        event = XEvent()
        request = event.xselectionrequest
        request.type = SELECTION_REQUEST
        request.owner = owner
        request.requestor = requestor
        request.selection = self.atom(selection)
        request.target = self.atom(target)
        request.property = property
        _x.XSendEvent(self.handle, owner, 0, 0, ctypes.byref(event))
        _x.XSync(self.handle, 0)

    def stand_in_input_method(self, name):
        """Registers an X input method server called name, as a running one
        does (its selection, named in the root window's XIM_SERVERS), that
        answers nothing by itself. Returns the window owning the selection:
        a client opening that input method asks it for its locales."""
        window = self.window()
        self.atom("LOCALES")  # the target a client asks for first; Xlib gives up where it is not known
        server = self.atom(f"@server={name}")
        _x.XSetSelectionOwner(self.handle, server, window, 0)
        self.set_property(self.root(), "XIM_SERVERS", "ATOM", 32, [server])
        return window

    def wait_for_selection_request(self, owner, timeout):
        """The next SelectionRequest event to our window owner, or None when
        none comes within timeout seconds. The request is refused (answered
        with no property), so that the requestor goes on."""
        import time
        event = XEvent()
        deadline = time.monotonic() + timeout
        while not _x.XCheckTypedWindowEvent(self.handle, owner, SELECTION_REQUEST, ctypes.byref(event)):
            if time.monotonic() > deadline:
                return None
            time.sleep(0.02)
        request = event.xselectionrequest
        answer = XEvent()
        answer.xselection.type = SELECTION_NOTIFY
        answer.xselection.requestor = request.requestor
        answer.xselection.selection = request.selection
        answer.xselection.target = request.target
        answer.xselection.property = 0
        answer.xselection.time = request.time
        _x.XSendEvent(self.handle, request.requestor, 0, 0, ctypes.byref(answer))
        _x.XFlush(self.handle)
        return request

    def property_bytes(self, window, atom):
        kind, format, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if _x.XGetWindowProperty(self.handle, window, atom, 0, 1 << 20, 0, 0, ctypes.byref(kind),
                                 ctypes.byref(format), ctypes.byref(count), ctypes.byref(after),
                                 ctypes.byref(data)) != 0:
            return None
        try:
            size = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}.get(format.value, 0)
            return ctypes.string_at(data, count.value * size) if data.value else b""
        finally:
            if data.value:
                _x.XFree(data)

    def drag_from_gone_window(self, target):
        """Drags entering target from a source window that is gone: one
        offering more types than a message holds (so they are to be read
        from the source window), one offering types that are no atoms at
        all; then moving over it and dropping."""
        source = self.gone_window()
        version_5, with_type_list = 5 << 24, 1
        no_atom = 0x7FFFFFF
        self.client_message(target, "XdndEnter", source, version_5 | with_type_list)
        self.client_message(target, "XdndEnter", source, version_5, no_atom, no_atom - 1, no_atom - 2)
        self.client_message(target, "XdndPosition", source, 0, (10 << 16) | 10, 0, self.atom("XdndActionCopy"))
        self.client_message(target, "XdndDrop", source, 0, 0)


def use_close_box(display, window):
    """What a window manager sends when the close box of window is clicked."""
    with Connection(display) as x:
        x.client_message(window, "WM_PROTOCOLS", x.atom("WM_DELETE_WINDOW"))
