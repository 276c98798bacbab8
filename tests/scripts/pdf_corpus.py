#!/usr/bin/env python3
"""Builds the variants of tests/scripts/pdf_roundtrip.sh that qpdf cannot write directly.

  pdf_corpus.py incremental IN OUT   appends an incremental update (a new /Info and a re-written
                                     catalog) with a classic table and /Prev
  pdf_corpus.py hybrid IN OUT        IN has a cross-reference stream; OUT appends a classic table
                                     for its uncompressed objects that names the stream in /XRefStm
"""
import re
import sys
import zlib


def startxref(data):
    return int(re.findall(rb"startxref\s+(\d+)", data)[-1])


def trailer_entries(data):
    """The newest trailer's /Root, /Info, /ID and /Size, from a classic trailer or an xref stream."""
    pos = startxref(data)
    chunk = data[pos:pos + 4096]
    root = re.search(rb"/Root\s+(\d+\s+\d+\s+R)", chunk)
    info = re.search(rb"/Info\s+(\d+\s+\d+\s+R)", chunk)
    ident = re.search(rb"/ID\s*(\[[^\]]*\])", chunk)
    size = int(re.search(rb"/Size\s+(\d+)", chunk).group(1))
    return root, info, ident, size, pos


def entry(offset, gen, kind):
    return b"%010d %05d %s \n" % (offset, gen, kind)


def incremental(src, dst):
    data = open(src, "rb").read()
    root, info, ident, size, prev = trailer_entries(data)
    if not data.endswith(b"\n"):
        data += b"\n"
    info_num = size
    offsets = {}
    offsets[info_num] = len(data)
    data += b"%d 0 obj\n<< /Title (Incremental update) /Producer (corpus) >>\nendobj\n" % info_num
    # Re-write the catalog unchanged as a newer revision of the same object.
    root_num = int(root.group(1).split()[0])
    m = re.search(rb"(?<![0-9])%d 0 obj(.*?)endobj" % root_num, data, re.S)
    if m and b"stream" not in m.group(1):
        offsets[root_num] = len(data)
        data += b"%d 0 obj" % root_num + m.group(1) + b"endobj\n"
    xref = len(data)
    data += b"xref\n0 1\n" + entry(0, 65535, b"f")
    for num in sorted(offsets):
        data += b"%d 1\n" % num + entry(offsets[num], 0, b"n")
    data += b"trailer\n<< /Size %d /Root %s /Info %d 0 R /Prev %d" % (size + 1, root.group(1), info_num, prev)
    if ident:
        data += b" /ID " + ident.group(1)
    data += b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    open(dst, "wb").write(data)


def png_unpredict(raw, columns):
    out, prior, row = bytearray(), bytearray(columns), columns + 1
    for i in range(0, len(raw) - row + 1, row):
        kind, cur = raw[i], bytearray(raw[i + 1:i + row])
        for k in range(columns):
            left = cur[k - 1] if k else 0
            if kind == 1:
                cur[k] = (cur[k] + left) & 255
            elif kind == 2:
                cur[k] = (cur[k] + prior[k]) & 255
            elif kind != 0:
                raise ValueError("predictor %d" % kind)
        out += cur
        prior = cur
    return bytes(out)


def hybrid(src, dst):
    data = open(src, "rb").read()
    root, info, ident, size, pos = trailer_entries(data)
    head = data[pos:pos + 4096]
    stream_at = head.index(b"stream")
    dictionary = head[:stream_at]
    if b"/XRef" not in dictionary:
        raise SystemExit("not a cross-reference stream")
    widths = [int(x) for x in re.search(rb"/W\s*\[\s*(\d+)\s+(\d+)\s+(\d+)", dictionary).groups()]
    length = int(re.search(rb"/Length\s+(\d+)", dictionary).group(1))
    index = re.search(rb"/Index\s*\[([^\]]*)\]", dictionary)
    start = pos + stream_at + len(b"stream")
    start += 2 if data[start:start + 2] == b"\r\n" else 1
    raw = zlib.decompress(data[start:start + length]) if b"/FlateDecode" in dictionary else data[start:start + length]
    columns = re.search(rb"/Columns\s+(\d+)", dictionary)
    if b"/Predictor" in dictionary:
        raw = png_unpredict(raw, int(columns.group(1)))
    numbers = [int(x) for x in index.group(1).split()] if index else [0, size]
    offsets, step, k = {}, sum(widths), 0
    for first, count in zip(numbers[0::2], numbers[1::2]):
        for n in range(first, first + count):
            row = raw[k:k + step]
            k += step
            fields, p = [], 0
            for w in widths:
                fields.append(int.from_bytes(row[p:p + w], "big") if w else (1 if not fields else 0))
                p += w
            if fields[0] == 1 and n > 0:
                offsets[n] = (fields[1], fields[2])
    if not data.endswith(b"\n"):
        data += b"\n"
    xref = len(data)
    data += b"xref\n0 1\n" + entry(0, 65535, b"f")
    for n in sorted(offsets):
        data += b"%d 1\n" % n + entry(offsets[n][0], offsets[n][1], b"n")
    data += b"trailer\n<< /Size %d /Root %s /XRefStm %d" % (size, root.group(1), pos)
    if info:
        data += b" /Info " + info.group(1)
    if ident:
        data += b" /ID " + ident.group(1)
    data += b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    open(dst, "wb").write(data)


if __name__ == "__main__":
    {"incremental": incremental, "hybrid": hybrid}[sys.argv[1]](sys.argv[2], sys.argv[3])
