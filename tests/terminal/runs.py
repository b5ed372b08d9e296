"""A session typed step by step and judged after each step and at its end,
under each TERM and locale a case names."""
from terminal.common import LOCALES, ROWS, as_shown, cursor_moves, terminal_bytes
from terminal.expected import Expected, rendered, typed_after_prompts
from terminal.screens.pyte_screen import difference, from_the_prompt, view
from terminal.sessions.pty_session import Session
from terminal.sessions import start


def run_session(program, steps, term, locale, terminal=None, answers=True):
    """Types `steps`; after each, and at the end, the screen is the plain
    path's, in pyte, or in the real terminal `terminal` names (tmux, VTE,
    xterm, kitty); pyte's screen answers the program's questions unless
    told not to. The session ends with its last step (0 or the end of
    input)."""
    expected = Expected(program, steps, rendered_in=terminal)
    session = start(program, term, locale, reflows=terminal) if terminal else \
        Session(program, term, locale, answers=answers)
    for answered in range(len(steps)):
        try:
            session.shows(*expected.view(answered))
        except AssertionError as failure:
            typed_last = steps[answered - 1].keys if answered else b"nothing yet"
            raise AssertionError(f"after {typed_last!r} under TERM={term!r}: {failure}") from None
        step = steps[answered]
        if isinstance(step.keys, tuple):
            session.type_in_pieces(step.keys)
        elif step.line is not None and step.keys != step.line + b"\n":
            session.type_key_by_key(step.keys)
        else:
            session.type(step.keys)
    wanted, left_out = expected.view(len(steps), ended=True)
    status = session.finish()
    assert status == 0, f"exit status {status}"
    got = view(session.screen, left_out)
    assert got == wanted, difference(got, wanted)
    # A terminal that cannot move its cursor is sent no control sequence.
    assert cursor_moves(term) or b"\x1b" not in session.received, session.received[:300]
    # One that does not answer is asked once.
    assert answers or session.received.count(b"\x1b[6n") <= 1, "asked again after no answer"


def session_of(steps, terminal=None, answers=True):
    def run(program, term, locale):
        run_session(program, steps, term, locale, terminal, answers)
    return run


def type_lines(session, expected, lines, count):
    """Types the first `count` of `lines`, each once the screen is the piped
    transcript's up to its prompt, and waits for the prompt after them."""
    for n in range(count):
        session.shows(*expected.view(n))
        session.type(lines[n] + "\n")
    session.shows(*expected.view(count))


def goes_on_as_piped(session, program, lines, count, drawn, keys, rows=ROWS, reflows=False,
                     prompt=None):
    """Types `keys`, each of which ends a line from line `count` + 1 on.
    After each, and once the program has ended with status 0, the screen
    (`rows` high, flowing its rows again at a resize if it `reflows`) is
    what `drawn` gives, then the output from that line's prompt on as the
    piped transcript has it; both counted from the last row that begins
    with `prompt`, where one is given."""
    for upto, key in enumerate(keys, count + 1):
        session.type(key)
        after = typed_after_prompts(program, lines, count, upto)
        wanted = view(rendered(drawn + [terminal_bytes(as_shown(after))], rows, reflows))
        if upto == len(lines):
            status = session.finish()
            assert status == 0, f"exit status {status}"
            got = view(session.screen)
            if prompt is not None:
                got, wanted = from_the_prompt(got, wanted, prompt)
            assert got == wanted, difference(got, wanted)
        else:
            session.shows(wanted, (), prompt=prompt)


def sessions_at_every_terminal(steps):
    def case(program):
        for term in ("xterm", "dumb", None):
            for locale_name, locale in LOCALES.items():
                run_session(program, steps, term, locale)
                print(f"TERM={term!r}, {locale_name}: passed")
    return case


def at_the_editor(session, terms=("xterm",), locales=LOCALES):
    def case(program):
        for term in terms:
            for locale_name, locale in locales.items():
                session(program, term, locale)
                print(f"TERM={term!r}, {locale_name}: passed")
    return case
