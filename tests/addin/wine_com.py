"""Running Windows tools under Wine for the COM suites, and reading the
registry back the way a person would check it: with reg query.

Every Wine process runs headless in a private prefix, its standard input
closed and its output sent to files read afterwards: Wine may leave a desktop
process holding a pipe open, which would hang the test.
"""
import os
import subprocess
import tempfile

CLSID = '{28D12D5E-22C6-412C-9DCB-D19DDCEC759F}'
LIBID = '{CF8AD47A-1B0E-43E7-9209-5A913264A410}'
IID = '{A50201CC-0A44-4498-B904-082F437F5CFA}'
PROGID = 'Quorvel.QuorvelFunctions'
OFFICE_IID = '{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}'
OFFICE_LIBID = '{AC0714F2-3D04-11D1-AE7D-00A0C90F26F4}'
AUTOMATION_MARSHALLER = '{00020424-0000-0000-C000-000000000046}'
ADDINS = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Excel\\Addins'
DESCRIPTION = (
    '=Quorvel(xyRangeArray as variant, optional condiRangeVector as variant, optional order as variant, '
    'optional ratio as variant) as variant\r\n'
    '=Blended(PolyxyRangeArray as variant, order as long) as variant\r\n'
    '=Distance(PolyxyRangeArray as polygon, ratio as double) as variant')


class Wine:
    """One prefix: win32 (32-bit only) or win64 (64-bit with WoW64)."""

    def __init__(self, source_dir, arch, prefix):
        self.arch = arch
        self.prefix = prefix
        env_script = os.path.join(source_dir, 'cmake', 'wine-env.sh')
        dumped = subprocess.run(
            ['bash', '-c', '. "$0" && env -0', env_script],
            env=dict(os.environ, QUORVEL_WINE_ARCH=arch, WINEPREFIX=prefix),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, check=True).stdout
        self.env = dict(item.split('=', 1) for item in dumped.decode().split('\0') if '=' in item)
        # A server that outlives each call by a few seconds saves Wine's
        # start-up on every one of the many calls a test makes.
        self.run_host(['wineserver', '-p5'])

    def loader(self, bits):
        return '/usr/lib/wine/wine64' if bits == 64 else '/usr/lib/wine/wine'

    def run_host(self, command, cwd=None):
        with tempfile.TemporaryFile() as out:
            status = subprocess.run(command, env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT).returncode
            out.seek(0)
            return status, out.read().decode('latin-1')

    def run(self, program, *arguments, bits=32, cwd=None):
        """Runs a Windows program; returns its exit code and its output.

        Now and then the Wine loader itself dies of a Linux signal (a negative
        status here) while a program starts or ends; that is Wine's failure,
        not the program's, so the program runs again, up to three times."""
        for attempt in range(3):
            status, out = self.run_host([self.loader(bits), program, *arguments], cwd=cwd)
            if status >= 0:
                break
            print('wine loader died with signal %d running %s; running again' % (-status, program))
        return status, out

    def windows_path(self, path):
        status, out = self.run_host(['winepath', '-w', path])
        if status != 0:
            raise RuntimeError('winepath failed: ' + out)
        return out.strip().splitlines()[-1]

    def view(self, bits):
        """The reg option for the registry view of a program of these bits."""
        if self.arch == 'win32':
            return []
        return ['/reg:64'] if bits == 64 else ['/reg:32']

    def query(self, key, bits):
        """The key's tree as {key path (lower case): {value name: (type, data)}}, or
        None when the key does not exist."""
        status, out = self.run('reg', 'query', key, '/s', *self.view(bits))
        if status != 0:
            if 'Unable to find' in out:
                return None
            raise RuntimeError('reg query %s failed: %s' % (key, out))
        tree = parse_query(out)
        # A key without values of its own is not listed, only its subkeys.
        tree.setdefault(key.lower(), {})
        return tree

    def add(self, key, name, data, bits, kind='REG_SZ'):
        value = ['/ve'] if name is None else ['/v', name]
        status, out = self.run('reg', 'add', key, *value, '/t', kind, '/d', data, '/f', *self.view(bits))
        if status != 0:
            raise RuntimeError('reg add %s failed: %s' % (key, out))


def parse_query(text):
    """Parses reg query /s output. A value line is indented by four spaces and
    reads NAME, TYPE, DATA separated by four spaces; a line that follows a value
    without that indentation continues the value's data after a line end
    (REG_SZ data may hold CR LF)."""
    tree = {}
    key = None
    last = None
    for line in text.replace('\r\n', '\n').split('\n'):
        if line.startswith('HKEY_'):
            key = line.strip().lower()
            tree.setdefault(key, {})
            last = None
        elif line.startswith('    ') and key is not None:
            parts = line[4:].split('    ', 2)
            name, kind = parts[0], parts[1] if len(parts) > 1 else ''
            data = parts[2] if len(parts) > 2 else ''
            tree[key][name] = (kind, data)
            last = name
        elif line and key is not None and last is not None:
            kind, data = tree[key][last]
            tree[key][last] = (kind, data + '\r\n' + line)
    return tree


def class_tree(classes, dll):
    """What registration writes under a Classes root (lower-case paths)."""
    clsid = (classes + '\\CLSID\\' + CLSID).lower()
    prog_id = (classes + '\\' + PROGID).lower()
    return {
        clsid: {},
        clsid + '\\inprocserver32': {'(Default)': ('REG_SZ', dll), 'ThreadingModel': ('REG_SZ', 'Apartment')},
        clsid + '\\progid': {'(Default)': ('REG_SZ', PROGID)},
        clsid + '\\programmable': {},
    }, {
        prog_id: {},
        prog_id + '\\clsid': {'(Default)': ('REG_SZ', CLSID)},
    }


def addin_tree():
    return {(ADDINS + '\\' + PROGID).lower(): {
        'Description': ('REG_SZ', DESCRIPTION),
        'FriendlyName': ('REG_SZ', 'Quorvel Functions'),
        'LoadBehavior': ('REG_DWORD', '0x9'),
    }}


