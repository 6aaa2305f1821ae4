#!/bin/sh
# Runs a bare-metal Cortex-M program under qemu-system-arm with semihosting:
# its arguments, standard streams and exit status pass through the debugger
# interface, so that it runs like a program on a host.
#
#   semihost-run.sh LIBC MACHINE CPU PROGRAM ARGS...
#
# newlib's start-up (rdimon) takes argv[0] from the command line qemu hands
# it, as a host's would; picolibc's names the program "program-name" itself
# and takes every word of the command line as an argument, so it is handed
# the arguments alone. qemu joins the words of the command line with spaces,
# and its option syntax doubles commas.
set -eu
libc=$1 machine=$2 cpu=$3 program=$4
shift 4
semihosting=enable=on,target=native
if [ "$libc" != picolibc ]; then
    set -- "$program" "$@"
elif [ $# -eq 0 ]; then
    # With no arg= at all, qemu hands the kernel's file name as the command
    # line, which picolibc would take as an argument: an empty one is none.
    set -- ""
fi
for argument in "$@"; do
    semihosting="$semihosting,arg=$(printf %s "$argument" | sed 's/,/,,/g')"
done
exec qemu-system-arm -M "$machine" -cpu "$cpu" -display none -monitor none -serial none \
    -semihosting-config "$semihosting" -kernel "$program"
