"""Names in any script: letters with their marks, emoji sequences and
letters of ambiguous width, at the margin and edited at either end, each
cluster one key and drawn where the terminal puts it."""
import unicodedata

import pyte
import wcwidth

from terminal.common import BACKSPACE, CTRL_D, DELETE, END, HOME, LEFT, RIGHT, edited, typed
from terminal.expected import Expected
from terminal.screens.pyte_screen import cell_width
from terminal.sessions.pty_session import Session


NAMES_IN_ANY_SCRIPT = typed(
    "1", "777", "José", "Müller", "5550001", "1 778 Çelik 李", "5550002",
    # Latin-1, as a terminal of that kind sends it: E9 begins a character
    # of three bytes that never comes.
    # 0xFF and 0x80, the ends of what can only stand alone.
    "1", "779", "李\t🙂", "5550003", b"1 780 Jos\xe9\x80 Lee\xe9\xff", "5550004",
    "3 777", "3 778", "3 779", "3 780", "5", "0")


# Wider than the terminal, and cut inside an "é" at 99 bytes.
LONG_WORD = "é" * 80 + "李" * 10
WIDER_THAN_THE_TERMINAL = typed("1", "903", LONG_WORD, "Lee", "5550000", "3 903", "0")


# Names with combining marks, edited at both ends and in the middle: every
# key takes a letter with its marks whole, and the screen shows them.
HINDI, THAI, ARABIC = "प्रियंका", "สมศรี", "مُحَمَّد"
MARKS = [
    *typed("1", "906"),
    edited(HINDI + HOME + "A" + END + LEFT + LEFT + BACKSPACE, "Aप्यंका"),
    edited(THAI + HOME + DELETE + END + "X" + HOME + RIGHT + "Y", "มYศรีX"),
    *typed("5550006", "1", "907"),
    edited(ARABIC + LEFT + LEFT + "Z" + HOME + DELETE, "حَZمَّد"),
    # A decomposed accent: Left never stops between the letter and it.
    edited("ae\u0301b" + LEFT + LEFT + "X" + END + BACKSPACE + "e" + "\u0301", "aXe\u0301e\u0301"),
    *typed("5550007", "3 906", "3 907", "5", "0")]
# Clusters of several characters at the right margin: a flag (two regional
# indicators), a thumb with a skin tone, a family joined by ZWJ, a Devanagari
# consonant with its vowel sign and a Thai one with its vowel, each where the
# row holds only its first character, then Left and a letter; in the last
# name the same, and then a letter at Home and at End, which move the
# cluster a column on. The terminal breaks the row inside the cluster, and
# the line is drawn and edited where the terminal put it.
AT_THE_MARGIN_INSIDE = {"a flag": "🇫🇷", "a skin tone": "👍🏽", "a ZWJ family": "👨‍👩‍👧",
                        "Devanagari": "कि", "Thai": "จำ"}


def at_the_margin(clusters):
    """Each of `clusters` typed to begin at the last column, in the first name
    alone, then in the last with Home and End."""
    return [step for n, cluster in enumerate(clusters) for step in (
        *typed("1", str(914 + n)),
        # The name prompts take 28 and 27 columns: the cluster begins at 99.
        edited("a" * 71 + cluster + "xy" + LEFT + "_", "a" * 71 + cluster + "x_y"),
        edited("a" * 72 + cluster + "xy" + LEFT + "_" + HOME + "(" + END + ")",
               "(" + "a" * 72 + cluster + "x_y)"),
        *typed("5550014"))] + typed("5", "0")


CLUSTERS_AT_THE_MARGIN = at_the_margin(AT_THE_MARGIN_INSIDE.values())
# Letters of East Asian Ambiguous width, which a terminal set for East Asian
# text draws in two columns, and which then does not fit the last: é, a
# Greek, a Cyrillic letter.
AMBIGUOUS_AT_THE_MARGIN = at_the_margin(("é", "Ω", "Ж"))

# A ZWJ family that a terminal drawing it in two columns (tmux) keeps on the
# row, where one drawing its characters one by one (xterm, pyte) takes six
# and breaks the row after it, or inside it; then Home and End.
FAMILY = "👨‍👩‍👧"
ZWJ_FAMILY_AT_HOME_AND_END = [
    step for n, before in enumerate((66, 70)) for step in (
        *typed("1", str(920 + n)),
        edited("a" * before + FAMILY + "xyz" + HOME + "(" + END + ")",
               "(" + "a" * before + FAMILY + "xyz)"),
        *typed("Lee", "5550020"))] + typed("5", "0")


def ambiguous_wide(session):
    """`session` at a terminal that draws a character of East Asian
    Ambiguous width in two columns (xterm -cjk_width, VTE's and iTerm2's
    setting), its answers included: pyte's widths for this run."""
    def run(program, term, locale):
        def widths(char):
            ambiguous = unicodedata.east_asian_width(char) == "A" and narrow(char) == 1
            return 2 if ambiguous else narrow(char)
        narrow = wcwidth.wcwidth
        pyte.screens.wcwidth = wcwidth.wcwidth = widths
        cell_width.cache_clear()
        try:
            session(program, term, locale)
        finally:
            pyte.screens.wcwidth = wcwidth.wcwidth = narrow
            cell_width.cache_clear()
    return run


def cursor_over_wide_characters(program, term, locale):
    """The cursor moves over a character whatever its bytes and columns: Left
    from the end of "李🙂x" twice stands after "李", two columns in."""
    session = Session(program, term, locale)
    expected = Expected(program, typed("1", "906"))
    session.shows(*expected.view(0))
    session.type("1\n")
    session.shows(*expected.view(1))
    session.type("906\n")
    session.shows(*expected.view(2))
    session.type("李🙂x" + LEFT + LEFT)
    (rows, _), _ = expected.view(2, typing="李🙂x".encode())
    (_, cursor), _ = expected.view(2, typing="李".encode())
    session.shows((rows, cursor), ())
    session.type(CTRL_D + "\n" + CTRL_D)
    status = session.finish()
    assert status == 0, status
