"""A small X client of the tests' own (libX11 through ctypes), for what no
command-line tool does: the messages another program's window sends."""

import ctypes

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
_x.XFlush.argtypes = _x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class XEvent(ctypes.Union):
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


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
