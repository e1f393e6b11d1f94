#pragma once

#include "platform/mail/certificate_policy.h"
#include "app/main_window.h"
#include "support/controls.h"
#include "support/fake_services.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace qm::test {

// The Dovecot server the CTest fixture started (tests/mail/servers): its
// ports, its authority, and the maildir of its one user "qm" ("secret").
struct Pop3TestServer {
    QString dir;  // the server's own folder, from the fixture's ports file
    int plainPort = 0;  // offers STLS
    int tlsPort = 0;    // POP3S

    // Reads the fixture's ports; the reason when there is no server.
    QString load()
    {
        const QString fixture = qEnvironmentVariable("QM_POP3_SERVER_DIR");
        QFile ports(fixture + QStringLiteral("/ports"));
        if (fixture.isEmpty() || !ports.open(QIODevice::ReadOnly))
            return QStringLiteral("no POP3 test server: QM_POP3_SERVER_DIR=%1 has no ports file").arg(fixture);
        for (const QByteArray &line : ports.readAll().split('\n')) {
            if (line.startsWith("ROOT="))
                dir = QFile::decodeName(line.mid(5));
            if (line.startsWith("PLAIN="))
                plainPort = line.mid(6).toInt();
            if (line.startsWith("TLS="))
                tlsPort = line.mid(4).toInt();
        }
        trustAuthority(QStringLiteral("ca.pem"));
        return plainPort && tlsPort ? QString() : QStringLiteral("no ports in %1/ports").arg(fixture);
    }

    // Makes mail connections trust one authority of the test folder.
    void trustAuthority(const QString &name) const
    {
        qputenv(kCertificateBundleVariable, QFile::encodeName(dir + QStringLiteral("/ca/") + name));
    }

    QString maildir() const { return dir + QStringLiteral("/mail/qm"); }

    // Replaces the mailbox with these messages, in this order.
    void fillMailbox(const QList<QByteArray> &messages) const
    {
        for (const char *folder : {"new", "cur"}) {
            QDir box(maildir() + QLatin1Char('/') + QLatin1String(folder));
            for (const QString &name : box.entryList(QDir::Files))
                box.remove(name);
        }
        QFile::remove(maildir() + QStringLiteral("/dovecot-uidlist"));
        addToMailbox(messages);
    }

    // Delivers these messages after those in the mailbox, which keep their
    // unique identifiers.
    void addToMailbox(const QList<QByteArray> &messages) const
    {
        qsizetype first = 0;
        for (const char *folder : {"new", "cur"})
            first += QDir(maildir() + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files).size();
        for (int index = 0; index < messages.size(); ++index) {
            QFile file(maildir() + QStringLiteral("/new/%1.M1P1.qm").arg(1000000000 + first + index));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(messages[index]);
        }
    }

    // The Subject lines of the messages left on the server, in order.
    QStringList subjectsLeft() const { return subjectsAndFiles().first; }

    // Removes a message behind the client's back.
    void removeMessage(const QString &subject) const
    {
        const auto [subjects, files] = subjectsAndFiles();
        QVERIFY(subjects.contains(subject));
        QVERIFY(QFile::remove(files[subjects.indexOf(subject)]));
    }

    // Ends the server's mail sessions abruptly, as a lost connection would.
    void cutSessions() const
    {
        QFile pidFile(dir + QStringLiteral("/run/master.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const QString master = QString::fromLatin1(pidFile.readAll().trimmed());
        QCOMPARE(QProcess::execute(QStringLiteral("pkill"), {"-KILL", "-x", "pop3", "-P", master}), 0);
    }

private:
    QPair<QStringList, QStringList> subjectsAndFiles() const
    {
        QStringList files;
        for (const char *folder : {"new", "cur"})
            for (const QString &name : QDir(maildir() + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files))
                files.append(QLatin1String(folder) + QLatin1Char('/') + name);
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return a.mid(4) < b.mid(4); });
        QStringList subjects, paths;
        for (const QString &name : files) {
            QFile file(maildir() + QLatin1Char('/') + name);
            file.open(QIODevice::ReadOnly);
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.startsWith("Subject: ")) {
                    subjects.append(QString::fromUtf8(line.mid(9).trimmed()));
                    paths.append(file.fileName());
                }
        }
        return {subjects, paths};
    }
};

// The main window on the mail tab, its account boxes set for the server.
inline QPointer<MainWindow> openMailTab(ShellFixture &fixture, const Pop3TestServer &server)
{
    QPointer<MainWindow> window = MainWindow::open(fixture.context);
    if (!window)
        return window;
    window->findChild<QTabWidget *>(QStringLiteral("高级选择夹1"))->setCurrentIndex(MainWindow::MailTab);
    control<QComboBox>(window, "组合框2")->setEditText(QStringLiteral("127.0.0.1"));
    control<QComboBox>(window, "组合框1")->setEditText(QString::number(server.plainPort));
    control<QLineEdit>(window, "用户名1")->setText(QStringLiteral("qm"));
    control<QLineEdit>(window, "密码1")->setText(QStringLiteral("secret"));
    return window;
}

// A small message with CRLF line ends.
inline QByteArray mailMessage(const QByteArray &headers, const QByteArray &body)
{
    QByteArray text = headers + "\n\n" + body;
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return text;
}

}  // namespace qm::test
