"""Every case the driver runs, by the name CTest gives it: the table of the
cases of each subject."""
import signal

from terminal.cases.clusters import (
    AMBIGUOUS_AT_THE_MARGIN, CLUSTERS_AT_THE_MARGIN, MARKS, NAMES_IN_ANY_SCRIPT,
    WIDER_THAN_THE_TERMINAL, ZWJ_FAMILY_AT_HOME_AND_END, ambiguous_wide,
    cursor_over_wide_characters)
from terminal.cases.keys import (
    AT_THE_MARGIN, EDITING, ENDS_WITH_CTRL_D, INSERT_FIND_UPDATE_LIST, NOTHING_ELSE_IS_LIVE,
    READ_IN_PIECES, REDRAWN, TAB_SEPARATES, TERMINALS, WHERE_A_LINE_ENDS,
    ctrl_l_redraws_the_prompt_once, drawn_at_the_margin, full_line_rings_the_bell, keys_of,
    the_editor_under_any_term)
from terminal.cases.resize import (
    answer_at_the_margin, resized_twice, resized_without_an_answer, taller_than_the_window)
from terminal.cases.signals import (
    continued_in_place, hang_ups, ignored_signals_stay_ignored, interrupted,
    output_gone_with_the_terminal_open, stopped_and_continued)
from terminal.cases.stored_text import (
    ESCAPE_IN_A_NAME, stored_from_a_pipe, typed_with_the_output_piped_on)
from terminal.cases.windows_console import windows_console
from terminal.common import (
    EVERY_TERM, IN_KITTY, IN_TMUX, IN_VTE, IN_XTERM, ONE_LOCALE, UNKNOWN_TERM)
from terminal.runs import at_the_editor, session_of, sessions_at_every_terminal


CASES = {
    "insert-find-update-list": sessions_at_every_terminal(INSERT_FIND_UPDATE_LIST),
    "names-in-any-script": sessions_at_every_terminal(NAMES_IN_ANY_SCRIPT),
    "tab-separates": sessions_at_every_terminal(TAB_SEPARATES),
    "ends-with-ctrl-d": sessions_at_every_terminal(ENDS_WITH_CTRL_D),
    "escape-in-a-name": sessions_at_every_terminal(ESCAPE_IN_A_NAME),
    "wider-than-the-terminal": sessions_at_every_terminal(WIDER_THAN_THE_TERMINAL),
    "editing": at_the_editor(session_of(EDITING), EVERY_TERM),
    "where-a-line-ends": at_the_editor(session_of(WHERE_A_LINE_ENDS), EVERY_TERM),
    "marks": at_the_editor(session_of(MARKS), EVERY_TERM),
    "nothing-else-is-live": at_the_editor(session_of(NOTHING_ELSE_IS_LIVE), EVERY_TERM),
    "at-the-margin": at_the_editor(session_of(AT_THE_MARGIN), ("xterm", UNKNOWN_TERM)),
    "clusters-at-the-margin": at_the_editor(session_of(CLUSTERS_AT_THE_MARGIN),
                                            ("xterm", UNKNOWN_TERM)),
    "clusters-at-the-margin-unanswered": at_the_editor(
        session_of(CLUSTERS_AT_THE_MARGIN, answers=False), locales=ONE_LOCALE),
    "clusters-at-the-margin-in-tmux": at_the_editor(session_of(CLUSTERS_AT_THE_MARGIN, IN_TMUX),
                                                    locales=ONE_LOCALE),
    "ambiguous-at-the-margin": at_the_editor(session_of(AMBIGUOUS_AT_THE_MARGIN),
                                            ("xterm", UNKNOWN_TERM), ONE_LOCALE),
    "ambiguous-wide-at-the-margin": at_the_editor(ambiguous_wide(session_of(AMBIGUOUS_AT_THE_MARGIN)),
                                                 ("xterm", UNKNOWN_TERM), ONE_LOCALE),
    "zwj-family-at-home-and-end": at_the_editor(session_of(ZWJ_FAMILY_AT_HOME_AND_END),
                                                ("xterm", UNKNOWN_TERM)),
    "zwj-family-at-home-and-end-in-tmux": at_the_editor(
        session_of(ZWJ_FAMILY_AT_HOME_AND_END, IN_TMUX), locales=ONE_LOCALE),
    "resized-twice": at_the_editor(resized_twice(False), ("xterm", UNKNOWN_TERM, "dumb")),
    "resized-twice-reflowing": at_the_editor(resized_twice(True), ("xterm", UNKNOWN_TERM, "dumb")),
    "resized-twice-in-tmux": at_the_editor(resized_twice(IN_TMUX), ("xterm", "dumb"),
                                           ONE_LOCALE),
    **{f"resized-inside-the-line{suffix}": at_the_editor(resized_twice(where, 40),
                                                         locales=ONE_LOCALE)
       for suffix, where in (("", False), ("-reflowing", True), ("-in-tmux", IN_TMUX))},
    # The second resize leaves the cursor in the same column whether the
    # terminal kept its rows or flowed them again, on different rows.
    **{f"resized-past-telling-apart{suffix}": at_the_editor(
        resized_twice(where, widths=(60, 40)), locales=ONE_LOCALE)
       for suffix, where in (("", False), ("-reflowing", True), ("-in-tmux", IN_TMUX))},
    "answer-at-the-margin-reflowing": at_the_editor(answer_at_the_margin(True), locales=ONE_LOCALE),
    "answer-at-the-margin-in-tmux": at_the_editor(answer_at_the_margin(IN_TMUX), locales=ONE_LOCALE),
    "resized-without-an-answer": at_the_editor(resized_without_an_answer(False),
                                               locales=ONE_LOCALE),
    "resized-without-an-answer-reflowing": at_the_editor(resized_without_an_answer(True),
                                                         locales=ONE_LOCALE),
    "stopped-and-continued": at_the_editor(stopped_and_continued(False), ("xterm", "dumb")),
    "stopped-and-continued-in-tmux": at_the_editor(stopped_and_continued(IN_TMUX),
                                                   ("xterm", "dumb"), ONE_LOCALE),
    "redrawn": at_the_editor(session_of(REDRAWN)),
    "drawn-at-the-margin": at_the_editor(drawn_at_the_margin, ("xterm", "dumb")),
    "taller-than-the-window": at_the_editor(taller_than_the_window(False),
                                            (UNKNOWN_TERM, "dumb", None)),
    "taller-than-the-window-in-tmux": at_the_editor(taller_than_the_window(IN_TMUX),
                                                    (UNKNOWN_TERM, "dumb"), ONE_LOCALE),
    "full-line-rings-the-bell": at_the_editor(full_line_rings_the_bell, ("xterm", "dumb"),
                                              ONE_LOCALE),
    "read-in-pieces": sessions_at_every_terminal(READ_IN_PIECES),
    "ctrl-l": at_the_editor(ctrl_l_redraws_the_prompt_once, ("xterm", "dumb")),
    "cursor-over-wide-characters": at_the_editor(cursor_over_wide_characters),
    "ctrl-c": at_the_editor(interrupted("\x03", signal.SIGINT)),
    "ctrl-backslash": at_the_editor(interrupted("\x1c", signal.SIGQUIT)),
    "hang-up-signal": at_the_editor(interrupted(None, signal.SIGHUP), locales=ONE_LOCALE),
    "continued-in-place": at_the_editor(continued_in_place, ("xterm", "dumb"), ONE_LOCALE),
    "ignored-signals": at_the_editor(ignored_signals_stay_ignored, locales=ONE_LOCALE),
    **{f"keys-{terminal}": keys_of(terminal) for terminal in TERMINALS},
    "the-editor-under-any-term": the_editor_under_any_term,
    "hang-ups": hang_ups,
    "output-gone-terminal-open": output_gone_with_the_terminal_open,
    "output-piped-on": typed_with_the_output_piped_on,
    # 0x9B alone, which an 8-bit terminal takes as CSI.
    "c1-byte-stored-from-a-pipe": stored_from_a_pipe(b"A\x9b31mB", b"A?31mB"),
}


def in_a_window(name, where, term):
    """The cases of the terminals in a window, in the one `where` names,
    under the TERM it gives its programs (and others)."""
    return {
        f"answer-at-the-margin-in-{name}": at_the_editor(answer_at_the_margin(where), (term,),
                                                        ONE_LOCALE),
        f"clusters-at-the-margin-in-{name}": at_the_editor(
            session_of(CLUSTERS_AT_THE_MARGIN, where), (term,), ONE_LOCALE),
        f"zwj-family-at-home-and-end-in-{name}": at_the_editor(
            session_of(ZWJ_FAMILY_AT_HOME_AND_END, where), (term,), ONE_LOCALE),
        f"taller-than-the-window-in-{name}": at_the_editor(taller_than_the_window(where),
                                                          (UNKNOWN_TERM,), ONE_LOCALE),
        f"stopped-and-continued-in-{name}": at_the_editor(stopped_and_continued(where),
                                                         (term,), ONE_LOCALE),
        f"resized-twice-in-{name}": at_the_editor(resized_twice(where), (term, "dumb"),
                                                  ONE_LOCALE),
        f"resized-inside-the-line-in-{name}": at_the_editor(resized_twice(where, 40), (term,),
                                                            ONE_LOCALE),
        f"resized-past-telling-apart-in-{name}": at_the_editor(
            resized_twice(where, widths=(60, 40)), (term,), ONE_LOCALE),
    }


for name, where, term in (("vte", IN_VTE, "xterm-256color"), ("xterm", IN_XTERM, "xterm"),
                          ("kitty", IN_KITTY, "xterm-kitty")):
    CASES.update(in_a_window(name, where, term))


# What an emulator for another processor cannot show, and why.
NOT_UNDER_AN_EMULATOR = {
    "ctrl-backslash": "the emulator notes on standard error, which the case holds to be empty, "
                      "that the program ended by SIGQUIT",
}

# Run under Wine, for the Windows build.
WINDOWS_CASES = {"windows-console": windows_console,
                 "escape-stored-from-a-pipe": stored_from_a_pipe(b"A\x1b[31mB", b"A?[31mB", 400)}
