#!/usr/bin/python3
"""What `quorvellane-cli monitor clarity` does, as a simple pyserial client would write it: starts
the device's clarity stream, prints each reading's current clarity ("%.2f", one a line) for the
given seconds, then stops the stream. For comparing processor time per reading only; it needs
Debian's python3-serial, which nothing else of the project uses.
    pyserial_clarity_client.py PORT SECONDS
"""
import struct
import sys
import time

import serial

port = serial.Serial(sys.argv[1], 115200, timeout=0.1)
port.reset_input_buffer()
port.write(b"cbt\x01\x02")
end = time.monotonic() + float(sys.argv[2])
buffer = b""
out = sys.stdout
while time.monotonic() < end:
    buffer += port.read(port.in_waiting or 12)
    while len(buffer) >= 12:
        if buffer[0:3] != b"rbt" or buffer[3] != 8:
            buffer = buffer[1:]
            continue
        _, current = struct.unpack("<ff", buffer[4:12])
        out.write("%.2f\n" % current)
        buffer = buffer[12:]
    out.flush()
port.write(b"cbt\x01\x00")
port.close()
