"""Just enough Xlib, through ctypes, for tests that watch a real window: find it by its
title, see whose dialog it is, read what it shows, ask it to close as a window manager
does, and move and press the real pointer (XTest), as a hand on the mouse does."""
import ctypes


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [('client', XClientMessageEvent), ('pad', ctypes.c_long * 24)]


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int)]


class X11:
    """Just enough Xlib to do what a window manager does: find a window by its title, read
    which window it belongs to, and ask it to close (WM_DELETE_WINDOW), as the close button
    and Alt+F4 do; and to read what a window shows."""

    def __init__(self, display):
        self.lib = ctypes.CDLL('libX11.so.6')
        lib = self.lib
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
        lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        lib.XGetAtomName.restype = ctypes.c_void_p
        lib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + [
            ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        self.display = lib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError('cannot open ' + display)
        # A window listed a moment ago may be gone when its title is read; Xlib's default
        # handler would end the whole test process for that BadWindow. Ignore such errors.
        self.ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)
        lib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        lib.XSetErrorHandler(ctypes.cast(self.ignore_errors, ctypes.c_void_p))

    def close(self):
        self.lib.XCloseDisplay(self.display)

    def window_titled(self, title):
        return self.titled_windows().get(title)

    def top_windows(self):
        lib, root = self.lib, self.lib.XDefaultRootWindow(self.display)
        parent, children, count = ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        lib.XQueryTree(self.display, root, ctypes.byref(ctypes.c_ulong()), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        try:
            return [children[i] for i in range(count.value)]
        finally:
            if children:
                lib.XFree(children)

    def titled_windows(self):
        titled = {}
        for window in self.top_windows():
            name = ctypes.c_char_p()
            if self.lib.XFetchName(self.display, window, ctypes.byref(name)) and name.value is not None:
                titled[name.value.decode()] = window
                self.lib.XFree(name)
        return titled

    def title_of(self, window):
        """The window's title (WM_NAME), or None."""
        name = ctypes.c_char_p()
        if not self.lib.XFetchName(self.display, window, ctypes.byref(name)) or name.value is None:
            return None
        try:
            return name.value.decode()
        finally:
            self.lib.XFree(name)

    def window_with_role(self, role):
        """The top-level window whose WM_WINDOW_ROLE is `role`, or None: unlike a title, a
        role names a program's window for as long as it lives."""
        atom = self.lib.XInternAtom(self.display, b'WM_WINDOW_ROLE', 0)
        for window in self.top_windows():
            kind, unit, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.c_void_p()
            if self.lib.XGetWindowProperty(self.display, window, atom, 0, 64, 0, 31,  # XA_STRING
                                           ctypes.byref(kind), ctypes.byref(unit), ctypes.byref(count),
                                           ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
                continue
            try:
                if ctypes.string_at(data, count.value).decode() == role:
                    return window
            finally:
                self.lib.XFree(data)
        return None

    def rename(self, window, title):
        """Gives `window` another title (WM_NAME), as if its program had set it."""
        self.lib.XStoreName(self.display, window, title.encode())
        self.lib.XFlush(self.display)

    def transient_for(self, window):
        """The window that `window` is a dialog of (WM_TRANSIENT_FOR), or None."""
        owner = ctypes.c_ulong()
        if not self.lib.XGetTransientForHint(self.display, window, ctypes.byref(owner)):
            return None
        return owner.value or None

    def window_states(self, window):
        """The names in _NET_WM_STATE, such as _NET_WM_STATE_MODAL."""
        kind, unit, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        state = self.lib.XInternAtom(self.display, b'_NET_WM_STATE', 0)
        if self.lib.XGetWindowProperty(self.display, window, state, 0, 64, 0, 4,  # XA_ATOM
                                       ctypes.byref(kind), ctypes.byref(unit), ctypes.byref(count),
                                       ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return set()
        try:
            atoms = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
            names = set()
            for i in range(count.value):
                name = self.lib.XGetAtomName(self.display, atoms[i])
                names.add(ctypes.string_at(name).decode())
                self.lib.XFree(name)
            return names
        finally:
            self.lib.XFree(data)

    def size(self, window):
        """The window's width and height in pixels."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.lib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                     ctypes.byref(depth)):
            raise AssertionError('cannot read the size of the window')
        return width.value, height.value

    def pixels(self, window, x, y, width, height):
        """What the window shows in a rectangle, as rows of 32-bit pixels."""
        image = self.lib.XGetImage(self.display, window, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise AssertionError(f'cannot read the window at {x},{y} {width}x{height}')
        try:
            stride = image.contents.bytes_per_line
            data = ctypes.string_at(image.contents.data, stride * height)
            return b''.join(data[row * stride:row * stride + 4 * width] for row in range(height))
        finally:
            self.lib.XDestroyImage(image)

    def origin(self, window):
        """Where the window's top-left corner is on the screen."""
        lib = self.lib
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong)]
        x, y = ctypes.c_int(), ctypes.c_int()
        if not lib.XTranslateCoordinates(self.display, window, lib.XDefaultRootWindow(self.display), 0, 0,
                                         ctypes.byref(x), ctypes.byref(y), ctypes.byref(ctypes.c_ulong())):
            raise AssertionError('cannot read where the window is')
        return x.value, y.value

    def _xtest(self):
        if not hasattr(self, 'xtest'):
            self.xtest = ctypes.CDLL('libXtst.so.6')
            self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                        ctypes.c_ulong]
            self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
            self.lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        return self.xtest

    def move_pointer(self, x, y):
        """Moves the real pointer to `x`, `y` on the screen: every window sees the motion as
        from the mouse, so a drag the toolkit runs itself (drag and drop) follows it."""
        self._xtest().XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.lib.XSync(self.display, 0)

    def press_button(self, pressed, button=1):
        self._xtest().XTestFakeButtonEvent(self.display, button, 1 if pressed else 0, 0)
        self.lib.XSync(self.display, 0)

    def request_close(self, window):
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = self.lib.XInternAtom(self.display, b'WM_PROTOCOLS', 0)
        event.client.format = 32
        event.client.data[0] = self.lib.XInternAtom(self.display, b'WM_DELETE_WINDOW', 0)
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XFlush(self.display)


def write_png(path, width, height, pixels):
    """Saves rows of 32-bit pixels as X gives them on a little-endian 24-bit screen (blue,
    green, red, unused) as an RGB PNG."""
    import struct
    import zlib
    rows = bytearray()
    for y in range(height):
        row = pixels[y * width * 4:(y + 1) * width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows += b'\0' + rgb

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(rows), 9))
                  + chunk(b'IEND', b''))
