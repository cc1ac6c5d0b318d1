#!/usr/bin/env bash
# Tries tamsel on the Linux console: boots Debian's kernel under QEMU (software
# emulation, no window) with an initramfs made here (a static busybox, the
# host build of tamsel and tamsel_nomouse and the libraries they link), types
# keys into the console through QEMU's monitor and writes down what came.
#   scripts/try-linux-console.sh [OUT]    OUT defaults to build/linux-console
# In OUT: raw.txt (the bytes the console sends for each key, read by cat in a
# raw terminal), report-*.txt (tamsel's report for the same keys, in the
# detail view, in JSON and from tamsel_nomouse), stty-*.txt (the console's
# settings before and after each run) and screen-*.png (the screen after each
# run); report-events.txt is a run through a resize, a switch of consoles, a
# held key and a stop with fg. Takes a few minutes; it is not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/linux-console}
scripts/install-deps.sh linuxconsole

mkdir -p build "$out"
cmake -S . -B build/linux-console-build -DCMAKE_BUILD_TYPE=Release -DTAMSEL_BUILD_TESTS=OFF \
  >build/linux-console-build.log 2>&1 &&
  cmake --build build/linux-console-build -j8 --target tamsel tamsel_nomouse \
    >>build/linux-console-build.log 2>&1 || {
  cat build/linux-console-build.log >&2
  exit 1
}

kernel=$(ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
if [ -z "$kernel" ]; then
  echo "no kernel in /boot" >&2
  exit 1
fi

work=$(mktemp -d)
qemu_pid=""
cleanup() {
  if [ -n "$qemu_pid" ]; then kill "$qemu_pid" 2>/dev/null || true; wait "$qemu_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
mkdir -p "$root"/{bin,sbin,usr/bin,proc,sys,dev,tmp,root,etc}
cp /bin/busybox "$root/bin/busybox"
for applet in $("$root/bin/busybox" --list); do
  [ "$applet" = busybox ] || ln -sf busybox "$root/bin/$applet"
done
for app in tamsel tamsel_nomouse; do
  cp "build/linux-console-build/apps/$app/$app" "$root/bin/$app"
  for lib in $(ldd "build/linux-console-build/apps/$app/$app" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
done

# tty1 gets a login shell with job control, as a person at the console has;
# the first serial port gets a shell that the driver below speaks to.
cat >"$root/init" <<'EOF'
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
export PATH=/bin:/sbin:/usr/bin HOME=/root TERM=linux
echo "PS1='console\$ '" > /etc/profile
setsid sh -c 'exec sh </dev/ttyS0 >/dev/ttyS0 2>&1' &
cd /root
while true; do setsid cttyhack sh -l; done
EOF
chmod 755 "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"

qemu-system-x86_64 -m 256 -vga std -display none -no-reboot \
  -kernel "$kernel" -initrd "$work/initramfs.gz" \
  -append "console=tty1 rdinit=/init quiet loglevel=1" \
  -monitor "unix:$work/monitor,server,nowait" \
  -serial "unix:$work/serial,server,nowait" &
qemu_pid=$!

python3 - "$work" "$out" <<'EOF'
import os, select, socket, subprocess, sys, time

work, out = sys.argv[1], sys.argv[2]


def connect(path):
    for _ in range(200):
        try:
            s = socket.socket(socket.AF_UNIX)
            s.connect(path)
            return s
        except OSError:
            time.sleep(0.1)
    sys.exit("QEMU did not start")


monitor = connect(os.path.join(work, "monitor"))
serial = connect(os.path.join(work, "serial"))


def drain(s):
    got = b""
    while select.select([s], [], [], 0.2)[0]:
        chunk = s.recv(65536)
        if not chunk:
            return got
        got += chunk
    return got


def hmp(command):
    monitor.sendall(command.encode() + b"\n")
    time.sleep(0.15)
    drain(monitor)


def shell(command, wait=60):
    """Runs a command in the guest's serial shell and gives back its output."""
    marker = "done-%d" % time.monotonic_ns()
    serial.sendall(("%s; echo %s\n" % (command, marker)).encode())
    got = b""
    end = time.monotonic() + wait
    while marker.encode() not in got:
        if time.monotonic() > end:
            sys.exit("no answer to %r: %r" % (command, got[-400:]))
        got += drain(serial)
    return got.split(marker.encode())[0].decode("utf-8", "replace").replace("\r", "")


def screen(name):
    path = os.path.join(work, name + ".ppm")
    hmp("screendump " + path)
    time.sleep(0.5)
    subprocess.run(["convert", path, os.path.join(out, name + ".png")], check=True)


def type_text(text):
    names = {" ": "spc", "\n": "ret", ">": "shift-dot", "/": "slash", ".": "dot", "-": "minus",
             "_": "shift-minus", "$": "shift-4", "'": "apostrophe", ";": "semicolon", "=": "equal",
             "&": "shift-7", "|": "shift-backslash", "(": "shift-9", ")": "shift-0"}
    for ch in text:
        hmp("sendkey " + names.get(ch, ch))


# Boot: wait for the serial shell.
end = time.monotonic() + 300
while True:
    serial.sendall(b"stty -echo; echo u''p\n")
    if b"up" in drain(serial) + drain(serial):
        break
    if time.monotonic() > end:
        sys.exit("the guest did not come up")
    time.sleep(1)
time.sleep(3)

# What is typed, in order: (label, sendkey names).
KEYS = [
    ("letters", ["a", "z"]), ("shift+letter", ["shift-a"]), ("ctrl+letter", ["ctrl-a", "ctrl-c", "ctrl-z"]),
    ("alt+letter", ["alt-a"]), ("ctrl+alt+letter", ["ctrl-alt-a"]),
    ("arrows", ["up", "down", "right", "left"]),
    ("shift+up, ctrl+up, alt+up", ["shift-up", "ctrl-up", "alt-up"]),
    ("F1-F12", ["f%d" % i for i in range(1, 13)]),
    ("shift+F1, shift+F2, ctrl+F1", ["shift-f1", "shift-f2", "ctrl-f1"]),
    ("home end insert delete pgup pgdn", ["home", "end", "insert", "delete", "pgup", "pgdn"]),
    ("keypad, num lock off", ["kp_%d" % i for i in range(10)] + ["kp_decimal", "kp_add", "kp_subtract",
                                                                  "kp_multiply", "kp_divide", "kp_enter"]),
    ("num lock", ["num_lock"]),
    ("keypad, num lock on", ["kp_%d" % i for i in range(10)] + ["kp_decimal", "kp_add", "kp_subtract",
                                                                 "kp_multiply", "kp_divide", "kp_enter"]),
    ("num lock", ["num_lock"]),
    ("pause", ["pause"]), ("escape", ["esc"]), ("tab, shift+tab", ["tab", "shift-tab"]),
    ("backspace, enter, space", ["backspace", "ret", "spc"]), ("menu", ["menu"]),
]


def type_keys(log):
    for label, keys in KEYS:
        log.write("# %s: %s\n" % (label, " ".join(keys)))
        for key in keys:
            hmp("sendkey " + key)
            time.sleep(0.4)


def run_on_console(command):
    type_text("sh -c 'echo $$ >/tmp/pid; exec %s'\n" % command)
    for _ in range(100):
        if shell("cat /tmp/pid 2>/dev/null").strip().isdigit():
            break
        time.sleep(0.2)
    time.sleep(1.5)


def end_on_console(name):
    shell("kill $(cat /tmp/pid); rm /tmp/pid")
    time.sleep(2.5)
    screen(name)


# The console's own bytes for each key: cat in a raw terminal.
shell("stty -F /dev/tty1 -a > /tmp/stty-before.txt")
type_text("stty raw -echo opost\n")
time.sleep(1)
run_on_console("cat > /tmp/raw")
with open(os.path.join(out, "keys.txt"), "w") as log:
    type_keys(log)
end_on_console("screen-raw")
type_text("stty sane\n")
time.sleep(1)
with open(os.path.join(out, "raw.txt"), "w") as f:
    f.write(shell("od -An -c /tmp/raw"))

for app, view in (("tamsel", "--detail"), ("tamsel", "--json"), ("tamsel_nomouse", "")):
    name = app + (view or "")
    shell("stty -F /dev/tty1 -a > /tmp/stty-before.txt")
    run_on_console("%s %s > /tmp/report.txt" % (app, view))
    with open(os.path.join(out, "keys.txt"), "w") as log:
        type_keys(log)
    end_on_console("screen-" + name)
    with open(os.path.join(out, "report-%s.txt" % name), "w") as f:
        f.write(shell("cat /tmp/report.txt"))
    before = shell("cat /tmp/stty-before.txt")
    after = shell("stty -F /dev/tty1 -a")
    with open(os.path.join(out, "stty-%s.txt" % name), "w") as f:
        f.write("before:\n%s\nafter:\n%s\nsame: %s\n" % (before, after, before.strip() == after.strip()))
    print("%s: settings %s afterwards" % (name, "as found" if before.strip() == after.strip() else "CHANGED"))

# The console resized (as a person does with stty or a font change), a switch
# to the second console and back, a key held for a second (QEMU's keyboard
# sends no repeats, so it gives one pair), and a stop from elsewhere with fg
# typed at the console's shell, then a key.
shell("stty -F /dev/tty1 -a > /tmp/stty-before.txt")
run_on_console("tamsel --detail > /tmp/report.txt")
with open(os.path.join(out, "events.txt"), "w") as log:
    # The VGA text console can be made smaller only.
    for command in ("stty -F /dev/tty1 cols 60 rows 20", "stty -F /dev/tty1 cols 80 rows 25",
                    "chvt 2", "chvt 1"):
        log.write("# %s\n%s" % (command, shell(command + " 2>&1")))
        time.sleep(1.5)
    log.write("# b held for 1 s\n")
    hmp("sendkey b 1000")
    time.sleep(2)
    log.write("# stopped from elsewhere, fg typed, then c\n")
    shell("kill -TSTP $(cat /tmp/pid)")
    time.sleep(1.5)
    type_text("fg\n")
    time.sleep(2)
    hmp("sendkey c")
    time.sleep(1)
end_on_console("screen-events")
with open(os.path.join(out, "report-events.txt"), "w") as f:
    f.write(shell("cat /tmp/report.txt"))
before = shell("cat /tmp/stty-before.txt")
after = shell("stty -F /dev/tty1 -a")
with open(os.path.join(out, "stty-events.txt"), "w") as f:
    f.write("before:\n%s\nafter:\n%s\nsame: %s\n" % (before, after, before.strip() == after.strip()))
print("events: settings %s afterwards" % ("as found" if before.strip() == after.strip() else "CHANGED"))

hmp("quit")
EOF
echo "written to $out"
