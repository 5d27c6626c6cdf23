"""A pointer for a headless Wayland compositor that has none: a minimal client of the virtual
pointer protocol that wlroots compositors offer (zwlr_virtual_pointer_manager_v1), speaking the
Wayland wire format over the compositor's socket directly, so the tests need no extra package.
The same client asks for activation tokens (xdg_activation_v1), as a launcher does before it
starts a program.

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
ACTIVATION = "xdg_activation_v1"


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Client:
    def __init__(self, runtime_dir, display):
        path = pathlib.Path(display) if os.path.isabs(display) else pathlib.Path(runtime_dir) / display
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(str(path))
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.registry = self._new_id()
        self._send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.globals = {}
        for object_id, opcode, body in self._roundtrip():
            if object_id == self.registry and opcode == 0:  # wl_registry.global(name, interface, version)
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                self.globals[interface] = (name, version)

    def _bind(self, interface, version=1):
        if interface not in self.globals:
            raise RuntimeError(f"the compositor offers no {interface}")
        name, _ = self.globals[interface]
        object_id = self._new_id()
        # wl_registry.bind(name, interface, version, new_id)
        self._send(self.registry, 0, struct.pack("<I", name) + _string(interface) +
                   struct.pack("<II", version, object_id))
        return object_id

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

    def close(self):
        self.sock.close()


def activation_token(runtime_dir, display):
    """A fresh token of the compositor's, as a launcher gets one for the program it starts."""
    client = Client(runtime_dir, display)
    try:
        activation = client._bind(ACTIVATION)
        token = client._new_id()
        client._send(activation, 1, struct.pack("<I", token))  # get_activation_token(new_id)
        client._send(token, 3)  # commit
        for object_id, opcode, body in client._roundtrip():
            if object_id == token and opcode == 0:  # done(token)
                length = struct.unpack_from("<I", body)[0]
                return body[4:4 + length - 1].decode()
        raise RuntimeError("the compositor handed out no activation token")
    finally:
        client.close()


class VirtualPointer(Client):
    def __init__(self, runtime_dir, display):
        super().__init__(runtime_dir, display)
        manager = self._bind(MANAGER)
        self.pointer = self._new_id()
        # create_virtual_pointer(seat: null, id)
        self._send(manager, 0, struct.pack("<II", 0, self.pointer))
        self._roundtrip()
        self.start = time.monotonic()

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
