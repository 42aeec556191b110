"""Tables as other programs write them, built byte by byte: none is a word
table, and each has one of the faults met in files from the wild (deleted
records, no end-of-file marker, field names of 11 characters, junk behind
the records, odd header lengths, ...)."""

import struct

PEOPLE_FIELDS = (("NAME", "C", 12), ("AGE", "N", 3))
PEOPLE = ((b"Anna", b"31"), (b"Bernd", b"47"), (b"Cezar", b" 9"))


def foreign_table(fields=PEOPLE_FIELDS, records=PEOPLE, version=3, deleted=(), eof=b"\x1a",
                  behind=b"", terminator=b"\r", header_slack=b"", record_length_delta=0,
                  count_delta=0, raw_names=None):
    """The bytes of a table. fields: (name, type, length); records: one bytes
    value per field; deleted: indexes of records flagged deleted; raw_names:
    the 11 name bytes of each descriptor instead of the padded names."""
    record_length = 1 + sum(length for _, _, length in fields) + record_length_delta
    header_length = 32 + 32 * len(fields) + len(terminator) + len(header_slack)
    out = bytearray(struct.pack("<BBBBIHH20x", version, 99, 1, 1, len(records) + count_delta,
                                header_length, record_length))
    for k, (name, kind, length) in enumerate(fields):
        name_bytes = raw_names[k] if raw_names else name.encode("latin-1")
        out += struct.pack("<11sc4xBB14x", name_bytes, kind.encode(), length, 0)
    out += terminator + header_slack
    for k, values in enumerate(records):
        out += b"*" if k in deleted else b" "
        for (_, _, length), value in zip(fields, values):
            out += value.ljust(length)[:length]
    return bytes(out + eof + behind)


# Each fault with the table that shows it.
FOREIGN_TABLES = {
    "people_deleted": foreign_table(deleted=(1,)),
    "all_deleted": foreign_table(deleted=(0, 1, 2)),
    "no_eof_marker": foreign_table(eof=b""),
    "eleven_character_names": foreign_table(
        fields=(("FIRSTNAMES1", "C", 8), ("LASTNAMES12", "C", 8)),
        records=((b"Anna", b"Berg"),), raw_names=(b"FIRSTNAMES1", b"LASTNAMES12")),
    "garbage_after_names": foreign_table(raw_names=(b"NAME\0xy\x07zz", b"AGE\0\xff\xfe\x01abc")),
    "trailing_junk": foreign_table(behind=b"junk behind the end\x00\x01"),
    "stale_records_after_eof": foreign_table(behind=b" Dora        52"),
    "header_slack": foreign_table(header_slack=b"\0" * 263),
    "record_length_one_short": foreign_table(record_length_delta=-1),
    "count_beyond_file": foreign_table(count_delta=5),
    "no_fields": foreign_table(fields=(), records=((), ())),
    "no_records": foreign_table(records=()),
    "lf_terminator": foreign_table(terminator=b"\n"),
    "nul_terminator": foreign_table(terminator=b"\0"),
    "nul_in_values": foreign_table(records=((b"An\0na", b"3\x001"),)),
    "duplicate_names": foreign_table(fields=(("F1", "C", 6), ("F1", "C", 6)),
                                      records=((b"hundo", b"Hund"),)),
    "memo_version": foreign_table(fields=(("NAME", "C", 8), ("NOTE", "M", 10)),
                                  records=((b"Anna", b"         1"),), version=0x83),
    "date_and_logical": foreign_table(fields=(("BORN", "D", 8), ("LIVES", "L", 1)),
                                      records=((b"19990101", b"T"), (b"20011313", b"?"))),
    "word_fields_mistyped": foreign_table(
        fields=(("F1", "N", 6), ("F2", "C", 6), ("F12", "C", 1), ("F21", "N", 1)),
        records=((b"12", b"Hund", b"x", b"1"),)),
    "dbase2_version": foreign_table(version=2),
    "visual_foxpro_version": foreign_table(version=0x30, header_slack=b"\0" * 263),
}
