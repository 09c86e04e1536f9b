"""What a program writes to a pseudo-terminal, read as it comes.

The test keeps the terminal's slave side open until the program has ended
and everything it wrote has been read.  Were the program the last holder,
a read of the master could fail (EIO) as it ends, before the system has
passed on the program's last writes, and they would be lost: a screen cut
short now and then, on a busy machine."""
import os
import select
import threading


class Screen:
    def __init__(self, master, slave, marker=None):
        """Starts reading master.  marker: once these bytes are on the
        screen, reading stops until resume() (or finish()), so that the
        program is held in the middle of its output."""
        self.master, self.slave = master, slave
        self.marker = marker
        self.seen, self._resume, self._ended = threading.Event(), threading.Event(), threading.Event()
        self._lock = threading.Lock()
        self._chunks = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            # A terminal polled has what was written to it passed on first.
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                if self._ended.is_set():
                    return
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            with self._lock:
                self._chunks.append(chunk)
                shown = b"".join(self._chunks[-2:])
            if self.marker and not self.seen.is_set() and self.marker in shown:
                self.seen.set()
                self._resume.wait()

    def text(self):
        """What has been shown so far."""
        with self._lock:
            return b"".join(self._chunks)

    def resume(self):
        self._resume.set()

    def finish(self, timeout=30):
        """Once the program has ended: all it showed.  Closes both sides."""
        self._ended.set()
        self._resume.set()
        self._reader.join(timeout=timeout)
        os.close(self.slave)
        os.close(self.master)
        return self.text()
