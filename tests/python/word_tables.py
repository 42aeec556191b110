"""Word tables for the Python tests and benchmarks: written byte by byte in
the dBASE III layout (F1, F2 C(width), F12, F21 N(1,0), dated 1999-01-01),
or through python3-dbf where a test wants a table from an independent
writer."""

import struct

import dbf

DBF_WORD_FIELDS = "F1 C(40); F2 C(40); F12 N(1,0); F21 N(1,0)"


def word_table_bytes(pairs, width=20):
    """pairs: (Esperanto, German, level D->E, level E->D), levels as text or numbers."""
    fields = [(b"F1", b"C", width), (b"F2", b"C", width), (b"F12", b"N", 1), (b"F21", b"N", 1)]
    record_length = 1 + sum(length for _, _, length in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIHH20x", 3, 99, 1, 1, len(pairs), header_length, record_length))
    for name, kind, length in fields:
        out += struct.pack("<11sc4xBB14x", name, kind, length, 0)
    out += b"\r"
    for esperanto, german, level_de, level_ed in pairs:
        out += b" " + esperanto.encode("cp437").ljust(width) + german.encode("cp437").ljust(width)
        out += str(level_de).encode() + str(level_ed).encode()
    return bytes(out + b"\x1a")


def bench_word_pairs(records):
    """The benchmarks' pairs, as the C++ benchmarks make them: "vorto<n>" and
    "Wort<n>", levels 0-9 spread evenly over the table."""
    return [(f"vorto{n}", f"Wort{n}", n % 10, (n // 10) % 10) for n in range(1, records + 1)]


def write_bench_table(path, records):
    with open(path, "wb") as out:
        out.write(word_table_bytes(bench_word_pairs(records), width=40))


def write_dbf_word_table(path, pairs):
    """The pairs written by python3-dbf, F1 and F2 C(40), in code page 437."""
    table = dbf.Table(str(path), DBF_WORD_FIELDS, dbf_type="db3", codepage="cp437")
    table.open(mode=dbf.READ_WRITE)
    for pair in pairs:
        table.append(pair)
    table.close()
