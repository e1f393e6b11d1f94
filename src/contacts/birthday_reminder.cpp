/*
 * Keeps the login-reminder switch as the presence of a marker file, and gathers the contacts'
 * names and 出生年月 texts. contactBirthTexts records the current file and position, opens the contact
 * file if needed, reads it with birthTextsOfCurrentFile, then restores both. birthdaysBetween
 * places each readable birthday repeatedly with nextBirthday, and birthdayDayNotes wraps it as a
 * calendar callback.
 */
#include "contacts/birthday_reminder.h"

#include "contacts/contact_record.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

#include <QFile>

namespace qm {

namespace {

QString offMarkerPath(const AppContext &context) { return context.dataPath(QStringLiteral("birthday_reminder_off")); }

}  // namespace

bool birthdayReminderOn(const AppContext &context)
{
    return !QFile::exists(offMarkerPath(context));
}

bool setBirthdayReminderOn(const AppContext &context, bool on)
{
    QFile marker(offMarkerPath(context));
    // Turning on succeeds when there is no marker or it is removed; turning off when the marker
    // exists or an empty one is created.
    if (on)
        return !marker.exists() || marker.remove();
    return marker.exists() || marker.open(QIODevice::WriteOnly);
}

QList<NamedBirthText> contactBirthTexts(AppContext &context)
{
    RecordDatabase &database = context.database;
    const QString path = contactFilePath(context);
    const QString previous = database.currentPath();
    const int position = database.recordNumber();
    const bool wasOpen = database.isOpen(path);
    if (!wasOpen && !database.open(path, context.loginKey))
        return {};
    database.makeCurrent(path);
    // The contact file's own position is saved and restored too, since reading leaves its cursor
    // after the last record.
    const int contactPosition = database.recordNumber();
    const QList<NamedBirthText> contacts = birthTextsOfCurrentFile(database);
    database.goTo(contactPosition);
    if (!wasOpen)
        database.close(path);
    // The earlier file is made current again only if there was one and it is still open.
    if (!previous.isEmpty() && database.isOpen(previous)) {
        database.makeCurrent(previous);
        database.goTo(position);
    }
    return contacts;
}

QList<NamedBirthText> birthTextsOfCurrentFile(RecordDatabase &database)
{
    QList<NamedBirthText> contacts;
    contacts.reserve(database.recordCount());
    for (database.goFirst(); !database.afterLast(); database.skip(1)) {
        const QString born = database.field(contactField::born()).toString();
        // Records with an empty 出生年月 are passed over.
        if (!born.isEmpty())
            contacts.append({database.field(contactField::name()).toString(), born});
    }
    return contacts;
}

QHash<QDate, QString> birthdaysBetween(const QList<NamedBirthText> &contacts, const QDate &first, const QDate &last)
{
    QHash<QDate, QString> names;
    for (const NamedBirthText &contact : contacts) {
        const std::optional<Birthday> birthday = readBirthday(contact.born);
        if (!birthday)
            continue;
        // Each search starts the day after the last date found, until a date passes last or none
        // is found. With first 2024-01-01, last 2025-12-31 and 5月3日, both 2024-05-03 and
        // 2025-05-03 are listed.
        for (std::optional<QDate> date = nextBirthday(*birthday, first); date && *date <= last;
             date = nextBirthday(*birthday, date->addDays(1))) {
            QString &text = names[*date];
            // Names on the same day are joined in list order.
            text += (text.isEmpty() ? QString() : QStringLiteral("、")) + contact.name;
        }
    }
    return names;
}

BirthdayNotes birthdayDayNotes(QList<NamedBirthText> contacts)
{
    // The contacts are moved into the callback, which keeps its own copy and reads the texts again
    // on each call.
    return [contacts = std::move(contacts)](const QDate &first, const QDate &last) {
        QHash<QDate, QString> notes = birthdaysBetween(contacts, first, last);
        for (QString &names : notes)
            names.prepend(QStringLiteral("生日："));
        return notes;
    };
}

}  // namespace qm
