"""A pointer for a headless Wayland compositor that has none: a minimal client of the virtual
pointer protocol that wlroots compositors offer (zwlr_virtual_pointer_manager_v1), speaking the
Wayland wire format over the compositor's socket directly, so the tests need no extra package.

Wire format: each message is the object id (u32), then (size << 16 | opcode) (u32), then the
arguments: integers as 32 bits, fixed-point numbers as value * 256, strings as their length with
the terminating zero and the bytes padded to 4, new objects as the id the client chose.
"""

import os
import pathlib
import socket
import struct
import time

BTN_LEFT = 0x110
BTN_RIGHT = 0x111
MANAGER = "zwlr_virtual_pointer_manager_v1"


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    def __init__(self, runtime_dir, display):
        path = pathlib.Path(display) if os.path.isabs(display) else pathlib.Path(runtime_dir) / display
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(str(path))
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        registry = self._new_id()
        self._send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        globals_ = {}
        for object_id, opcode, body in self._roundtrip():
            if object_id == registry and opcode == 0:  # wl_registry.global(name, interface, version)
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                globals_[interface] = (name, version)
        if MANAGER not in globals_:
            raise RuntimeError("the compositor offers no virtual pointer")
        name, _ = globals_[MANAGER]
        manager = self._new_id()
        # wl_registry.bind(name, interface, version, new_id)
        self._send(registry, 0, struct.pack("<I", name) + _string(MANAGER) + struct.pack("<II", 1, manager))
        self.pointer = self._new_id()
        # create_virtual_pointer(seat: null, id)
        self._send(manager, 0, struct.pack("<II", 0, self.pointer))
        self._roundtrip()
        self.start = time.monotonic()

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _send(self, object_id, opcode, body=b""):
        self.sock.sendall(struct.pack("<II", object_id, (8 + len(body)) << 16 | opcode) + body)

    def _roundtrip(self):
        """Events until the compositor has handled everything sent so far (wl_display.sync)."""
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))
        events = []
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack_from("<I", self.buffer, 4)[0] >> 16):
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise RuntimeError("the compositor closed the connection")
                self.buffer += chunk
            object_id, header = struct.unpack_from("<II", self.buffer)
            size = header >> 16
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if object_id == 1 and (header & 0xFFFF) == 0:  # wl_display.error
                raise RuntimeError(f"protocol error: {body!r}")
            if object_id == callback:
                return events
            events.append((object_id, header & 0xFFFF, body))

    def _time(self):
        return int((time.monotonic() - self.start) * 1000) & 0xFFFFFFFF

    def move_to(self, x, y, width, height):
        """To (x, y) of a layout width x height (logical pixels)."""
        self._send(self.pointer, 1, struct.pack("<IIIII", self._time(), int(x), int(y), int(width), int(height)))
        self._send(self.pointer, 4)  # frame
        self._roundtrip()

    def button(self, pressed, button=BTN_LEFT):
        self._send(self.pointer, 2, struct.pack("<III", self._time(), button, 1 if pressed else 0))
        self._send(self.pointer, 4)
        self._roundtrip()

    def click(self, button=BTN_LEFT):
        for pressed in (True, False):
            self.button(pressed, button)
            time.sleep(0.05)

    def close(self):
        self.sock.close()
