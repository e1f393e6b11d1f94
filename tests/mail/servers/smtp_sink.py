"""An SMTP sink for the mail tests, on 127.0.0.1 only.

Listens on free ports with four listeners:
  starttls  plain start, offers STARTTLS, AUTH only after it
  smtps     TLS from the start, AUTH
  stranger  like starttls, with a certificate of an unknown authority
  plain     no TLS at all, AUTH in plain text (loopback only)
  denied    offers STARTTLS, then refuses it
  login     like starttls, offering AUTH LOGIN alone
AUTH (PLAIN, LOGIN) accepts any user name with the password given. When a
connection ends, one JSON line goes to sessions.jsonl in the folder of the
ready file: {"listener", "logins": the user names tried, "quit": whether
the client sent QUIT}. Every
message received is written to the spool folder as NNNNNN.eml (the bytes as
received, dot-stuffing undone) and NNNNNN.json (listener, envelope sender,
recipients); the JSON file appears last. Once every listener is up, the
ready file gets {"ports": {listener: port}, "password": ...} as JSON. Any failure to start ends the
script with the reason on stderr and exit status 1.

usage: smtp_sink.py --certs DIR --spool DIR --ready FILE --password TEXT
"""

import argparse
import asyncio
import itertools
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def tls_context(certs, name):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(certs, name + ".pem"), os.path.join(certs, name + ".key"))
    return context


def write_atomically(path, data):
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.replace(path + ".part", path)


class Spool:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.numbers = itertools.count(1)

    def handler(self, listener):
        spool = self

        class Handler:
            async def handle_DATA(self, server, session, envelope):
                stem = os.path.join(spool.folder, "%06d" % next(spool.numbers))
                write_atomically(stem + ".eml", envelope.original_content)
                envelope_text = json.dumps({"listener": listener, "mail_from": envelope.mail_from,
                                            "rcpt_tos": envelope.rcpt_tos})
                write_atomically(stem + ".json", envelope_text.encode())
                return "250 OK"

        return Handler()


class RecordedSession(SMTP):
    """Notes the logins tried and whether the session ended with QUIT."""

    def __init__(self, listener, sessions_file, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.listener = listener
        self.sessions_file = sessions_file
        self.logins = []
        self.quit = False

    async def smtp_QUIT(self, arg):
        self.quit = True
        await super().smtp_QUIT(arg)

    def connection_lost(self, error):
        record = {"listener": self.listener, "logins": self.logins, "quit": self.quit}
        with open(self.sessions_file, "a") as out:
            out.write(json.dumps(record) + "\n")
        super().connection_lost(error)


class RefusingStartTls(RecordedSession):
    async def smtp_STARTTLS(self, arg):
        await self.push("454 4.7.0 TLS not available")


def authenticator(password):
    def check(server, session, envelope, mechanism, auth_data):
        login = auth_data.login
        server.logins.append(login.decode("utf-8", "replace") if isinstance(login, bytes) else str(login))
        given = auth_data.password
        if isinstance(given, bytes):
            given = given.decode("utf-8", "replace")
        return AuthResult(success=given == password, handled=False)
    return check


async def serve(args):
    spool = Spool(args.spool)
    server_tls = tls_context(args.certs, "server")
    stranger_tls = tls_context(args.certs, "stranger")
    check = authenticator(args.password)
    # Large test messages must fit.
    limit = 64 * 1024 * 1024
    listeners = {
        "starttls": (dict(tls_context=server_tls, auth_require_tls=True), None),
        "smtps": (dict(auth_require_tls=False), server_tls),
        "stranger": (dict(tls_context=stranger_tls, auth_require_tls=True), None),
        "plain": (dict(auth_require_tls=False), None),
        "denied": (dict(tls_context=server_tls, auth_require_tls=False), None),
        "login": (dict(tls_context=server_tls, auth_require_tls=True, auth_exclude_mechanism=["PLAIN"]), None),
    }
    loop = asyncio.get_running_loop()
    ports = {}
    servers = []
    sessions_file = os.path.join(os.path.dirname(os.path.abspath(args.ready)), "sessions.jsonl")
    for name, (options, implicit_tls) in listeners.items():
        def factory(name=name, options=options):
            kind = RefusingStartTls if name == "denied" else RecordedSession
            return kind(name, sessions_file, spool.handler(name), authenticator=check, data_size_limit=limit,
                        hostname="sink.test", **options)
        server = await loop.create_server(factory, host="127.0.0.1", port=0, ssl=implicit_tls)
        servers.append(server)
        ports[name] = server.sockets[0].getsockname()[1]
    write_atomically(args.ready, json.dumps({"ports": ports, "password": args.password}).encode())
    await asyncio.Event().wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True)
    parser.add_argument("--spool", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    except Exception as error:  # report any start failure plainly
        print("smtp_sink: cannot start: %s: %s" % (type(error).__name__, error), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
