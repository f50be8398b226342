"""Starting LibreOffice for the tests: headless, each test with a profile of
its own, and never failing on a machine's first run.

On a machine where soffice has never run, its first real start, as root,
sets up the machine's shared extension cache (share/uno_packages/cache,
/var/spool/libreoffice on Debian): it makes the folder uno_packages there.
Two soffice processes starting at once may both find it missing; the one
whose mkdir then finds it made aborts at start ("terminate called after
throwing an instance of 'com::sun::star::lang::WrappedTargetRuntimeException'",
signal 6, nothing converted). Every later start finds the folder and passes.
A new profile also costs soffice a first start of its own (filling the
profile; the restart it asks for, exit code 81, its launcher makes).

So prepare_profile() makes each new profile's first start, a real one (a
tiny conversion: --terminate_after_init stops before the extension cache is
touched), alone on the machine, under a lock file beside the system's
temporary files, before the start the test means to make. A start that
still ends before its document is done is made once more, and the test says
so in its output.

run() makes one command-line run (a conversion); Office is a running soffice
that Python UNO drives over a pipe (needs Debian's python3-uno, imported
only there), into whose profile it can add an extension.
"""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

LOCK = os.path.join(tempfile.gettempdir(), 'quorvel-soffice-first-start.lock')


def fresh_folder(path):
    """An empty folder at path, whatever an earlier run left there: each run's profiles and files.
    Its absolute path."""
    path = os.path.abspath(path)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def profile_url(profile):
    return 'file://' + os.path.abspath(profile)


# Bootstrap settings every start gets (-env:NAME=VALUE), besides the
# profile; the first-run test points the shared extension cache elsewhere.
SETTINGS = {}


def command(profile, *arguments):
    """soffice, headless, on PROFILE, with ARGUMENTS."""
    settings = ['-env:%s=%s' % item for item in sorted(SETTINGS.items())]
    return ['soffice', '--headless', '--norestore', '--nologo', '--nodefault',
            '-env:UserInstallation=' + profile_url(profile)] + settings + list(arguments)


def say(text):
    print('soffice: ' + text, flush=True)


def prepare_profile(profile, log=None):
    """The profile's first start, alone on the machine: soffice starts,
    fills the profile, converts a one-cell table and stops. Done once per
    profile: a prepared one holds that conversion's output."""
    first_start = os.path.join(os.path.abspath(profile), 'first-start')
    done = os.path.join(first_start, 'out', 'start.csv')
    if os.path.isfile(done):
        return
    os.makedirs(first_start, exist_ok=True)
    table = os.path.join(first_start, 'start.csv')
    with open(table, 'w') as f:
        f.write('1\n')
    with open(LOCK, 'a') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            for attempt in range(3):
                ended = subprocess.run(command(profile, '--convert-to', 'csv', '--outdir',
                                                os.path.join(first_start, 'out'), table),
                                       stdin=subprocess.DEVNULL, stdout=log or subprocess.DEVNULL,
                                       stderr=subprocess.STDOUT, timeout=240)
                if os.path.isfile(done):
                    return
                say('the first start with a new profile ended (exit %d) without its document; starting it again'
                    % ended.returncode)
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def run(profile, arguments, produced, log_path, timeout=240):
    """Runs soffice with ARGUMENTS on PROFILE (prepared first); PRODUCED()
    says whether the run made what it was for. A run that ended without it
    (an abort at start: a signal, which the launcher may report as an exit
    status of its own) is made once more. Returns whether it was made; the
    output is in LOG_PATH."""
    with open(log_path, 'w') as log:
        prepare_profile(profile, log)
    for attempt in (1, 2):
        with open(log_path, 'a') as log:
            done = subprocess.run(command(profile, *arguments), stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, check=False, timeout=timeout)
        if produced():
            return True
        if attempt == 1:
            say('soffice ended (exit %d) before its document was done; running it once more' % done.returncode)
    return False


class Office:
    """A headless soffice on PROFILE, driven over a pipe. Use as a context
    manager; .desktop is the running office's Desktop."""

    def __init__(self, profile, log_path):
        self.profile = os.path.abspath(profile)
        self.log_path = log_path
        self.process = None
        self.desktop = None
        self.context = None

    def __enter__(self):
        with open(self.log_path, 'w') as log:
            prepare_profile(self.profile, log)
        self.start()
        return self

    def __exit__(self, *exception):
        self.stop()

    def start(self):
        for attempt in (1, 2):
            try:
                started = self._start_once()
            except BaseException:
                # A failure after the launch leaves no office behind.
                self._kill()
                raise
            if started:
                return
            if attempt == 1:
                say('soffice ended (exit %s) before it took connections; starting it once more'
                    % self.process.returncode)
        raise RuntimeError('soffice did not start; its output is in ' + self.log_path)

    def _start_once(self):
        import uno
        from com.sun.star.connection import NoConnectException
        pipe = 'quorvel-' + uuid.uuid4().hex
        log = open(self.log_path, 'a')
        self.process = subprocess.Popen(
            command(self.profile, '--invisible', '--accept=pipe,name=%s;urp;StarOffice.ComponentContext' % pipe),
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                self.context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
                break
            except NoConnectException:
                time.sleep(0.2)
        else:
            self._kill()
            return False
        self.desktop = self.context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop',
                                                                             self.context)
        return True

    def add_extension(self, oxt):
        """Adds the extension OXT to the profile, as Tools > Extension
        Manager does, and starts the office again: added to a running
        office, an add-in's functions are listed, but every call of them
        shows #VALUE! until the office restarts (as the Extension Manager
        asks a user to). As root, unopkg refuses a profile of the user's
        own; this works. True when it was added."""
        import uno
        manager = self.context.getValueByName('/singletons/com.sun.star.deployment.ExtensionManager')
        package = manager.addExtension(uno.systemPathToFileUrl(os.path.abspath(oxt)), (), 'user',
                                       manager.createAbortChannel(), _approving_environment())
        self.stop()
        self.start()
        return package is not None

    def service(self, name):
        return self.context.ServiceManager.createInstanceWithContext(name, self.context)

    def stop(self):
        if not self.process:
            return
        try:
            if self.desktop:
                self.desktop.terminate()
        except Exception:
            pass  # the connection goes as the office stops
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self._kill()
        self.process = None
        self.desktop = None

    def _kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def _approving_environment():
    """What addExtension asks of its caller: every question approved (with
    no handler it fails, "Error while adding"), no progress shown."""
    import uno
    import unohelper
    from com.sun.star.task import XInteractionHandler
    from com.sun.star.ucb import XCommandEnvironment, XProgressHandler

    class Approving(unohelper.Base, XCommandEnvironment, XInteractionHandler, XProgressHandler):
        def getInteractionHandler(self):
            return self

        def getProgressHandler(self):
            return self

        def handle(self, request):
            approve = uno.getTypeByName('com.sun.star.task.XInteractionApprove')
            for continuation in request.getContinuations():
                if continuation.queryInterface(approve):
                    continuation.select()
                    return

        def push(self, status):
            pass

        def update(self, status):
            pass

        def pop(self):
            pass

    return Approving()
