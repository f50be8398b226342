#!/usr/bin/env python3
"""The soffice helper's starts against a stand-in soffice on PATH, which
does what a machine's first run may: asks for the restart a new profile
needs (exit code 81), and aborts (SIGABRT) on its first real start. The
helper must prepare the profile, run the conversion once more, say so, and
report the file made.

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

# Arguments: what soffice gets. The profile's path follows
# -env:UserInstallation=file://; the conversion's output folder --outdir.
STAND_IN = r'''#!/bin/sh
for a in "$@"; do
  case $a in -env:UserInstallation=file://*) profile=${a#-env:UserInstallation=file://} ;; esac
done
counts=$profile/../counts
mkdir -p "$counts"
case " $* " in
  *" --terminate_after_init "*)
    echo x >> "$counts/init"
    # The first start with a new profile asks for a restart.
    [ "$(wc -l < "$counts/init")" -eq 1 ] && exit 81
    mkdir -p "$profile/user" && touch "$profile/user/registrymodifications.xcu"
    exit 0 ;;
esac
echo x >> "$counts/run"
[ "$(wc -l < "$counts/run")" -eq 1 ] && kill -ABRT $$
while [ $# -gt 0 ]; do [ "$1" = --outdir ] && out=$2; shift; done
mkdir -p "$out" && echo done > "$out/made"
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

    made = os.path.join(work, 'out', 'made')
    said = io.StringIO()
    with redirect_stdout(said):
        ok = soffice.run(os.path.join(work, 'profile'), ['--convert-to', 'pdf', '--outdir', os.path.join(work, 'out'),
                                                         'x.ods'], lambda: os.path.isfile(made),
                         os.path.join(work, 'log'))
    print(said.getvalue(), end='')
    failures.check(ok and os.path.isfile(made), 'the helper did not report the file the second run made')
    failures.check(lines(os.path.join(work, 'counts', 'init')) == 2,
                   'the profile was not prepared again after the restart request')
    failures.check(lines(os.path.join(work, 'counts', 'run')) == 2, 'the aborted run was not made exactly once more')
    failures.check('once more' in said.getvalue(), 'the helper did not say that it ran soffice once more')
    failures.check('81' in said.getvalue(), 'the helper did not say that the first start asked for a restart')

    # A prepared profile is not started again before the next run.
    shutil.rmtree(os.path.join(work, 'out'))
    soffice.run(os.path.join(work, 'profile'), ['--outdir', os.path.join(work, 'out')], lambda: os.path.isfile(made),
                os.path.join(work, 'log'))
    failures.check(lines(os.path.join(work, 'counts', 'init')) == 2, 'a prepared profile was started again')
    return failures.verdict('the soffice helper against a stand-in that restarts and aborts')


if __name__ == '__main__':
    sys.exit(main())
