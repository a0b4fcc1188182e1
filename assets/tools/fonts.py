"""Finds the pictures' fonts through fontconfig, wherever the release installs them: Debian 13
moved DejaVu's condensed faces out of fonts-dejavu-core into fonts-dejavu-extra."""

import subprocess


def font_file(pattern, postscript_name):
    """The file of the font fontconfig gives for `pattern`, which must be `postscript_name`
    itself: fontconfig answers every pattern with its nearest font, and a stand-in would
    change every picture drawn with it."""
    try:
        answer = subprocess.run(
            ["fc-match", "--format=%{postscriptname}\n%{file}", pattern],
            check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise SystemExit(f"cannot ask fontconfig for {pattern!r}: {error}") from error
    found, _, path = answer.partition("\n")
    if found != postscript_name or not path:
        raise SystemExit(f"font {postscript_name} is not installed (fontconfig offers "
                         f"{found or 'nothing'} for {pattern!r}); see scripts/debian-packages.txt")
    return path
