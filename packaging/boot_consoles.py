"""Holds the consoles of the systemd that boot_test.sh boots: the system console and the
panel's console (/dev/tty1 there), each a pseudo-terminal whose other end it copies into a log.
Runs the command given with BOOT_CONSOLE and BOOT_TTY1 naming them; ends with the command.
    boot_consoles.py LOG COMMAND...
"""
import os
import select
import subprocess
import time
import sys

log_path, command = sys.argv[1], sys.argv[2:]
console, console_end = os.openpty()
tty1, tty1_end = os.openpty()
env = dict(os.environ, BOOT_CONSOLE=os.ttyname(console_end), BOOT_TTY1=os.ttyname(tty1_end))
child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL)
with open(log_path, "ab") as log:
    while child.poll() is None:
        ready, _, _ = select.select([console, tty1], [], [], 0.5)
        for fd in ready:
            try:
                log.write(os.read(fd, 65536))
            except OSError:  # the other end hung up (TTYVHangup=yes) and opens again
                time.sleep(0.1)
                continue
            log.flush()
sys.exit(child.returncode)
