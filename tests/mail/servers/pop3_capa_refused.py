"""A POP3 server of a few lines that refuses CAPA, for the client's tests.

Listens on 127.0.0.1 and free ports with two listeners:
  stls     refuses CAPA, upgrades with STLS
  nostls   refuses CAPA and STLS
USER and PASS are answered only under TLS (a plain login is refused and
noted); PASS takes the password given. A mailbox of one message
("Subject: hello"). When a connection ends, one JSON line goes to
sessions.jsonl beside the ready file: {"listener", "commands": each
command word in order, "plain_login": whether USER or PASS came before TLS}.
Once both listeners are up, the ready file gets {"ports": {listener: port}}.
Any failure to start ends the script with the reason on stderr, status 1.

usage: pop3_capa_refused.py --certs DIR --ready FILE --password TEXT
"""

import argparse
import json
import os
import socket
import ssl
import sys
import threading

MESSAGE = b"Subject: hello\r\nFrom: a@example.cn\r\n\r\nbody\r\n"


def write_atomically(path, data):
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.replace(path + ".part", path)


class Session:
    def __init__(self, connection, listener, context, password, sessions_file, lock):
        self.stream = connection
        self.listener = listener
        self.context = context
        self.password = password
        self.sessions_file = sessions_file
        self.lock = lock
        self.tls = False
        self.commands = []
        self.plain_login = False

    def send(self, text):
        self.stream.sendall(text.encode() + b"\r\n")

    def lines(self):
        pending = b""
        while True:
            while b"\n" not in pending:
                chunk = self.stream.recv(4096)
                if not chunk:
                    return
                pending += chunk
            line, pending = pending.split(b"\n", 1)
            yield line.rstrip(b"\r").decode("utf-8", "replace")
            if self.upgrade_now:
                self.upgrade_now = False
                self.stream = self.context.wrap_socket(self.stream, server_side=True)
                self.tls = True
                pending = b""

    def run(self):
        self.upgrade_now = False
        try:
            self.send("+OK ready")
            for line in self.lines():
                word, _, argument = line.partition(" ")
                word = word.upper()
                self.commands.append(word)
                if not self.answer(word, argument):
                    break
        except (OSError, ssl.SSLError):
            pass
        finally:
            record = {"listener": self.listener, "commands": self.commands, "plain_login": self.plain_login}
            with self.lock, open(self.sessions_file, "a") as out:
                out.write(json.dumps(record) + "\n")
            self.stream.close()

    def answer(self, word, argument):
        if word == "CAPA":
            self.send("-ERR unknown command")
        elif word == "STLS" and self.listener == "stls" and not self.tls:
            self.send("+OK begin TLS")
            self.upgrade_now = True
        elif word == "STLS":
            self.send("-ERR no TLS here")
        elif word in ("USER", "PASS") and not self.tls:
            self.plain_login = True
            self.send("-ERR log in under TLS")
        elif word == "USER":
            self.send("+OK")
        elif word == "PASS":
            self.send("+OK logged in" if argument == self.password else "-ERR [AUTH] wrong password")
        elif word == "STAT":
            self.send("+OK 1 %d" % len(MESSAGE))
        elif word == "QUIT":
            self.send("+OK bye")
            return False
        else:
            self.send("-ERR unknown command")
        return True


def serve(listener, server, context, password, sessions_file, lock):
    while True:
        connection, _ = server.accept()
        session = Session(connection, listener, context, password, sessions_file, lock)
        threading.Thread(target=session.run, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()
    try:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(args.certs, "server.pem"), os.path.join(args.certs, "server.key"))
        sessions_file = os.path.join(os.path.dirname(os.path.abspath(args.ready)), "sessions.jsonl")
        lock = threading.Lock()
        ports = {}
        threads = []
        for listener in ("stls", "nostls"):
            server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            server.bind(("127.0.0.1", 0))
            server.listen(8)
            ports[listener] = server.getsockname()[1]
            threads.append(threading.Thread(target=serve, daemon=True,
                                            args=(listener, server, context, args.password, sessions_file, lock)))
        for thread in threads:
            thread.start()
        write_atomically(args.ready, json.dumps({"ports": ports}).encode())
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    except Exception as error:  # report any start failure plainly
        print("pop3_capa_refused: cannot start: %s: %s" % (type(error).__name__, error), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
