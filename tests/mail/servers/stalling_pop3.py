"""A POP3 server for the receiving tests that stalls in the middle of a message.

Listens on 127.0.0.1 on a free port, with STLS (the certificate and key
server.pem and server.key of the folder --certs, as make_test_ca.sh makes
them) and USER/PASS for any user and password once upgraded. The mailbox
holds --whole small messages with an attachment each, then one large message
of which RETR sends the first half and then nothing more: the server holds
the connection open, silent, until the client closes it. Once it listens,
the ready file gets the port number. Each client is served in turn; the
script runs until killed. Any failure to start ends it with the reason on
stderr and exit status 1.

usage: stalling_pop3.py --certs DIR --ready FILE [--whole N]
"""

import argparse
import base64
import os
import socket
import ssl
import sys


def message(subject, body):
    text = "From: stall@example.com\r\nSubject: %s\r\nDate: Thu, 05 Mar 2026 09:00:00 +0800\r\n\r\n%s\r\n" % (
        subject, body)
    return text.encode()


def with_attachment(subject, name, data):
    encoded = base64.encodebytes(data).decode().replace("\n", "\r\n")
    text = ("From: stall@example.com\r\nSubject: %s\r\nDate: Thu, 05 Mar 2026 09:00:00 +0800\r\n"
            "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
            "--b1\r\nContent-Type: text/plain\r\n\r\nwhole\r\n"
            "--b1\r\nContent-Type: application/octet-stream; name=\"%s\"\r\n"
            "Content-Disposition: attachment; filename=\"%s\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            "%s--b1--\r\n") % (subject, name, name, encoded)
    return text.encode()


class Session:
    def __init__(self, connection, context, messages):
        self.connection = connection
        self.context = context
        self.messages = messages
        self.pending = b""

    def send(self, data):
        self.connection.sendall(data)

    def line(self):
        while b"\n" not in self.pending:
            data = self.connection.recv(4096)
            if not data:
                return None
            self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        return line.rstrip(b"\r").decode("latin-1")

    def listing(self, lines):
        self.send(b"+OK\r\n" + b"".join(l.encode() + b"\r\n" for l in lines) + b".\r\n")

    def serve(self):
        self.send(b"+OK stalling server ready\r\n")
        while True:
            line = self.line()
            if line is None:
                return
            verb, _, argument = line.partition(" ")
            verb = verb.upper()
            if verb == "CAPA":
                self.listing(["USER"] if isinstance(self.connection, ssl.SSLSocket) else ["STLS", "USER"])
            elif verb == "STLS":
                self.send(b"+OK begin TLS\r\n")
                self.connection = self.context.wrap_socket(self.connection, server_side=True)
            elif verb in ("USER", "PASS", "NOOP"):
                self.send(b"+OK\r\n")
            elif verb == "STAT":
                self.send(b"+OK %d %d\r\n" % (len(self.messages), sum(len(m) for m in self.messages)))
            elif verb == "LIST":
                self.listing(["%d %d" % (n + 1, len(m)) for n, m in enumerate(self.messages)])
            elif verb == "UIDL":
                self.listing(["%d stall-%d" % (n + 1, n + 1) for n in range(len(self.messages))])
            elif verb == "RETR":
                number = int(argument)
                data = self.messages[number - 1]
                stuffed = b"\r\n".join(b"." + l if l.startswith(b".") else l for l in data.split(b"\r\n"))
                if number < len(self.messages):
                    self.send(b"+OK\r\n" + stuffed + b".\r\n")
                else:
                    self.send(b"+OK\r\n" + stuffed[: len(stuffed) // 2])
                    # Silent from here on, until the client goes.
                    while self.connection.recv(4096):
                        pass
                    return
            elif verb == "QUIT":
                self.send(b"+OK\r\n")
                return
            else:
                self.send(b"-ERR unknown command\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--whole", type=int, default=2)
    arguments = parser.parse_args()
    try:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(arguments.certs, "server.pem"), os.path.join(arguments.certs, "server.key"))
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
    except (OSError, ssl.SSLError) as error:
        print("stalling_pop3.py: cannot start: %s" % error, file=sys.stderr)
        sys.exit(1)
    messages = [with_attachment("whole %d" % (n + 1), "part%d.bin" % (n + 1), bytes(range(256)) * 4)
                for n in range(arguments.whole)]
    messages.append(message("stalls", ("y" * 70 + "\r\n") * 4000))
    with open(arguments.ready + ".part", "w") as ready:
        ready.write("%d\n" % listener.getsockname()[1])
    os.replace(arguments.ready + ".part", arguments.ready)
    while True:
        connection, _ = listener.accept()
        try:
            Session(connection, context, messages).serve()
        except (OSError, ssl.SSLError):
            pass
        finally:
            connection.close()


if __name__ == "__main__":
    main()
