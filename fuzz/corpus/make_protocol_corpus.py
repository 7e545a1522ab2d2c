#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_protocol into fuzz/corpus/protocol/.

Each file is one input: a frame as the device sends it (or as we send it), a malformed frame, or a
stream of frames led by the piece sizes that fuzz_protocol.cpp reads first. Run it again after
changing the seeds; the files are committed.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "protocol")


def frame(kind, type_, payload=b"", length=None):
    if length is None:
        length = len(payload)
    return bytes([ord(kind), ord("b"), type_ if isinstance(type_, int) else ord(type_), length & 0xFF]) + payload


def floats(*values):
    return b"".join(struct.pack("<f", v) for v in values)


seeds = {
    # Answers of every decodable type.
    "answer_d": frame("r", "d", bytes([3, 0, 0, 25, 0, 25, 0, 255, 255, 4, 0])),
    "answer_d_masked": frame("r", "d", bytes([7, 44, 1, 2, 1, 4, 3, 6, 5, 9, 10])),
    "answer_h": frame("r", "h", floats(1.0, 0.5)),
    "answer_h_nan": frame("r", "h", bytes([1, 0, 192, 127, 0, 0, 128, 255])),
    "answer_k": frame("r", "k", bytes([1, 2, 3, 4, 5, 6, 7, 8])),
    "answer_l": frame("r", "l", bytes([50, 0, 1])),
    "answer_l_si_any": frame("r", "l", bytes([44, 1, 9])),
    "answer_p": frame("r", "p", bytes([3])),
    "answer_s": frame("r", "s", bytes([1])),
    "answer_s_zero": frame("r", "s", bytes([0])),
    "answer_t": frame("r", "t", floats(0.25, 0.75)),
    "answer_v": frame("r", "v", b"Quorvellane 1.2"),
    "answer_v_empty": frame("r", "v"),
    "answer_v_utf8": frame("r", "v", "Quorvellane \u00c4\u20ac".encode()),
    "answer_v_255": frame("r", "v", b"Q" * 255),
    "answer_w": frame("r", "w"),
    "answer_x": frame("r", "x", bytes([1])),
    "answer_y": frame("r", "y", bytes([1, 0, 10, 0, 232, 3, 1, 0, 10, 0, 232, 3])),
    "answer_y_empty": frame("r", "y"),
    "answer_z": frame("r", "z"),
    # Frames as we send them.
    "command_query_v": frame("c", "v"),
    "command_t": frame("c", "t", bytes([2])),
    "command_y": frame("c", "y", bytes([0, 1, 2, 1, 4, 3, 2, 0, 6, 5, 8, 7])),
    "command_w": frame("c", "w"),
    # Malformed.
    "bad_short": bytes([114, 98, 118]),
    "bad_empty": b"",
    "bad_error_frame": frame("e", "d", bytes(11)),
    "bad_marker": bytes([ord("r"), ord("x"), 115, 1, 0]),
    "bad_type_0": frame("r", 0),
    "bad_type_200": frame("r", 200, bytes([1, 2])),
    "bad_length_more": frame("r", "d", bytes(4), length=3),
    "bad_length_less": frame("r", "d", bytes(2), length=11),
    "bad_d_14": frame("r", "d", bytes(10)),
    "bad_d_16": frame("r", "d", bytes(12)),
    "bad_v_utf8": frame("r", "v", bytes([ord("Q"), 0xC3, 0x28, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80, 0xE2, 0x82])),
    "bad_y_mode": frame("r", "y", bytes([3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0])),
}

# Streams: first byte = number of piece sizes, then the sizes, then the bytes on the line.
stream = frame("r", "x", bytes([1])) + frame("r", "t", floats(0.1, 0.9)) + frame("r", "v", b"Quorvellane")
seeds["stream_whole"] = bytes([1, 127]) + stream
seeds["stream_pieces"] = bytes([3, 4, 1, 3]) + stream
seeds["stream_read_fails"] = bytes([2, 5, 0]) + stream
seeds["stream_drops"] = bytes([2, 0x84, 20]) + stream
seeds["stream_cut_header"] = bytes([1, 2]) + frame("r", "v", b"abc") + frame("r", "s", bytes([1]))
seeds["stream_zero_length"] = bytes([1, 100]) + frame("r", "w") + frame("r", "z") + frame("r", "s", bytes([2]))

os.makedirs(HERE, exist_ok=True)
for name, data in sorted(seeds.items()):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
print(f"wrote {len(seeds)} seeds to {HERE}")
