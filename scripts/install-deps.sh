#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and this machine lacks.
#   install-deps.sh host    the host build: compiler, CMake, GoogleTest
#   install-deps.sh all     everything the full test run uses (cross build, Wine, X, xterm,
#                           kitty, GNU screen, mlterm, st and urxvt, fuzzing, valgrind, ssh)
#   install-deps.sh bench   what scripts/bench.sh uses: libtermkey, Google Benchmark, valgrind
#                           for the instruction counts, the cross compiler for the .exe
#                           sizes, matplotlib for the plot
#   install-deps.sh fuzz    what scripts/fuzz.sh uses: clang with libFuzzer and the sanitizers
#   install-deps.sh package what scripts/package.sh uses: both compilers, and dpkg-shlibdeps
#                           and file, with which CPack computes the .deb's Depends
#   install-deps.sh screenshots
#                           what scripts/screenshots.sh uses: the package set, X, xterm,
#                           Wine and ImageMagick's import
#   install-deps.sh linuxconsole
#                           what scripts/try-linux-console.sh uses: the host build, QEMU,
#                           a static busybox, cpio for the initramfs, Debian's kernel and
#                           ImageMagick to turn the screen dumps into PNGs
set -euo pipefail

what=${1:-all}

host_packages=(g++ make cmake googletest libgtest-dev python3 clang-format)
package_packages=("${host_packages[@]}"
  g++-mingw-w64-i686 binutils-mingw-w64-i686 dpkg-dev file)
# The package tests install the .deb into a scratch root, render its manual
# page and check it with lintian. kitty draws with OpenGL: on Xvfb that is
# Mesa's software renderer (libgl1-mesa-dri).
all_packages=("${package_packages[@]}"
  clang libclang-rt-14-dev libbenchmark-dev libtermkey-dev pkg-config ncurses-bin
  wine wine32:i386
  tmux xvfb xterm xdotool openbox x11-utils x11-xserver-utils valgrind
  screen mlterm stterm rxvt-unicode xclip
  kitty libgl1 libglx-mesa0 libgl1-mesa-dri fonts-dejavu-core
  openssh-server openssh-client
  lintian man-db groff-base)
fuzz_packages=("${host_packages[@]}" clang libclang-rt-14-dev)
bench_packages=("${host_packages[@]}"
  libbenchmark-dev libtermkey-dev pkg-config ncurses-bin valgrind
  g++-mingw-w64-i686 binutils-mingw-w64-i686 python3-matplotlib)
screenshot_packages=("${package_packages[@]}"
  wine wine32:i386 xvfb xterm xdotool openbox x11-utils fonts-dejavu-core imagemagick)
# The kernel's package puts a vmlinuz in /boot, which the QEMU guest boots;
# the host's own kernel is not touched.
linuxconsole_packages=("${host_packages[@]}"
  qemu-system-x86 busybox-static cpio linux-image-amd64 imagemagick)

case "$what" in
  host) wanted=("${host_packages[@]}") ;;
  all) wanted=("${all_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  fuzz) wanted=("${fuzz_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  screenshots) wanted=("${screenshot_packages[@]}") ;;
  linuxconsole) wanted=("${linuxconsole_packages[@]}") ;;
  *) echo "usage: $0 [host|all|bench|fuzz|package|screenshots|linuxconsole]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Wine's 32-bit half comes from the i386 architecture.
if [[ " ${wanted[*]} " == *" wine32:i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  need_update=1
fi

# A package whose triggers have yet to run (triggers-pending, or
# triggers-awaited on another's) is installed, its files in place; so is one
# on hold.
missing=()
for p in "${wanted[@]}"; do
  read -r _ flag state < <(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null || true) || true
  case "$flag $state" in
    "ok installed" | "ok triggers-pending" | "ok triggers-awaited") ;;
    *) missing+=("$p") ;;
  esac
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"

# openssh-server's postinst starts its service through invoke-rc.d and fails
# the install when that start fails (port 22 taken, say), or leaves a daemon
# on port 22 behind. The ssh test runs an sshd of its own: where systemd does
# not run, a policy for this install only keeps the service from starting.
policy=/usr/sbin/policy-rc.d
if [[ " ${missing[*]} " == *" openssh-server "* ]] && [ ! -d /run/systemd/system ] &&
   [ ! -e "$policy" ]; then
  trap '$sudo rm -f "$policy"' EXIT
  printf '#!/bin/sh\n# Put here by install-deps.sh for one install.\nexit 101\n' |
    $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
fi

# Another apt (a second install, the daily update) may hold apt's locks for a
# while: wait for it rather than fail at once. apt-get install waits for
# dpkg's lock by itself, for lock_wait seconds.
lock_wait=600
lock_options=(-o "DPkg::Lock::Timeout=$lock_wait")

# apt-get update does not wait for the lock of the package lists (the option
# above is dpkg's lock only), so while another apt holds that it is tried
# again, every 5 s for as long. Its messages are read in English.
update_package_lists() {
  local tries=$((lock_wait / 5)) out
  while true; do
    if out=$($sudo env LC_ALL=C apt-get update -qq "${lock_options[@]}" 2>&1); then
      [ -z "$out" ] || printf '%s\n' "$out"
      return 0
    fi
    if [[ "$out" != *"Could not get lock"* ]] || [ "$tries" -le 0 ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    if [ "$tries" -eq $((lock_wait / 5)) ]; then
      echo "waiting for another apt to let go of the package lists" >&2
    fi
    tries=$((tries - 1))
    sleep 5
  done
}

update_package_lists
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  "${lock_options[@]}" "${missing[@]}"
