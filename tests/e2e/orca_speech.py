"""Checks what Orca said while quarnel_x11_orca.sh worked the program by keyboard.

    orca_speech.py ORCA_LOG MARKS SHOWN HOME_PAGE

ORCA_LOG is Orca's debug log (Orca 43 or 48); what it handed to speech-dispatcher is in its
"SPEECH DISPATCHER: Speaking" lines. MARKS has one line per step, "HH:MM:SS.ffffff STEP", in the
order the keys were pressed; a step lasts until the next one. SHOWN has the drill display's
names as they changed, "HH:MM:SS.ffffff NAME". Prints what was said in each step, then every
check that failed; exits 1 if any did.
"""
import html
import re
import sys

WITHIN = 1.0  # seconds from a problem shown to its speech
RECORD = re.compile(r"^(\d\d:\d\d:\d\d\.\d{6}) - (.*)$")
INDENT = " " * 18
# Orca 48's Where Am I on a hiding option adds its place among the four, "4 的 2" (Orca's
# Chinese for "2 of 4"), said by itself: Orca's count, not a number of the problem.
POSITION = re.compile(r"4 的 [1-4]")
SPEAKING = "SPEECH DISPATCHER: Speaking '"
# The hidden place as the program names it: "几", or anything else a reader might be given.
PROBLEM = re.compile(r"^(\d+|\D)可以分成(\d+|\D)和(\d+|\D)$")


def seconds(clock, first=None):
    hours, minutes, rest = clock.split(":")
    value = int(hours) * 3600 + int(minutes) * 60 + float(rest)
    # A run that crosses midnight.
    if first is not None and value < first - 43200:
        value += 86400
    return value


def log_records(path):
    """Orca's debug log as (clock, message) records: a message of several lines goes on over
    the next lines, each indented under its timestamp."""
    clock, lines = None, []
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if line.startswith(INDENT):
                lines.append(line[len(INDENT):])
                continue
            if clock is not None:
                yield clock, "\n".join(lines)
            match = RECORD.match(line)
            clock, lines = (match.group(1), [match.group(2)]) if match else (None, [])
    if clock is not None:
        yield clock, "\n".join(lines)


def read_speech(path, first):
    """What Orca handed to speech-dispatcher, with its time. Both Orca 43 and 48 log every
    text spoken as SSML, "Speaking '<speak>...</speak>'", followed by the voice's settings;
    Orca 48 also logs each request before it is made into SSML ("... as string", left out
    here, as its SSML follows), and a single character or key, which goes to
    speech-dispatcher as it is, as "Speaking 'X' as char" or "as key"."""
    said = []
    for clock, message in log_records(path):
        if not message.startswith(SPEAKING):
            continue
        text = message[len(SPEAKING):]
        if text.startswith("<speak>") and "</speak>" in text:
            ssml = text[: text.rindex("</speak>")]
            text = html.unescape(re.sub(r"<[^>]*>", "", ssml))
        else:
            alone = re.fullmatch(r"(.*)' as (?:char|key)", text, re.DOTALL)
            if not alone:
                continue
            text = alone.group(1)
        said.append((seconds(clock, first), text.strip()))
    return said


def read_timed_lines(path, first=None):
    rows = []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            clock, _, rest = line.rstrip("\n").partition(" ")
            if re.fullmatch(r"\d\d:\d\d:\d\d\.\d{6}", clock):
                rows.append((seconds(clock, first), rest))
    return rows


def problems(shown):
    """The problems shown, each with the time of its first change: the display's name changes
    once for each of the three numbers, in one burst."""
    found = []
    for when, name in shown:
        if found and when - found[-1][2] < 0.3:
            found[-1] = (found[-1][0], name, when)
        else:
            found.append((when, name, when))
    return [(start, name) for start, name, _ in found if PROBLEM.match(name)]


def main():
    log_path, marks_path, shown_path, home_page = sys.argv[1:5]
    marks = read_timed_lines(marks_path)
    first = marks[0][0]
    said = read_speech(log_path, first)
    shown = problems(read_timed_lines(shown_path, first))
    failures = []

    def step(name):
        for i, (start, label) in enumerate(marks):
            if label == name:
                end = marks[i + 1][0] if i + 1 < len(marks) else float("inf")
                return start, end
        sys.exit(f"no step {name!r}")

    def said_between(start, end):
        return [(when, text) for when, text in said if start <= when < end]

    def check(ok, message):
        if not ok:
            failures.append(message)

    # The transcript, for the reader of a failure (and of a pass).
    for i, (start, label) in enumerate(marks):
        end = marks[i + 1][0] if i + 1 < len(marks) else float("inf")
        print(f"[{label}]")
        for when, text in said_between(start, end):
            print(f"  +{when - start:6.3f} s  {text}")
    print("[problems shown]")
    for when, name in shown:
        print(f"  +{when - first:7.3f} s  {name}")

    # The lists: name and value on focus, the new value on a change.
    for start, label in marks:
        kind, _, rest = label.partition(" ")
        if kind == "focus":
            name, value = rest.split(" ")
            texts = [text for _, text in said_between(*step(label))]
            check(any(name in text for text in texts) and any(value in text for text in texts),
                  f"focus on the list {name}: {value} not said with its name; said {texts}")
        elif kind == "change":
            texts = [text for _, text in said_between(*step(label))]
            check(any(rest in text for text in texts),
                  f"change of a list to {rest}: not said; said {texts}")

    def spoken_within(problem_start, sentence):
        return [when for when, text in said
                if sentence in text and problem_start <= when <= problem_start + WITHIN]

    # Start: the first problem at once, with the hidden place as 几.
    start, _ = step("start")
    quiet, quiet_end = step("quiet")
    first_problem = [(when, name) for when, name in shown if start <= when < quiet]
    check(len(first_problem) == 1, f"Start showed {len(first_problem)} problems, not one")
    if first_problem:
        when, name = first_problem[0]
        check(PROBLEM.match(name).group(2) == "几", f"the first part is not hidden: {name}")
        check(bool(spoken_within(start, name)), f"the first problem {name} not said within "
              f"{WITHIN} s of Start")
        check(bool(spoken_within(when, name)), f"the first problem {name} not said within "
              f"{WITHIN} s of being shown")

    # With no key pressed: every problem, each within a second of being shown.
    # A problem drawn twice in a row leaves the display's name as it was, so no new name marks
    # it: of the three or four problems of the stretch, two repeats in a row left two names in
    # one CI run. Each new name must still be said in time.
    later = [(when, name) for when, name in shown if quiet <= when < quiet_end]
    check(len(later) >= 1, "no new problem shown in the quiet stretch")
    for when, name in later:
        delays = [heard - when for heard in spoken_within(when, name)]
        check(bool(delays), f"the problem {name} shown at +{when - first:.3f} s not said "
              f"within {WITHIN} s")
        if delays:
            print(f"said {name} {delays[0] * 1000:.0f} ms after it was shown")

    # The hidden number: never in its place, by any route, over the whole run.
    for when, text in said:
        check(not re.search(r"可以分成\d", text), f"a hidden number said: {text}")

    # The last problem stays on screen after Stop; Where Am I and flat review read it, the
    # hidden place as 几, and never the hidden number on its own.
    if shown:
        whole, _, part2 = PROBLEM.match(shown[-1][1]).groups()
        hidden = str(int(whole) - int(part2))
        texts = [text for _, text in said_between(*step("review"))]
        check(any("几" in text for text in texts), f"review did not read 几; said {texts}")
        alone = re.compile(rf"(?<![\d～.数]){hidden}(?![\d分秒.])")
        numbers = [text for text in texts if not POSITION.fullmatch(text)]
        check(hidden in (whole, part2) or not any(alone.search(text) for text in numbers),
              f"review said the hidden number {hidden}; said {texts}")

    stop_texts = [text for _, text in said_between(step("stop")[0], step("stop")[0] + WITHIN)]
    check(any("停止了" in text for text in stop_texts), f"Stop not said; said {stop_texts}")

    about = " ".join(text for _, text in said_between(*step("about")))
    for part in ("关于", "本程序完全免费", home_page):
        check(part in about, f"the About window: {part} not said; said {about}")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
