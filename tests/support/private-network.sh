#!/bin/sh
# Runs a test program in a network namespace of its own with only the loopback interface, up and
# taking multicast: tests that listen on fixed ports or join Link's multicast group then never
# meet another program or a parallel test. Where unprivileged namespaces are not allowed, or the
# ip tool is missing, the program runs as it is.
if command -v ip >/dev/null 2>&1 && unshare -rn true >/dev/null 2>&1; then
    exec unshare -rn sh -c 'ip link set lo up && ip link set lo multicast on && exec "$@"' private-network "$@"
fi
exec "$@"
