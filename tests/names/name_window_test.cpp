/*
 * Drives the 姓名与人生 window over a fixture content folder. initTestCase writes the stroke file and
 * every content file once into a temporary folder. Before each test, init copies them into the
 * fake program's data1 folder and opens a new window. The content texts name their own keys, so a
 * test can read from the report which record and field the window picked. Tests choose a mode with
 * a radio button, type into the name fields and press start. They then read the seven grid labels,
 * the report text, and the messages, file requests and printer events the fixture records. The
 * toolbar buttons and the trigram picture are driven in the same way.
 */
#include "names/content_files.h"
#include "names/name_window.h"
#include "platform/record_editor.h"
#include "platform/record_file.h"
#include "platform/text/gbk.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/rich_edit_box.h"
#include "platform/widgets/select_menu.h"
#include "app/main_window.h"
#include "support/contact_window.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "texttools/print_format.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

// The stroke file of these tests; 李 is held twice and the later count wins.
const QList<QPair<QString, int>> fixtureStrokes = {
    {"王", 4},  {"玲", 10}, {"小", 3}, {"明", 8},  {"欧", 15}, {"阳", 17}, {"上", 3},
    {"官", 8},  {"张", 11}, {"三", 3}, {"李", 7},  {"马", 10}, {"雷", 13}, {"一", 1},
    {"九", 9},  {"丁", 6},  {"甲", 40}, {"乙", 41}, {"丙", 40}, {"李", 9},
    {"步", 7},  {"六", 6},  {"孤", 8},  {"雯", 12}, {"霖", 16}, {"馨", 20},
    // Outside GBK: 𠮷 beyond the basic plane, 䶮 in the first extension.
    {"刘", 15}, {"𠮷", 6},  {"祥", 11}, {"䶮", 20},
};
// Records with a count as a surname: 種 in words, 种 as a surname.
const QList<QVariantList> fixtureSurnameStrokes = {{QStringLiteral("种"), 14, 9}};

// Content texts that name their key: "成功k人e" is the success text for 天格
// element k in the record of 人格 element e, and so on.
QString fixtureText(const QString &file, const QString &key, const QString &field)
{
    // For renge, a field whose name starts with 天 gives 成功 and any other field gives 基础. This is
    // followed by the field name without its first character, then 人, then the key, so a field X1
    // in key 2 gives 成功1人2 when X is 天.
    if (file == QLatin1String("renge"))
        return (field.startsWith(QStringLiteral("天")) ? QStringLiteral("成功") : QStringLiteral("基础")) + field.mid(1)
               + QStringLiteral("人") + key;
    if (file == QLatin1String("xg"))
        return QStringLiteral("性格") + key;
    // For sejao, the field name follows the key, so 处世3外2 in a report means key 3 and field 外2.
    if (file == QLatin1String("sejao"))
        return QStringLiteral("处世") + key + field;
    // For the 81 file, a 公司 field is told apart from the others, so company and personal reports
    // show which field they used.
    if (file == QLatin1String("81"))
        return (field == QStringLiteral("公司") ? QStringLiteral("公司") : QStringLiteral("个人")) + key;
    // Any other file gives 判语 followed by the key, as in 判语木火火 in the report below.
    return QStringLiteral("判语") + key;
}

bool writeRecordFile(const QString &folder, const QString &name, const QList<FieldSpec> &fields,
                     const QList<QVariantList> &records)
{
    // Files are written as name.edb under folder; an earlier file of that name is removed first so
    // that create starts fresh.
    const QString disk = folder + QLatin1Char('/') + name + QStringLiteral(".edb");
    QFile::remove(disk);
    if (!RecordFile::create(disk, AppContext::contentPassword(), fields))
        return false;
    const auto file = RecordFile::open(disk, AppContext::contentPassword());
    // False if the file cannot be reopened or the records cannot be appended; append is given one
    // 0 per record beside the records.
    return file && file->append(records, QList<qint64>(records.size(), 0));
}

bool writeFixtureContent(const QString &folder)
{
    QList<QVariantList> strokes;
    for (const auto &[character, count] : fixtureStrokes)
        strokes.append({character, count});
    // The surname row has three values (character, count and surname count) and follows the
    // two-value rows.
    strokes += fixtureSurnameStrokes;
    bool ok = writeRecordFile(folder, QStringLiteral("xsi"), strokeFileFields(), strokes);
    for (const ContentLayout &layout : contentLayouts()) {
        QList<QVariantList> records;
        for (const QString &key : layout.keys) {
            QVariantList record{key};
            // Field 0 holds the key, so texts are made only for fields 1 onwards.
            for (int field = 1; field < layout.fields.size(); ++field)
                record.append(fixtureText(layout.name, key, layout.fields[field].name));
            records.append(record);
        }
        // The write comes first in the &&, so every file is written even after an earlier failure,
        // and ok still records that failure.
        ok = writeRecordFile(folder, layout.name, layout.fields, records) && ok;
    }
    return ok;
}

// The labels are listed in the order the labels column of the data rows uses: surname, given name,
// then 天格, 人格, 地格, 外格, 总格.
const char *const gridLabelNames[] = {"透明标签1", "透明标签2", "透明标签4", "透明标签5",
                                      "透明标签6", "透明标签7", "透明标签8"};

}  // namespace

class NameWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The content folder lasts for the whole run; each test copies from it rather than rebuilding
    // it.
    void initTestCase() { QVERIFY(content.isValid() && writeFixtureContent(content.path())); }

    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        // Fresh copies for each test, so a test that changes a content file cannot affect the next
        // one.
        for (const QString name : {"xsi", "renge", "xg", "sejao", "81", "scai"}) {
            const QString target = fixture->program.dir() + QStringLiteral("/data1/") + name + QStringLiteral(".edb");
            QFile::remove(target);
            QVERIFY(QFile::copy(content.path() + QLatin1Char('/') + name + QStringLiteral(".edb"), target));
        }
        // A new window for each test, shown and exposed before any clicks reach it.
        window = new NameWindow(fixture->context);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        delete window.data();
        // Runs the window's deferred deletions while the fixture still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void opensWithTheNoticeAndNoMode()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("姓名与人生"));
        QCOMPARE(window->size(), QSize(664, 460));
        QVERIFY(window->isModal());
        QCOMPARE(report(), QStringLiteral(
            "注意！如果你发现姓名笔划数不对，这是字库中没有你要的字。请先点击一个单选项目后再点击八卦图标进行增加你要的字\r\n"
            "方法是：\r\n1.进入编辑窗口后在菜单上点到尾记录。\r\n2.再在菜单上点增加空记录\r\n3.按要求填入字和笔画数\r\n"
            "你也可以把每一个字输入到\u3000姓的输入框中点选姓名分析单选项后按确定，如果天格不显示也表明字库中没有此字，"
            "你只好自己加入了，但笔画一定要正确\r\n4.只作娱乐之用，切勿当真。"));
        for (const char *name : {"单选框1", "单选框2", "单选框3"})
            QVERIFY(!control<QRadioButton>(window, name)->isChecked());
        QVERIFY(!control<QGroupBox>(window, "分组框3")->isEnabled());
        QVERIFY(control<QPushButton>(window, "按钮1")->isEnabled());
        QVERIFY(!control<QLineEdit>(window, "三才编辑框")->isVisible());
        const QToolBar *toolbar = control<QToolBar>(window, "工具条1");
        QStringList captions;
        for (const QAction *action : toolbar->actions())
            captions << action->text();
        QCOMPARE(captions, (QStringList{"打开档案", "保存", "打印", "退出"}));
        const QWidget *lastButton = toolbar->widgetForAction(toolbar->actions().last());
        const int toolbarEnd = lastButton->mapTo(window, QPoint(lastButton->width(), 0)).x();
        QVERIFY2(toolbarEnd <= control<QLabel>(window, "标签4")->mapTo(window, QPoint(0, 0)).x(),
                 qPrintable(QString::number(toolbarEnd)));  // the buttons end before "出生日期:"
        // The top row right of the toolbar holds the birth-time panel, its
        // controls at their places in the window and none hidden by another.
        for (const auto &[name, place] : std::initializer_list<std::pair<const char *, QRect>>{
                 {"农历日期框1", {286, 11, 83, 20}}, {"立春编辑框3", {481, 10, 122, 20}}}) {
            const QWidget *widget = control<QWidget>(window, name);
            QCOMPARE(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()), place);
            const QWidget *shown = window->childAt(place.center());
            QVERIFY2(shown == widget || widget->isAncestorOf(shown), name);
        }
        // The 立春 field is already filled when the window opens.
        QVERIFY(!control<QLineEdit>(window, "立春编辑框3")->text().isEmpty());
    }

    void fiveGrids_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QStringList>("labels");  // 透明标签1, 2, 4 to 8
        QTest::addColumn<QString>("missing");     // the character named to the user
        // Five blanks stand for the labels 天格 to 总格 when no grid is shown.
        const QStringList none(5, QString());
        // 王 4 and 玲 10 give 天格 4+1, 人格 4+10, 地格 10+1, 外格 2 and 总格 14.
        QTest::newRow("one and one") << "王" << "玲" << QStringList{"王", "玲", "天格 5", "人格 14", "地格 11", "外格 2", "总格 14"} << "";
        // 赵 is not in the stroke file. The name labels still show the traditional forms, and the
        // message names the character as typed.
        QTest::newRow("surname missing") << "赵" << "小明" << QStringList{"趙", "小明"} + none << "赵";
        QTest::newRow("given name missing") << "王" << "赵" << QStringList{"王", "趙"} + none << "赵";
        QTest::newRow("both empty") << "" << "" << QStringList{"", "", "", "", "", "外格 0", "总格 0"} << "";
        // 李 is held as 7 and then as 9; 天格 10 shows that the later count is used.
        QTest::newRow("later record wins") << "李" << "玲" << QStringList{"李", "玲", "天格 10", "人格 19", "地格 11", "外格 2", "总格 19"} << "";
        // 欧 15 and 阳 17: 天格 32 is the surname's sum, 人格 is 17+10, 外格 is 15+1 and 总格 is 42.
        QTest::newRow("two and one") << "欧阳" << "玲" << QStringList{"歐陽", "玲", "天格 32", "人格 27", "地格 11", "外格 16", "总格 42"} << "";
        QTest::newRow("one and two") << "王" << "小明" << QStringList{"王", "小明", "天格 5", "人格 7", "地格 11", "外格 9", "总格 15"} << "";
        // 外格 23 is 欧 15 plus 明 8, the first surname character and the last given character.
        QTest::newRow("two and two") << "欧阳" << "小明" << QStringList{"歐陽", "小明", "天格 32", "人格 20", "地格 11", "外格 23", "总格 43"} << "";
        QTest::newRow("three and one") << "欧阳上" << "官" << QStringList{"歐陽上", "官", "天格 35", "人格 11", "地格 9", "外格 33", "总格 43"} << "";
        QTest::newRow("one and three") << "王" << "小明官" << QStringList{"王", "小明官", "天格 5", "人格 7", "地格 19", "外格 17", "总格 23"} << "";
        QTest::newRow("two with one missing") << "欧赵" << "玲" << QStringList{"歐趙", "玲"} + none << "赵";
        QTest::newRow("second of the given name missing") << "王" << "玲垚" << QStringList{"王", "玲垚"} + none << "垚";
        // Only the first missing character, 垚, is named; 燚 is not.
        QTest::newRow("first missing one named") << "垚" << "燚" << QStringList{"垚", "燚"} + none << "垚";
        // With four surname characters, 天格 stays blank.
        QTest::newRow("four characters") << "欧阳上官" << "玲" << QStringList{"歐陽上官", "玲", "", "人格 10", "地格 11", "外格 1", "总格 10"} << "";
        QTest::newRow("latin letter: a character the file lacks") << "王a" << "玲" << QStringList{"王a", "玲"} + none << "a";
        // 𠮷 takes two UTF-16 units but counts as one character of 6 strokes.
        QTest::newRow("outside the basic plane") << "王" << "𠮷祥" << QStringList{"王", "𠮷祥", "天格 5", "人格 10", "地格 17", "外格 12", "总格 21"} << "";
        QTest::newRow("outside GBK, one and one") << "刘" << "䶮" << QStringList{"劉", "龑", "天格 16", "人格 35", "地格 21", "外格 2", "总格 35"} << "";
        // 种 counts 9 as the surname and 14 in the given name, where it shows as 種: 天格 9+1 and 人格
        // 9+14.
        QTest::newRow("surname in its own form") << "种" << "种" << QStringList{"种", "種", "天格 10", "人格 23", "地格 15", "外格 2", "总格 23"} << "";
        QTest::newRow("outside GBK and missing") << "王" << "𠮷𠀀" << QStringList{"王", "𠮷𠀀"} + none << "𠀀";
    }

    // A character the stroke file lacks is named, and no grid or report is
    // shown with it counted as 0.
    void fiveGrids()
    {
        QFETCH(QString, surname);
        QFETCH(QString, givenName);
        QFETCH(QStringList, labels);
        QFETCH(QString, missing);
        chooseMode("单选框3");
        analyse(surname, givenName);
        QCOMPARE(gridLabels(), labels);
        if (missing.isEmpty()) {
            QVERIFY(fixture->messages.requests.isEmpty());
            QVERIFY(!report().isEmpty());
        } else {
            // Exactly one message is raised, for the first missing character.
            QCOMPARE(fixture->messages.requests.size(), 1);
            QCOMPARE(fixture->messages.requests[0].text, QStringLiteral("字库中没有'%1'的笔画，请在笔画库中加入").arg(missing));
            QCOMPARE(report(), QString());
        }
    }

    // Three characters down each side and two-digit counts: every label
    // shows its whole text, inside the group box's frame and below its title.
    void gridLabelsShowTheirWholeText()
    {
        chooseMode("单选框3");
        // 步 7, 六 6, 孤 8 and 雯 12, 霖 16, 馨 20 put three characters on each side and two-digit
        // counts in every grid.
        analyse("步六孤", "雯霖馨");
        QCOMPARE(gridLabels(), (QStringList{"步六孤", "雯霖馨", "天格 21", "人格 20", "地格 48", "外格 49", "总格 69"}));
        const auto *box = control<QGroupBox>(window, "分组框1");
        for (const char *name : gridLabelNames) {
            const auto *label = control<QLabel>(window, name);
            QVERIFY2(box->contentsRect().contains(label->geometry()), name);
            const QRect room = label->contentsRect();
            // A wrapping label must fit its needed height in its room; a single-line label must
            // fit its text's width and one line's height.
            if (label->wordWrap()) {
                QVERIFY2(label->heightForWidth(room.width()) <= room.height(), name);
            } else {
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room.width(), name);
                QVERIFY2(label->fontMetrics().height() <= room.height(), name);
            }
        }
    }

    void personalReportIsBuiltFromItsPieces()
    {
        chooseMode("单选框3");
        analyse("马", "雷一");  // 天格 11, 人格 23, 地格 14: 木火火
        QCOMPARE(gridLabels(), (QStringList{"馬", "雷一", "天格 11", "人格 23", "地格 14", "外格 2", "总格 24"}));
        QCOMPARE(control<QLineEdit>(window, "三才编辑框")->text(), QStringLiteral("木火火"));
        // The pieces come from the fixture texts. 成功1人2 and 基础2人2 come from renge. 性格3 and 处世3外2
        // come from the last digit of 人格 23 and from 外格 2. 个人23, 个人14 and 个人24 are the 81 file's
        // texts for 人格, 地格 and 总格.
        QCOMPARE(report(), QStringLiteral(
            "姓名：马雷一(天格11\u3000人格23\u3000地格14\u3000外格2\u3000总格24\uFF09\r\n"
            "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000姓名分析\r\n"
            "你的姓名情况分析如下：\r\n三才配置：\uFF08木火火\uFF09判语木火火"
            "\r\n\r\n你的成功运是：成功1人2\r\n\r\n你的基础运是：基础2人2"
            "\r\n\r\n你的性格暗示是：性格3\r\n\r\n这是你的处世暗示：处世3外2"
            "\r\n\r\n这是你的主运势暗示：个人23\r\n\r\n这是你的前期运势暗示：个人14"
            "\r\n\r\n这是你的后期运暗示：个人24"));
        QVERIFY(fixture->messages.requests.isEmpty());
    }

    void reportKeys_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QStringList>("pieces");
        // 九 9 and 马 10 give 人格 20 and 外格 10; a last digit of 0 selects key 10, as the xg and sejao
        // pieces show.
        QTest::newRow("digits 10") << "九马" << "玲"
                                   << QStringList{"(天格19\u3000人格20\u3000地格11\u3000外格10\u3000总格29\uFF09",
                                                  "性格10\r\n", "处世10外10\r\n", "主运势暗示：个人20\r\n"};
        QTest::newRow("person digit 10, outer 7") << "丁马" << "玲" << QStringList{"性格10\r\n", "处世10外7\r\n"};
        // 甲 40 and 乙 41: 总格 81 appears as 1 in the report, and 人格 81 finds no 81 text, which
        // leaves 主运势 empty.
        QTest::newRow("total 81 and person above 80")
            << "甲" << "乙"
            << QStringList{"人格81\u3000地格42\u3000外格2\u3000总格1\uFF09", "主运势暗示：\r\n", "前期运势暗示：个人42\r\n",
                           "后期运暗示：个人1"};
        // 总格 80 itself is kept as 80.
        QTest::newRow("total 80") << "甲" << "丙" << QStringList{"总格80\uFF09", "主运势暗示：个人80\r\n", "后期运暗示：个人80"};
        // All grids are 0: 总格 shows as 80 in the report, the digit 0 selects key 10, and the 三才
        // line is 水水水.
        QTest::newRow("empty names")
            << "" << ""
            << QStringList{"姓名：(天格0\u3000人格0\u3000地格0\u3000外格0\u3000总格80\uFF09", "（水水水）判语水水水\r\n",
                           "成功运是：成功5人5\r\n", "基础运是：基础5人5\r\n", "性格10\r\n", "处世10外10\r\n",
                           "主运势暗示：\r\n", "前期运势暗示：\r\n", "后期运暗示：个人80"};
    }

    void reportKeys()
    {
        QFETCH(QString, surname);
        QFETCH(QString, givenName);
        QFETCH(QStringList, pieces);
        chooseMode("单选框3");
        analyse(surname, givenName);
        for (const QString &piece : pieces)
            QVERIFY2(report().contains(piece), qPrintable(piece + QStringLiteral(" in ") + report()));
    }

    void total81IsReducedInTheReportOnly()
    {
        chooseMode("单选框3");
        analyse("甲", "乙");
        // The label keeps 81 while the report shows 1, as the reportKeys row for 甲乙 checks.
        QCOMPARE(control<QLabel>(window, "透明标签8")->text(), QStringLiteral("总格 81"));
    }

    void companyReports_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("favourable");
        // The number is the stroke sum, with 81 read as 1 and 160 or 0 read as 80. For example, 明
        // 8 + 官 8 = 16, nine 一 plus 王 = 13, and 刘 15 + 䶮 20 + 𠮷 6 + 祥 11 = 52.
        QTest::newRow("8 + 8") << "明官" << 16 << true;
        QTest::newRow("sum 80") << "甲丙" << 80 << false;
        QTest::newRow("sum 81") << "甲乙" << 1 << true;
        QTest::newRow("sum 160") << "甲丙甲丙" << 80 << false;
        QTest::newRow("empty") << "" << 80 << false;
        QTest::newRow("ten characters") << "一一一一一一一一一王" << 13 << true;
        QTest::newRow("outside GBK") << "刘䶮𠮷祥" << 52 << true;
    }

    void companyReports()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(bool, favourable);
        chooseMode("单选框1");
        // Choosing the company mode asks for a name at once; that is the only message expected.
        QCOMPARE(fixture->messages.texts(), QStringList{"请输入你想好的公司名称，10字之内"});
        type("编辑框1", name);
        // A surname is typed too; the report and the empty grid labels show that it is not used.
        type("编辑框3", "王");
        clickStart();
        const QString ending = favourable ? QStringLiteral("\r\n\r\n  公司的名称符合数理之要求，祝你生意兴隆！")
                                          : QStringLiteral("\r\n\r\n此公司的名称不妥，建议重新取名，请按下建议选择：\r\n");
        // The report holds fourteen spaces and the name, the number, the 81 file's 公司 text for
        // that key, and a closing line that depends on whether the number is favourable.
        QCOMPARE(report(), QString(14, QLatin1Char(' ')) + name + QStringLiteral("\r\n\r\n你公司的数理是：")
                               + QString::number(number) + QStringLiteral("\r\n\r\n公司") + QString::number(number) + ending);
        QCOMPARE(gridLabels(), QStringList(7, QString()));
        QCOMPARE(fixture->messages.requests.size(), 1);
    }

    void companyNameWithACharacterTheFileLacksIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("missing");
        QTest::newRow("latin letter") << "明a" << "a";
        QTest::newRow("outside the basic plane") << "明𠀀官" << "𠀀";
    }

    void companyNameWithACharacterTheFileLacksIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, missing);
        chooseMode("单选框1");
        type("编辑框1", name);
        clickStart();
        QCOMPARE(fixture->messages.texts(), (QStringList{"请输入你想好的公司名称，10字之内",
                                                         QStringLiteral("字库中没有'%1'的笔画，请在笔画库中加入").arg(missing)}));
        QCOMPARE(report(), QString());
    }

    void elevenCharactersAreRefused()
    {
        chooseMode("单选框1");
        type("编辑框1", "明官");
        clickStart();
        const QString analysed = report();
        type("编辑框1", "一一一一一一一一𠮷𠮷𠮷");  // eleven characters, three of them two UTF-16 units
        clickStart();
        QCOMPARE(fixture->messages.texts(), (QStringList{"请输入你想好的公司名称，10字之内", "不能分析大于10汉字"}));
        // The refusal leaves the previous report in place.
        QCOMPARE(report(), analysed);
    }

    void choosingAModeClearsTheViewsAndEnablesThePicture()
    {
        chooseMode("单选框3");
        analyse("王", "玲");
        chooseMode("单选框2");
        QVERIFY(control<QRadioButton>(window, "单选框2")->isChecked());
        QVERIFY(!control<QRadioButton>(window, "单选框3")->isChecked());
        QVERIFY(control<QGroupBox>(window, "分组框3")->isEnabled());
        QCOMPARE(gridLabels(), QStringList(7, QString()));
        QCOMPARE(report(), QString());
        QVERIFY(fixture->messages.requests.isEmpty());
    }

    void startWithoutAModeOnlyClosesTheFiles()
    {
        // The stroke file is opened beforehand so that the test can see start close it.
        RecordDatabase &database = fixture->context.database;
        const QString strokes = fixture->context.contentPath(QStringLiteral("xsi"));
        QVERIFY(database.open(strokes, AppContext::contentPassword()));
        type("编辑框3", "王");
        type("编辑框4", "玲");
        clickStart();
        QVERIFY(!database.isOpen(strokes));
        QCOMPARE(report(), NameWindow::openingNotice());
        QCOMPARE(gridLabels(), QStringList(7, QString()));
        QVERIFY(fixture->messages.requests.isEmpty());
    }

    void namingFillsTheGridsOnly()
    {
        chooseMode("单选框2");
        analyse("王", "玲");
        QCOMPARE(gridLabels(), (QStringList{"王", "玲", "天格 5", "人格 14", "地格 11", "外格 2", "总格 14"}));
        // Naming mode fills the grids and then reports 功能未加入 with an empty caption.
        QCOMPARE(fixture->messages.texts(), QStringList{"功能未加入"});
        QCOMPARE(fixture->messages.requests[0].caption, QString());
        QCOMPARE(report(), QString());
    }

    void saveWritesTheReportInGbk()
    {
        chooseMode("单选框3");
        analyse("马", "雷一");
        const QString path = fixture->program.dir() + QStringLiteral("/报告.txt");
        // The fixture's file dialog answers with this path.
        fixture->files.answers.enqueue(path);
        clickToolbar(1);
        // The request records the kind, the title, an empty field and the filter, separated by |.
        QCOMPARE(fixture->files.requests, QStringList{"save|请输入欲保存的文本文件名：||文本文件 (*.txt)"});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // report() already has \r\n line breaks, so the saved bytes match its GBK encoding.
        QCOMPARE(bytes, gbkBytes(report()));
        QVERIFY(bytes.startsWith(QByteArray("\xD0\xD5\xC3\xFB\xA3\xBA", 6)));  // 姓名： in GBK
        QVERIFY(fixture->messages.requests.isEmpty());
    }

    void cancelledSaveWritesNothing()
    {
        // An empty answer is a cancelled dialog: no file is written and no message is shown.
        fixture->files.answers.enqueue(QString());
        clickToolbar(1);
        QCOMPARE(fixture->files.requests.size(), 1);
        QVERIFY(fixture->messages.requests.isEmpty());
        QCOMPARE(QDir(fixture->program.dir()).entryList({"*.txt"}), QStringList());
    }

    void characterGbkLacksIsRefusedBeforeWriting()
    {
        // The emoji has no GBK code. The refusal quotes it and comes before any file dialog, so
        // the queued path is never asked for.
        control<RichEditBox>(window, "超级编辑框1")->setPlainText(QStringLiteral("好运\U0001F600来"));
        const QString path = fixture->program.dir() + QStringLiteral("/报告.txt");
        fixture->files.answers.enqueue(path);
        clickToolbar(1);
        QCOMPARE(fixture->messages.requests.size(), 1);
        const MessageRequest &refusal = fixture->messages.requests[0];
        QVERIFY(refusal.text.contains(QStringLiteral("“\U0001F600”")));
        QCOMPARE(refusal.caption, QStringLiteral("错误"));
        QCOMPARE(refusal.icon, MessageIcon::Stop);
        QVERIFY(fixture->files.requests.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void unwritableFileIsReported()
    {
        // A path inside a folder that does not exist, so the write fails.
        fixture->files.answers.enqueue(fixture->program.dir() + QStringLiteral("/没有的文件夹/报告.txt"));
        clickToolbar(1);
        QCOMPARE(fixture->messages.texts(), QStringList{"保存文件失败！"});
        QCOMPARE(fixture->messages.requests[0].caption, QStringLiteral("错误"));
        QCOMPARE(fixture->messages.requests[0].icon, MessageIcon::Stop);
    }

    void printFormatsTheReport()
    {
        chooseMode("单选框3");
        analyse("马", "雷一");
        clickToolbar(2);
        // The printer is started, set to 宋体 at 14, given the report as formatForPrint lays it out
        // with 68 and 4, and then ended.
        QCOMPARE(fixture->printer.events,
                 (QStringList{"start", "font 宋体 14", QStringLiteral("text ") + formatForPrint(report(), 68, 4), "end"}));
    }

    void openLoadsATextFile()
    {
        const QString path = fixture->program.dir() + QStringLiteral("/档案.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is written in GBK with \r\n breaks, the same form report() gives.
        file.write(gbkBytes(QStringLiteral("旧的分析\r\n第二行")));
        file.close();
        fixture->files.answers.enqueue(path);
        clickToolbar(0);
        QCOMPARE(fixture->files.requests.size(), 1);
        QVERIFY(fixture->files.requests[0].startsWith(QStringLiteral("open|打开档案|")));
        QCOMPARE(report(), QStringLiteral("旧的分析\r\n第二行"));
    }

    void exitClosesTheWindowAndEveryFile()
    {
        chooseMode("单选框3");
        analyse("王", "玲");
        QVERIFY(fixture->context.database.isOpen(fixture->context.contentPath(QStringLiteral("xsi"))));
        clickToolbar(3);
        // The window is gone only after deferred deletions have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        // Exit also clears the current file and closes the stroke file.
        QVERIFY(fixture->context.database.currentPath().isEmpty());
        QVERIFY(!fixture->context.database.isOpen(fixture->context.contentPath(QStringLiteral("xsi"))));
    }

    void trigramPictureOpensTheStrokeFileEditor()
    {
        auto *picture = control<PictureBox>(window, "图片框1");
        QVERIFY(picture->hasPicture());
        // Disabled until a mode is chosen: the press opens nothing (an editor
        // would hold this test in its modal loop).
        QTest::mousePress(picture, Qt::LeftButton);
        QVERIFY(fixture->context.database.currentPath().isEmpty());

        chooseMode("单选框1");
        int rows = -1;
        QString current;
        // The poll must start before the press, since the press returns only after the editor's
        // modal loop ends.
        whenRecordEditorOpens([&](RecordEditor *editor) {
            rows = editor->findChild<QTableWidget *>()->rowCount();
            current = fixture->context.database.currentPath();
            editor->close();
        });
        QTest::mousePress(picture, Qt::LeftButton);
        // 30 stroke rows, with 李 counted twice, plus the one surname row: 31 rows.
        QCOMPARE(rows, int(fixtureStrokes.size() + fixtureSurnameStrokes.size()));
        QCOMPARE(current, fixture->context.contentPath(QStringLiteral("xsi")));
        // Once the editor is closed, the stroke file is closed again.
        QVERIFY(!fixture->context.database.isOpen(current));
    }

    void sideMenuOpensTheNameWindow()
    {
        // The window made by init is deleted first, so any NameWindow found below must be the one
        // the menu opened.
        delete window.data();
        QVERIFY(fixture->prepareUserFiles(0));
        QPointer<MainWindow> main = MainWindow::open(fixture->context);
        QVERIFY(main);
        // Row 6, item 5 of the side menu opens the name window.
        QTest::mouseClick(control<SelectMenu>(main, "选择菜单")->itemButton(6, 5), Qt::LeftButton);
        auto *opened = main->findChild<NameWindow *>();
        QVERIFY(opened && opened->isVisible() && opened->isModal());
        QCOMPARE(opened->windowTitle(), QStringLiteral("姓名与人生"));
        delete main.data();
    }

private:
    void type(const char *name, const QString &text)
    {
        auto *edit = control<QLineEdit>(window, name);
        edit->clear();
        // Text goes in through ContactWindow's typing helper and is read back to make sure the
        // field holds exactly that text.
        ContactWindow::typeText(edit, text);
        QCOMPARE(edit->text(), text);
    }
    void chooseMode(const char *name) { QTest::mouseClick(control<QRadioButton>(window, name), Qt::LeftButton); }
    void clickStart() { QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton); }
    void analyse(const QString &surname, const QString &givenName)
    {
        type("编辑框3", surname);
        type("编辑框4", givenName);
        clickStart();
    }
    void clickToolbar(int index)
    {
        auto *toolbar = control<QToolBar>(window, "工具条1");
        // Toolbar index 0 is open, 1 save, 2 print and 3 exit, following the captions checked when
        // the window opens.
        QTest::mouseClick(toolbar->widgetForAction(toolbar->actions().at(index)), Qt::LeftButton);
    }
    QStringList gridLabels() const
    {
        QStringList texts;
        for (const char *name : gridLabelNames)
            texts << control<QLabel>(window, name)->text();
        return texts;
    }
    // The report area's text with the line breaks a saved file has.
    QString report() const
    {
        return control<RichEditBox>(window, "超级编辑框1")->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    // Runs act on the record editor once it shows; gives up after 2 s.
    static void whenRecordEditorOpens(const std::function<void(RecordEditor *)> &act)
    {
        // The timer and the tick counter live on the heap because the poll outlives this call;
        // once the poll stops, it deletes the counter and queues the timer for deletion.
        auto *poll = new QTimer;
        auto *waited = new int(0);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, act] {
            auto *editor = qobject_cast<RecordEditor *>(QApplication::activeModalWidget());
            // 200 ticks of 10 ms make the 2-second limit; act runs only if an editor was found.
            if (editor || ++*waited > 200) {
                poll->stop();
                poll->deleteLater();
                delete waited;
                if (editor)
                    act(editor);
            }
        });
        poll->start();
    }

    // Holds the fixture content written in initTestCase for the whole run.
    QTemporaryDir content;
    std::unique_ptr<ShellFixture> fixture;
    // A QPointer, so a test that closes or deletes the window leaves cleanup a null pointer rather
    // than a dangling one.
    QPointer<NameWindow> window;
};

QTEST_MAIN(NameWindowTest)
#include "name_window_test.moc"
