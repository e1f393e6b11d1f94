// Responsiveness of the address book with 10,000 contacts: the list search
// into the result list, the slowest name-search step (no match, every
// contact compared), one step of the photo viewer and filling the contact
// grid.
#include "contacts/contact_printing.h"
#include "contacts/contact_record.h"
#include "contacts/contact_search.h"
#include "contacts/photo_viewer.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/shell_frame.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kContacts = 10000;

// Answers Ok to every message without showing anything, so no search stops to wait for a dialog.
class SilentMessages : public qm::MessageService {
public:
    qm::MessageAnswer show(QWidget *, const qm::MessageRequest &) override { return qm::MessageAnswer::Ok; }
};

// The main window as far as the searches need it; the display only counts.
class CountingFrame : public qm::ShellFrame {
public:
    explicit CountingFrame(qm::AppContext &context) : context_(context) {}
    QWidget *frameWindow() override { return &window_; }
    QString selectedTabCaption() const override { return QStringLiteral("查找好友"); }
    void refreshTitle() override {}
    // Stands in for drawing the contact: it only copies the record count and the current record
    // number into the context.
    void displayContact() override
    {
        context_.contactCount = context_.database.recordCount();
        context_.currentContactNumber = context_.database.recordNumber();
    }
    void endEmptyingCategoryView() override {}

private:
    qm::AppContext &context_;
    QWidget window_;
};

QByteArray photoBytes()
{
    // One photo is made once and stored with every contact, so record size is the same across the
    // file.
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// 10,000 names over common surnames (with homophones and polyphonic ones)
// and given-name characters; every contact has a photo.
void fillContactFile(qm::AppContext &context)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤单区仇解查朴章");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红娥玲芬燕彬鹏辉建国文斌");
    // The file is created, opened and made current in that order before any addRecord, which
    // writes to the current file.
    const QString path = context.dataPath(QStringLiteral("friend"));
    qm::RecordDatabase::create(path, QString(), qm::contactFields());
    context.database.open(path, QString());
    context.database.makeCurrent(path);
    const QByteArray photo = photoBytes();
    for (int i = 0; i < kContacts; ++i) {
        qm::Contact contact;
        contact.name = QString(surnames.at(i % surnames.size())) + given.at((i * 7) % given.size());
        // Only contacts with i % 3 != 0 get a third character, so a third of the names are two
        // characters long.
        if (i % 3 != 0)
            contact.name += given.at((i * 13 + 5) % given.size());
        // 62000000 + i gives every contact its own number, from 010-62000000 to 010-62009999.
        contact.phone = QStringLiteral("010-%1").arg(62000000 + i);
        contact.employer = QStringLiteral("北京某某公司");
        contact.homeAddress = QStringLiteral("海淀区中关村大街%1号").arg(i);
        contact.email = QStringLiteral("contact%1@example.cn").arg(i);
        contact.photo = photo;
        context.database.addRecord(qm::contactValues(contact));
    }
}

struct AddressBook {
    // frame is declared after context, so context is already constructed when frame takes a
    // reference to it; the body sets the folders before the contact file is filled.
    AddressBook() : frame(context)
    {
        context.folders = qm::ProgramFolders::allIn(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        context.services.messages = &messages;
        fillContactFile(context);
        // The count is set once here; later, CountingFrame::displayContact keeps it current.
        context.contactCount = context.database.recordCount();
    }
    QTemporaryDir dir;
    SilentMessages messages;
    qm::AppContext context;
    CountingFrame frame;
};

AddressBook &addressBook()
{
    // Built on first use, so the 10,000 records are written once and all five benchmarks search
    // the same file.
    static AddressBook book;
    return book;
}

void BM_ListSearchSurname(benchmark::State &state)
{
    AddressBook &book = addressBook();
    // The result list is made outside the loop and reused by every search; the rows counter
    // reflects the last search.
    qm::ReportList results;
    qm::setUpSearchResultColumns(results);
    for (auto _ : state)
        qm::searchList(book.context, book.frame, results, QStringLiteral("张"), QStringLiteral("全部"));
    state.counters["rows"] = results.rowCount();
}
BENCHMARK(BM_ListSearchSurname)->Unit(benchmark::kMillisecond);

// Every contact listed: the largest result list.
void BM_ListSearchEverything(benchmark::State &state)
{
    AddressBook &book = addressBook();
    qm::ReportList results;
    qm::setUpSearchResultColumns(results);
    for (auto _ : state)
        qm::searchList(book.context, book.frame, results, QString(), QStringLiteral("全部"));
    state.counters["rows"] = results.rowCount();
}
BENCHMARK(BM_ListSearchEverything)->Unit(benchmark::kMillisecond);

void BM_NameSearchStepNoMatch(benchmark::State &state)
{
    AddressBook &book = addressBook();
    for (auto _ : state) {
        // Rewinding before each step makes every iteration compare the same 10,000 records instead
        // of resuming where the last one stopped.
        book.context.database.goFirst();
        qm::searchNextByName(book.context, book.frame, QStringLiteral("欧阳修"));
    }
}
BENCHMARK(BM_NameSearchStepNoMatch)->Unit(benchmark::kMillisecond);

void BM_PhotoViewerStep(benchmark::State &state)
{
    AddressBook &book = addressBook();
    // Starting at record 5,000 leaves neighbours on both sides for the viewer.
    book.context.database.goTo(kContacts / 2);
    qm::PhotoViewer viewer(book.context);
    bool forward = true;
    for (auto _ : state) {
        // Alternating next and previous keeps the viewer around the middle record rather than
        // walking it to either end over many iterations.
        forward ? viewer.showNextPhoto() : viewer.showPreviousPhoto();
        forward = !forward;
    }
}
BENCHMARK(BM_PhotoViewerStep)->Unit(benchmark::kMillisecond);

void BM_FillContactGrid(benchmark::State &state)
{
    AddressBook &book = addressBook();
    qm::GridDataSource source;
    for (auto _ : state)
        qm::fillContactGrid(book.context, source);
    // The rows counter is read after the last fill, so it shows what one fill produced.
    state.counters["rows"] = source.rowCount();
}
BENCHMARK(BM_FillContactGrid)->Unit(benchmark::kMillisecond);

}  // namespace
