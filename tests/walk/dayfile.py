"""Day files as the program writes them, read and written again by the walks:
an archive of members, each a run of zlib blocks, with the member list first.
A saved day of one food row becomes a day of many (the food table's first
row repeated), as large as a person who imports a big workbook gets.

    header: title length, title, total bytes, file count (little-endian int32)
    entry:  name length (0 ends), name, DOS date-time, "EC2\\0",
            blocks: n > 0 zlib stream of n bytes, n < 0 -n raw bytes, 0 ends
"""
import os
import sqlite3
import struct
import tempfile
import zlib

BLOCK = 16384
LIST = b"FILE:LIST"


def _i32(data, pos):
    return struct.unpack_from("<i", data, pos)[0], pos + 4


def parse(data):
    """(title, [(name, dos, bytes)]) of an archive of one volume."""
    pos = 0
    length, pos = _i32(data, pos)
    title = data[pos:pos + length]
    pos += length
    _total, pos = _i32(data, pos)
    _count, pos = _i32(data, pos)
    members = []
    while True:
        length, pos = _i32(data, pos)
        if length == 0:
            return title, members
        name = data[pos:pos + length]
        pos += length
        dos, pos = _i32(data, pos)
        if data[pos:pos + 4] != b"EC2\0":
            raise ValueError("not a day file")
        pos += 4
        chunks = []
        while True:
            n, pos = _i32(data, pos)
            if n == 0:
                break
            size = abs(n)
            chunk = data[pos:pos + size]
            chunks.append(chunk if n < 0 else zlib.decompress(chunk))
            pos += size
        members.append((name, dos, b"".join(chunks)))


def write(title, members):
    """The archive of the members, with their member list made anew."""
    rest = [m for m in members if m[0] != LIST]
    listing = b"".join(b"%s\t%d=%d\r\n" % (name, dos, len(body)) for name, dos, body in rest)
    out = [struct.pack("<i", len(title)), title,
           struct.pack("<ii", sum(len(m[2]) for m in rest), len(rest))]
    for name, dos, body in [(LIST, 0, listing)] + rest:
        out += [struct.pack("<i", len(name)), name, struct.pack("<i", dos), b"EC2\0"]
        for at in range(0, len(body), BLOCK):
            z = zlib.compress(body[at:at + BLOCK], 1)
            out += [struct.pack("<i", len(z)), z]
        out.append(struct.pack("<i", 0))
    out.append(struct.pack("<i", 0))
    return b"".join(out)


def grown(path, target, food_rows):
    """Writes to target the day file at path with its food table's first row
    repeated until the table holds food_rows rows."""
    with open(path, "rb") as f:
        title, members = parse(f.read())
    out = []
    for name, dos, body in members:
        if os.path.basename(name.decode("gbk")).lower() == "zelk_s.dat":
            with tempfile.TemporaryDirectory() as scratch:
                table = os.path.join(scratch, "foods.dat")
                with open(table, "wb") as f:
                    f.write(body)
                con = sqlite3.connect(table)
                con.execute("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO zelk_data SELECT d.* FROM zelk_data d, n WHERE d.rowid = 1",
                            (food_rows,))
                con.commit()
                con.close()
                with open(table, "rb") as f:
                    body = f.read()
        out.append((name, dos, body))
    with open(target, "wb") as f:
        f.write(write(title, out))
