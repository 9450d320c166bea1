"""partikum.scan: one simulation per process, several at once."""

import collections
import multiprocessing
import multiprocessing.connection
import os
import traceback

from . import _core
from . import _simulation


class ScanError(RuntimeError):
    """A process of a scan ended without a result (it crashed or was killed)."""


def _cores():
    """The processes a scan runs at once by default: the cores this process
    may use (os.sched_getaffinity), at most PARTIKUM_PROCESSES when set."""
    try:
        n = len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        n = os.cpu_count() or 1
    limit = os.environ.get("PARTIKUM_PROCESSES", "").strip()
    if limit:
        try:
            k = int(limit)
        except ValueError:
            raise ValueError(f"PARTIKUM_PROCESSES must be a whole number >= 1, not {limit!r}") from None
        if k < 1:
            raise ValueError(f"PARTIKUM_PROCESSES must be a whole number >= 1, not {limit!r}")
        n = min(n, k)
    return max(n, 1)


_in_child = False  # True in a process of a scan: a scan in there runs serially


def _forget_parent():
    """In a forked child: the parent's Simulation is not ours to use; the
    core starts clean for the function's own."""
    sim = _simulation.current()
    if sim is not None:
        sim._pending = None
        sim._closed = True
    _simulation._open = None
    _core.reset()
    _core.take_alerts()


def _child(function, value, conn):
    global _in_child
    _in_child = True
    _forget_parent()
    try:
        result = function(value)
        message = (True, result)
    except BaseException as e:  # sent to the parent, which raises it
        message = (False, (e, traceback.format_exc()))
    try:
        conn.send(message)
    except Exception as e:  # a result or exception that cannot be pickled
        conn.send((False, (None, f"{type(e).__name__}: {e}\n(the result must be picklable)\n{message[1]!r:.200}")))
    finally:
        conn.close()


def scan(function, values, processes=None, context="fork"):
    """Calls function(value) for every value, each in a process of its own.

    At most `processes` run at once (default: the cores this process may
    use, os.sched_getaffinity, and at most the environment variable
    PARTIKUM_PROCESSES when it is set); the results come back in the order
    of `values`. A scan called inside a scan's function runs its values one
    after the other in that process. The function
    makes its own Simulation (one per process) and returns something
    picklable: a Recording (without its save()), rec.stats, a number. With the default "fork"
    context the function may be a lambda or a closure defined anywhere;
    with context="spawn" it must be importable (defined at the top of a
    module, the script guarded by if __name__ == "__main__").

    An exception in the function is raised here (with the child's
    traceback as a note) after the running processes are stopped; a process
    that dies without a result, or whose function calls sys.exit(), raises
    ScanError.

        import partikum

        def pressure(rho):
            with partikum.Simulation("periodic liquid", N=300, seed=1) as sim:
                sim["rho"], sim["T"] = rho, 0.7
                sim.run(300)
                return sim.record(1000).stats["Pvir"]

        isotherm = partikum.scan(pressure, [0.1, 0.2, 0.3, 0.4, 0.5])
    """
    values = list(values)
    if processes is None:
        processes = _cores()
    processes = _simulation._index(processes, "processes")
    if processes < 1:
        raise ValueError(f"processes must be >= 1, not {processes}")
    if _in_child:
        # The processes of a scan may not start processes of their own: a
        # scan inside one runs its values one after the other, in there.
        return [function(value) for value in values]
    ctx = multiprocessing.get_context(context)
    results = [None] * len(values)
    waiting = collections.deque(enumerate(values))
    running = {}  # receiving end of a pipe -> (index, process)
    try:
        while waiting or running:
            while waiting and len(running) < processes:
                i, value = waiting.popleft()
                recv, send = ctx.Pipe(duplex=False)
                p = ctx.Process(target=_child, args=(function, value, send), daemon=True,
                                name=f"partikum.scan[{i}]")
                p.start()
                send.close()  # the child holds the only sending end: EOF when it dies
                running[recv] = (i, p)
            for conn in multiprocessing.connection.wait(list(running)):
                i, p = running.pop(conn)
                try:
                    ok, payload = conn.recv()
                except EOFError:
                    p.join()
                    raise ScanError(
                        f"the process for values[{i}] = {values[i]!r} ended without a result "
                        f"(exit code {p.exitcode})"
                    ) from None
                finally:
                    conn.close()
                p.join()
                if ok:
                    results[i] = payload
                    continue
                error, text = payload
                if error is None:
                    raise ScanError(f"values[{i}] = {values[i]!r}: {text}")
                if isinstance(error, SystemExit):  # it would end this process as well, silently
                    raise ScanError(
                        f"the function called sys.exit({error.code!r}) for values[{i}] = {values[i]!r}, "
                        "without a result"
                    )
                note = f"in partikum.scan, values[{i}] = {values[i]!r}; the child's traceback:\n{text}"
                if hasattr(error, "add_note"):  # Python 3.11 on
                    error.add_note(note)
                raise error
    finally:
        for conn, (i, p) in running.items():
            p.terminate()
            p.join()
            conn.close()
    return results
