"""Conversations with the channel probe as Kestrane sees them."""

import json
import os
import unittest

from fakehost import Host

PROBE = os.environ["CHANNEL_PROBE"]
QT = os.environ["TINTREL_QT_VERSION"]
CLOSED = "Kestrane closed the connection"


def compact(obj):
    return json.dumps(obj, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


def said(text):
    return {"type": "log", "level": "info", "text": text}


def cmd(**fields):
    return {"type": "probe", **fields}


class Conversation(unittest.TestCase):
    def start(self, *args, **options):
        host = Host([PROBE, *args], **options)
        self.addCleanup(host.close)
        if options.get("stdout", True):
            self.assertEqual(host.next()["type"], "hello")
        return host

    def expect_next(self, host, *messages):
        """The program's next lines are exactly these messages."""
        for message in messages:
            got = host.next()
            if got != message:
                host.fail(f"expected {message}, got {got}")

    def mark(self, host, name):
        """A log round trip: everything the probe said before it has arrived once this returns."""
        host.send(cmd(cmd="log", level="info", text=name))
        return said(name)

    def request(self, host, what, payload=None, **extra):
        host.send(cmd(cmd="request", what=what, payload=payload or {}, **extra))
        request = host.next()
        self.assertEqual((request["type"], request["what"]), ("request", what))
        self.expect_next(host, said(f"probe id {request['id']}"))
        return request["id"]

    def apply(self, host, payload=None):
        host.send(cmd(cmd="apply", payload=payload or {}))
        apply = host.next()
        self.assertEqual(apply["type"], "apply")
        self.expect_next(host, said(f"probe id {apply['id']}"))
        return apply["id"]

    def answer(self, event, id, message):
        return said(f"probe {event} {id} {compact(message)}")


class Greeting(Conversation):
    def test_hello_byte_for_byte_and_no_bye_after_the_end_of_input(self):
        host = self.start()
        expected = (
            f'{{"qt":"{QT}","qtRuntime":"{QT}","tool":"Tintrel","type":"hello","version":"0.6 alpha"}}'
        ).encode()
        self.assertEqual(host.lines[0], expected)
        host.close_input()
        self.assertEqual(host.rest(), [said("probe closed")])
        self.assertEqual(host.wait_exit(), 0)

    def test_standard_input_closed_still_says_hello_then_exits_3(self):
        host = self.start(stdin=False)
        self.assertEqual(host.rest(), [])
        self.assertEqual(host.wait_exit(), 3)

    def test_standard_output_closed_writes_nothing_and_lives_on(self):
        host = self.start(stdout=False)
        host.send(cmd(cmd="log", level="info", text="nobody reads this"))
        host.send(cmd(cmd="quit"))
        self.assertEqual(host.wait_exit(), 0)
        self.assertEqual(host.stderr(), "")

    def test_start_refuse_and_bye_once(self):
        host = self.start()
        start = {"type": "start", "lang": "de", "context": {"cams": []}}
        host.send(start)
        host.send({"type": "refuse", "text": "Schon offen"})
        host.send(cmd(cmd="bye"))
        host.send(cmd(cmd="bye"))
        host.send(cmd(cmd="quit"))
        self.assertEqual(
            host.rest(),
            [said("probe start " + compact(start)), said("probe refuse Schon offen"), {"type": "bye"}],
        )
        self.assertEqual(host.wait_exit(), 0)

    def test_nothing_follows_bye(self):
        host = self.start()
        host.send(cmd(cmd="bye"))
        host.send(cmd(cmd="log", level="info", text="too late"))
        host.send(cmd(cmd="request", what="live", payload={"cam": "c"}))
        host.send(cmd(cmd="apply", payload={"cam": "c", "lut": "c.cube"}))
        host.send({"type": "start", "lang": "en"})
        host.write(b"not json\n")
        host.send(cmd(cmd="quit"))
        self.assertEqual(host.rest(), [{"type": "bye"}])
        self.assertEqual(host.wait_exit(), 0)

    def test_quit_says_bye_from_the_destructor(self):
        host = self.start()
        host.send(cmd(cmd="quit"))
        self.assertEqual(host.rest(), [{"type": "bye"}])
        self.assertEqual(host.wait_exit(), 0)


class Framing(Conversation):
    def test_blank_cr_crlf_split_and_joined_lines(self):
        host = self.start()
        events = [{"type": "event", "n": n} for n in range(6)]
        host.write(b"\n   \n\r\n\t \r\n")
        host.write(b"   " + compact(events[0]).encode() + b"\r\n")
        host.write((compact(events[1]) + "\n" + compact(events[2]) + "\r\n").encode())
        host.write(compact(events[3]).encode() + b"\n", chunk=1)
        long_event = {"type": "event", "n": 4, "pad": "x" * 10000}
        events[4] = long_event
        host.write(compact(long_event).encode() + b"\n", chunk=3000)
        host.write(compact(events[5]).encode())
        host.close_input()
        messages = [said("probe message " + compact(e)) for e in events]
        self.assertEqual(host.rest(), messages + [said("probe closed")])
        self.assertEqual(host.wait_exit(), 0)

    def test_unreadable_lines_give_one_warning_each(self):
        host = self.start()
        long_garbage = "é" * 99 + "abc" + "z" * 300  # 200 bytes end inside "abc"
        lines = [
            (b"not json", "not json"),
            (b"[1,2]", "[1,2]"),
            (b'{"type":"x",}', '{"type":"x",}'),
            (b'{"type":"\xff"}', '{"type":"\ufffd"}'),
            (b'{"type":"a\x00b"}', '{"type":"a\x00b"}'),
            (b'{"type":"x"}\x00', '{"type":"x"}\x00'),
            (long_garbage.encode(), "é" * 99 + "ab"),
        ]
        for raw, _ in lines:
            host.write(raw + b"\n")
        done = self.mark(host, "done")
        for raw, shown in lines:
            got = host.next()
            self.assertEqual(got, {"type": "log", "level": "warn", "text": "unreadable line from Kestrane: " + shown})
        self.expect_next(host, done)


class Routing(Conversation):
    def test_reply_with_capital_r_is_an_event(self):
        host = self.start()
        id = self.request(host, "still")
        self.assertEqual(id, 1)
        wrong = {"type": "Reply", "id": id, "ok": True}
        host.send(wrong)
        self.expect_next(host, said("probe message " + compact(wrong)))
        right = {"type": "reply", "id": id, "ok": True}
        host.send(right)
        self.expect_next(host, self.answer("reply", id, right))

    def test_progress_keeps_the_request_and_a_second_reply_finds_nothing(self):
        host = self.start()
        id = self.request(host, "still", {"cam": "cam1"})
        progress = {"type": "progress", "id": id, "step": 1, "of": 3, "text": "Bild 1"}
        reply = {"type": "reply", "id": id, "ok": True, "path": "/tmp/s.png"}
        host.send(progress)
        host.send({"type": "progress", "id": id + 7})
        host.send(progress)
        host.send(reply)
        host.send(reply)
        host.send({"type": "progress", "id": id})
        host.send({"type": "reply", "id": 0})
        done = self.mark(host, "done")
        self.expect_next(
            host,
            self.answer("progress", id, progress),
            self.answer("progress", id, progress),
            self.answer("reply", id, reply),
            done,
        )

    def test_applied_without_id_answers_the_oldest_open_apply(self):
        host = self.start()
        ids = [
            self.request(host, "live"),
            self.request(host, "live"),
            self.request(host, "live"),
            self.apply(host, {"cam": "a", "lut": "a.cube"}),
            self.request(host, "live"),
            self.apply(host, {"cam": "b", "lut": "b.cube"}),
        ]
        self.assertEqual(ids, [1, 2, 3, 4, 5, 6])
        answers = [
            {"type": "applied", "ok": True, "text": "first"},
            {"type": "applied", "id": "4", "ok": True, "text": "non-numeric"},
            {"type": "applied", "id": 5, "ok": True, "text": "a request's id"},
            {"type": "applied", "ok": True, "text": "none left"},
        ]
        for answer in answers:
            host.send(answer)
        done = self.mark(host, "done")
        self.expect_next(
            host, self.answer("applied", 4, answers[0]), self.answer("applied", 6, answers[1]), done
        )

    def test_a_request_from_inside_a_reply_gets_the_next_id_at_once(self):
        host = self.start()
        host.send(cmd(cmd="request", what="first", payload={}, then=cmd(cmd="request", what="second", payload={})))
        self.expect_next(host, {"type": "request", "id": 1, "what": "first"}, said("probe id 1"))
        reply = {"type": "reply", "id": 1, "ok": True}
        host.send(reply)
        self.expect_next(
            host,
            self.answer("reply", 1, reply),
            {"type": "request", "id": 2, "what": "second"},
            said("probe id 2"),
        )

    def test_payload_type_id_and_what_are_the_channels(self):
        host = self.start()
        host.send(cmd(cmd="request", what="still", payload={"type": "x", "id": 99, "what": "y", "cam": "A"}))
        request = host.next()
        self.assertEqual(host.lines[1], b'{"cam":"A","id":1,"type":"request","what":"still"}')
        self.assertEqual(request["id"], 1)
        host.next()
        self.apply(host, {"type": "x", "id": 99, "cam": "A", "lut": "%KestraneRoot%/LUTs/a.cube"})
        self.assertEqual(host.lines[3], b'{"cam":"A","id":2,"lut":"%KestraneRoot%/LUTs/a.cube","type":"apply"}')


class EndOfInput(Conversation):
    def test_open_requests_then_applies_are_answered_then_closed(self):
        host = self.start()
        ids = [self.request(host, "a"), self.request(host, "b"), self.apply(host), self.request(host, "c")]
        ids.append(self.request(host, "d"))
        self.assertEqual(ids, [1, 2, 3, 4, 5])
        for id in (1, 4):
            host.send({"type": "reply", "id": id, "ok": True})
            host.next()
        host.close_input()
        self.assertEqual(
            host.rest(),
            [
                self.answer("reply", 2, {"type": "reply", "id": 2, "ok": False, "text": CLOSED}),
                self.answer("reply", 5, {"type": "reply", "id": 5, "ok": False, "text": CLOSED}),
                self.answer("applied", 3, {"type": "applied", "id": 3, "ok": False, "text": CLOSED}),
                said("probe closed"),
            ],
        )
        self.assertEqual(host.wait_exit(), 0)

    def test_a_request_after_the_end_is_sent_and_answered_as_closed(self):
        late = cmd(cmd="request", what="late", payload={"cam": "c"}, then=cmd(cmd="quit"))
        host = self.start("--on-close", compact(late))
        host.close_input()
        self.assertEqual(
            host.rest(),
            [
                said("probe closed"),
                {"type": "request", "id": 1, "what": "late", "cam": "c"},
                said("probe id 1"),
                self.answer("reply", 1, {"type": "reply", "id": 1, "ok": False, "text": CLOSED}),
            ],
        )
        self.assertEqual(host.wait_exit(), 0)

    def test_an_apply_after_the_end_is_answered_as_closed(self):
        host = self.start("--on-close", compact(cmd(cmd="apply", payload={"cam": "c", "lut": "c.cube"})))
        host.close_input()
        self.expect_next(host, said("probe closed"), {"type": "apply", "id": 1, "cam": "c", "lut": "c.cube"})
        self.expect_next(host, said("probe id 1"))
        self.expect_next(host, self.answer("applied", 1, {"type": "applied", "id": 1, "ok": False, "text": CLOSED}))
        host.close()


class SlowHost(Conversation):
    def test_a_host_that_pauses_reading_gets_every_line_whole_and_in_order(self):
        host = self.start()
        host.pause_reading()
        texts = [f"{n}:" + chr(ord("a") + n) * 100_000 for n in range(5)]
        for text in texts:
            host.send(cmd(cmd="log", level="info", text=text))
        host.send(cmd(cmd="quit"))
        host.wait_backlog()
        host.resume_reading()
        self.assertEqual(host.rest(), [said(t) for t in texts] + [{"type": "bye"}])
        self.assertEqual(host.wait_exit(), 0)

    def test_a_host_that_closed_its_read_end_does_not_end_the_program(self):
        host = self.start()
        host.close_output()
        for n in range(3):
            host.send(cmd(cmd="log", level="info", text="x" * 70_000))
        host.send(cmd(cmd="request", what="still", payload={}))
        host.send(cmd(cmd="quit"))
        self.assertEqual(host.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
