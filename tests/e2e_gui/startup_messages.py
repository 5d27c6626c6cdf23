#!/usr/bin/python3
"""Prints the startup-notification messages that clients send to the X display's root window
(freedesktop startup notification: "new: ...", "remove: ID=..."), one a line, as they arrive.
Runs on the system's Python, which has python3-xlib; the display is $DISPLAY."""

from Xlib import X, display


def main():
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.PropertyChangeMask)
    begin = d.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = d.intern_atom("_NET_STARTUP_INFO")
    print("ready", flush=True)
    pending = {}
    while True:
        event = d.next_event()
        if event.type != X.ClientMessage or event.client_type not in (begin, more):
            continue
        # A message comes in pieces of 20 bytes from one sender window, the first marked, up to a zero.
        sender = event.window.id
        text = (b"" if event.client_type == begin else pending.get(sender, b"")) + bytes(event.data[1])
        if b"\0" in text:
            print(text.split(b"\0")[0].decode(errors="replace"), flush=True)
            text = b""
        pending[sender] = text


if __name__ == "__main__":
    main()
