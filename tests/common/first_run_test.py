#!/usr/bin/env python3
"""A machine's first run of soffice, as two tests starting LibreOffice at
once meet it, and the soffice helper surviving it.

    first_run_test.py --racing-mkdir LIBRARY --work DIR

soffice, started as root on a machine where it never ran, makes the folder
uno_packages in the machine's shared extension cache. When another soffice
makes it first, the start aborts (WrappedTargetRuntimeException, signal 6).
LIBRARY (racing_mkdir.c, loaded with LD_PRELOAD) makes every attempt lose
that race, on a fresh cache of the test's own (-env:UNO_SHARED_PACKAGES_CACHE):
  - a plain soffice conversion aborts so, without its document;
  - the helper's run() of the same conversion gives the document, having
    said that it started soffice again.
"""
import argparse
import io
import os
import subprocess
import sys
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import soffice  # noqa: E402
from verdict import Failures  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--racing-mkdir', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    work = soffice.fresh_folder(args.work)
    failures = Failures()
    table = os.path.join(work, 'table.csv')
    with open(table, 'w') as f:
        f.write('x,y\n1,2\n')

    def fresh_cache(name):
        cache = os.path.join(work, name)
        os.makedirs(cache)
        os.environ['QUORVEL_RACED_CACHE'] = cache
        soffice.SETTINGS['UNO_SHARED_PACKAGES_CACHE'] = 'file://' + cache
        return cache

    os.environ['LD_PRELOAD'] = os.path.abspath(args.racing_mkdir)

    # Unaided, the start that loses the race aborts.
    fresh_cache('plain-cache')
    plain = os.path.join(work, 'plain')
    ended = subprocess.run(soffice.command(os.path.join(work, 'plain-profile'), '--convert-to', 'pdf', '--outdir',
                                            plain, table),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=240)
    output = ended.stdout + ended.stderr
    failures.check(not os.path.exists(os.path.join(plain, 'table.pdf')) and
                   'WrappedTargetRuntimeException' in output,
                   'soffice losing the race did not abort as on a first run (exit %d): %s'
                   % (ended.returncode, output[-400:]))

    # Through the helper, the same conversion is made.
    fresh_cache('helped-cache')
    helped = os.path.join(work, 'helped')
    made = os.path.join(helped, 'table.pdf')
    said = io.StringIO()
    with redirect_stdout(said):
        done = soffice.run(os.path.join(work, 'helped-profile'), ['--convert-to', 'pdf', '--outdir', helped, table],
                           lambda: os.path.isfile(made), os.path.join(work, 'helped.log'))
    print(said.getvalue(), end='')
    failures.check(done and os.path.isfile(made), 'the helper did not make the document')
    failures.check('again' in said.getvalue() or 'once more' in said.getvalue(),
                   'the helper did not say that it started soffice again')
    return failures.verdict('a first run of soffice losing the race for the shared extension cache')


if __name__ == '__main__':
    sys.exit(main())
