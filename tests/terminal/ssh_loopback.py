"""An sshd of a test's own on 127.0.0.1, and the ssh client's arguments to log
in to it as the user running the test.

Everything lives in one temporary directory: the host key, the client's key
(the only one authorized), sshd's configuration and log, and a known_hosts
written from the host key, so that the client checks the server strictly.
Neither side reads or writes the user's ~/.ssh or the system's ssh files.
"""

import grp
import os
import pwd
import signal
import socket
import subprocess

from processes import descendants
from waiting import wait_until

SSHD = "/usr/sbin/sshd"          # sshd re-executes itself: it needs its absolute path
SSH = "/usr/bin/ssh"
SSH_KEYGEN = "/usr/bin/ssh-keygen"
PRIVSEP_DIR = "/run/sshd"        # run as root, sshd confines its pre-login child there

CONFIG = """\
ListenAddress 127.0.0.1:{port}
HostKey {dir}/host_key
PidFile none
AuthorizedKeysFile {dir}/authorized_keys
AllowUsers {user}
AuthenticationMethods publickey
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
# StrictModes refuses keys below a directory writable by all, such as /tmp.
StrictModes no
# Without PAM an unprivileged sshd can log in the user it runs as.
UsePAM no
PermitUserRC no
PermitUserEnvironment no
# bash run by sshd reads ~/.bashrc only as the first shell level; SHLVL makes
# it the second, so the user's start-up (its output, its side effects) stays
# out of the test.
SetEnv SHLVL=1
PrintMotd no
PrintLastLog no
UseDNS no
DisableForwarding yes
LogLevel VERBOSE
"""


def missing_tools():
    return [path for path in (SSHD, SSH, SSH_KEYGEN) if not os.access(path, os.X_OK)]


def remote_terminal_refused():
    """Why sshd cannot give this user a remote terminal, or None. sshd hands
    the terminal to the user and group tty, and fails the session when it
    cannot: run unprivileged, it can only where /dev/pts makes terminals of
    group tty already (mounted with gid=5) or the user is in the group."""
    if os.geteuid() == 0:
        return None
    try:
        tty_gid = grp.getgrnam("tty").gr_gid
    except KeyError:
        return None  # sshd then gives it the user's own group
    if tty_gid in os.getgroups() or tty_gid == os.getegid():
        return None
    master, slave = os.openpty()
    try:
        if os.fstat(slave).st_gid == tty_gid:
            return None
    finally:
        os.close(master)
        os.close(slave)
    return ("an unprivileged sshd cannot give its terminals to group tty here "
            "(/dev/pts is not mounted with gid=5)")


def unused_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class LoopbackSsh:
    def __init__(self, directory, timeout):
        self.dir = directory
        self.timeout = timeout
        self.user = pwd.getpwuid(os.geteuid()).pw_name
        self.process = None
        self.port = None
        self._log = None

    def path(self, name):
        return os.path.join(self.dir, name)

    def log(self):
        try:
            with open(self.path("sshd.log"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start(self):
        for name in ("host_key", "client_key"):
            subprocess.run([SSH_KEYGEN, "-q", "-t", "ed25519", "-N", "", "-C", "tamsel test",
                            "-f", self.path(name)], check=True, stdin=subprocess.DEVNULL,
                           timeout=self.timeout)
        os.rename(self.path("client_key.pub"), self.path("authorized_keys"))
        if os.geteuid() == 0:
            os.makedirs(PRIVSEP_DIR, 0o755, exist_ok=True)
        # The port is free when chosen but may be taken before sshd binds it.
        for _ in range(5):
            if self._listen(unused_port()):
                break
        else:
            raise AssertionError("sshd found no free port; its log:\n" + self.log())
        with open(self.path("host_key.pub")) as f:
            host_key = f.read()
        with open(self.path("known_hosts"), "w") as f:
            f.write("[127.0.0.1]:%d %s" % (self.port, host_key))

    def _listen(self, port):
        with open(self.path("sshd_config"), "w") as f:
            f.write(CONFIG.format(port=port, dir=self.dir, user=self.user))
        self._log = open(self.path("sshd.log"), "wb")
        self.process = subprocess.Popen(
            [SSHD, "-D", "-e", "-f", self.path("sshd_config")], stdin=subprocess.DEVNULL,
            stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        listening = "Server listening on 127.0.0.1 port %d." % port
        wait_until(lambda: listening in self.log() or self.process.poll() is not None,
                   self.timeout, "sshd to listen", detail=lambda: "its log:\n" + self.log())
        if listening in self.log():
            self.port = port
            return True
        self.process.wait()
        self._log.close()
        if "Bind to port" not in self.log():
            raise AssertionError("sshd did not start; its log:\n" + self.log())
        return False

    def client_argv(self, command):
        """ssh with a remote terminal, our key only, our known_hosts only, no
        escape character, and no config file but its options."""
        options = {
            "BatchMode": "yes",
            "IdentitiesOnly": "yes",
            "IdentityAgent": "none",
            "UserKnownHostsFile": self.path("known_hosts"),
            "GlobalKnownHostsFile": "/dev/null",
            "StrictHostKeyChecking": "yes",
            "UpdateHostKeys": "no",
            "ControlMaster": "no",
            "ControlPath": "none",
            "ConnectTimeout": "%d" % self.timeout,
            # No "Connection to ... closed." on the terminal at the end.
            "LogLevel": "ERROR",
        }
        argv = [SSH, "-F", "/dev/null", "-tt", "-e", "none",
                "-i", self.path("client_key"), "-p", str(self.port), "-l", self.user]
        for name, value in options.items():
            argv += ["-o", "%s=%s" % (name, value)]
        return argv + ["127.0.0.1", command]

    def stop(self):
        """Ends sshd. The processes of a connection end by themselves once
        its client has gone; any still there after the wait are killed."""
        if self.process is None:
            return
        try:
            wait_until(lambda: not descendants(self.process.pid), self.timeout,
                       "the connection's processes to end")
        except AssertionError:
            for pid in descendants(self.process.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.process.terminate()
        try:
            self.process.wait(self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._log.close()
        self.process = None
