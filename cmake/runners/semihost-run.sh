#!/bin/sh
# Runs a bare-metal program under a qemu system emulator with semihosting:
# its arguments, standard streams and exit status pass through the debugger
# interface, so that it runs like a program on a host.
#
#   semihost-run.sh LIBC QEMU MACHINE PROGRAM ARGS...
#
# QEMU is the system emulator, and MACHINE its options that name the
# machine, in one word ("-M mps2-an385 -cpu cortex-m3", say); the display,
# monitor and serial port are turned off here.
#
# newlib's start-up (rdimon) takes argv[0] from the command line qemu hands
# it, as a host's would; picolibc's names the program "program-name" itself
# and takes every word of the command line as an argument, so it is handed
# the arguments alone. qemu joins the words of the command line with spaces,
# and its option syntax doubles commas. newlib's start-up splits it at
# spaces outside double or single quotes, so each argument goes in quotes
# of the kind it does not hold; picolibc's splits at every space and knows
# no quotes, so an argument it would take apart (a space, a quote, or
# nothing) is refused here, status 125, rather than changed.
set -eu
libc=$1 qemu=$2 machine=$3 program=$4
shift 4
semihosting=enable=on,target=native
cannot() {
    printf "semihost-run.sh: %s's semihosting cannot pass the argument '%s' as it is\n" "$libc" "$1" >&2
    exit 125
}
add() {
    semihosting="$semihosting,arg=$(printf %s "$1" | sed 's/,/,,/g')"
}
if [ "$libc" = picolibc ]; then
    for argument in "$@"; do
        case $argument in
            "" | *[[:space:]\"\']*) cannot "$argument" ;;
        esac
        add "$argument"
    done
    # With no arg= at all, qemu hands the kernel's file name as the command
    # line, which picolibc would take as an argument: an empty one is none.
    [ $# -gt 0 ] || add ""
else
    for argument in "$program" "$@"; do
        case $argument in
            *\"*\'* | *\'*\"*) cannot "$argument" ;;
            *\"*) add "'$argument'" ;;
            *) add "\"$argument\"" ;;
        esac
    done
fi
# The machine's options are the toolchain file's words, split at spaces.
# shellcheck disable=SC2086
exec "$qemu" $machine -display none -monitor none -serial none \
    -semihosting-config "$semihosting" -kernel "$program"
