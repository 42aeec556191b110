"""Word pairs as a learner's table holds them, for the benchmarks: random
words of Debian's word lists (wesperanto, wngerman), the Esperanto ones
with their ĉ, ĝ, ĥ, ĵ, ŝ and ŭ, the German nouns with their article and
umlauts, 15% of the entries of two words, every level 0 to 9, and one pair
in a hundred stored a second time (as a learner who typed it again).
The same seed gives the same pairs."""

import os
import random

ESPERANTO_LIST = "/usr/share/dict/esperanto"
GERMAN_LIST = "/usr/share/dict/ngerman"
WIDTH = 40  # bytes of each word field
ESPERANTO_LETTERS = set("abcdefghijklmnoprstuvzĉĝĥĵŝŭ")
# Stored bytes of each Esperanto letter: ĉ as "^c", ŭ as one byte.
TWO_BYTE_LETTERS = set("ĉĝĥĵŝ")
GERMAN_ARTICLES = ("der", "die", "das")


def lists_installed():
    return os.path.exists(ESPERANTO_LIST) and os.path.exists(GERMAN_LIST)


def stored_esperanto_length(word):
    return sum(2 if letter in TWO_BYTE_LETTERS else 1 for letter in word)


def read_list(path, keep):
    with open(path, encoding="utf-8") as words:
        return [w for w in (line.strip() for line in words) if w and keep(w)]


def esperanto_words():
    return read_list(ESPERANTO_LIST, lambda w: set(w.lower()) <= ESPERANTO_LETTERS and len(w) <= 14)


def german_words():
    def fits(word):
        try:
            word.encode("cp437")
        except UnicodeEncodeError:
            return False
        return word.isalpha() and len(word) <= 14
    return read_list(GERMAN_LIST, fits)


def entry(rng, words, with_article):
    """One or (15%) two words; a German noun with its article mostly."""
    parts = [rng.choice(words)]
    if rng.random() < 0.15:
        parts.append(rng.choice(words))
    if with_article and parts[0][0].isupper() and rng.random() < 0.8:
        parts.insert(0, rng.choice(GERMAN_ARTICLES))
    return " ".join(parts)


def realistic_pairs(count, seed=20):
    """`count` pairs (Esperanto, German, level D->E, level E->D), UTF-8 text."""
    rng = random.Random(seed)
    esperanto, german = esperanto_words(), german_words()
    pairs = []
    while len(pairs) < count:
        if pairs and rng.random() < 0.01:
            again = rng.choice(pairs)
            pairs.append((again[0], again[1], rng.randrange(10), rng.randrange(10)))
            continue
        eo, de = entry(rng, esperanto, False), entry(rng, german, True)
        if stored_esperanto_length(eo) > WIDTH or len(de) > WIDTH:
            continue
        pairs.append((eo, de, rng.randrange(10), rng.randrange(10)))
    return pairs


def write_pair_list(path, pairs):
    """The pairs as the tab-separated list that nelvas-table import reads."""
    with open(path, "w", encoding="utf-8") as out:
        out.write("Esperanto\tDeutsch\tD->E\tE->D\n")
        for eo, de, level_de, level_ed in pairs:
            out.write(f"{eo}\t{de}\t{level_de}\t{level_ed}\n")
