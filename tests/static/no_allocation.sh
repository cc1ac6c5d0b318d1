#!/bin/sh
# The monitor and the console layer allocate nothing and throw nothing: none
# of their objects may call an allocator or raise a C++ exception.
#   no_allocation.sh NM LIBRARY...
set -eu
nm=$1
shift
status=0
for lib in "$@"; do
  found=$("$nm" -u "$lib" | awk '{print $NF}' |
    grep -E '^_?(malloc|calloc|realloc|free|strdup|strndup|posix_memalign|aligned_alloc|_Zn[wa].*|_Zd[la].*|__cxa_allocate_exception|__cxa_throw)$' || true)
  if [ -n "$found" ]; then
    echo "$lib calls:" $found
    status=1
  fi
done
[ $status -eq 0 ] && echo "no allocation or throw in $# libraries"
exit $status
