/*
 * Tests QtPrinterService: the chain of font families printFont builds, and a job on a machine
 * without a printer going to the preview as a PDF. The results depend on the fonts installed on
 * the machine. The job test is skipped where a printer exists.
 */
#include "platform/qt_services.h"
#include "support/fake_services.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

class PrinterServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFamilyFallsBackToChineseFonts()
    {
        const QString missing = QStringLiteral("不存在的字体");
        QVERIFY(!QFontDatabase::hasFamily(missing));
        const QFont font = QtPrinterService::printFont(missing, 14);
        QCOMPARE(font.pointSize(), 14);
        const QStringList families = font.families();
        // The requested family stays first, so it is used wherever it is installed, and the
        // fallbacks follow it.
        QCOMPARE(families.value(0), missing);
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        QVERIFY2(!chinese.isEmpty(), "no font for Chinese is installed");
        // The first installed Simplified Chinese family must be among the fallbacks.
        QVERIFY(families.contains(chinese.first()));
    }

    void installedFamilyIsUsedWithTheRareCharacterFontBehind()
    {
        QStringList others = QFontDatabase::families();
        others.removeAll(rareCharacterFontFamily());
        const QString installed = others.value(0);
        QVERIFY(!installed.isEmpty());
        const QFont font = QtPrinterService::printFont(installed, 9);
        // An installed family gets exactly two entries: itself, then the rare-character font.
        QCOMPARE(font.families(), (QStringList{installed, rareCharacterFontFamily()}));
    }

    void withoutPrinterTheJobOpensInThePreview()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has a printer");
        QTemporaryDir folder;
        RecordingPreview preview;
        preview.pdfPath = folder.filePath(QStringLiteral("job.pdf"));
        QtPrinterService printer(preview);
        printer.startJob(nullptr);
        printer.setFont(QStringLiteral("宋体"), 14);
        printer.printText(QStringLiteral("    日记的文字"));
        printer.endJob();
        // The preview was opened once, with this title.
        QCOMPARE(preview.titles, QStringList{"打印预览"});
        QFile pdf(preview.pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The Chinese text is set in a font that has its characters.
        bool chineseFontEmbedded = false;
        for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
            chineseFontEmbedded = chineseFontEmbedded || bytes.contains(family.toLatin1().replace(' ', ""));
        QVERIFY(chineseFontEmbedded);
    }
};

QTEST_MAIN(PrinterServiceTest)
#include "printer_service_test.moc"
