#!/usr/bin/python3
"""Reads a birthday calendar with Debian's icalendar package (python3-icalendar).

Usage: read_birthday_calendar.py FILE.ics

Checks what every calendar program needs of the file and prints one line per
event, "UID<TAB>YYYY-MM-DD<TAB>SUMMARY<TAB>RRULE", in file order, for the
test to compare with what libical read. Exit status 1 with the reason on
standard error when the file does not pass.
"""
import datetime
import sys

from icalendar import Calendar


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def main():
    with open(sys.argv[1], "rb") as handle:
        calendar = Calendar.from_ical(handle.read())
    if calendar.name != "VCALENDAR":
        fail("not a VCALENDAR: " + calendar.name)
    for component in calendar.walk():
        if component.errors:
            fail("%s: %s" % (component.name, component.errors))
    if str(calendar.get("VERSION")) != "2.0" or not calendar.get("PRODID"):
        fail("VERSION 2.0 and PRODID are required")
    uids = set()
    for event in calendar.walk("VEVENT"):
        uid = str(event.get("UID", ""))
        for name in ("UID", "DTSTAMP", "DTSTART", "DTEND", "SUMMARY"):
            if name not in event:
                fail("%s: no %s" % (uid, name))
        if uid in uids:
            fail("UID twice: " + uid)
        uids.add(uid)
        start = event.decoded("DTSTART")
        end = event.decoded("DTEND")
        if isinstance(start, datetime.datetime) or end - start != datetime.timedelta(days=1):
            fail("%s: not one whole day" % uid)
        alarms = event.walk("VALARM")
        if len(alarms) != 1:
            fail("%s: %d alarms" % (uid, len(alarms)))
        alarm = alarms[0]
        if str(alarm.get("ACTION")) != "DISPLAY" or not alarm.get("DESCRIPTION"):
            fail("%s: the alarm is no display alarm with a text" % uid)
        if alarm.decoded("TRIGGER") != datetime.timedelta(hours=-15):
            fail("%s: the alarm is not at 09:00 the day before" % uid)
        rule = event.get("RRULE")
        print("\t".join([uid, start.isoformat(), str(event.get("SUMMARY")),
                         rule.to_ical().decode() if rule is not None else ""]))


main()
