// Every command of the package answers --help with its usage on standard
// output and exit status 0, and a wrong call with the usage on standard
// error and exit status 2, as the manual pages say.
#include <QProcess>
#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT

private:
    // exitCode stays -1 when the process times out or does not exit normally, so the comparisons
    // with 0 and 2 fail in those cases.
    struct Run {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    static Run run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // Closing standard input lets a program that reads it see the end of input instead of
        // waiting until the timeout.
        process.closeWriteChannel();
        // Waits 30 seconds at most; a program that hangs yields the default Run.
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

private Q_SLOTS:
    void everyCommandAnswersHelpAndRefusesAWrongCall_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QStringList>("wrongCall");
        // The program paths come from macros given by the build; a lone "data" argument is a call
        // the program must refuse.
        QTest::newRow("quillmere") << QStringLiteral(QM_PROGRAM) << QStringLiteral("用法：quillmere")
                                   << QStringList{QStringLiteral("data")};
        QTest::newRow("quillmere-contacts") << QStringLiteral(QM_CONTACTS_TOOL)
                                            << QStringLiteral("用法：quillmere-contacts export")
                                            << QStringList{QStringLiteral("export"), QStringLiteral("data")};
        // "--help" beside another argument is no folder name either.
        QTest::newRow("quillmere-key") << QStringLiteral(QM_KEY_TOOL) << QStringLiteral("用法：quillmere-key")
                                       << QStringList{QStringLiteral("--help"), QStringLiteral("data")};
        // lunar-table takes FROM and TO, so a single date alone is a wrong call.
        QTest::newRow("lunar-table") << QStringLiteral(QM_LUNAR_TABLE) << QStringLiteral("usage: lunar-table FROM TO")
                                     << QStringList{QStringLiteral("2024-02-01")};
    }

    void everyCommandAnswersHelpAndRefusesAWrongCall()
    {
        QFETCH(QString, program);
        QFETCH(QString, usage);
        QFETCH(QStringList, wrongCall);

        const Run help = run(program, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // The help output must start with the usage line, and the output is printed when it does
        // not.
        QVERIFY2(help.output.startsWith(usage), qPrintable(help.output));
        QCOMPARE(help.errors, QString());

        const Run wrong = run(program, wrongCall);
        QCOMPARE(wrong.exitCode, 2);
        QCOMPARE(wrong.output, QString());
        // On a wrong call the usage may follow another message, so the test only checks that the
        // usage is contained.
        QVERIFY2(wrong.errors.contains(usage), qPrintable(wrong.errors));
    }

    void theKeyToolTakesNoOptionForAFolder()
    {
        // An option other than --help is refused like any wrong call, with exit status 2.
        const Run option = run(QStringLiteral(QM_KEY_TOOL), {QStringLiteral("--version")});
        QCOMPARE(option.exitCode, 2);
        QVERIFY(option.errors.contains(QStringLiteral("用法：quillmere-key")));
    }
};

// GUILESS main is used because the test only starts processes and opens no windows.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
