"""A fake Kestrane for tests: starts a program as Kestrane would and talks JSON lines with it.

    from fakehost import Host

    with Host([program, "--integrated"], env={"LANG": "C"}) as host:
        hello = host.expect(lambda m: m["type"] == "hello")
        host.send({"type": "start", "lang": "en"})
        host.expect(lambda m: m["type"] == "log" and m["text"] == "ready")
        host.close_input()
        assert host.wait_exit() == 0

Host(argv, env=None, cwd=None, home=True, stdin=True, stdout=True)
    argv    the program and its arguments.
    env     entries added to the inherited environment (a value of None removes the entry). QT_QPA_PLATFORM
            defaults to "offscreen" and TINTREL_TEST_BOXES to "1" (message boxes are printed to standard error
            and answered with Escape).
    cwd     working folder; default: host.dir / "work", a fresh folder.
    home    True: HOME and the XDG folders (config, data, cache, state, runtime) lie in host.home, a fresh
            folder; False: they are inherited.
    stdin, stdout   False: the program starts with that descriptor closed.
    Standard error goes to the file host.stderr_path. Everything lives in the temporary folder host.dir.

Talking:    send(obj); write(bytes, chunk=None) (chunk=1: one byte per write); close_input().
Listening:  a thread drains standard output into host.lines (raw bytes, without line feed) and host.messages
            (parsed objects, None for a line that is no JSON object).
            expect(predicate, timeout) returns the next message after the previous expect/next that satisfies
            the predicate (a predicate that raises KeyError/TypeError does not match); next(timeout) returns
            the very next message. pause_reading() and resume_reading() stop and restart draining;
            wait_backlog() waits until the program's output pipe is full; close_output() closes the host's
            read end for good.
Ending:     wait_exit(timeout) returns the exit code (negative: the signal). close(), also on leaving the
            with block, kills the own child by its pid when it still runs and removes host.dir.
Every failure raises AssertionError carrying the transcript of both directions and the standard error.

fakehost.layout builds the folders the program finds on a computer: standalone(root, program, name) (the program
in root/bin with its launcher), kestrane(root, qt, name, program=None, language=None) (bin/Kestrane, the Qt core
library's versioned file name, Kestrane.json; with program, the tool inside it), kestrane_settings(folder, lang)
and registry(path, root) (a registry store naming root as Kestrane's install folder; pass path as
TINTREL_REGISTRY_FILE). fakehost.waiting.until(predicate) waits for a state the program shows outside its output.
"""

from .host import Host

__all__ = ["Host"]
