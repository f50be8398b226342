#!/usr/bin/env python3
"""The soffice helper's starts against a stand-in soffice on PATH, which
does what a machine's first run may: ends the profile's first start with
the restart request of a new profile (exit code 81), and aborts (SIGABRT) on
the test's own first run. The helper must start the profile's first start
again, run the conversion once more, say both, and report the file made.

    soffice_test.py --work DIR
"""
import argparse
import io
import os
import shutil
import stat
import sys
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import soffice  # noqa: E402
from verdict import Failures  # noqa: E402

# Every call is counted beside the profile. The first (the profile's first
# start) ends with 81 and no document, as a restart request reaching its
# caller would; the third (the test's own first run) aborts. Any other call
# writes its input's name into the --outdir folder, as a conversion does.
STAND_IN = r'''#!/bin/sh
for a in "$@"; do
  case $a in -env:UserInstallation=file://*) profile=${a#-env:UserInstallation=file://} ;; esac
done
echo x >> "$profile.calls"
calls=$(wc -l < "$profile.calls")
[ "$calls" -eq 1 ] && exit 81
[ "$calls" -eq 3 ] && kill -ABRT $$
while [ $# -gt 1 ]; do [ "$1" = --outdir ] && out=$2; shift; done
mkdir -p "$out" && echo done > "$out/$(basename "$1")"
'''


def lines(path):
    with open(path) as f:
        return len(f.readlines())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, 'bin'))
    stand_in = os.path.join(work, 'bin', 'soffice')
    with open(stand_in, 'w') as f:
        f.write(STAND_IN)
    os.chmod(stand_in, os.stat(stand_in).st_mode | stat.S_IXUSR)
    os.environ['PATH'] = os.path.join(work, 'bin') + os.pathsep + os.environ['PATH']
    failures = Failures()

    profile = os.path.join(work, 'profile')
    made = os.path.join(work, 'out', 'x.ods')
    said = io.StringIO()
    with redirect_stdout(said):
        ok = soffice.run(profile, ['--convert-to', 'ods', '--outdir', os.path.join(work, 'out'), 'x.ods'],
                         lambda: os.path.isfile(made), os.path.join(work, 'log'))
    print(said.getvalue(), end='')
    failures.check(ok and os.path.isfile(made), 'the helper did not report the file the second run made')
    failures.check(lines(profile + '.calls') == 4,
                   'soffice was called %d times, not twice for the first start and twice for the run'
                   % lines(profile + '.calls'))
    failures.check('exit 81' in said.getvalue(), 'the helper did not say that the first start ended with 81')
    failures.check('once more' in said.getvalue(), 'the helper did not say that it ran soffice once more')

    # A prepared profile has no first start again.
    os.remove(made)
    soffice.run(profile, ['--convert-to', 'ods', '--outdir', os.path.join(work, 'out'), 'x.ods'],
                lambda: os.path.isfile(made), os.path.join(work, 'log'))
    failures.check(lines(profile + '.calls') == 5, 'a prepared profile was started for its first start again')
    return failures.verdict('the soffice helper against a stand-in that restarts and aborts')


if __name__ == '__main__':
    sys.exit(main())
