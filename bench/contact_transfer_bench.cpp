// Contacts in and out of a contact file of 10,000, each with a photo: the
// import of a vCard file (reading, the duplicate rule, one transaction), the
// export to one, and the birthday check that runs at login.
#include "contacts/birthday_reminder.h"
#include "contacts/contact_transfer.h"
#include "contacts/vcard.h"
#include "platform/files/durable_file.h"
#include "shell/app_context.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kContacts = 10000;

// A 120 × 160 JPEG of some detail (about 5 KB), as phones keep contact photos.
QByteArray photoBytes()
{
    // The pixel pattern varies in both directions, so the JPEG keeps some detail instead of
    // shrinking to a few hundred bytes.
    QImage image(120, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (y * 3) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 80 gives the roughly 5 KB photo that each contact carries.
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QList<qm::Contact> sampleContacts()
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰");
    // Birth texts cycle with i % 6, mixing dates with and without a year, lunar forms and a
    // month-only date.
    const QStringList born = {QStringLiteral("1990-05-03"), QStringLiteral("农历三月初八"),
                              QStringLiteral("1985年11月20日"), QStringLiteral("阴历1978年腊月廿三"),
                              QStringLiteral("12-24"), QStringLiteral("1980年5月")};
    const QByteArray photo = photoBytes();
    QList<qm::Contact> contacts;
    for (int i = 0; i < kContacts; ++i) {
        qm::Contact contact;
        contact.name = QString(surnames.at(i % surnames.size())) + given.at((i * 7) % given.size()) +
                       given.at((i * 13 + 5) % given.size());
        // For example, i = 5 gives mobile 13810000005 and home 010-62000005; the two numbers sit
        // in one field with separators.
        contact.phone = QStringLiteral("手机：138%1；住宅：010-%2").arg(10000000 + i).arg(62000000 + i);
        contact.employer = QStringLiteral("北京某某公司");
        contact.homeAddress = QStringLiteral("海淀区中关村大街%1号").arg(i);
        contact.postcode = 100080;
        contact.qq = 10000 + i;
        contact.email = QStringLiteral("contact%1@example.cn").arg(i);
        contact.born = born.at(i % born.size());
        // Notes hold commas, semicolons and a line break, so the vCard writer and reader must
        // carry these through.
        contact.notes = QStringLiteral("第 %1 位联系人的备注，有逗号, 分号; 和换行\n第二行").arg(i);
        contact.category = QStringLiteral("同学");
        contact.photo = photo;
        contacts.append(contact);
    }
    return contacts;
}

const QList<qm::Contact> &contacts()
{
    // Built once and shared by the import, the export and every FilledFolder.
    static const QList<qm::Contact> list = sampleContacts();
    return list;
}

// A data folder whose contact file holds the sample contacts.
struct FilledFolder {
    QTemporaryDir dir;
    qm::AppContext context;
    FilledFolder()
    {
        context.folders = qm::ProgramFolders::allIn(dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("data"));
        qm::ReadContacts read;
        read.contacts = contacts();
        qm::RecordDatabase::create(context.dataPath(QStringLiteral("friend")), QString(), qm::contactFields());
        qm::importContacts(context.database, context.dataPath(QStringLiteral("friend")), QString(), read);
    }
};

void BM_ImportVCards(benchmark::State &state)
{
    // The vCard text is built once before the loop; only reading it back and importing it is
    // timed.
    const QByteArray file = qm::writeVCards(contacts());
    for (auto _ : state) {
        // A fresh directory and an empty contact file for each iteration keep the duplicate rule
        // from rejecting contacts added by an earlier pass; making them is excluded from the time.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("friend"));
        qm::RecordDatabase::create(path, QString(), qm::contactFields());
        qm::RecordDatabase database;
        state.ResumeTiming();
        const qm::ImportSummary summary = qm::importContacts(database, path, QString(), qm::readVCards(file));
        // The import counts as successful only if it added all 10,000 contacts with no failures.
        if (summary.failed || summary.added != kContacts)
            state.SkipWithError("the import did not add every contact");
    }
    // Decimal megabytes of the vCard text.
    state.counters["MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_ImportVCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportVCards(benchmark::State &state)
{
    FilledFolder folder;
    qm::RecordDatabase &database = folder.context.database;
    const QString path = folder.context.dataPath(QStringLiteral("friend"));
    const QString target = folder.dir.filePath(QStringLiteral("out.vcf"));
    for (auto _ : state) {
        // Closing and reopening in each iteration means every export reads the file from a closed
        // state.
        database.closeAll();
        database.open(path, QString());
        database.makeCurrent(path);
        if (!qm::writeWholeFile(target, qm::writeVCards(qm::contactsOfCurrentFile(database))))
            state.SkipWithError("the export could not be written");
    }
}
BENCHMARK(BM_ExportVCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BirthdayCheckAtLogin(benchmark::State &state)
{
    FilledFolder folder;
    const QDate today(2026, 3, 5);
    for (auto _ : state) {
        const QList<qm::UpcomingBirthday> upcoming =
            qm::upcomingBirthdays(qm::contactBirthTexts(folder.context), today, qm::birthdayReminderDays);
        // Keeps the computed list from being optimized away, since nothing else uses it.
        benchmark::DoNotOptimize(upcoming.size());
    }
}
BENCHMARK(BM_BirthdayCheckAtLogin)->Unit(benchmark::kMillisecond);

}  // namespace
